// The procedures that bring the image to the instrument: the whole memory, all parameters, the
// parameters of every sound with a sample, and the online sends of one preset, sound or map. One
// step per call, worker thread, under the image lock.

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/SysexFrames.h"

#include <algorithm>
#include <cstdio>

namespace {
const char* const kDashes = "-----------------------------------------";
const char* const kFinished = "----------------FINISHED----------------";
constexpr uint32_t kReplyMs = 1000;
constexpr uint32_t kSoundOnlineReplyMs = 600;
constexpr long kAckMs = 800;
// Whole memory: a sound whose sample already went out once in this transfer is selected as the
// parameter sends select it. Asked for with a sample dump request, the instrument would answer
// with the sample it now holds.
constexpr uint16_t kSelectSoundAgain = 20;
constexpr uint16_t kAwaitSoundAgain = 21;
// Whole memory: a sound's parameters after its sample go again after a selection of their own;
// the sample stays as it went.
constexpr uint16_t kSelectSoundParametersAgain = 22;
constexpr uint16_t kAwaitSoundParametersAgain = 23;
const char* const kItemNames[] = { "sound", "map", "preset" };
} // namespace

// ---------------------------------------------------------------- sending an item again
//
// Parameter dumps are never answered, and the MIDI output can lose what it was handed (a server
// that stalls, or misses a cycle on a loaded machine). The output then reports the first message
// that may be lost. Every dump is kept until the output has settled, every header and packet
// until its own ACK has come; the item of the earliest one the report concerns is sent again
// from its start, a few times at most. The instrument takes a dump sent again as it took the
// first, and starts a sample afresh with its header.

void InstrumentMemory::forgetUnacknowledged()
{
    m_unacknowledged.clear();
    m_forgotten_below = 0;
    m_awaited_message = kNoMessage;
    m_awaited_at_risk_b = false;
    m_sent_again.clear();
    m_headers_sent_u16 = 0;
}

void InstrumentMemory::keepUntilAcknowledged(uint16_t step, SentItem kind, uint8_t number)
{
    if (!m_midi_p || !m_midi_p->m_use_midi_u8)
        return; // the burst interface's writes return when their bytes are out
    if (m_unacknowledged.size() >= kUnacknowledgedKept) {
        m_forgotten_below = m_unacknowledged.front().message + 1;
        m_unacknowledged.erase(m_unacknowledged.begin());
    }
    m_unacknowledged.push_back({ m_frame_message, step, m_loop_u8, m_item_u8, kind, number });
}

void InstrumentMemory::awaitAcknowledgement(uint16_t step, SentItem kind, uint8_t number, uint8_t packet)
{
    keepUntilAcknowledged(step, kind, number);
    if (!m_unacknowledged.empty() && m_unacknowledged.back().message == m_frame_message) {
        m_awaited_message = m_frame_message;
        m_awaited_packet_u8 = packet;
        m_awaited_at_risk_b = false;
    }
}

bool InstrumentMemory::awaitedAnswered(bool arrived)
{
    if (m_awaited_message == kNoMessage)
        return true;
    const uint64_t awaited = m_awaited_message;
    const bool atRisk = m_awaited_at_risk_b;
    m_awaited_message = kNoMessage;
    m_awaited_at_risk_b = false;
    auto it = std::find_if(m_unacknowledged.begin(), m_unacknowledged.end(),
        [awaited](const Unacknowledged& u) { return u.message == awaited; });
    if (it == m_unacknowledged.end())
        return true;
    if (arrived) {
        m_unacknowledged.erase(it);
        return true;
    }
    if (!atRisk)
        return true; // kept: a later report may still concern it
    sendAgainFrom(awaited);
    return false;
}

bool InstrumentMemory::awaitedAcknowledged(uint8_t packet)
{
    const bool answered = m_acks_trusted_b && packet == m_awaited_packet_u8;
    if (answered && m_awaited_message != kNoMessage)
        m_sample_acknowledged_b = true;
    return awaitedAnswered(answered);
}

bool InstrumentMemory::ackTimedOut()
{
    // The ACK may come late now, with the number of the next frame's.
    m_acks_trusted_b = false;
    // An instrument that has acknowledged this sample would have acknowledged a frame that came
    // in; the output may have lost it without the server noticing in time.
    if (m_sample_acknowledged_b && m_awaited_message != kNoMessage)
        m_awaited_at_risk_b = true;
    return awaitedAnswered(false);
}

bool InstrumentMemory::sendAgainAfterLoss(uint64_t first)
{
    if (first < m_forgotten_below) {
        outputLost();
        return false;
    }
    for (const Unacknowledged& u : m_unacknowledged) {
        if (u.message < first)
            continue;
        if (u.message == m_awaited_message) {
            // Its ACK, or the lack of it, tells.
            m_awaited_at_risk_b = true;
            continue;
        }
        sendAgainFrom(first);
        return false;
    }
    return true;
}

void InstrumentMemory::sendAgainFrom(uint64_t first)
{
    // A sample the instrument is taking in is dropped the way the dump standard drops one.
    if (m_mode_u32.load() == ModeTransfer2Vestrik && (m_step_u16 == 5 || m_step_u16 == 6))
        sendCancel(m_packet_u8);
    // Go on once the server runs steadily again: right after a stall or a missed cycle, what is
    // sent again would be at risk as well. Losses it reports meanwhile count too.
    for (uint32_t waited = 0; !m_midi_p->outputSettled(); waited += 5) {
        if (waited >= 2000) {
            outputLost();
            return;
        }
        pause(5);
    }
    uint64_t more = 0;
    if (m_midi_p->takeOutputFault(&more))
        first = std::min(first, more);
    if (first < m_forgotten_below) {
        outputLost();
        return;
    }
    auto lost = std::find_if(m_unacknowledged.begin(), m_unacknowledged.end(),
        [first](const Unacknowledged& k) { return k.message >= first; });
    if (lost == m_unacknowledged.end()) {
        outputLost(); // cannot be: the caller found one
        return;
    }
    const Unacknowledged u = *lost; // the list changes below
    // Answers to what was asked before are no answers to what is asked now.
    m_midi_p->flushInput();
    m_rx_index_u16 = 0;
    const uint32_t key = uint32_t(u.step) << 16 | uint32_t(u.loop) << 8 | u.item;
    auto it = std::find_if(m_sent_again.begin(), m_sent_again.end(), [key](const auto& k) { return k.first == key; });
    if (it == m_sent_again.end())
        it = m_sent_again.insert(m_sent_again.end(), { key, uint8_t(0) });
    if (it->second >= kMaxSendsAgain) {
        outputLost();
        return;
    }
    ++it->second;
    logMessage("MIDI output may have lost %s %d: sending it again", kItemNames[u.kind], u.number + 1);
    m_unacknowledged.erase(std::remove_if(m_unacknowledged.begin(), m_unacknowledged.end(),
                               [&u](const Unacknowledged& k) { return k.message >= u.message; }),
        m_unacknowledged.end());
    m_awaited_message = kNoMessage;
    m_awaited_at_risk_b = false;
    m_step_u16 = u.step;
    m_loop_u8 = u.loop;
    m_item_u8 = u.item;
    m_retry_u8 = 0;
    m_reply_timer.start();
    m_frame_complete_u32 = 0;
    m_frame_type_u32 = 0;
}

// ---------------------------------------------------------------- the whole memory to the instrument

void InstrumentMemory::sendHeaderAck()
{
    const uint8_t i = m_loop_u8;
    receiveFrames();
    const bool frame = m_frame_complete_u32 != 0;
    uint32_t type = frame ? m_frame_type_u32 : uint32_t(-1);
    m_frame_complete_u32 = 0;
    m_frame_type_u32 = 0;
    if (type == ACK) {
        if (!awaitedAcknowledged(m_rx_buffer_au8[4]))
            return;
    } else if (m_ack_timer.time() >= kAckMs) {
        logMessage("!!! ACK timeout !!!");
        if (!ackTimedOut())
            return;
        type = ACK;
    }
    updateRate();
    if (type != ACK) {
        if (!frame)
            waitForTimer(m_ack_timer, kAckMs, false);
        return; // every other frame is ignored
    }
    const uint32_t length = sampleExtentWords(i);
    if (m_rate_f32 > 0.0f) {
        char text[128];
        std::snprintf(text, sizeof text, "Sending sample #%d (%.1f)", i + 1, remainingSeconds(true));
        m_progress_str = text;
    }
    progressSample(m_words_received_u32, length);
    m_packet_u8 = 0;
    sendDataPacket(i, 0);
    awaitAcknowledgement(2, SentSound, i, 0);
    m_step_u16 = 6;
    m_retry_u8 = 0;
}

void InstrumentMemory::sendPacketAck()
{
    const uint8_t i = m_loop_u8;
    uint32_t& position = m_words_received_u32;
    receiveFrames();
    const bool frame = m_frame_complete_u32 != 0;
    uint32_t type = frame ? m_frame_type_u32 : uint32_t(-1);
    m_frame_complete_u32 = 0;
    m_frame_type_u32 = 0;
    // Silence since the last packet counts as its acknowledgement, unless the output may have
    // lost the packet: then the sample goes again.
    if (type == ACK) {
        if (!awaitedAcknowledged(m_rx_buffer_au8[4]))
            return;
    } else if (type == NACK || type == CANCEL) {
        // These, too, show the packet came in.
        if (!awaitedAnswered(type == CANCEL || m_acks_trusted_b))
            return;
    } else if (m_ack_timer.time() >= kAckMs) {
        logMessage("!!! ACK timeout !!!");
        if (!ackTimedOut())
            return;
        type = ACK;
    }
    updateRate();
    // The extent is read anew: an edit may change the sample while the lock is free.
    const uint32_t length = sampleExtentWords(i);
    auto showProgress = [&] {
        if (m_rate_f32 > 0.0f) {
            char text[128];
            std::snprintf(text, sizeof text, "Sending sample #%d (%.1f)", i + 1, remainingSeconds(true));
            m_progress_str = text;
        }
        progressSample(position, length);
    };
    if (type == ACK) {
        position += frames::kPacketWords;
        if (position >= length) {
            logMessage("transfered %d sample words", int(position - frames::kPacketWords));
            logMessage("Sample transfer time: %.1fs", m_sample_timer.time() / 1000.0);
            m_step_u16 = 7;
            logMessage("%s", kDashes);
            m_retry_u8 = 0;
        } else {
            sendDataPacket(i, position);
            awaitAcknowledgement(2, SentSound, i, uint8_t((m_packet_u8 + 0x7F) & 0x7F));
        }
        showProgress();
    } else if (type == NACK) {
        sendDataPacket(i, position); // the same words as the next packet number
        awaitAcknowledgement(2, SentSound, i, uint8_t((m_packet_u8 + 0x7F) & 0x7F));
    } else if (type == CANCEL) {
        m_step_u16 = 7;
        m_retry_u8 = 0;
        logMessage("transfered %d sample words", int(position));
        logMessage("Sample transfer time: %.1fs", m_sample_timer.time() / 1000.0);
        postUi(UiRequest::HideProgress);
        logMessage("%s", kDashes);
    } else if (!frame) {
        waitForTimer(m_ack_timer, kAckMs, false);
    }
}

void InstrumentMemory::transfer2Vestrik()
{
    uint8_t& i = m_loop_u8;
    int t = kNoFrame;
    switch (m_step_u16) {
    case 0:
        m_midi_p->flushInput();
        burstSpeedAtStart(true);
        logMessage("Delete memory");
        sendDeleteMemory();
        m_reply_timer.start();
        m_step_u16 = 1;
        break;
    case 1: {
        receiveFrames();
        const bool frame = m_frame_complete_u32 != 0;
        bool timedOut = false;
        if (frame) {
            if (m_frame_type_u32 == ACK) {
                m_rate_timer.start();
                m_reply_timer.start();
                m_retry_u8 = 0;
                m_step_u16 = 2;
            } else {
                ++m_retry_u8;
                m_reply_timer.start();
                m_step_u16 = 0;
            }
            m_frame_complete_u32 = 0;
            m_frame_type_u32 = 0;
        }
        if (m_reply_timer.time() > long(kReplyMs) && m_retry_u8 < 3) {
            timedOut = true;
            ++m_retry_u8;
            m_reply_timer.start();
            m_step_u16 = 0;
            logMessage("TIMEOUT -> retry");
        }
        // Not acknowledged three times: go on; the next wait then ends the procedure unless its
        // reply is already there.
        if (m_retry_u8 >= 3)
            m_step_u16 = 2;
        else if (!frame && !timedOut)
            waitForTimer(m_reply_timer, long(kReplyMs), true);
        break;
    }
    case 2:
        if (soundHasStatus(i) && (m_headers_sent_u16 & (1u << i))) {
            m_step_u16 = kSelectSoundAgain;
        } else if (soundHasStatus(i)) {
            logMessage("%s", kDashes);
            pause(30);
            logMessage("Select sound %d", i + 1);
            sendSampleDumpRequest(i, 0);
            m_step_u16 = 3;
        } else {
            m_step_u16 = 7;
        }
        break;
    case 3:
        t = awaitReplyFrameFirst(2, kReplyMs, SOUND_PARAM, CANCEL);
        if (t == SOUND_PARAM || t == CANCEL) {
            logMessage("Send sound parameters");
            sendSoundParamDump(i);
            keepUntilAcknowledged(2, SentSound, i);
            m_retry_u8 = 0;
            m_step_u16 = 4;
        }
        break;
    case kSelectSoundAgain:
        logMessage("%s", kDashes);
        pause(30);
        logMessage("Select sound %d", i + 1);
        sendGenericDumpRequest(i, 0);
        m_step_u16 = kAwaitSoundAgain;
        break;
    case kAwaitSoundAgain:
        if (awaitReplyFrameFirst(kSelectSoundAgain, kReplyMs, SOUND_PARAM, SOUND_PARAM) == SOUND_PARAM) {
            logMessage("Send sound parameters");
            sendSoundParamDump(i);
            keepUntilAcknowledged(2, SentSound, i);
            m_retry_u8 = 0;
            m_step_u16 = 4;
        }
        break;
    case kSelectSoundParametersAgain:
        logMessage("%s", kDashes);
        pause(30);
        logMessage("Select sound %d", i + 1);
        sendGenericDumpRequest(i, 0);
        m_step_u16 = kAwaitSoundParametersAgain;
        break;
    case kAwaitSoundParametersAgain:
        if (awaitReplyFrameFirst(kSelectSoundParametersAgain, kReplyMs, SOUND_PARAM, SOUND_PARAM) == SOUND_PARAM) {
            logMessage("Send sound parameters");
            sendSoundParamDump(i);
            keepUntilAcknowledged(kSelectSoundParametersAgain, SentSound, i);
            m_retry_u8 = 0;
            m_step_u16 = 8;
        }
        break;
    case 4:
        logMessage(" send sample %d (%d words)", i + 1, getSampleLength(i));
        if (soundHasStatus(i)) {
            logMessage("Send sample data");
            progressText("Sending sample #%d", i + 1, 0);
            pause(30);
            sendDumpHeader(i);
            m_headers_sent_u16 = uint16_t(m_headers_sent_u16 | (1u << i));
            awaitAcknowledgement(2, SentSound, i, 0);
            // The selection was answered just before: no answer to an earlier frame can still come.
            m_acks_trusted_b = true;
            m_sample_acknowledged_b = false;
            m_ack_timer.start();
            m_sample_timer.start();
            m_words_received_u32 = 0;
            m_retry_u8 = 0;
            m_step_u16 = 5;
        } else {
            m_retry_u8 = 0;
            m_step_u16 = 7;
        }
        break;
    case 5:
        sendHeaderAck();
        break;
    case 6:
        sendPacketAck();
        break;
    case 7:
        if (soundHasStatus(i)) {
            pause(100);
            logMessage("Send sound parameters");
            sendSoundParamDump(i);
            keepUntilAcknowledged(kSelectSoundParametersAgain, SentSound, i);
            receiveFrames(); // a frame found here is dropped
            m_frame_complete_u32 = 0;
            m_frame_type_u32 = 0;
        }
        m_retry_u8 = 0;
        m_step_u16 = 8;
        break;
    case 8:
        logMessage("%s", kDashes);
        progressText("Sending map #%d", i + 1, (i + 1) * 100 / 16);
        pause(30);
        logMessage("Send map %d", i + 1);
        sendGenericDumpRequest(uint8_t(0x60 + i), 0);
        m_reply_timer.start();
        m_step_u16 = 9;
        break;
    case 9:
        if (awaitReply(8, kReplyMs) == MAP_PARAM) {
            sendMapParamDump(i);
            keepUntilAcknowledged(8, SentMap, i);
            ++i;
            m_retry_u8 = 0;
            if (i < kMapCount) {
                m_step_u16 = 2;
                m_reply_timer.start();
            } else {
                logMessage("%s", kDashes);
                m_reply_timer.start();
                i = 0;
                m_step_u16 = 10;
            }
        }
        break;
    case 10:
        progressText("Sending preset #%d", i + 1, (i + 1) * 100 / 12);
        logMessage("Send preset %d", i + 1);
        pause(30);
        sendGenericDumpRequest(uint8_t(0x40 + i), 0);
        m_step_u16 = 11;
        break;
    case 11:
        if (awaitReply(10, kReplyMs) == PRESET_PARAM) {
            sendPresetParamDump(i);
            keepUntilAcknowledged(10, SentPreset, i);
            ++i;
            m_retry_u8 = 0;
            m_reply_timer.start();
            if (i <= 11) {
                logMessage("%s", kDashes);
                m_step_u16 = 10;
            } else {
                m_step_u16 = 12;
            }
        }
        break;
    case 12:
        postUi(UiRequest::HideProgress);
        logMessage("%s", kDashes);
        logMessage("Select preset 1");
        sendGenericDumpRequest(0x40, 0);
        m_step_u16 = 13;
        break;
    case 13:
        if (awaitReply(12, kReplyMs, true) == PRESET_PARAM) {
            m_retry_u8 = 0;
            m_step_u16 = 14;
        }
        break;
    case 14:
        i = 0;
        m_reply_timer.start();
        m_step_u16 = 15;
        break;
    default:
        finishProcedure(true);
        break;
    }
}

// ---------------------------------------------------------------- all parameters to the instrument

void InstrumentMemory::transferParameter2Vestrik()
{
    uint8_t& i = m_loop_u8;
    switch (m_step_u16) {
    case 0:
        m_midi_p->flushInput();
        burstSpeedAtStart(true);
        m_step_u16 = 1;
        break;
    case 1:
        if (soundHasStatus(i)) {
            logMessage("%s", kDashes);
            progressText("Sending sound parameter #%d", i + 1, (i + 1) * 100 / 16);
            logMessage("Select sound %d", i + 1);
            pause(30);
            sendGenericDumpRequest(i, 0);
            m_step_u16 = 2;
        } else {
            m_step_u16 = 3;
        }
        break;
    case 2:
        if (awaitReplyFrameFirst(1, kReplyMs, SOUND_PARAM, SOUND_PARAM) == SOUND_PARAM) {
            m_step_u16 = 3;
            logMessage("Send sound parameters");
            sendSoundParamDump(i);
            keepUntilAcknowledged(1, SentSound, i);
            pause(50);
            m_retry_u8 = 0;
        }
        break;
    case 3:
        m_step_u16 = 4;
        progressText("Sending map #%d", i + 1, (i + 1) * 100 / 16);
        logMessage("%s", kDashes);
        logMessage("Send map %d", i + 1);
        pause(30);
        sendGenericDumpRequest(uint8_t(0x60 + i), 0);
        m_reply_timer.start();
        break;
    case 4:
        if (awaitReply(3, kReplyMs) == MAP_PARAM) {
            sendMapParamDump(i);
            keepUntilAcknowledged(3, SentMap, i);
            pause(50);
            ++i;
            m_retry_u8 = 0;
            if (i < kMapCount) {
                m_step_u16 = 1;
                m_reply_timer.start();
            } else {
                logMessage("%s", kDashes);
                m_reply_timer.start();
                i = 0;
                m_step_u16 = 5;
            }
        }
        break;
    case 5:
        progressText("Sending preset #%d", i + 1, (i + 1) * 100 / 12);
        logMessage("Send preset %d", i + 1);
        pause(30);
        sendGenericDumpRequest(uint8_t(0x40 + i), 0);
        m_step_u16 = 6;
        break;
    case 6:
        if (awaitReply(5, kReplyMs) == PRESET_PARAM) {
            sendPresetParamDump(i);
            keepUntilAcknowledged(5, SentPreset, i);
            pause(30);
            ++i;
            m_retry_u8 = 0;
            m_reply_timer.start();
            if (i <= 11) {
                logMessage("%s", kDashes);
                m_step_u16 = 5;
            } else {
                m_step_u16 = 7;
            }
        }
        break;
    case 7:
        logMessage("%s", kDashes);
        logMessage("Select preset 1");
        sendGenericDumpRequest(0x40, 0);
        m_step_u16 = 8;
        break;
    case 8:
        if (awaitReply(7, kReplyMs) == PRESET_PARAM) {
            m_retry_u8 = 0;
            m_step_u16 = 9;
        }
        break;
    default:
        finishProcedure(false);
        break;
    }
}

// ---------------------------------------------------------------- the parameters of every sound with a sample

void InstrumentMemory::sendSoundParameters()
{
    uint8_t& i = m_loop_u8;
    auto toLast = [&] {
        m_step_u16 = 3;
        logMessage("%s", kDashes);
        m_reply_timer.start();
        i = 0;
    };
    switch (m_step_u16) {
    case 0:
        m_midi_p->flushInput();
        burstSpeedAtStart(true);
        m_step_u16 = 1;
        break;
    case 1:
        if (soundHasStatus(i)) {
            logMessage("%s", kDashes);
            pause(30);
            logMessage("Select sound %d", i + 1);
            sendGenericDumpRequest(i, 0);
            m_step_u16 = 2;
        } else {
            ++i;
            if (i < kSoundCount) {
                m_reply_timer.start();
            } else {
                m_retry_u8 = 0;
                toLast();
            }
        }
        break;
    case 2:
        if (awaitReplyFrameFirst(1, kReplyMs, SOUND_PARAM, SOUND_PARAM) == SOUND_PARAM) {
            logMessage("Send sound parameters");
            sendSoundParamDump(i);
            keepUntilAcknowledged(1, SentSound, i);
            pause(100);
            ++i;
            m_retry_u8 = 0;
            if (i < kSoundCount) {
                m_step_u16 = 1;
                m_reply_timer.start();
            } else {
                toLast();
            }
        }
        break;
    default:
        if (!outputReachedInstrument())
            return; // sending an item again, or ended
        logMessage("%s", kDashes);
        if (m_pending_u8 != 0) {
            // Sounds were edited meanwhile: send them all again.
            m_pending_u8 = 0;
            forgetPending(ModeSendSoundParameters, 0);
            m_step_u16 = 0;
        } else {
            restoreBurstSpeed();
            m_mode_u32 = 0;
            postUi(UiRequest::EndTransfer, true);
        }
        postUi(UiRequest::HideProgress);
        logMessage("%s", kFinished);
        break;
    }
}

// ---------------------------------------------------------------- online sends of one preset, sound or map

void InstrumentMemory::sendOnline(uint32_t mode, uint32_t awaited, uint8_t selectionBase, uint32_t timeoutMs)
{
    const bool preset = mode == ModeSendPresetOnline;
    const uint8_t item = m_item_u8;
    switch (m_step_u16) {
    case 0:
        m_midi_p->flushInput();
        if (m_select_first_u8 == 1) {
            m_select_first_u8 = 0;
            if (preset)
                m_midi_p->flushInput();
            sendGenericDumpRequest(uint8_t(selectionBase + item), 0);
            m_step_u16 = 1;
        } else {
            m_step_u16 = 2;
        }
        break;
    case 1:
        if (awaitReply(0, timeoutMs, false, !preset) == int(awaited))
            m_step_u16 = 2;
        break;
    case 2:
        if (preset) {
            sendPresetParamDump(item);
            keepUntilAcknowledged(2, SentPreset, item);
            pause(50);
        } else {
            pause(30);
            if (mode == ModeSendSoundOnline) {
                sendSoundParamDump(item);
                keepUntilAcknowledged(2, SentSound, item);
            } else {
                sendMapParamDump(item);
                keepUntilAcknowledged(2, SentMap, item);
            }
        }
        m_step_u16 = 3;
        break;
    default:
        if (!outputReachedInstrument())
            return; // sending an item again, or ended
        if (m_pending_u8 != 0) {
            // Edited again meanwhile: send once more, so the last state reaches the instrument.
            m_pending_u8 = 0;
            forgetPending(mode, item);
            if (!preset)
                pause(50);
            m_step_u16 = 0;
        } else if (!preset && m_stereo_partner_u8 == 1) {
            m_stereo_partner_u8 = 0;
            resetTransfer(Reset::C, uint8_t(stereoPartner(item)));
            begin(mode);
        } else {
            m_mode_u32 = 0;
            postUi(UiRequest::EndTransfer, false);
        }
        break;
    }
}

void InstrumentMemory::sendPresetOnline() { sendOnline(ModeSendPresetOnline, PRESET_PARAM, 0x40, kReplyMs); }

void InstrumentMemory::sendSoundOnline() { sendOnline(ModeSendSoundOnline, SOUND_PARAM, 0x00, kSoundOnlineReplyMs); }

void InstrumentMemory::sendMapOnline() { sendOnline(ModeSendMapOnline, MAP_PARAM, 0x60, kReplyMs); }

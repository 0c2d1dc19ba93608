// The procedures that bring the image to the instrument: the whole memory, all parameters, the
// parameters of every sound with a sample, and the online sends of one preset, sound or map. One
// step per call, worker thread, under the image lock.

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/SysexFrames.h"

#include <cstdio>

namespace {
const char* const kDashes = "-----------------------------------------";
const char* const kFinished = "----------------FINISHED----------------";
constexpr uint32_t kReplyMs = 1000;
constexpr uint32_t kSoundOnlineReplyMs = 600;
constexpr long kAckMs = 800;
} // namespace

// ---------------------------------------------------------------- the whole memory to the instrument

void InstrumentMemory::sendHeaderAck()
{
    const uint8_t i = m_loop_u8;
    receiveFrames();
    const bool frame = m_frame_complete_u32 != 0;
    uint32_t type = frame ? m_frame_type_u32 : uint32_t(-1);
    m_frame_complete_u32 = 0;
    m_frame_type_u32 = 0;
    if (type != ACK && m_ack_timer.time() >= kAckMs) {
        logMessage("!!! ACK timeout !!!");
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
    // Silence since the last packet counts as its acknowledgement.
    if (type != ACK && type != NACK && type != CANCEL && m_ack_timer.time() >= kAckMs) {
        logMessage("!!! ACK timeout !!!");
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
        }
        showProgress();
    } else if (type == NACK) {
        sendDataPacket(i, position); // the same words as the next packet number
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
        if (soundHasStatus(i)) {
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
            m_retry_u8 = 0;
            m_step_u16 = 4;
        }
        break;
    case 4:
        logMessage(" send sample %d (%d words)", i + 1, getSampleLength(i));
        if (soundHasStatus(i)) {
            logMessage("Send sample data");
            progressText("Sending sample #%d", i + 1, 0);
            pause(30);
            sendDumpHeader(i);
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
            return outputLost();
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
            pause(50);
        } else {
            pause(30);
            if (mode == ModeSendSoundOnline)
                sendSoundParamDump(item);
            else
                sendMapParamDump(item);
        }
        m_step_u16 = 3;
        break;
    default:
        if (!outputReachedInstrument())
            return outputLost();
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

// The procedures that bring data from the instrument into the image: the whole memory, all
// parameters, one sound with its sample, one sound's parameters. One step per call, worker thread,
// under the image lock.

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/SysexFrames.h"

#include <algorithm>
#include <cstdio>

namespace {
const char* const kDashes = "-----------------------------------------";
constexpr uint32_t kReplyMs = 600;
constexpr uint8_t kMaxReceptions = 3; // one sample is received at most this often
} // namespace

// ---------------------------------------------------------------- the whole memory to the PC

void InstrumentMemory::transfer2PC()
{
    static const SampleSteps steps { 10, 10, 14, 15, false };
    uint8_t& i = m_loop_u8;
    int t = kNoFrame;
    switch (m_step_u16) {
    case 0:
        m_midi_p->flushInput();
        burstSpeedAtStart(false);
        logMessage("%s", kDashes);
        logMessage("Select preset %d", i + 1);
        sendGenericDumpRequest(uint8_t(0x40 + i), 0);
        m_step_u16 = 1;
        break;
    case 1:
        t = awaitReply(0, kReplyMs);
        if (t == PRESET_PARAM) {
            m_reply_timer.start();
            m_step_u16 = 2;
        } else if (t == INVALID) {
            logMessage("Retry...");
            ++m_retry_u8;
            m_reply_timer.start();
            m_step_u16 = 0;
        }
        break;
    case 2:
        progressText("Receiving preset #%d", i + 1, (i + 1) * 100 / 12);
        pause(30);
        logMessage("Get preset %d parameters", i + 1);
        sendGenericDumpRequest(uint8_t(0x40 + i), 1);
        m_step_u16 = 3;
        break;
    case 3:
        if (awaitReply(2, kReplyMs) == PRESET_PARAM) {
            ++i;
            if (i < kPresetCount) {
                m_step_u16 = 0;
                m_reply_timer.start();
            } else {
                m_step_u16 = 4;
            }
        }
        break;
    case 4:
        i = 0;
        m_retry_u8 = 0;
        m_reply_timer.start();
        m_step_u16 = 5;
        break;
    case 5:
        logMessage("%s", kDashes);
        progressText("Receiving map #%d", i + 1, (i + 1) * 100 / 16);
        pause(30);
        logMessage("Get map %d parameters", i + 1);
        sendGenericDumpRequest(uint8_t(0x60 + i), 1);
        m_step_u16 = 6;
        break;
    case 6:
        if (awaitReply(5, kReplyMs) == MAP_PARAM) {
            ++i;
            if (i < kMapCount) {
                m_step_u16 = 5;
                m_reply_timer.start();
            } else {
                m_step_u16 = 7;
            }
        }
        break;
    case 7:
        i = 0;
        m_reply_timer.start(); // the try count carries over
        m_step_u16 = 8;
        break;
    case 8:
        logMessage("%s", kDashes);
        progressText("Receiving sound parameter #%d", i + 1, (i + 1) * 100 / 16);
        pause(30);
        logMessage("Get sound %d parameters", i + 1);
        sendGenericDumpRequest(i, 1);
        m_step_u16 = 9;
        break;
    case 9:
        if (awaitReply(8, kReplyMs) == SOUND_PARAM) {
            ++i;
            if (i < kSoundCount) {
                m_reply_timer.start();
                m_retry_u8 = 0;
                m_step_u16 = 8;
            } else {
                for (uint8_t s = 0; s < kSoundCount; ++s)
                    m_total_words_u32 += sampleExtentWords(s);
                m_rate_timer.start();
                pause(100);
                m_reply_timer.start();
                i = 0;
                m_retry_u8 = 0;
                m_step_u16 = 10;
            }
        }
        break;
    case 10:
        logMessage("%s", kDashes);
        pause(30);
        if (m_fetch_record_b) {
            // The sound's record and its sample's header disagreed: the selection brings the
            // record anew (and again after a time-out, until it has come).
            logMessage("Get sound %d parameters", i + 1);
            sendGenericDumpRequest(i, 1);
        } else {
            logMessage("Select sound %d", i + 1);
            sendGenericDumpRequest(i, 0);
        }
        m_step_u16 = 11;
        break;
    case 11:
        if (awaitReply(10, kReplyMs) == SOUND_PARAM) {
            m_fetch_record_b = false;
            m_reply_timer.start();
            m_retry_u8 = 0;
            m_step_u16 = 12;
        }
        break;
    case 12:
        m_step_u16 = 13;
        logMessage("Request sample data");
        pause(100);
        sendSampleDumpRequest(i, 1);
        break;
    case 13:
        t = awaitReply(12, kReplyMs);
        if (t >= 0)
            headerOutcome(t, steps);
        break;
    case 14:
        samplePackets(steps);
        break;
    case 15:
        i = 0;
        m_retry_u8 = 0;
        m_reply_timer.start();
        m_step_u16 = 16;
        break;
    case 16:
        sendGenericDumpRequest(0x40, 0);
        m_step_u16 = 17;
        break;
    case 17:
        if (awaitReply(16, kReplyMs) == PRESET_PARAM)
            m_step_u16 = 18;
        break;
    default:
        finishProcedure(true);
        break;
    }
}

// ---------------------------------------------------------------- the sample exchange

bool InstrumentMemory::receiveSampleAgain()
{
    // Each failed reception of the same sample asks for it once more, up to three receptions.
    if (++m_receptions_u8 < kMaxReceptions)
        return true;
    logMessage("sample %d failed %d times", m_loop_u8 + 1, int(m_receptions_u8));
    noResponse();
    return false;
}

void InstrumentMemory::requestSampleAgain(const SampleSteps& s, bool withRecord)
{
    // Stops the dump the instrument may have begun and asks for the sample anew.
    if (!receiveSampleAgain())
        return;
    m_fetch_record_b = withRecord;
    m_step_u16 = withRecord ? s.record : s.select;
    m_reply_timer.start();
    sendCancel(0);
    pause(100);
}

void InstrumentMemory::nextSound(const SampleSteps& s)
{
    m_receptions_u8 = 0;
    m_disagreeing_reading.clear();
    m_confirmed_reading.clear();
    m_fetch_record_b = false;
    m_received_packets.reset();
    if (s.single) {
        m_step_u16 = s.done;
        return;
    }
    ++m_loop_u8;
    if (m_loop_u8 < kSoundCount) {
        m_step_u16 = s.select;
        m_reply_timer.start();
    } else {
        m_step_u16 = s.done;
    }
}

void InstrumentMemory::headerOutcome(int type, const SampleSteps& s)
{
    const uint8_t i = m_loop_u8;
    if (type == CANCEL) {
        // The instrument holds no sample for this sound.
        if (!lengthAgreesWithRecord(0, type, s))
            return;
        postUi(UiRequest::ResetWaveView);
        postUi(UiRequest::RefreshLoopPage);
        nextSound(s);
        m_reply_timer.start();
        return;
    }
    if (type == DUMP_REQ || type == GENERIC_DUMP_REQ || type == SOUND_PARAM || type == PRESET_PARAM
        || type == MAP_PARAM) {
        // Requests are what the PC itself sends: a port that loops the output back to the input
        // returns them. A parameter dump is a late reply to a repeated request. Taken as the
        // header, either would have the sample skipped as empty.
        return;
    }
    if (type == DATA_PACKET && m_receptions_u8 != 0) {
        // The dump the program stopped, or asked for again, sent it before that reached the
        // instrument; asked for again, the sample would come twice and the second header cut the
        // first reception short.
        logMessage("data packet of the stopped dump -> ignored");
        return;
    }
    if (type == DATA_PACKET || type == INVALID) {
        // An invalid frame here is most likely the header, damaged: taken for it, the slot's
        // length would be an earlier one and the sample skipped or stored out of place.
        if (type == DATA_PACKET) {
            logMessage("Unexpected data packet instead of dump header -> send Cancel");
        } else {
            logMessage("invalid frame instead of dump header -> send Cancel");
            m_invalid_count_u16 = 0; // this is the reception it spoils
        }
        requestSampleAgain(s);
        return;
    }
    // Any other frame is taken as the header, whose handler has set the slot's length.
    const uint32_t words = m_sample_length_words_au32[i];
    if (!lengthAgreesWithRecord(words, type, s))
        return;
    if (words != 0) {
        logMessage("Receiving sample %d data...", i + 1);
        progressText("Receiving sample #%d", i + 1, 0);
        sendAck(channelByte(), 0);
        m_sample_timer.start();
        m_packet_gap_timer.start();
        // The packets that follow are bounded by the reply time-out too.
        m_reply_timer.start();
        m_retry_u8 = 0;
        m_received_packets.beginReception(words);
        m_step_u16 = s.packets;
    } else {
        logMessage("m_sample_length_words_au32[%d] == 0 -> send Cancel", i);
        sendCancel(0);
        nextSound(s);
    }
}

bool InstrumentMemory::lengthAgreesWithRecord(uint32_t words, int type, const SampleSteps& s)
{
    const uint8_t i = m_loop_u8;
    const uint32_t record = sampleExtentWords(i);
    const bool headerCame = type == DUMP_HEADER || type == CANCEL;
    // The record as the image holds it, with the header as it came.
    std::vector<uint8_t> reading;
    if (headerCame) {
        reading.assign(m_soundparam_au8[i], m_soundparam_au8[i] + kSoundRawBytes);
        reading.push_back(uint8_t(type));
        if (type == DUMP_HEADER)
            reading.insert(reading.end(), m_header_length_au8, m_header_length_au8 + sizeof m_header_length_au8);
    }
    // A reading confirmed for this sample stands while the headers give it again: the record it
    // was confirmed with is still the one in the image. It is asked first: a damaged header that
    // happens to give the record's length is no reading of the instrument's.
    if (!m_confirmed_reading.empty()) {
        if (reading == m_confirmed_reading)
            return true;
    } else if (words == record) {
        return true;
    }
    logMessage("sample %d: header gives %u words, the sound %u", i + 1, words, record);
    // Neither the header nor the parameter dump carries a checksum. A damaged length would have
    // the sample cut short or skipped; a damaged record would claim slot words that never came
    // (and a later send would send them). So both are asked for again: damage does not repeat
    // itself byte for byte, so given the same way twice they are the instrument's own. Only what
    // arrived for this reading counts, as it came: two damages may well give the same numbers.
    const uint16_t bit = uint16_t(1u << i);
    const bool recordCame = (m_records_arrived_u16 & bit) != 0;
    m_records_arrived_u16 = uint16_t(m_records_arrived_u16 & ~bit);
    if (!recordCame)
        reading.clear();
    if (reading.empty() || reading != m_disagreeing_reading) {
        m_disagreeing_reading.swap(reading);
        logMessage("sample %d: header length unconfirmed -> send Cancel", i + 1);
        requestSampleAgain(s, true);
        return false;
    }
    logMessage("sound %d: its record gives %u words and its sample's header %u, both twice: taken as the "
               "instrument holds them",
        i + 1, record, words);
    m_confirmed_reading = reading;
    // The slot holds the words that come; what the record claims beyond them is not an earlier
    // sample's words but silence, here and in a later send.
    if (record > words && i < kSoundCount)
        std::fill(m_sample_au16[i] + words, m_sample_au16[i] + std::min(record, kSlotWords), kSilence);
    return true;
}

uint16_t* InstrumentMemory::receivedSlot()
{
    return m_current_u8 < kSoundCount ? m_sample_au16[m_current_u8] : nullptr;
}

void InstrumentMemory::sampleViews()
{
    postUi(UiRequest::HideProgress);
    postUi(UiRequest::UpdateAllViews);
    postUi(UiRequest::ResetWaveView);
    postUi(UiRequest::RefreshLoopPage);
    logMessage("sample words received: %d", int(m_words_received_u32));
    logMessage("Sample transfer time: %.1fs", m_sample_timer.time() / 1000.0);
}

void InstrumentMemory::sampleDone(const SampleSteps& s)
{
    nextSound(s);
    if (m_step_u16 == s.select)
        m_reply_timer.start();
}

void InstrumentMemory::sampleEnds(const SampleSteps& s)
{
    const uint8_t i = m_loop_u8;
    sampleViews();
    // A packet stood at the sample's last place.
    const ReceivedPackets::Outcome got
        = m_received_packets.endReception(true, m_other_sum_b, channelByte(), receivedSlot(), kSlotWords);
    logReceptionEnd(got);
    if (got.lostOnTheWay)
        logMessage("sample %d: a packet was lost on the way -> receive again", i + 1);
    if (got.failed != 0) {
        logMessage("checksum errors: %d in sample %d", got.failed, i + 1);
        if (got.repeatsFailures && !m_other_sum_b) {
            // Damage on a line does not repeat itself byte for byte.
            m_other_sum_b = true;
            logMessage("sample %d: %d packets failed their checksum again byte for byte, the instrument is taken to "
                       "use another sum",
                i + 1, got.failed);
        }
        if (!got.complete)
            logMessage("checksum errors: %d in sample %d -> receive again", got.failed, i + 1);
    }
    if (m_invalid_count_u16 != 0 || !got.complete) {
        // Invalid frames came since the last check, or packets are still missing: receive the
        // same sample again.
        m_invalid_count_u16 = 0;
        if (!receiveSampleAgain())
            return;
        m_step_u16 = s.select;
        m_reply_timer.start();
        return;
    }
    sampleDone(s);
}

bool InstrumentMemory::logReceptionEnd(const ReceivedPackets::Outcome& got)
{
    for (uint8_t number : got.rebuiltFailed)
        logMessage("checksum error in sample %d, packet %d", m_current_u8 + 1, number);
    // One of the two is not this dump's (another sender's, an aborted dump's).
    for (uint32_t place : got.claimedTwice)
        logMessage("sample %d: two packets numbered %u -> neither taken", m_current_u8 + 1, place & 0x7F);
    return got.complete;
}

void InstrumentMemory::receptionCutShort(const SampleSteps& s, bool restart)
{
    const bool complete = logReceptionEnd(
        m_received_packets.endReception(false, m_other_sum_b, channelByte(), receivedSlot(), kSlotWords));
    if (!complete && !receiveSampleAgain())
        return;
    // Stops what the instrument may still be sending.
    if (restart) {
        m_midi_p->sendNoteOff(30, 100);
        pause(100);
    } else {
        sendCancel(m_packet_u8);
    }
    if (complete) {
        // Earlier receptions gave the rest.
        logMessage("sample %d: every packet is in", m_loop_u8 + 1);
        m_invalid_count_u16 = 0;
        sampleViews();
        sampleDone(s);
        return;
    }
    m_step_u16 = s.select;
    m_reply_timer.start();
}

long InstrumentMemory::silenceLimitMs() const
{
    // Numbers come round after 128 packets, so a loss of 128 shows only by the time it took; a
    // loss of fewer shows in the numbers. Half of that round leaves room for a slow program.
    const bool burst = m_midi_p && m_midi_p->m_use_midi_u8 == 0;
    const double bytesPerSecond = burst ? 50000.0 / std::max(1, int(m_midi_p->m_divider_u8)) : 3125.0;
    return long(64.0 * frames::kPacketBytes * 1000.0 / bytesPerSecond);
}

void InstrumentMemory::samplePackets(const SampleSteps& s)
{
    const uint8_t i = m_loop_u8;
    const uint32_t length = m_sample_length_words_au32[i];
    const uint32_t lostBefore = m_frames_lost_u32;
    receiveFrames();
    updateRate();
    if (m_frames_lost_u32 != lostBefore) {
        // A frame that lost its start or end may have been a packet. Waiting for the next one to
        // show the loss would wait for ever after the last one.
        m_frame_complete_u32 = 0;
        m_frame_type_u32 = 0;
        logMessage(" a packet was lost after %d words -> retry", int(m_words_received_u32));
        receptionCutShort(s, false);
        return;
    }
    if (m_frame_complete_u32) {
        const uint32_t type = m_frame_type_u32;
        m_frame_complete_u32 = 0;
        m_frame_type_u32 = 0;
        if (type == DATA_PACKET) {
            const long gapMs = m_packet_gap_timer.time();
            const bool afterSilence = gapMs >= silenceLimitMs();
            // Every packet, whatever its length, shows that the instrument still sends.
            m_reply_timer.start();
            m_retry_u8 = 0;
            const bool full = m_frame_end_u8 == frames::kFullPacketEnd;
            const bool shortPacket = m_frame_end_u8 < frames::kFullPacketEnd;
            handleReceivedDataPacket(afterSilence);
            if (m_arrival.fate == ReceivedPackets::Fate::ShowsLoss && !shortPacket) {
                const uint32_t ahead = (m_packet_u8 - m_arrival.due) & 0x7F;
                if (afterSilence)
                    logMessage(" no packet for %ld ms before packet %d -> retry", gapMs, int(m_packet_u8));
                else if (ahead > 0 && ahead < 64)
                    logMessage(" a packet before packet %d was lost -> retry", int(m_packet_u8));
                else
                    logMessage(" packet %d where packet %u was due -> retry", int(m_packet_u8), m_arrival.due & 0x7F);
                receptionCutShort(s, false);
                return;
            }
            if (m_rate_f32 > 0.0f) {
                char text[128];
                std::snprintf(text, sizeof text, "Receiving sample #%d (%.1fs)", i + 1, remainingSeconds(full));
                m_progress_str = text;
            }
            progressSample(m_words_received_u32, length);
            if (m_arrival.endsSample) {
                const uint32_t modeBefore = m_mode_u32.load();
                sampleEnds(s);
                if (full && m_mode_u32.load() == modeBefore && m_rx_handshake_u8 == 1)
                    sendAck(channelByte(), m_packet_u8);
            } else if (shortPacket) {
                logMessage(" only received %d of %d words -> retry", int(m_words_received_u32), int(length));
                receptionCutShort(s, false);
                return;
            } else if (full && m_rx_handshake_u8 == 1) {
                sendAck(channelByte(), m_packet_u8);
            }
            m_packet_gap_timer.start();
        } else {
            logMessage("!!!!!!! RESTART !!!!!!!!!!");
            // The reception an invalid frame spoiled ends here: the frame asks for no further
            // reception once the next one has ended.
            m_invalid_count_u16 = 0;
            receptionCutShort(s, true);
        }
        return;
    }
    // Silence in the middle of a sample: three time-outs end the procedure, nothing is sent.
    if (m_reply_timer.time() > long(kReplyMs) && m_retry_u8 < 3) {
        ++m_retry_u8;
        m_reply_timer.start();
        logMessage("TIMEOUT -> retry");
    }
    if (m_retry_u8 >= 3)
        noResponse();
    else
        waitForTimer(m_reply_timer, long(kReplyMs), true);
}

// ---------------------------------------------------------------- all parameters to the PC

void InstrumentMemory::transferParameter2PC()
{
    uint8_t& i = m_loop_u8;
    switch (m_step_u16) {
    case 0:
        m_midi_p->flushInput();
        progressText("Receiving preset #%d", i + 1, (i + 1) * 100 / 12);
        sendGenericDumpRequest(uint8_t(0x40 + i), 0);
        m_step_u16 = 1;
        break;
    case 1:
        if (awaitReply(0, kReplyMs) == PRESET_PARAM) {
            m_reply_timer.start();
            m_step_u16 = 2;
        }
        break;
    case 2:
        sendGenericDumpRequest(uint8_t(0x40 + i), 1);
        m_step_u16 = 3;
        break;
    case 3:
        if (awaitReply(2, kReplyMs) == PRESET_PARAM) {
            ++i;
            if (i < kPresetCount) {
                m_step_u16 = 0;
                m_reply_timer.start();
            } else {
                m_step_u16 = 4;
            }
        }
        break;
    case 4:
        i = 0;
        m_retry_u8 = 0;
        m_reply_timer.start();
        m_step_u16 = 5;
        break;
    case 5:
        progressText("Receiving map #%d", i + 1, (i + 1) * 100 / 16);
        sendGenericDumpRequest(uint8_t(0x60 + i), 1);
        m_step_u16 = 6;
        break;
    case 6:
        if (awaitReply(5, kReplyMs) == MAP_PARAM) {
            ++i;
            if (i < kMapCount) {
                m_step_u16 = 5;
                m_reply_timer.start();
            } else {
                m_step_u16 = 7;
            }
        }
        break;
    case 7:
        i = 0;
        m_reply_timer.start();
        m_step_u16 = 8;
        break;
    case 8:
        progressText("Receiving sound parameter #%d", i + 1, (i + 1) * 100 / 16);
        sendGenericDumpRequest(i, 1);
        m_step_u16 = 9;
        break;
    case 9:
        if (awaitReply(8, kReplyMs) == SOUND_PARAM) {
            ++i;
            m_retry_u8 = 0;
            m_reply_timer.start();
            if (i < kSoundCount) {
                m_step_u16 = 8;
            } else {
                i = 0;
                m_step_u16 = 10;
            }
        }
        break;
    case 10:
        i = 0;
        m_retry_u8 = 0;
        m_reply_timer.start();
        m_step_u16 = 11;
        break;
    case 11:
        sendGenericDumpRequest(0x40, 0);
        m_step_u16 = 12;
        break;
    case 12:
        if (awaitReply(11, kReplyMs) == PRESET_PARAM)
            m_step_u16 = 13;
        break;
    default:
        m_mode_u32 = 0;
        dropKeptImage();
        postUi(UiRequest::EndTransfer, true);
        postUi(UiRequest::HideProgress);
        break;
    }
}

// ---------------------------------------------------------------- one sound with its sample to the PC

void InstrumentMemory::getSample()
{
    static const SampleSteps steps { 3, 1, 5, 6, true };
    uint8_t& i = m_loop_u8;
    int t = kNoFrame;
    switch (m_step_u16) {
    case 0:
        m_midi_p->flushInput();
        burstSpeedAtStart(false);
        m_rate_f32 = 0.0f;
        m_words_done_u32 = 0;
        m_rate_timer.start();
        i = m_item_u8;
        m_step_u16 = 1;
        break;
    case 1:
        logMessage("%s", kDashes);
        pause(30);
        progressText("Receiving sound parameter #%d", i + 1, 0, false);
        m_fetch_record_b = false; // this request always stores the record
        logMessage("Select sound %d", i + 1);
        sendGenericDumpRequest(i, 1);
        m_step_u16 = 2;
        break;
    case 2:
        if (awaitReply(1, kReplyMs) == SOUND_PARAM) {
            m_total_words_u32 = sampleExtentWords(i);
            m_reply_timer.start();
            m_retry_u8 = 0;
            m_step_u16 = 3;
        }
        break;
    case 3:
        m_step_u16 = 4;
        logMessage("Request sample data");
        pause(100);
        sendSampleDumpRequest(i, 1);
        break;
    case 4:
        t = awaitReply(3, kReplyMs);
        if (t >= 0)
            headerOutcome(t, steps);
        break;
    case 5:
        samplePackets(steps);
        break;
    case 6:
        i = 0;
        m_retry_u8 = 0;
        m_reply_timer.start();
        m_step_u16 = 7;
        break;
    default:
        finishProcedure(true);
        break;
    }
}

// ---------------------------------------------------------------- one sound's parameters to the PC

void InstrumentMemory::getSound()
{
    switch (m_step_u16) {
    case 0:
        progressText("Receiving sound parameter #%d", m_item_u8 + 1, 0);
        m_midi_p->flushInput();
        sendGenericDumpRequest(m_item_u8, 1);
        m_step_u16 = 1;
        break;
    case 1:
        if (awaitReply(0, kReplyMs) == SOUND_PARAM)
            m_step_u16 = 2;
        break;
    default:
        m_mode_u32 = 0;
        postUi(UiRequest::EndTransfer, true);
        postUi(UiRequest::HideProgress);
        break;
    }
}

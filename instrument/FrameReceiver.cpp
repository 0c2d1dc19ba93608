// The frame receiver: assembles one system-exclusive frame at a time from the active receive
// ring, repairs the three known kinds of damage, classifies the frame and stores parameter dumps
// and dump headers. Worker thread, under the image lock.

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/SysexFrames.h"

#include <algorithm>
#include <cstring>

namespace {
// Bytes taken in one call at most, so that a flood of bytes without a frame end cannot keep the
// worker (and the image lock) for long; the rest waits for the next call.
constexpr uint32_t kMaxBytesPerCall = 65536;
} // namespace

void InstrumentMemory::receiveFrames()
{
    m_frame_complete_u32 = 0;
    if (!m_midi_p)
        return;
    for (uint32_t taken = 0; taken < kMaxBytesPerCall && m_frame_complete_u32 == 0; ++taken) {
        if (!m_midi_p->isOpen() || !m_midi_p->hasInput())
            break;
        const uint8_t b = m_midi_p->readByte();
        // Real-time bytes (clock, active sensing, ...) may stand anywhere, inside a frame too;
        // no frame of the instrument carries one.
        if (b >= 0xF8 && b <= 0xFE)
            continue;
        if (b == frames::kStart) {
            // A frame that began with F0 and never got its F7 is lost. Bytes that came between
            // frames without an F0 (a keyboard merged into the input) are no frame at all.
            if (m_rx_index_u16 != 0 && m_rx_buffer_au8[0] == frames::kStart)
                ++m_frames_lost_u32;
            m_rx_buffer_au8[0] = frames::kStart;
            m_rx_index_u16 = 0;
        } else {
            m_rx_buffer_au8[m_rx_index_u16] = b;
        }
        if (m_rx_buffer_au8[m_rx_index_u16] != frames::kEnd) {
            ++m_rx_index_u16; // wraps from 65535 to 0
            continue;
        }
        m_frame_complete_u32 = 1;
        classifyAndHandle(m_rx_index_u16);
        m_rx_index_u16 = 0;
    }
}

bool InstrumentMemory::paramDumpIsValid(int row, uint32_t end) const
{
    // A data byte with its top bit set cannot be part of a raw row; it would go out again
    // inside a later dump.
    for (uint32_t k = 3; k < end; ++k)
        if (m_rx_buffer_au8[k] & 0x80)
            return false;
    if (m_store_u8 != 1)
        return true;
    const uint8_t n = m_rx_buffer_au8[3];
    switch (row) {
    case 11:
        return (n >= 0x60 ? n - 0x60 : n) < kMapCount;
    case 12:
        return (n >= 0x40 ? n - 0x40 : n) < kPresetCount;
    default:
        return n < kSoundCount;
    }
}

bool InstrumentMemory::replyIsForRequest(int row) const
{
    // m_current_u8 holds the selection byte of the last request (a sound's number for a sample
    // dump request). Replies may carry the item's number with or without its kind's offset.
    auto item = [](uint8_t selection) {
        return selection >= 0x60 ? selection - 0x60 : selection >= 0x40 ? selection - 0x40 : selection;
    };
    const uint8_t n = m_rx_buffer_au8[3];
    const int replied = row == 11 ? (n >= 0x60 ? n - 0x60 : n) : row == 12 ? (n >= 0x40 ? n - 0x40 : n) : n;
    return replied == item(m_current_u8);
}

void InstrumentMemory::invalidFrame()
{
    m_frame_type_u32 = INVALID;
    logMessage("****INVALID PACKET received");
    ++m_invalid_count_u16;
    dumpInvalidPacket();
}

void InstrumentMemory::classifyAndHandle(uint32_t end)
{
    uint8_t* buf = m_rx_buffer_au8;
    int row = frames::classifyFrameRow(buf, end);
    if (row >= 11 && row <= 13 && !paramDumpIsValid(row, end))
        row = 16;
    m_frame_type_u32 = frames::rowFrameType(row);
    m_packet_repaired_b = false;
    if (row >= 11 && row <= 13 && m_store_u8 == 1 && !replyIsForRequest(row)) {
        // A late reply to an earlier request (a retry brings two): stored, or taken as the reply
        // awaited now, it would leave the item asked for unreceived while the transfer went on.
        logMessage("reply %.2x is not for the request %.2x -> ignored", buf[3], m_current_u8);
        m_frame_complete_u32 = 0;
        m_frame_type_u32 = 0;
        return;
    }
    switch (row) {
    case 1:
        m_frame_end_u8 = uint8_t(end);
        if (m_rx_handshake_u8 == 1)
            sendWait(buf[2], buf[4]);
        break;
    case 2:
        logMessage("GENERIC_DUMP_REQ received");
        break;
    case 3:
        break;
    case 4:
        logMessage("NACK received");
        break;
    case 5:
        logMessage("CANCEL received");
        break;
    case 6:
        logMessage("WAIT received");
        break;
    case 7:
        logMessage("DUMP_REQ received");
        break;
    case 8: {
        // Lost F0 7E and the channel byte: 18 bytes received, 21 after the repair.
        logMessage("!!! DUMP_HEADER corrupted -> fix !!!");
        uint8_t received[18];
        std::memcpy(received, buf, sizeof received);
        buf[0] = frames::kStart;
        buf[1] = 0x7E;
        buf[2] = channelByte();
        std::memcpy(buf + 3, received, sizeof received);
        logMessage("DUMP_HEADER received");
        handleReceivedDumpHeader();
        break;
    }
    case 9:
        // Lost the channel byte.
        logMessage("!!! DUMP_HEADER corrupted -> fix !!!");
        std::memmove(buf + 3, buf + 2, 18);
        buf[2] = channelByte();
        logMessage("DUMP_HEADER received");
        handleReceivedDumpHeader();
        break;
    case 10:
        logMessage("DUMP_HEADER received");
        handleReceivedDumpHeader();
        break;
    case 11:
        logMessage("MAP_PARAM received");
        handleReceivedMapParameter();
        break;
    case 12:
        logMessage("PRESET_PARAM received");
        handleReceivedPresetParameter();
        break;
    case 13:
        logMessage("SOUND_PARAM received");
        handleReceivedSoundParameter();
        break;
    case 14:
        m_frame_complete_u32 = 0;
        ++m_frames_lost_u32;
        logMessage("broken sysex frame -> skip");
        break;
    case 15:
        // Lost 7E and the channel byte: F0 02 pp ... F7 at 124 becomes a full packet.
        logMessage(" !!! fixed data packet !!!");
        std::memmove(buf + 3, buf + 1, 124);
        buf[1] = 0x7E;
        buf[2] = 0x00;
        m_frame_end_u8 = frames::kFullPacketEnd;
        m_packet_repaired_b = true;
        if (m_rx_handshake_u8 == 1)
            sendWait(buf[2], buf[4]);
        break;
    default:
        invalidFrame();
        break;
    }
}

void InstrumentMemory::handleReceivedDumpHeader()
{
    const uint8_t* b = m_rx_buffer_au8;
    logMessage("handleReceivedDumpHeader()");
    logMessage("    sample: %d", m_current_u8 + 1);
    if (m_store_u8 == 1 && m_current_u8 < kSoundCount) {
        uint32_t words = frames::read21(b + 10);
        if (words > kSlotWords) {
            logMessage("    sample words %u do not fit the slot, clamped to %u", words, kSlotWords);
            words = kSlotWords;
        }
        m_sample_length_words_au32[m_current_u8] = words;
        std::memcpy(m_header_length_au8, b + 10, sizeof m_header_length_au8);
        logMessage("    sample words: %d", int(words));
        m_words_received_u32 = 0;
    }
    logMessage("    sustain loop start: %d", int(frames::read21(b + 13)));
    logMessage("    sustain loop end: %d", int(frames::read21(b + 16)));
    if (b[7] == 0x00 && b[8] == 0x74 && b[9] == 0x03)
        logMessage("    sample rate: 15.625kHz");
    else if (b[7] == 0x00 && b[8] == 0x7A && b[9] == 0x01)
        logMessage("    sample rate: 31.250kHz");
    else if (b[7] == 0x40 && b[8] == 0x3B && b[9] == 0x01)
        logMessage("    sample rate: 41.667kHz");
    else
        logMessage("    sample rate: INVALID");
    logMessage("    sample rate (raw): %.2x %.2x %.2x", b[7], b[8], b[9]);
}

void InstrumentMemory::handleReceivedDataPacket(bool afterSilence)
{
    const uint8_t* b = m_rx_buffer_au8;
    m_packet_u8 = b[4];
    const uint32_t end = m_frame_end_u8;
    ReceivedPackets::Packet packet;
    packet.afterSilence = afterSilence;
    if (end == uint32_t(frames::kFullPacketEnd))
        packet.words = frames::kPacketWords;
    else if (end >= 6)
        packet.words = (end - 6) / 2;
    // The checksum precedes the F7.
    if (end >= 6) {
        const uint8_t sum = frames::xorBytes(b, 1, end - 2);
        if (m_packet_repaired_b)
            packet.named = b[end - 1] ^ sum ^ b[2]; // rebuilt with channel byte 0: the one the sum covers
        else
            packet.passed = b[end - 1] == sum;
    }
    // Its words go into the slot only when the packet is taken, where the dump's sequence puts it.
    m_arrival = m_received_packets.packet(packet, b, end + 1);
    if (m_arrival.failed)
        logMessage("checksum error in sample %d, packet %d", m_current_u8 + 1, b[4]);
    m_words_received_u32 += m_arrival.words;
    m_words_done_u32 += packet.words;
}

void InstrumentMemory::handleReceivedSoundParameter()
{
    logMessage("handleReceivedSoundParameter()");
    if (m_store_u8 != 1)
        return;
    m_current_u8 = m_rx_buffer_au8[3];
    if (m_current_u8 >= kSoundCount)
        return;
    const uint8_t n = m_current_u8;
    logMessage("   sound: %d", n + 1);
    std::memcpy(m_soundparam_au8[n], m_rx_buffer_au8 + 4, kSoundRawBytes);
    m_records_arrived_u16 = uint16_t(m_records_arrived_u16 | (1u << n));
    decodeParameters();
    const SoundParams& s = m_sound_ast[n];
    logMessage("   sample rate (raw): %d", s.sample_rate);
    logMessage("   start point: %d", getStartPoint(n));
    logMessage("   end point: %d", getEndPoint(n));
    logMessage("   sustain loop start: %d", getSustainLoopStart(n));
    logMessage("   sustain loop end: %d", getSustainLoopEnd(n));
    logMessage("   release loop start: %d", getReleaseLoopStart(n));
    logMessage("   release loop end: %d", getReleaseLoopEnd(n));
    logMessage("   samstat: 0x%.2x", s.sample_status);
    if (s.sample_status & SustainLoopOn)
        logMessage("   sustain loop activated");
    if (s.sample_status & ReleaseLoopOn)
        logMessage("   release loop activated");
}

void InstrumentMemory::handleReceivedPresetParameter()
{
    if (m_store_u8 != 1)
        return;
    uint8_t n = m_rx_buffer_au8[3];
    if (n >= 0x40)
        n = uint8_t(n - 0x40);
    m_current_u8 = n;
    if (n >= kPresetCount)
        return;
    logMessage("    preset: %d", n + 1);
    std::memcpy(m_presetparam_au8[n], m_rx_buffer_au8 + 4, kPresetRawBytes);
    decodeParameters();
}

void InstrumentMemory::handleReceivedMapParameter()
{
    if (m_store_u8 != 1)
        return;
    uint8_t n = m_rx_buffer_au8[3];
    if (n >= 0x60)
        n = uint8_t(n - 0x60);
    m_current_u8 = n;
    if (n >= kMapCount)
        return;
    logMessage("    map: %d", n + 1);
    std::memcpy(m_mapparam_au8[n], m_rx_buffer_au8 + 4, kMapRawBytes);
    decodeParameters();
}

void InstrumentMemory::dumpInvalidPacket()
{
    // The index of the F7: the receiver resets it only after the frame was handled.
    const uint32_t end = m_rx_index_u16;
    logMessage(" INVALID PACKET length %d", int(end));
    for (uint32_t k = 0; k < end; ++k)
        logMessage("   0x%.2x", m_rx_buffer_au8[k]);
}

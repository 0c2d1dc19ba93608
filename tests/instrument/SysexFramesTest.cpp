// The frames the PC sends, byte for byte, and the receiver's classification, repairs and bounds.

#include "instrument/SysexFrames.h"
#include "TransferHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// Frames are compared as hex strings so a mismatch prints readable bytes. t holds two digits, a
// space and the terminator.
std::string hex(const Bytes& b)
{
    std::string s;
    char t[4];
    for (uint8_t v : b) {
        std::snprintf(t, sizeof t, "%02X ", v);
        s += t;
    }
    return s;
}

// One encoder call against the bytes the wire must carry. name labels a failure.
struct FrameCase {
    const char* name;
    Bytes actual;
    Bytes expected;
};

// A data packet on channel 0, number 0, whose 60 words each encode as 40 00. The 60 equal 0x40
// bytes cancel in pairs, so the checksum is 7E ^ 02 = 7C.
Bytes silencePacket()
{
    Bytes f = { 0xF0, 0x7E, 0x00, 0x02, 0x00 };
    for (int k = 0; k < 60; ++k) {
        f.push_back(0x40);
        f.push_back(0x00);
    }
    f.push_back(0x7C);
    f.push_back(0xF7);
    return f;
}

TEST(SysexFrames, EncodersGiveTheWireBytes)
{
    const uint8_t p41[3] = { 0x40, 0x3B, 0x01 };
    uint16_t silence[60];
    std::fill(silence, silence + 60, kSilence);
    // In the header, each 21-bit value goes out as three 7-bit groups, low first. 0x3FF is 7F 07
    // 00, 0x100 is 00 02 00, and 0x200 is 00 04 00. Sound 5 is sample number 4, sent as the two
    // bytes 04 00.
    const FrameCase cases[] = {
        { "sample dump request", frames::sampleDumpRequest(4), { 0xF0, 0x7E, 0x00, 0x03, 0x04, 0x00, 0xF7 } },
        { "ack", frames::ack(15, 127), { 0xF0, 0x7E, 0x0F, 0x7F, 0x7F, 0xF7 } },
        { "cancel", frames::cancel(3), { 0xF0, 0x7E, 0x00, 0x7D, 0x03, 0xF7 } },
        { "wait", frames::wait(2, 9), { 0xF0, 0x7E, 0x02, 0x7C, 0x09, 0xF7 } },
        { "select preset 1", frames::genericDumpRequest(0x40), { 0xF0, 0x01, 0x00, 0x40, 0xF7 } },
        { "request map 2", frames::genericDumpRequest(0x61), { 0xF0, 0x01, 0x00, 0x61, 0xF7 } },
        { "delete", frames::deleteMemory(), { 0xF0, 0x01, 0x11, 0x7E, 0x12, 0xF7 } },
        { "divider 8", frames::baudRate(8), { 0xF0, 0x01, 0x7A, 0x08, 0xF7 } },
        { "divider 16", frames::baudRate(16), { 0xF0, 0x01, 0x7A, 0x10, 0xF7 } },
        { "header of sound 5", frames::dumpHeader(4, p41, 0x3FF, 0x100, 0x200),
            { 0xF0, 0x7E, 0x00, 0x01, 0x04, 0x00, 0x0C, 0x40, 0x3B, 0x01, 0x7F, 0x07, 0x00, 0x00, 0x02, 0x00, 0x00,
                0x04, 0x00, 0x00, 0xF7 } },
        { "silent packet", frames::dataPacket(0, 0, silence), silencePacket() },
    };
    for (const FrameCase& c : cases)
        EXPECT_EQ(hex(c.actual), hex(c.expected)) << c.name;
}

TEST(SysexFrames, PacketPacksTwelveBitsLeftJustifiedWithChecksum)
{
    uint16_t words[60] = {};
    words[0] = 0x0FFF;
    words[1] = 0x0001;
    words[59] = 0x0ABC;
    // Each 12-bit word takes two bytes: its top seven bits, then its low five shifted up by two.
    // 0x0FFF gives 7F 7C and 0x0001 gives 00 04. The frame is 5 head bytes, 120 data bytes, the
    // checksum and F7, 127 in all.
    const Bytes f = frames::dataPacket(5, 77, words);
    ASSERT_EQ(f.size(), 127u);
    EXPECT_EQ(f[2], 5);
    EXPECT_EQ(f[4], 77);
    EXPECT_EQ(f[5], 0x7F);
    EXPECT_EQ(f[6], 0x7C);
    EXPECT_EQ(f[7], 0x00);
    EXPECT_EQ(f[8], 0x04);
    EXPECT_EQ(f[123], (0x0ABC >> 5) & 0x7F);
    EXPECT_EQ(f[124], (0x0ABC & 0x1F) << 2);
    // The checksum is the XOR of every byte from index 1 up to the byte before it.
    EXPECT_EQ(f[125], frames::xorBytes(f.data(), 1, 124));
    // Every byte between F0 and F7 must stay below 0x80 to be valid inside a system exclusive
    // frame.
    for (uint8_t b : Bytes(f.begin() + 1, f.end() - 1))
        EXPECT_LT(b, 0x80);
}

TEST(SysexFrames, PeriodOfEveryRateCode)
{
    struct {
        uint8_t code;
        bool valid;
        Bytes period;
    } const cases[] = {
        { 0, true, { 0x00, 0x7A, 0x01 } },
        { 1, true, { 0x40, 0x3B, 0x01 } },
        { 255, true, { 0x00, 0x74, 0x03 } },
        { 7, false, { 0x40, 0x3B, 0x01 } },
    };
    // An unknown code returns false but still writes a period, the same one as code 1, so the
    // caller always gets three bytes.
    for (const auto& c : cases) {
        uint8_t p[3];
        EXPECT_EQ(frames::periodBytes(c.code, p), c.valid) << int(c.code);
        EXPECT_EQ(hex(Bytes(p, p + 3)), hex(c.period)) << int(c.code);
    }
}

// ---- classification

Bytes frameOf(std::initializer_list<uint8_t> head, size_t f7At)
{
    // head is padded with zeros, or cut short, so that the F7 lands at index f7At; the frame is
    // f7At + 1 bytes.
    Bytes f(head);
    f.resize(f7At, 0x00);
    f.push_back(0xF7);
    return f;
}

TEST(SysexFrames, ClassifierTakesTheFirstMatchingRow)
{
    // row is the classifier's table row, 14 being a frame without F0 and 16 the row for no match.
    // Data packets match with the F7 at 126 and at 40 alike. A parameter dump matches only at its
    // own length, so a sound dump with F7 at 157 instead of 156 falls to 16.
    struct {
        const char* name;
        Bytes frame;
        int row;
    } const cases[] = {
        { "full data packet", frameOf({ 0xF0, 0x7E, 0x00, 0x02, 0x05 }, 126), 1 },
        { "short data packet", frameOf({ 0xF0, 0x7E, 0x00, 0x02, 0x05 }, 40), 1 },
        { "generic dump request", frameOf({ 0xF0, 0x01, 0x00, 0x40 }, 4), 2 },
        { "ack", frameOf({ 0xF0, 0x7E, 0x03, 0x7F, 0x01 }, 5), 3 },
        { "nack", frameOf({ 0xF0, 0x7E, 0x03, 0x7E, 0x01 }, 5), 4 },
        { "cancel", frameOf({ 0xF0, 0x7E, 0x03, 0x7D, 0x01 }, 5), 5 },
        { "wait", frameOf({ 0xF0, 0x7E, 0x03, 0x7C, 0x01 }, 5), 6 },
        { "dump request", frameOf({ 0xF0, 0x7E, 0x00, 0x03, 0x01, 0x00 }, 6), 7 },
        { "header lost F0 7E ch", frameOf({ 0x01, 0x04, 0x00, 0x0C }, 17), 8 },
        { "header lost ch", frameOf({ 0xF0, 0x7E, 0x01, 0x04, 0x00, 0x0C }, 19), 9 },
        { "header", frameOf({ 0xF0, 0x7E, 0x00, 0x01, 0x04, 0x00, 0x0C }, 20), 10 },
        { "map dump", frameOf({ 0xF0, 0x01, 0x11, 0x61 }, 48), 11 },
        { "preset dump", frameOf({ 0xF0, 0x01, 0x11, 0x41 }, 98), 12 },
        { "sound dump", frameOf({ 0xF0, 0x01, 0x11, 0x01 }, 156), 13 },
        { "no start", frameOf({ 0x12, 0x34 }, 7), 14 },
        { "lone F7", frameOf({}, 0), 14 },
        { "packet lost 7E ch", frameOf({ 0xF0, 0x02, 0x05 }, 124), 15 },
        { "sound dump one too long", frameOf({ 0xF0, 0x01, 0x11, 0x01 }, 157), 16 },
        { "ack too long", frameOf({ 0xF0, 0x7E, 0x03, 0x7F, 0x01, 0x00 }, 6), 16 },
        { "F0 F7", frameOf({ 0xF0 }, 1), 16 },
        // A position past the F7 never matches, whatever the buffer held before.
        { "F0 7E F7", frameOf({ 0xF0, 0x7E }, 2), 16 },
    };
    for (const auto& c : cases) {
        Bytes buffer = c.frame;
        // The fill 0x02 is a data packet's command byte. A classifier that read past the F7 of F0
        // 7E F7 would see a packet, so the F7 index passed must bound every read.
        buffer.resize(256, 0x02); // stale bytes behind the frame
        // The second argument is the F7's index, one less than the frame's size.
        EXPECT_EQ(frames::classifyFrameRow(buffer.data(), uint32_t(c.frame.size() - 1)), c.row) << c.name;
    }
}

// ---- the receiver on the real link path

class Receiver : public ::testing::Test {
protected:
    Rig rig;
    // rig is declared first, so it is built before this reference to its memory is taken.
    InstrumentMemory& m = *rig.memory;

    void SetUp() override
    {
        rig.sim.misbehaviour.silent = true;
        rig.sim.setFailTestOnUnexpected(false); // frames out of any exchange
        ASSERT_TRUE(rig.midi->open());
        // Set after open; the channel byte the receiver expects and writes into repaired frames is
        // then 2.
        rig.midi->m_channel_u8 = 3;
    }
    // Bytes enter through the same handler the ports call, so they pass the 0xFF filter and the
    // ring.
    void feed(const Bytes& bytes) { rig.midi->onMidiInput(bytes.data(), bytes.size()); }
    // One call; the type of the classified frame, or -1.
    int receive()
    {
        m.receiveFrames();
        return m.m_frame_complete_u32 ? int(m.m_frame_type_u32) : -1;
    }
};

// The call that finds a broken frame drops its bytes and goes on to the next frame, so the first
// call already returns the ACK.
TEST_F(Receiver, OneFramePerCallAndBrokenFramesAreSkippedInTheSameCall)
{
    feed({ 0x12, 0x34, 0xF7 }); // never had an F0
    feed({ 0xF0, 0x7E, 0x00, 0x7F, 0x01, 0xF7 }); // ACK
    feed({ 0xF0, 0x7E, 0x00, 0x7D, 0x02, 0xF7 }); // CANCEL
    EXPECT_EQ(receive(), ACK);
    EXPECT_TRUE(rig.recorder.hasLine("broken sysex frame -> skip"));
    EXPECT_EQ(receive(), CANCEL);
    EXPECT_TRUE(rig.recorder.hasLine("CANCEL received"));
    EXPECT_EQ(receive(), -1);
}

TEST_F(Receiver, AnF0RestartsTheFrame)
{
    // The first F0 opens a frame that the second F0 abandons. Only the bytes from the second F0 on
    // are classified, here as a NACK.
    feed({ 0xF0, 0x01, 0x11, 0x05, 0x06, 0xF0, 0x7E, 0x00, 0x7E, 0x09, 0xF7 });
    EXPECT_EQ(receive(), NACK);
    EXPECT_TRUE(rig.recorder.hasLine("NACK received"));
}

TEST_F(Receiver, HeaderThatLostItsStartIsRepairedAndStored)
{
    // The request makes sample 3, index 2, the item whose length the header stores.
    m.sendSampleDumpRequest(2, 1);
    // 01 04 00 0C, period, length 1023, loops, type, F7: 18 bytes.
    feed(
        { 0x01, 0x04, 0x00, 0x0C, 0x40, 0x3B, 0x01, 0x7F, 0x07, 0x00, 0x00, 0x02, 0x00, 0x00, 0x04, 0x00, 0x00, 0xF7 });
    EXPECT_EQ(receive(), DUMP_HEADER);
    EXPECT_EQ(m.m_rx_buffer_au8[2], 2); // configured channel - 1
    EXPECT_EQ(m.m_rx_buffer_au8[20], 0xF7);
    EXPECT_EQ(m.m_sample_length_words_au32[2], 1023u);
    EXPECT_TRUE(rig.recorder.hasLine("!!! DUMP_HEADER corrupted -> fix !!!"));
    EXPECT_TRUE(rig.recorder.hasLine("    sample rate: 41.667kHz"));
    EXPECT_TRUE(rig.recorder.hasLine("    sustain loop start: 256"));
}

TEST_F(Receiver, HeaderThatLostItsChannelIsRepaired)
{
    m.sendSampleDumpRequest(0, 1);
    // Only the channel byte is missing: 01 sits where the channel should be. The repair writes
    // channel byte 2 at index 2 and moves 01 to index 3. The length 10 00 00 is 16 words, and
    // period 00 7A 01, rate code 0's, is logged as 31.250kHz.
    feed({ 0xF0, 0x7E, 0x01, 0x00, 0x00, 0x0C, 0x00, 0x7A, 0x01, 0x10, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0xF7 });
    EXPECT_EQ(receive(), DUMP_HEADER);
    EXPECT_EQ(m.m_rx_buffer_au8[2], 2);
    EXPECT_EQ(m.m_rx_buffer_au8[3], 1);
    EXPECT_EQ(m.m_sample_length_words_au32[0], 16u);
    EXPECT_TRUE(rig.recorder.hasLine("    sample rate: 31.250kHz"));
}

// A packet that lost 7E and its channel byte is rebuilt with channel byte 0; its checksum covers
// the channel byte it lost, which is the one the instrument's intact packets carry. Once an intact
// packet has shown it, the rebuilt packet is judged as it comes; before, only when its reception
// ends (that judgement is tested with the received packets and the transfers). MIDI channel 3 is
// addressed here: channel byte 2.
TEST_F(Receiver, PacketThatLostItsChannelIsRepairedAndCheckedWithTheInstrumentsChannel)
{
    enum Verdict { Passes, Fails, AtTheEnd };
    const struct {
        const char* name;
        int intactChannel; // an intact packet with this channel byte comes first, -1: none
        uint8_t packetChannel; // the rebuilt packet's channel byte before it was lost
        bool damaged; // a data byte of the rebuilt packet changed on the line
        Verdict verdict;
    } cases[] = {
        { "no intact packet before it, of the channel the program addresses", -1, 2, false, AtTheEnd },
        // The damage makes its sum name 0x12, no channel byte at all.
        { "no intact packet before it, of the channel the program addresses, damaged", -1, 2, true, Fails },
        { "no intact packet before it, of another channel", -1, 6, false, AtTheEnd },
        { "after an intact packet of its channel", 6, 6, false, Passes },
        { "after an intact packet of its channel, damaged", 6, 6, true, Fails },
        { "after an intact packet of another channel", 5, 6, false, Fails },
    };
    // Word k is k * 50, at most 2950, within 12 bits. The rebuilt packet's last word is the one
    // looked for in the slot at the end.
    uint16_t words[60];
    for (int k = 0; k < 60; ++k)
        words[k] = uint16_t(k * 50);
    for (const auto& c : cases) {
        // A fresh rig for each case, so a channel shown by one case's intact packet never carries
        // over to the next.
        Rig rig;
        rig.sim.misbehaviour.silent = true;
        rig.sim.setFailTestOnUnexpected(false);
        rig.midi->m_channel_u8 = 3;
        ASSERT_TRUE(rig.midi->open());
        InstrumentMemory& m = *rig.memory;
        auto feed = [&](const Bytes& bytes) { rig.midi->onMidiInput(bytes.data(), bytes.size()); };
        // Sample 2, index 1, with the handshake on and a reception of 600 words, which is ten
        // packets; the word count restarts at 0.
        m.sendSampleDumpRequest(1, 1);
        m.m_words_received_u32 = 0;
        m.m_rx_handshake_u8 = 1;
        m.m_received_packets.beginReception(600);
        uint8_t number = 0;
        if (c.intactChannel >= 0) {
            // The intact packet is number 0 and shows the channel byte the rebuilt packet is later
            // checked against.
            feed(frames::dataPacket(uint8_t(c.intactChannel), number++, words));
            m.receiveFrames();
            ASSERT_EQ(m.m_frame_type_u32, uint32_t(DATA_PACKET)) << c.name;
            m.handleReceivedDataPacket();
        }
        Bytes f = frames::dataPacket(c.packetChannel, number, words);
        // Erasing bytes 1 and 2 leaves the F7 at 124; the repair puts it back at 126.
        f.erase(f.begin() + 1, f.begin() + 3); // lost 7E and the channel byte
        if (c.damaged)
            f[20] ^= 0x10;
        feed(f);
        // Clears what was sent before, so only the WAIT of this receive is counted.
        rig.sent.clear();
        m.receiveFrames();
        ASSERT_TRUE(m.m_frame_complete_u32) << c.name;
        EXPECT_EQ(m.m_frame_type_u32, uint32_t(DATA_PACKET)) << c.name;
        EXPECT_EQ(m.m_frame_end_u8, 126) << c.name;
        EXPECT_TRUE(rig.recorder.hasLine(" !!! fixed data packet !!!")) << c.name;
        // The handshake's WAIT went out at once, with the rebuilt channel byte 0.
        ASSERT_EQ(rig.sent.size(), 1u) << c.name;
        EXPECT_EQ(hex(rig.sent[0].bytes), hex({ 0xF0, 0x7E, 0x00, 0x7C, number, 0xF7 })) << c.name;
        // Taken before the packet is handled, so the 60-word step can be checked.
        const uint32_t before = m.m_words_received_u32;
        m.handleReceivedDataPacket();
        // It stands where it is due, whatever its verdict.
        EXPECT_EQ(m.m_words_received_u32, before + 60) << c.name;
        EXPECT_EQ(m.m_packet_u8, number) << c.name;
        // The log names the sample one-based: index 1 is sample 2.
        const std::string failed = "checksum error in sample 2, packet " + std::to_string(number);
        EXPECT_EQ(rig.recorder.hasLine(failed), c.verdict == Fails) << c.name;
        const ReceivedPackets::Fate fate = c.verdict == Passes ? ReceivedPackets::Fate::Taken
            : c.verdict == Fails                               ? ReceivedPackets::Fate::AwaitsSecondCopy
                                                               : ReceivedPackets::Fate::AwaitsChannel;
        EXPECT_EQ(m.m_arrival.fate, fate) << c.name;
        // Alone in its reception, it is judged at its end by the channel the program addresses.
        const bool taken = c.verdict == Passes || (c.verdict == AtTheEnd && c.packetChannel == 2);
        // The reception ends judged by channel 2. The rebuilt packet's last word, 2950, reaches
        // before + 59 only if the packet was taken.
        m.m_received_packets.endReception(false, false, 2, m.m_sample_au16[1], kSlotWords);
        EXPECT_EQ(m.m_sample_au16[1][before + 59] == 59 * 50, taken) << c.name;
    }
}

// Bytes that come between frames without an F0 (a keyboard merged into the input) and real-time
// bytes wherever they come are no frame of the instrument's: dropped, they never count as a lost
// frame. Only a frame that began with F0 and lost its F7, or that lost its F0, counts.
TEST_F(Receiver, StrayBytesAreDroppedAndOnlyAFrameThatLostItsStartOrEndCounts)
{
    // The cases share the fixture, so lost frames are measured as a difference and each case ends
    // with an empty receive.
    const Bytes ack = { 0xF0, 0x7E, 0x00, 0x7F, 0x01, 0xF7 };
    const struct {
        const char* name;
        Bytes before; // comes before the ACK
        bool insideAck; // an active-sensing byte stands inside the ACK
        uint32_t lost;
    } cases[] = {
        { "a note on", { 0x90, 0x3C, 0x64 }, false, 0 },
        { "a note on and a note off by running status", { 0x90, 0x3C, 0x64, 0x3C, 0x00 }, false, 0 },
        { "a program change", { 0xC0, 0x05 }, false, 0 },
        { "active sensing", { 0xFE }, false, 0 },
        { "a clock byte inside the frame", {}, true, 0 },
        { "a frame that lost its F7", { 0xF0, 0x7E, 0x00, 0x02, 0x03, 0x40 }, false, 1 },
        { "a frame that lost its F7, then a note on", { 0xF0, 0x7E, 0x00, 0x02, 0x03, 0x90, 0x3C, 0x64 }, false, 1 },
        { "a frame that lost its F0", { 0x7E, 0x00, 0x7D, 0x02, 0xF7 }, false, 1 },
    };
    for (const auto& c : cases) {
        const uint32_t lostBefore = m.framesLost();
        Bytes bytes = c.before;
        Bytes frame = ack;
        // 0xF8 lands right after the channel byte; it is dropped and the ACK still classifies.
        if (c.insideAck)
            frame.insert(frame.begin() + 3, 0xF8);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        feed(bytes);
        EXPECT_EQ(receive(), ACK) << c.name;
        EXPECT_EQ(m.framesLost() - lostBefore, c.lost) << c.name;
        EXPECT_EQ(receive(), -1) << c.name;
    }
}

TEST_F(Receiver, ShortPacketCarriesWordsUpToItsF7)
{
    m.sendSampleDumpRequest(0, 1);
    m.m_words_received_u32 = 0;
    // A reception of 17 words, so this one short packet ends the sample.
    m.m_received_packets.beginReception(17);
    // Each word encodes as 40 04, (0x40 << 5) | (0x04 >> 2) = 0x801. Seventeen words put the
    // checksum at 39 and the F7 at 40.
    Bytes f = { 0xF0, 0x7E, 0x00, 0x02, 0x00 };
    for (int k = 0; k < 17; ++k) {
        f.push_back(0x40);
        f.push_back(0x04);
    }
    f.push_back(frames::xorBytes(f.data(), 1, f.size() - 1));
    f.push_back(0xF7);
    ASSERT_EQ(f.size(), 41u); // F7 at 40
    feed(f);
    EXPECT_EQ(receive(), DATA_PACKET);
    EXPECT_EQ(m.m_frame_end_u8, 40);
    m.handleReceivedDataPacket();
    EXPECT_EQ(m.m_words_received_u32, 17u);
    EXPECT_TRUE(m.m_arrival.endsSample);
    EXPECT_TRUE(m.m_received_packets.endReception(true, false, 0, m.m_sample_au16[0], kSlotWords).complete);
    EXPECT_EQ(m.m_sample_au16[0][16], 0x801);
}

TEST_F(Receiver, ChecksumMismatchIsLoggedAndThePacketAwaitsItsSecondCopy)
{
    m.sendSampleDumpRequest(3, 1);
    m.m_words_received_u32 = 0;
    m.m_received_packets.beginReception(300);
    uint16_t words[60] = {};
    Bytes f = frames::dataPacket(0, 0, words);
    // Flips only the checksum: the 60 words still count while the packet awaits a second copy. The
    // log names index 3 as sample 4.
    f[125] ^= 0x01;
    feed(f);
    EXPECT_EQ(receive(), DATA_PACKET);
    m.handleReceivedDataPacket();
    EXPECT_TRUE(rig.recorder.hasLine("checksum error in sample 4, packet 0"));
    EXPECT_EQ(m.m_arrival.fate, ReceivedPackets::Fate::AwaitsSecondCopy);
    EXPECT_EQ(m.m_words_received_u32, 60u);
}

TEST_F(Receiver, ParameterDumpsAreStoredOnlyWhenAskedToAndInRange)
{
    // The cases expect sel 0x02 to write sound row 2, 0x4B preset row 11, 0x6F map row 15, and
    // 0x01 with a 44-byte body map row 1. The body's length tells sound, preset and map apart.
    // store comes from the request, and any data byte with bit 7 set makes the frame INVALID.
    struct {
        const char* name;
        uint8_t sel;
        int count;
        uint8_t store;
        uint8_t fill;
        int type;
    } const cases[] = {
        { "sound 3 stored", 0x02, 152, 1, 0x05, SOUND_PARAM },
        { "preset 12 stored", 0x4B, 94, 1, 0x06, PRESET_PARAM },
        { "map 16 stored", 0x6F, 44, 1, 0x07, MAP_PARAM },
        { "map 2 without offset", 0x01, 44, 1, 0x08, MAP_PARAM },
        { "select only", 0x02, 152, 0, 0x09, SOUND_PARAM },
        { "sound index 0x32 is out of range", 0x32, 152, 1, 0x0A, INVALID },
        { "preset index 12 is out of range", 0x4C, 94, 1, 0x0B, INVALID },
        { "map index 0x10 is out of range", 0x70, 44, 1, 0x0C, INVALID },
        { "data byte with its top bit set", 0x02, 152, 0, 0x80, INVALID },
    };
    for (const auto& c : cases) {
        rig.recorder.clear();
        // The second argument decides whether the dump that follows is stored.
        m.sendGenericDumpRequest(c.sel, c.store);
        const uint16_t invalidBefore = m.m_invalid_count_u16;
        // Byte 10 of each target row before the dump, to show that an INVALID frame changes none
        // of them.
        const uint8_t before[3] = { m.m_soundparam_au8[2][10], m.m_presetparam_au8[11][10], m.m_mapparam_au8[15][10] };
        Bytes f = { 0xF0, 0x01, 0x11, c.sel };
        f.insert(f.end(), size_t(c.count), c.fill);
        f.push_back(0xF7);
        feed(f);
        EXPECT_EQ(receive(), c.type) << c.name;
        const bool stored = c.type != INVALID && c.store == 1;
        if (c.type == SOUND_PARAM) {
            EXPECT_EQ(m.m_soundparam_au8[2][10] == c.fill, stored) << c.name;
        }
        if (c.type == INVALID) {
            EXPECT_EQ(m.m_invalid_count_u16, invalidBefore + 1) << c.name;
            EXPECT_TRUE(rig.recorder.hasLine("****INVALID PACKET received")) << c.name;
            EXPECT_EQ(m.m_soundparam_au8[2][10], before[0]) << c.name;
            EXPECT_EQ(m.m_presetparam_au8[11][10], before[1]) << c.name;
            EXPECT_EQ(m.m_mapparam_au8[15][10], before[2]) << c.name;
        }
    }
    // The stored preset and map dumps are checked at the end through byte 0 of their rows, which
    // no later case overwrites.
    EXPECT_EQ(m.m_presetparam_au8[11][0], 0x06);
    EXPECT_EQ(m.m_mapparam_au8[15][0], 0x07);
    EXPECT_EQ(m.m_mapparam_au8[1][0], 0x08);
}

TEST_F(Receiver, InvalidFrameIsDumpedByteByByte)
{
    // frameOf puts the F7 at 157, so the frame is 158 bytes. The logged length and the dumped
    // lines count the 157 bytes before the F7.
    feed(frameOf({ 0xF0, 0x01, 0x11, 0x01 }, 157));
    EXPECT_EQ(receive(), INVALID);
    EXPECT_TRUE(rig.recorder.hasLine(" INVALID PACKET length 157"));
    int bytes = 0;
    for (const std::string& l : rig.recorder.lines())
        bytes += l.rfind("   0x", 0) == 0;
    EXPECT_EQ(bytes, 157);
}

TEST_F(Receiver, HeaderLengthIsClampedAndNeedsASlot)
{
    // 7F 7F 7F is the largest 21-bit length, 2097151 words, so it must be clamped to kSlotWords.
    Bytes h
        = { 0xF0, 0x7E, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x00, 0x7A, 0x01, 0x7F, 0x7F, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0xF7 };
    m.sendSampleDumpRequest(5, 1);
    feed(h);
    EXPECT_EQ(receive(), DUMP_HEADER);
    EXPECT_EQ(m.m_sample_length_words_au32[5], kSlotWords);
    // After a parameter request the item is no slot: nothing is stored.
    m.sendGenericDumpRequest(0x45, 1);
    feed(h);
    EXPECT_EQ(receive(), DUMP_HEADER);
    for (uint32_t len : m.m_sample_length_words_au32)
        EXPECT_LE(len, kSlotWords);
}

// A sample that fills its slot, its packet numbers coming round many times: every packet is taken,
// the last one's words at the slot's end.
TEST_F(Receiver, ASampleThatFillsTheSlotEndsAtItsEnd)
{
    m.sendSampleDumpRequest(15, 1);
    m.m_words_received_u32 = 0;
    m.m_received_packets.beginReception(kSlotWords);
    uint16_t words[60];
    std::fill(words, words + 60, 0x123);
    // places rounds up, so a slot whose size is not a multiple of 60 ends in a short packet.
    // Packet numbers are 7 bits, so they run to 127 and wrap to 0.
    const uint32_t places = (kSlotWords + 59) / 60;
    for (uint32_t place = 0; place < places; ++place) {
        Bytes f = frames::dataPacket(0, uint8_t(place & 0x7F), words);
        // With a 130-word slot, places would be 3 and the last count 10.
        const uint32_t count = std::min<uint32_t>(60, kSlotWords - place * 60);
        if (count < 60) {
            // The last packet carries only the words left, its checksum before its F7.
            f.resize(5 + 2 * count);
            f.push_back(frames::xorBytes(f.data(), 1, f.size() - 1));
            f.push_back(0xF7);
        }
        feed(f);
        ASSERT_EQ(receive(), DATA_PACKET) << place;
        m.handleReceivedDataPacket();
        ASSERT_EQ(m.m_arrival.fate, ReceivedPackets::Fate::Taken) << place;
        ASSERT_EQ(m.m_arrival.endsSample, place + 1 == places) << place;
    }
    EXPECT_EQ(m.m_words_received_u32, kSlotWords);
    EXPECT_TRUE(m.m_received_packets.endReception(true, false, 0, m.m_sample_au16[15], kSlotWords).complete);
    EXPECT_EQ(m.m_sample_au16[15][kSlotWords - 1], 0x123);
}

// Seeded random streams, rich in frame bytes, through the receiver and the packet handler: no
// crash, no write outside the image (run under the sanitizers), lengths stay in their slots.
TEST_F(Receiver, SurvivesRandomStreams)
{
    // Seeds 1 to 40 make any failure repeat exactly. Each seed feeds 50 chunks of up to 399 bytes.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const uint8_t pool[] = { 0xF0, 0xF7, 0x7E, 0x01, 0x02, 0x11, 0x00, 0x0C, 0x7F, 0x7D, 0x7C, 0x03, 0x40, 0x60 };
        for (int chunk = 0; chunk < 50; ++chunk) {
            Bytes bytes(rng() % 400);
            // Two bytes in three come from a pool of frame and command bytes, so frames start and
            // end often; the rest are any byte.
            for (auto& b : bytes)
                b = rng() % 3 ? pool[rng() % sizeof pool] : uint8_t(rng());
            // One chunk in four also gets a well-formed packet with a random channel and number,
            // inserted at a random place.
            if (rng() % 4 == 0) {
                uint16_t words[60];
                for (auto& w : words)
                    w = uint16_t(rng());
                const Bytes p = frames::dataPacket(uint8_t(rng() % 16), uint8_t(rng() % 128), words);
                bytes.insert(bytes.begin() + long(rng() % (bytes.size() + 1)), p.begin(), p.end());
            }
            feed(bytes);
            // Receiver state is shuffled between chunks, so storing, the handshake and item
            // numbers up to 255 meet in any combination. The word count sometimes starts up to 99
            // words past the slot's end.
            m.m_store_u8 = uint8_t(rng() % 2);
            m.m_current_u8 = uint8_t(rng());
            m.m_rx_handshake_u8 = uint8_t(rng() % 2);
            if (rng() % 8 == 0)
                m.m_words_received_u32 = uint32_t(rng()) % (kSlotWords + 100);
            // At most 20 calls per chunk; any input left over carries into the next chunk.
            for (int call = 0; call < 20 && rig.midi->hasInput(); ++call) {
                m.receiveFrames();
                if (m.m_frame_complete_u32 && m.m_frame_type_u32 == DATA_PACKET)
                    m.handleReceivedDataPacket();
            }
        }
        for (uint32_t len : m.m_sample_length_words_au32)
            ASSERT_LE(len, kSlotWords) << "seed " << seed;
        rig.recorder.clear();
    }
}

// ---- senders

class Senders : public Receiver { };

TEST_F(Senders, HeaderOfTheExampleSound)
{
    // Begin 0x400 and finish 0x7FF give the length 1023, 7F 07 00. The sustain loop at 0x500 to
    // 0x600 goes out relative to the begin, as 0x100 and 0x200. Rate code 1 gives the period 40 3B
    // 01, and the header's channel byte is 0 though the fixture's channel is 3.
    SoundParams& s = m.m_sound_ast[4];
    set24(s.begin_addr, 0x400);
    set24(s.finish_addr, 0x7FF);
    set24(s.sustain_loop_start, 0x500);
    set24(s.sustain_loop_end, 0x600);
    s.sample_status = 0x31;
    s.sample_rate = 1;
    m.sendDumpHeader(4);
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(hex(rig.sent[0].bytes),
        hex({ 0xF0, 0x7E, 0x00, 0x01, 0x04, 0x00, 0x0C, 0x40, 0x3B, 0x01, 0x7F, 0x07, 0x00, 0x00, 0x02, 0x00, 0x00,
            0x04, 0x00, 0x00, 0xF7 }));
    EXPECT_TRUE(rig.recorder.hasLine("sendDumpHeader(ch:0, sample:5):"));
    EXPECT_TRUE(rig.recorder.hasLine("          sample words:1023"));
    EXPECT_FALSE(rig.recorder.hasLine("          No correct sample rate!!"));
}

TEST_F(Senders, HeaderOfAnInvalidRateCarriesTheFastestPeriodAfterItsLogLine)
{
    // Rate 9 is no valid code, so the period falls back to 40 3B 01, the same as code 1's, and the
    // warning is logged before the raw period.
    SoundParams& s = m.m_sound_ast[0];
    set24(s.finish_addr, 0x3FF);
    s.sample_status = 0x30;
    s.sample_rate = 9;
    m.sendDumpHeader(0);
    const Bytes& f = rig.sent.at(0).bytes;
    EXPECT_EQ(hex(Bytes(f.begin() + 7, f.begin() + 10)), hex({ 0x40, 0x3B, 0x01 }));
    const auto lines = rig.recorder.lines();
    const auto bad = std::find(lines.begin(), lines.end(), "          No correct sample rate!!");
    const auto raw = std::find(lines.begin(), lines.end(), "   sample rate (raw): 40 3b 01");
    ASSERT_NE(bad, lines.end());
    EXPECT_LT(bad, raw);
}

TEST_F(Senders, HeaderLengthIsZeroWithoutStatusAndClampedToTheSlot)
{
    SoundParams& s = m.m_sound_ast[1];
    // A finish of 0xFFFFFF lies far past any slot. With sample_status 0 the sent length is 0; with
    // 0x30 it is clamped to kSlotWords. The header's length field starts at byte 10.
    set24(s.finish_addr, 0xFFFFFF);
    s.sample_status = 0;
    m.sendDumpHeader(1);
    s.sample_status = 0x30;
    m.sendDumpHeader(1);
    ASSERT_EQ(rig.sent.size(), 2u);
    EXPECT_EQ(frames::read21(&rig.sent[0].bytes[10]), 0u);
    EXPECT_EQ(frames::read21(&rig.sent[1].bytes[10]), kSlotWords);
}

TEST_F(Senders, PacketsNumberFrom127BackTo0AndPadPastTheSlot)
{
    // Starting at number 127 shows the wrap: the second packet is number 0 and the counter then
    // stands at 1.
    m.m_packet_u8 = 127;
    m.m_words_done_u32 = 0;
    m.m_sample_au16[2][kSlotWords - 1] = 0x0123;
    m.m_frame_complete_u32 = 1;
    // From word kSlotWords - 1 only one word lies inside the slot; the other 59 are padded and
    // start with 0x40.
    m.sendDataPacket(2, kSlotWords - 1);
    m.sendDataPacket(2, 0);
    ASSERT_EQ(rig.sent.size(), 2u);
    const Bytes& a = rig.sent[0].bytes;
    EXPECT_EQ(a[2], 2); // channel 3
    EXPECT_EQ(a[4], 127);
    EXPECT_EQ(a[5], (0x0123 >> 5) & 0x7F);
    for (int k = 1; k < 60; ++k)
        EXPECT_EQ(a[5 + 2 * k], 0x40) << k;
    EXPECT_EQ(rig.sent[1].bytes[4], 0);
    EXPECT_EQ(m.m_packet_u8, 1);
    // Each packet adds 60 to the words done and clears the classified frame, however many real
    // words it carried.
    EXPECT_EQ(m.m_words_done_u32, 120u);
    EXPECT_EQ(m.m_frame_complete_u32, 0u);
}

TEST_F(Senders, DumpsCarryTheirSelectionAndRawRow)
{
    // Each frame is the 4-byte head, the raw row and F7: 157, 99 and 49 bytes. Sound 2 goes out as
    // selection 0x32 and is logged as 3; preset 11 and map 15 go out as 0x4B and 0x6F.
    m.sendSoundParamDump(2);
    m.sendPresetParamDump(11);
    m.sendMapParamDump(15);
    const auto& r = rig.sent;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(hex(Bytes(r[0].bytes.begin(), r[0].bytes.begin() + 4)), hex({ 0xF0, 0x01, 0x11, 0x32 }));
    EXPECT_EQ(r[0].bytes.size(), 157u);
    EXPECT_EQ(hex(Bytes(r[1].bytes.begin(), r[1].bytes.begin() + 4)), hex({ 0xF0, 0x01, 0x11, 0x4B }));
    EXPECT_EQ(r[1].bytes.size(), 99u);
    EXPECT_EQ(hex(Bytes(r[2].bytes.begin(), r[2].bytes.begin() + 4)), hex({ 0xF0, 0x01, 0x11, 0x6F }));
    EXPECT_EQ(r[2].bytes.size(), 49u);
    EXPECT_TRUE(std::equal(r[0].bytes.begin() + 4, r[0].bytes.end() - 1, m.m_soundparam_au8[2]));
    EXPECT_TRUE(rig.recorder.hasLine("sendSoundParamDump(3)"));
    EXPECT_TRUE(rig.recorder.hasLine("sendPresetParamDump(11)"));
    EXPECT_TRUE(rig.recorder.hasLine("sendMapParamDump(15)"));
}

TEST_F(Senders, RequestsSetWhatTheReceiverStoresAndLog)
{
    // The request makes index 6 the current item and turns storing on; the log names it as sample
    // 7.
    m.sendSampleDumpRequest(6, 1);
    EXPECT_EQ(m.m_store_u8, 1);
    EXPECT_EQ(m.m_current_u8, 6);
    EXPECT_TRUE(rig.recorder.hasLine("sendSampleDumpRequest(ch:1, sample:7)"));
    m.sendGenericDumpRequest(0x61, 0);
    EXPECT_EQ(m.m_store_u8, 0);
    EXPECT_EQ(m.m_current_u8, 0x61);
    EXPECT_TRUE(rig.recorder.hasLine("sendGenericDumpRequest(selection:97)"));
    m.sendCancel(12);
    EXPECT_TRUE(rig.recorder.hasLine("sendCancel(ch:1, packet:12)"));
    // The delete frame's last data byte, 0x12, is what the log shows as 18.
    m.sendDeleteMemory();
    EXPECT_TRUE(rig.recorder.hasLine("sendDeleteMemory(18)"));
    // WAIT leaves a classified frame alone; every other sender clears it.
    m.m_frame_complete_u32 = 1;
    m.m_frame_type_u32 = ACK;
    m.sendWait(2, 3);
    EXPECT_EQ(m.m_frame_type_u32, uint32_t(ACK));
    m.sendAck(2, 3);
    EXPECT_EQ(m.m_frame_complete_u32, 0u);
    EXPECT_EQ(m.m_frame_type_u32, 0u);
}

} // namespace

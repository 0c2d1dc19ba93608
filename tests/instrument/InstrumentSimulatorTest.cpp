// The instrument simulator on its own: requests in, replies out, in virtual time.
#include "support/InstrumentSimulator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Bytes = sysex::Bytes;
using sysex::hex;

// A 12-bit test sequence; stepping by 37 keeps neighbouring words apart and the +5 makes the first
// word non-zero.
std::vector<uint16_t> ramp(size_t n)
{
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i)
        words[i] = uint16_t((i * 37 + 5) & 0x0FFF);
    return words;
}

// Base fixture: a simulator filled with fillTestPattern(3) and a virtual clock `now` in
// milliseconds, starting at 1000, that the helpers move forward.
class SimulatorTest : public ::testing::Test {
protected:
    SimulatorTest() { sim.fillTestPattern(3); }

    // Sends bytes at the current time and collects every message due within `ms`.
    std::vector<Bytes> exchange(const Bytes& bytes, double ms = 1000)
    {
        // An empty message sends nothing and only waits.
        if (!bytes.empty())
            sim.fromPc(bytes, now);
        return collect(ms);
    }
    std::vector<Bytes> collect(double ms)
    {
        std::vector<Bytes> out;
        const double end = now + ms;
        // Time moves in 0.5 ms steps, end included; at each step the simulator is advanced before
        // its due messages are drained, and `now` is left just past the end for the next call.
        for (; now <= end; now += 0.5) {
            sim.advance(now);
            Bytes message;
            while (sim.takeMessage(now, &message))
                out.push_back(message);
        }
        return out;
    }
    // Receives a whole sample dump, answering the header and each packet with `reply` (0: nothing).
    std::vector<Bytes> receiveDump(uint8_t slot, uint8_t reply)
    {
        std::vector<Bytes> frames;
        sim.fromPc(sysex::sampleDumpRequest(slot), now);
        // Gives up after 60 s of virtual time.
        for (const double end = now + 60000; now < end; now += 0.5) {
            sim.advance(now);
            Bytes message;
            while (sim.takeMessage(now, &message)) {
                frames.push_back(message);
                // Each frame is answered at once, using byte 4 as the handshake's packet number,
                // which for a data packet is its number.
                if (reply)
                    sim.fromPc(sysex::handshake(reply, 0, message.size() > 4 ? message[4] : 0), now);
            }
            // Stops once something has arrived and the simulator is neither sending a sample nor
            // holding output.
            if (!frames.empty() && !sim.sendingSample() && !sim.hasOutput())
                break;
        }
        return frames;
    }

    InstrumentSimulator sim;
    // Shared by all helpers and advanced only by them and by tests' own loops.
    double now = 1000;
};

// ---- parameter requests and dumps ----

struct ItemCase {
    const char* name;
    uint8_t request; // selection byte of the dump request
    uint8_t pcDump; // selection byte of the PC's dump
    int index;
    int kind; // 0 sound, 1 preset, 2 map
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ItemTest : public SimulatorTest, public ::testing::WithParamInterface<ItemCase> {
protected:
    // The raw parameter row the case addresses, read straight from the simulator's memory.
    uint8_t* row()
    {
        const ItemCase& c = GetParam();
        return c.kind == 0 ? sim.soundRow(c.index) : c.kind == 1 ? sim.presetRow(c.index) : sim.mapRow(c.index);
    }
    // Row sizes per kind, 152, 94 and 44, the same as in the data file.
    size_t rowBytes() const
    {
        const int kind = GetParam().kind;
        return kind == 0 ? 152 : kind == 1 ? 94 : 44;
    }
};

TEST_P(ItemTest, RequestIsAnsweredWithTheRawRow)
{
    // The reply must wrap the unchanged row in a paramDump carrying the request's selection byte.
    const Bytes expected = sysex::paramDump(GetParam().request, row(), rowBytes());
    EXPECT_EQ(exchange(sysex::genericDumpRequest(GetParam().request)), std::vector<Bytes> { expected });
    EXPECT_EQ(sim.counters().requestsAnswered, 1);
}

TEST_P(ItemTest, ThePcsDumpIsStoredSilentlyAndComesBack)
{
    // Bytes stay below 0x80, as data bytes inside a MIDI system exclusive message must.
    Bytes raw(rowBytes());
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t((i * 5 + 1) & 0x7F);
    // Storing a dump from the PC sends no reply.
    EXPECT_TRUE(exchange(sysex::paramDump(GetParam().pcDump, raw.data(), raw.size())).empty());
    EXPECT_EQ(Bytes(row(), row() + rowBytes()), raw);
    const std::vector<Bytes> reply = exchange(sysex::genericDumpRequest(GetParam().request));
    ASSERT_EQ(reply.size(), 1u);
    // Strips four framing bytes in front and the closing byte to compare only the payload.
    EXPECT_EQ(Bytes(reply[0].begin() + 4, reply[0].end() - 1), raw);
    EXPECT_EQ(sim.counters().dumpsStored, 1);
}

// Sound dumps from the PC use 0x30 plus the index while requests use the index itself; presets and
// maps use the same byte both ways.
INSTANTIATE_TEST_SUITE_P(Items, ItemTest,
    ::testing::Values(ItemCase { "Sound1", 0x00, 0x30, 0, 0 }, ItemCase { "Sound16", 0x0F, 0x3F, 15, 0 },
        ItemCase { "Preset1", 0x40, 0x40, 0, 1 }, ItemCase { "Preset12", 0x4B, 0x4B, 11, 1 },
        ItemCase { "Map1", 0x60, 0x60, 0, 2 }, ItemCase { "Map16", 0x6F, 0x6F, 15, 2 }),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return info.param.name; });

TEST_F(SimulatorTest, DeleteMemoryEmptiesEverySlotAndAcknowledges)
{
    sim.putSample(4, ramp(100), 0);
    // Deleting answers with a single ACK.
    EXPECT_EQ(exchange(sysex::deleteMemory()), std::vector<Bytes> { sysex::handshake(sysex::kAck, 0, 0) });
    EXPECT_TRUE(sim.sample(4).empty());
    // A dump request for the now empty slot is refused with CANCEL.
    EXPECT_EQ(exchange(sysex::sampleDumpRequest(4)), std::vector<Bytes> { sysex::handshake(sysex::kCancel, 0, 0) });
}

// ---- sample dumps to the PC ----

struct DumpCase {
    size_t words;
    // Data packets expected after the header.
    size_t packets;
    // Words in the final packet; every other packet carries 60.
    size_t lastPacketWords;
};

// Prints the case as its length.
void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.words << " words"; }

class DumpTest : public SimulatorTest, public ::testing::WithParamInterface<DumpCase> { };

TEST_P(DumpTest, HeaderThenSixtyWordPacketsWithTheLastOneShorter)
{
    const DumpCase& c = GetParam();
    const std::vector<uint16_t> words = ramp(c.words);
    sim.putSample(4, words, 1, 0x400);
    const std::vector<Bytes> frames = receiveDump(4, sysex::kAck);
    // One header frame plus the packets.
    ASSERT_EQ(frames.size(), c.packets + 1);
    // Rate code 1: 24000 ns; loops relative to the begin address.
    EXPECT_EQ(frames[0], sysex::dumpHeader(0, 4, 24000, uint32_t(c.words), 0, uint32_t(c.words - 1)));
    std::vector<uint16_t> got;
    for (size_t p = 0; p < c.packets; ++p) {
        const Bytes& packet = frames[p + 1];
        EXPECT_EQ(packet[3], sysex::kPacket);
        // Packet numbers wrap at 128: in the 130-packet case packets 128 and 129 carry 0 and 1.
        EXPECT_EQ(packet[4], uint8_t(p & 0x7F));
        EXPECT_EQ(packet[packet.size() - 2], sysex::packetChecksum(packet)) << "packet " << p;
        const size_t expectedWords = p + 1 == c.packets ? c.lastPacketWords : 60;
        // Seven framing bytes plus two per word, so 127 for a full packet.
        EXPECT_EQ(packet.size(), 7 + 2 * expectedWords) << "packet " << p;
        const std::vector<uint16_t> w = sysex::packetWords(packet);
        got.insert(got.end(), w.begin(), w.end());
    }
    EXPECT_EQ(got, words);
    EXPECT_EQ(sim.counters().samplesSent, 1);
    EXPECT_FALSE(sim.sendingSample());
}

// 1023 words need 17 full packets and one of 3; 1020 fill exactly 17; one word makes a single
// one-word packet; 7800 words give 130 packets, past the 7-bit packet number.
INSTANTIATE_TEST_SUITE_P(Lengths, DumpTest,
    ::testing::Values(
        DumpCase { 1023, 18, 3 }, DumpCase { 1020, 17, 60 }, DumpCase { 1, 1, 1 }, DumpCase { 60 * 130, 130, 60 }));

TEST_F(SimulatorTest, HeaderCarriesRateLengthAndLoopsOfTheSoundRow)
{
    // Sound 5 at 41.667 kHz, 1023 words from 0x400, sustain loop 0x500 to 0x600.
    sim.putSample(4, ramp(1023), 1, 0x400);
    sim.setSoundAddress(4, 26, 0x500);
    sim.setSoundAddress(4, 29, 0x600);
    // Only 20 ms are collected, so just the header arrives while the simulator waits for a
    // handshake.
    const std::vector<Bytes> out = exchange(sysex::sampleDumpRequest(4), 20);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(hex(out[0]), "F0 7E 00 01 04 00 0C 40 3B 01 7F 07 00 00 02 00 00 04 00 00 F7");
}

TEST(SysexFrames, SilentPacketHasPairsOf40And00AndChecksum7C)
{
    const std::vector<uint16_t> silence(60, 0x0800);
    // Sixty silent words make a full 127-byte packet, each word sent as two data bytes.
    const Bytes packet = sysex::dataPacket(0, 0, silence.data(), silence.size());
    ASSERT_EQ(packet.size(), 127u);
    EXPECT_EQ(packet[5], 0x40);
    EXPECT_EQ(packet[6], 0x00);
    EXPECT_EQ(packet[125], 0x7C);
    // Decoding gives back the same words.
    EXPECT_EQ(sysex::packetWords(packet), silence);
}

TEST_F(SimulatorTest, EmptySlotIsAnsweredWithCancel)
{
    // A slot without a sample gets a single CANCEL and no header.
    EXPECT_EQ(exchange(sysex::sampleDumpRequest(9)), std::vector<Bytes> { sysex::handshake(sysex::kCancel, 0, 0) });
}

TEST_F(SimulatorTest, PacketsFollowAfterTheShortTimeOutWhenThePcSaysNothing)
{
    // 180 words make three packets, so four frames in all.
    sim.putSample(0, ramp(180), 0);
    sim.fromPc(sysex::sampleDumpRequest(0), now);
    std::vector<std::pair<double, Bytes>> timed;
    bool acked = false;
    // Steps of 0.25 ms keep the timing within the 0.5 ms tolerance below.
    for (; now < 3000; now += 0.25) {
        sim.advance(now);
        Bytes message;
        while (sim.takeMessage(now, &message)) {
            timed.push_back({ now, message });
            // Only the header is acknowledged; the packets must follow on their own.
            if (!acked) {
                sim.fromPc(sysex::handshake(sysex::kAck, 0, 0), now);
                acked = true;
            }
        }
    }
    ASSERT_EQ(timed.size(), 4u);
    // 127 bytes at 3125 bytes/s take 40.64 ms; the next packet waits 20 ms after the last byte.
    EXPECT_NEAR(timed[3].first - timed[2].first, 40.64 + 20, 0.5);
    EXPECT_EQ(sim.counters().samplesSent, 1);
}

TEST_F(SimulatorTest, WaitPausesUntilAck)
{
    sim.putSample(0, ramp(120), 0);
    // 120 words make two packets; the first 20 ms bring only the header.
    std::vector<Bytes> frames = exchange(sysex::sampleDumpRequest(0), 20);
    // After ACK, 45 ms covers the 40.64 ms one packet takes at 3125 bytes/s.
    frames = exchange(sysex::handshake(sysex::kAck, 0, 0), 45);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(exchange(sysex::handshake(sysex::kWait, 0, 0), 5000).empty()) << "a WAIT holds the next packet";
    // ACK releases packet 1.
    frames = exchange(sysex::handshake(sysex::kAck, 0, 0), 60);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][4], 1);
}

TEST_F(SimulatorTest, NakResendsTheSamePacketAndCancelStops)
{
    // 600 words give ten packets, so the dump is still running when CANCEL arrives.
    sim.putSample(0, ramp(600), 0);
    exchange(sysex::sampleDumpRequest(0), 20);
    const std::vector<Bytes> first = exchange(sysex::handshake(sysex::kAck, 0, 0), 45);
    ASSERT_EQ(first.size(), 1u);
    // NAK repeats exactly the packet just sent.
    EXPECT_EQ(exchange(sysex::handshake(sysex::kNak, 0, 0), 45), first);
    EXPECT_EQ(sim.counters().packetsResent, 1);
    // CANCEL ends the dump with nothing more sent and counts it as aborted.
    EXPECT_TRUE(exchange(sysex::handshake(sysex::kCancel, 0, 0), 1000).empty());
    EXPECT_FALSE(sim.sendingSample());
    EXPECT_EQ(sim.counters().aborted, 1);
}

TEST_F(SimulatorTest, HeaderWithoutAckGoesOnAfterTwoSeconds)
{
    sim.putSample(0, ramp(60), 0);
    // Within 1900 ms only the header comes; the single packet arrives in the next 200 ms, so an
    // unanswered header is followed about two seconds later.
    EXPECT_EQ(exchange(sysex::sampleDumpRequest(0), 1900).size(), 1u);
    EXPECT_EQ(collect(200).size(), 1u);
}

TEST_F(SimulatorTest, NoteOffKey30Velocity100AbortsAndKey40IsHarmless)
{
    sim.putSample(0, ramp(6000), 0);
    // A note on and off on key 40 at velocity 1 before the dump must not disturb anything.
    exchange({ 0x90, 40, 1, 0x80, 40, 1 }, 10);
    exchange(sysex::sampleDumpRequest(0), 20);
    // 6000 words are 100 packets, so after 200 ms the dump is still going.
    exchange(sysex::handshake(sysex::kAck, 0, 0), 200);
    EXPECT_TRUE(sim.sendingSample());
    // Note off on key 30 at velocity 100 stops the dump; after 100 ms to wind down, nothing more
    // is sent.
    exchange({ 0x80, 30, 100 }, 1);
    collect(100);
    EXPECT_FALSE(sim.sendingSample());
    EXPECT_TRUE(collect(1000).empty());
    // Channel messages are logged in order, not treated as unexpected frames.
    EXPECT_EQ(sim.channelMessages(), (std::vector<Bytes> { { 0x90, 40, 1 }, { 0x80, 40, 1 }, { 0x80, 30, 100 } }));
    EXPECT_TRUE(sim.unexpectedFrames().empty());
}

TEST_F(SimulatorTest, TrailingHandshakesAfterADumpAreTolerated)
{
    // With no dump running, each handshake is counted as stray and gets no reply.
    for (uint8_t type : { sysex::kAck, sysex::kWait, sysex::kCancel, sysex::kNak })
        EXPECT_TRUE(exchange(sysex::handshake(type, 0, 5), 5).empty());
    EXPECT_EQ(sim.counters().strayHandshakes, 4);
    EXPECT_TRUE(sim.unexpectedFrames().empty());
}

// ---- samples from the PC ----

class ReceiveTest : public SimulatorTest {
protected:
    // With a byte rate of 0 replies fall due at once, so the 10 ms windows in sendSample are
    // enough for each one.
    ReceiveTest() { sim.setByteRate(0); }

    // Sends `words` as the PC does: header, then 60-word packets padded with silence.
    std::vector<Bytes> sendSample(uint8_t slot, const std::vector<uint16_t>& words, int corruptPacket = -1)
    {
        // Header for `slot` with a 32000 ns period, the word count, and loop points 5 and 9.
        std::vector<Bytes> replies = exchange(sysex::dumpHeader(0, slot, 32000, uint32_t(words.size()), 5, 9), 10);
        std::vector<uint16_t> padded = words;
        // Rounds up to whole 60-word packets; 100 words become 120, the last 20 being 0x800.
        padded.resize((words.size() + 59) / 60 * 60, 0x800);
        for (size_t p = 0; p * 60 < padded.size(); ++p) {
            Bytes packet = sysex::dataPacket(0, uint8_t(p), padded.data() + p * 60, 60);
            // A copy with one data bit flipped is sent first and answered on its own, then the
            // good packet follows.
            if (int(p) == corruptPacket) {
                Bytes bad = packet;
                bad[7] ^= 0x01;
                const std::vector<Bytes> nak = exchange(bad, 10);
                replies.insert(replies.end(), nak.begin(), nak.end());
            }
            const std::vector<Bytes> r = exchange(packet, 10);
            replies.insert(replies.end(), r.begin(), r.end());
        }
        return replies;
    }
};

TEST_F(ReceiveTest, AcknowledgesHeaderAndPacketsAndStoresTheLengthOnly)
{
    const std::vector<uint16_t> words = ramp(100);
    const std::vector<Bytes> replies = sendSample(3, words);
    // One ACK for the header and one per packet carrying its number; 100 words are two packets.
    EXPECT_EQ(replies,
        (std::vector<Bytes> { sysex::handshake(sysex::kAck, 0, 0), sysex::handshake(sysex::kAck, 0, 0),
            sysex::handshake(sysex::kAck, 0, 1) }));
    // The stored sample has the header's length, not the padded one.
    EXPECT_EQ(sim.sample(3), words);
    EXPECT_EQ(sim.receivedHeader(3).lengthWords, 100u);
    EXPECT_EQ(sim.receivedHeader(3).loopStart, 5u);
    EXPECT_EQ(sim.receivedHeader(3).loopEnd, 9u);
    EXPECT_EQ(sim.counters().samplesReceived, 1);
}

TEST_F(ReceiveTest, AWrongChecksumIsNakedAndNotStored)
{
    const std::vector<uint16_t> words = ramp(120);
    const std::vector<Bytes> replies = sendSample(3, words, 1);
    // The replies run: header ACK, packet 0 ACK, then NAK for the bad copy of packet 1.
    EXPECT_EQ(replies[2], sysex::handshake(sysex::kNak, 0, 1));
    EXPECT_EQ(sim.counters().checksumErrors, 1);
    // The good copy that follows replaces the rejected one, so the sample is whole.
    EXPECT_EQ(sim.sample(3), words);
}

TEST_F(ReceiveTest, WaitOnlyAnswersEverythingWithWaitAndStillStores)
{
    sim.misbehaviour.waitOnly = true;
    // 61 words still need two packets, the second holding one real word.
    const std::vector<uint16_t> words = ramp(61);
    const std::vector<Bytes> replies = sendSample(1, words);
    EXPECT_EQ(replies,
        (std::vector<Bytes> { sysex::handshake(sysex::kWait, 0, 0), sysex::handshake(sysex::kWait, 0, 0),
            sysex::handshake(sysex::kWait, 0, 1) }));
    EXPECT_EQ(sim.sample(1), words);
}

// ---- pacing ----

TEST_F(SimulatorTest, OutputIsPacedAndTheBurstFrameChangesThePace)
{
    // Measures in 0.01 ms steps how long a request takes to bring its first reply, or -1 if none
    // comes within a second.
    auto dueTime = [&](const Bytes& request) {
        const double start = now;
        sim.fromPc(request, now);
        for (; now < start + 1000; now += 0.01) {
            sim.advance(now);
            Bytes message;
            if (sim.takeMessage(now, &message))
                return now - start;
        }
        return -1.0;
    };
    // 5 request bytes in and 157 reply bytes out at 3125 bytes/s: 51.84 ms.
    EXPECT_NEAR(dueTime(sysex::genericDumpRequest(0)), 162 / 3.125, 0.05);
    // A baud rate frame with divider 4 quadruples the rate to 12500 bytes/s; the same 162 bytes
    // then take 12.96 ms.
    exchange(sysex::baudRate(4), 10);
    EXPECT_EQ(sim.baudDividers(), Bytes { 4 });
    EXPECT_DOUBLE_EQ(sim.byteRate(), 12500.0);
    EXPECT_NEAR(dueTime(sysex::genericDumpRequest(0)), 162 / 12.5, 0.05);
}

TEST_F(SimulatorTest, SerialSideTakesBytesOneByOneAtTheirDueTime)
{
    sim.fromPc(sysex::genericDumpRequest(0x60), now);
    // Advancing far ahead queues the whole reply, yet takeByte releases each byte only at its own
    // due time.
    sim.advance(now + 1000);
    uint8_t b = 0;
    // The 49-byte reply started when the 5-byte request had arrived (1.6 ms).
    EXPECT_FALSE(sim.takeByte(now + 1.6 + 0.31, &b));
    EXPECT_TRUE(sim.takeByte(now + 1.6 + 0.33, &b));
    EXPECT_EQ(b, 0xF0);
    // Each byte takes 1 / 3125 s = 0.32 ms, so the second falls due one byte time after the first.
    EXPECT_NEAR(sim.nextByteDueMs(), now + 1.6 + 2 * 0.32, 1e-6);
}

// ---- misbehaviour ----

TEST_F(SimulatorTest, SilentAnswersNothingButStillStores)
{
    sim.misbehaviour.silent = true;
    Bytes raw(44, 0x11);
    // The map dump is stored, yet neither it nor the later request gets an answer.
    EXPECT_TRUE(exchange(sysex::paramDump(0x61, raw.data(), raw.size())).empty());
    EXPECT_TRUE(exchange(sysex::genericDumpRequest(0x61)).empty());
    EXPECT_EQ(Bytes(sim.mapRow(1), sim.mapRow(1) + 44), raw);
}

TEST_F(SimulatorTest, IgnoredRequestsGetNoAnswerThenItAnswersAgain)
{
    // The first two requests are ignored; the third is answered.
    sim.misbehaviour.ignoreRequests = 2;
    EXPECT_TRUE(exchange(sysex::genericDumpRequest(0x40)).empty());
    EXPECT_TRUE(exchange(sysex::genericDumpRequest(0x40)).empty());
    EXPECT_EQ(exchange(sysex::genericDumpRequest(0x40)).size(), 1u);
}

TEST_F(SimulatorTest, EchoSendsThePcsMessageBackBeforeTheReply)
{
    sim.misbehaviour.echo = true;
    const std::vector<Bytes> out = exchange(sysex::genericDumpRequest(0x40));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], sysex::genericDumpRequest(0x40));
    // The echo is the request itself; the reply follows with selection 0x40 at byte 3.
    EXPECT_EQ(out[1][3], 0x40);
}

TEST_F(SimulatorTest, DroppingAndCorruptingFollowTheSeed)
{
    // A fresh simulator per run, so only the seed differs between runs; reseed is called after the
    // seed is set.
    auto run = [&](uint32_t seed) {
        InstrumentSimulator s;
        s.fillTestPattern(3);
        s.misbehaviour.dropRate = 0.1;
        s.misbehaviour.corruptRate = 0.1;
        s.misbehaviour.seed = seed;
        s.reseed();
        // Byte rate 0 lets every reply be taken at time 0.
        s.setByteRate(0);
        Bytes all;
        for (int i = 0; i < 16; ++i) {
            s.fromPc(sysex::genericDumpRequest(uint8_t(i)), 0);
            s.advance(0);
            Bytes m;
            while (s.takeMessage(0, &m))
                all.insert(all.end(), m.begin(), m.end());
        }
        return all;
    };
    // The same seed gives the same bytes, another seed gives others.
    const Bytes a = run(5);
    EXPECT_EQ(a, run(5));
    EXPECT_NE(a, run(6));
    // About a tenth of 16 * 157 bytes is lost.
    EXPECT_NEAR(double(a.size()), 16 * 157 * 0.9, 16 * 157 * 0.04);
}

TEST_F(SimulatorTest, ShortDumpEndsWithAShortPacketBeforeTheLength)
{
    sim.misbehaviour.shortDumps = 1;
    sim.misbehaviour.shortDumpWords = 120; // on a packet boundary: an empty packet ends it
    // 300 words are five packets; cut at 120, the dump sends two full packets and then an empty
    // 7-byte one.
    sim.putSample(2, ramp(300), 0);
    std::vector<Bytes> frames = receiveDump(2, sysex::kAck);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(sysex::field21(frames[0], 10), 300u) << "the header promises the whole sample";
    EXPECT_EQ(frames[3].size(), 7u);
    // A dump cut short does not count as sent.
    EXPECT_EQ(sim.counters().samplesSent, 0);
    frames = receiveDump(2, sysex::kAck);
    EXPECT_EQ(frames.size(), 6u) << "the next dump is whole";
}

TEST_F(SimulatorTest, DamagedHeaderAndPacketForms)
{
    sim.putSample(2, ramp(120), 0);
    // The header as it would be sent undamaged, used to build the expected damaged forms.
    const Bytes good = sysex::dumpHeader(0, 2, 32000, 120, 0, 119);
    // LostStart drops the header's first three bytes, and every second packet is damaged too.
    sim.misbehaviour.headerDamage = InstrumentSimulator::HeaderDamage::LostStart;
    sim.misbehaviour.damagedPacketEvery = 2;
    std::vector<Bytes> frames = receiveDump(2, sysex::kAck);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], Bytes(good.begin() + 3, good.end())) << hex(frames[0]);
    EXPECT_EQ(frames[1].size(), 127u);
    ASSERT_EQ(frames[2].size(), 125u) << "the second packet lost 7E and its channel byte";
    EXPECT_EQ(frames[2][0], 0xF0);
    EXPECT_EQ(frames[2][1], sysex::kPacket);

    sim.misbehaviour.headerDamage = InstrumentSimulator::HeaderDamage::LostChannel;
    frames = receiveDump(2, sysex::kAck);
    Bytes lostChannel = good;
    // LostChannel removes only byte 2 of the header.
    lostChannel.erase(lostChannel.begin() + 2);
    EXPECT_EQ(frames[0], lostChannel);
}

// ---- frames it does not expect ----

class UnexpectedTest : public SimulatorTest, public ::testing::WithParamInterface<Bytes> { };

TEST_P(UnexpectedTest, IsRecordedInHex)
{
    // Recording is checked here, so an unexpected frame must not fail the test by itself.
    sim.setFailTestOnUnexpected(false);
    EXPECT_TRUE(exchange(GetParam()).empty());
    ASSERT_EQ(sim.unexpectedFrames().size(), 1u);
    // The recorded text includes the frame in hex, at least its first byte.
    EXPECT_NE(
        sim.unexpectedFrames()[0].find(hex(Bytes(GetParam().begin(), GetParam().begin() + 1))), std::string::npos);
}

// Each frame must be recorded exactly once and answered with nothing.
INSTANTIATE_TEST_SUITE_P(Frames, UnexpectedTest,
    ::testing::Values(Bytes { 0xF0, 0x01, 0x00, 0x20, 0xF7 }, // no such item
        Bytes { 0xF0, 0x01, 0x00, 0x4C, 0xF7 }, // preset 13
        Bytes { 0xF0, 0x01, 0x11, 0x31, 0x00, 0xF7 }, // sound dump of the wrong length
        Bytes { 0xF0, 0x42, 0x00, 0x00, 0xF7 }, // another maker
        Bytes { 0xF0, 0x7E, 0x00, 0x02, 0x00, 0x00, 0xF7 }, // packet without header
        Bytes { 0xF0, 0x7E, 0x00, 0x03, 0x10, 0x00, 0xF7 }, // sample 17
        Bytes { 0x28 }, // a data byte outside a message
        Bytes { 0xF0, 0x01, 0x00, 0x90, 0x01 } // a status byte inside a frame
        ));

} // namespace

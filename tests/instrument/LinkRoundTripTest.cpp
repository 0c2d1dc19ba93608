// Frames from the program's link to the simulator and back, in memory on a fake clock, over MIDI
// ports and over the burst interface. The PC's side is played here with hand-built frames.
#include "PcSide.h"
#include "instrument/MidiInterface.h"
#include "support/InMemoryLink.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

namespace {

using Bytes = sysex::Bytes;

// The bool parameter picks the link: true runs over the in-memory MIDI ports and false over the
// burst interface.
class RoundTripTest : public ::testing::TestWithParam<bool> {
protected:
    RoundTripTest()
    {
        sim.fillTestPattern(11);
        midi = std::make_unique<MidiInterface>(link.makeMidiPorts(), link.makeSerial(),
            [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
        midi->m_use_midi_u8 = GetParam() ? 1 : 0;
        EXPECT_TRUE(midi->open());
        // PcSide waits by calling turn, and time comes from the FakeClock, so a transfer moves in
        // virtual time with no real sleeping.
        pc = std::make_unique<PcSide>(
            *midi, [this] { turn(); }, [this] { return clock.nowMs(); });
    }
    // Checks after every test that the receive ring never overflowed, that the simulator saw only
    // expected frames and that no message box was raised.
    ~RoundTripTest() override
    {
        EXPECT_EQ(midi->takeDroppedCount(), 0u) << "the receive ring overran";
        EXPECT_TRUE(sim.unexpectedFrames().empty());
        EXPECT_TRUE(boxes.empty());
    }

    // One turn of the worker's loop without a transfer step: the serial poll and the pump.
    void turn()
    {
        midi->pollSerial();
        // The serial poll comes first so bytes it reads are buffered before the link pumps the
        // next ones across.
        link.pump();
    }
    void send(const Bytes& frame) { pc->send(frame); }
    Bytes nextFrame(uint64_t boundMs = 5000) { return pc->nextFrame(boundMs); }

    FakeClock clock;
    InstrumentSimulator sim;
    // Declared after clock and sim, which it takes by reference; midi and pc are declared later
    // and so are destroyed before the link.
    InMemoryLink link { sim, clock };
    Recorder recorder;
    std::vector<std::string> boxes;
    std::unique_ptr<MidiInterface> midi;
    std::unique_ptr<PcSide> pc;
};

TEST_P(RoundTripTest, ParameterDumpGoesInAndComesBackUnchanged)
{
    Bytes raw(152);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t((i * 3) & 0x7F);
    send(sysex::paramDump(0x32, raw.data(), raw.size()));
    send(sysex::genericDumpRequest(0x02));
    // The dump sent as 0x32 must come back when 0x02 is requested.
    EXPECT_EQ(nextFrame(), sysex::paramDump(0x02, raw.data(), raw.size()));
    send(sysex::genericDumpRequest(0x4B));
    // 0x4B is 0x40 plus 11, and fillTestPattern(11) filled the preset rows, so the reply must
    // carry preset row 11's 94 bytes.
    EXPECT_EQ(nextFrame(), sysex::paramDump(0x4B, sim.presetRow(11), 94));
}

TEST_P(RoundTripTest, SampleComesToThePcWithAndWithoutHandshake)
{
    const std::vector<uint16_t> words = noiseWords(1023, 1);
    sim.putSample(5, words, 255);
    // Both modes of transfer must deliver the same words, and the simulator counts two samples
    // sent.
    EXPECT_EQ(pc->receiveSample(5, false), words);
    EXPECT_EQ(pc->receiveSample(5, true), words);
    EXPECT_EQ(sim.counters().samplesSent, 2);
}

TEST_P(RoundTripTest, SampleGoesToTheInstrument)
{
    send(sysex::deleteMemory());
    // The delete must be answered with an ACK before the sample goes over.
    EXPECT_EQ(nextFrame(), sysex::handshake(sysex::kAck, 0, 0));
    const std::vector<uint16_t> words = noiseWords(301, 2);
    pc->sendSample(7, words);
    EXPECT_EQ(sim.sample(7), words);
    EXPECT_EQ(sim.counters().samplesReceived, 1);
}

TEST_P(RoundTripTest, RepliesDueWhileTheLinkIsClosedAreLost)
{
    send(sysex::genericDumpRequest(0x40));
    midi->close();
    // 200 turns while closed give the reply to the first request time to fall due; after reopening
    // it must not show up late, yet a fresh request still gets a 99-byte frame.
    for (int i = 0; i < 200; ++i)
        turn();
    ASSERT_TRUE(midi->open());
    EXPECT_TRUE(nextFrame(500).empty());
    send(sysex::genericDumpRequest(0x40));
    EXPECT_EQ(nextFrame().size(), 99u);
}

TEST_P(RoundTripTest, WholeMemoryOfSmallSamplesMovesInVirtualTime)
{
    std::vector<std::vector<uint16_t>> slots;
    for (int s = 0; s < 16; ++s) {
        slots.push_back(noiseWords(size_t(100 + 37 * s), uint32_t(s)));
        sim.putSample(s, slots.back(), 0);
    }
    const uint64_t start = clock.nowMs();
    for (uint8_t p = 0; p < 12; ++p) {
        send(sysex::genericDumpRequest(uint8_t(0x40 + p)));
        EXPECT_EQ(nextFrame().size(), 99u);
    }
    for (uint8_t s = 0; s < 16; ++s)
        EXPECT_EQ(pc->receiveSample(s, true), slots[s]) << "slot " << int(s);
    // 108 packets of 127 bytes at 3125 bytes/s (40.64 ms each) with WAIT and ACK after each: about 5 s.
    const uint64_t elapsed = clock.nowMs() - start;
    // The bounds hold only if each packet costs its transmission time on the fake clock and the PC
    // side waits for each WAIT and ACK.
    EXPECT_GT(elapsed, 4500u);
    EXPECT_LT(elapsed, 6000u);
}

TEST(BurstRoundTrip, SpeedFrameMakesTheInstrumentSideFaster)
{
    FakeClock clock;
    InstrumentSimulator sim;
    InMemoryLink link(sim, clock);
    MidiInterface midi(link.makeMidiPorts(), link.makeSerial(), nullptr);
    midi.m_use_midi_u8 = 0;
    midi.m_divider_u8 = 4;
    ASSERT_TRUE(midi.open());
    // Divider 4 sets the link to 256000 baud.
    EXPECT_EQ(link.serialBaud(), 256000u);
    auto replyTime = [&] {
        const Bytes request = sysex::genericDumpRequest(0x00);
        const uint64_t start = clock.nowMs();
        midi.sendBytes(request.data(), request.size());
        size_t got = 0;
        // Stops once 157 reply bytes have come in, or after one virtual second.
        while (got < 157 && clock.nowMs() < start + 1000) {
            midi.pollSerial();
            link.pump();
            while (midi.hasInput()) {
                midi.readByte();
                ++got;
            }
        }
        return clock.nowMs() - start;
    };
    const uint64_t slow = replyTime();
    midi.setOnlineBurst(1);
    // Sleeps 200 ms after the speed frame before measuring the reply time at the new speed.
    clock.sleepMs(200); // as the transfers wait after a speed change
    const uint64_t fast = replyTime();
    EXPECT_EQ(sim.baudDividers(), Bytes { 4 });
    // 162 bytes at 3125 and at 12500 bytes/s.
    EXPECT_NEAR(double(slow), 52, 2);
    EXPECT_NEAR(double(fast), 13, 2);
}

// Names the two instances Midi and Burst after the bool parameter.
INSTANTIATE_TEST_SUITE_P(Links, RoundTripTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Midi" : "Burst"; });

} // namespace

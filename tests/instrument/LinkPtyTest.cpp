// The burst interface end to end: the program's MidiInterface and real CSerial on the slave of a
// pseudo-terminal, the instrument simulator on its master in its own thread, in real time.
#include "PcSide.h"
#include "instrument/Serial.h"
#include "support/PtySimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Bytes = sysex::Bytes;

// Real milliseconds on the steady clock, which PcSide uses for its time-outs on frames from the
// simulator.
uint64_t realMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class PtyLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.fillTestPattern(5);
        // A 200 ms packet time-out keeps the simulator from moving on before the program's side
        // has answered on a busy machine.
        sim.packetTimeoutMs = 200; // a loaded machine must not make the simulator run ahead
        pty = std::make_unique<PtySimulator>(sim);
        ASSERT_TRUE(pty->ok());
        // The pseudo-terminal's device path is put in the environment before the CSerial is made
        // and opened; TearDown removes it so later tests do not see it.
        setenv("VESTRIK_SERIAL_DEVICE", pty->devicePath().c_str(), 1);
        midi = std::make_unique<MidiInterface>(nullptr, std::make_unique<CSerial>(),
            [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
        // Zero selects the burst interface; there are no MIDI ports here, since nullptr was passed
        // for them.
        midi->m_use_midi_u8 = 0;
        ASSERT_TRUE(midi->open());
        // The worker's loop: pollSerial reads with a 1 ms time-out, so it paces itself.
        pc = std::make_unique<PcSide>(
            *midi, [this] { midi->pollSerial(); }, realMs);
    }
    void TearDown() override
    {
        // The program side is closed before the simulator thread stops, and the simulator must
        // then have seen no unexpected frames.
        midi.reset();
        pty->stop();
        unsetenv("VESTRIK_SERIAL_DEVICE");
        EXPECT_TRUE(sim.unexpectedFrames().empty());
        EXPECT_TRUE(boxes.empty());
    }

    InstrumentSimulator sim;
    std::unique_ptr<PtySimulator> pty;
    std::unique_ptr<MidiInterface> midi;
    std::unique_ptr<PcSide> pc;
    std::vector<std::string> boxes;
};

TEST_F(PtyLinkTest, ParameterDumpGoesInAndComesBackUnchanged)
{
    Bytes raw(44);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t(0x7F - i);
    pc->send(sysex::paramDump(0x6F, raw.data(), raw.size()));
    pc->send(sysex::genericDumpRequest(0x6F));
    EXPECT_EQ(pc->nextFrame(), sysex::paramDump(0x6F, raw.data(), raw.size()));
    EXPECT_EQ(midi->takeDroppedCount(), 0u);
}

TEST_F(PtyLinkTest, SampleBothWaysAtTheFastestDivider)
{
    // The speed frame is confirmed first: the transfers below must not start until the simulator
    // has recorded divider 4, and only once.
    pc->send(sysex::baudRate(4));
    ASSERT_TRUE(pty->waitFor([](InstrumentSimulator& s) { return s.baudDividers() == Bytes { 4 }; }, 2000));
    const std::vector<uint16_t> words = noiseWords(1023, 9);
    pty->withSim([&](InstrumentSimulator& s) { s.putSample(3, words, 0); });
    // Passing true runs the transfer with the handshake after each packet.
    EXPECT_EQ(pc->receiveSample(3, true), words);
    const std::vector<uint16_t> back = noiseWords(250, 10);
    pc->sendSample(12, back);
    EXPECT_TRUE(pty->waitFor([&](InstrumentSimulator& s) { return s.sample(12) == back; }, 2000));
    EXPECT_EQ(midi->takeDroppedCount(), 0u);
}

TEST_F(PtyLinkTest, ChannelMessagesReachTheInstrument)
{
    // Channel 16 puts 0xF in the low nibble of the status byte, so note on goes out as 0x9F and
    // note off as 0x8F.
    midi->m_channel_u8 = 16;
    midi->sendNoteOn(40, 1);
    midi->sendNoteOff(40, 1);
    EXPECT_TRUE(pty->waitFor(
        [](InstrumentSimulator& s) {
            return s.channelMessages() == std::vector<Bytes> { { 0x9F, 40, 1 }, { 0x8F, 40, 1 } };
        },
        2000));
}

} // namespace

// MIDI end to end: the program's MidiInterface on createRtMidiPorts() against the instrument
// simulator as a client of a private JACK server, in real time.
#include "PcSide.h"
#include "support/JackSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Bytes = sysex::Bytes;

uint64_t realMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class JackLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.fillTestPattern(8);
        // JACK adds a period or two of latency each way: the simulator must not run ahead of the PC.
        sim.packetTimeoutMs = 300;
        sim.headerAckTimeoutMs = 5000;
        jack = std::make_unique<JackSimulator>(sim);
        ASSERT_TRUE(jack->ok()) << jack->error();
        midi = std::make_unique<MidiInterface>(createRtMidiPorts(), nullptr,
            [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
        midi->m_input_port_u8 = jack->programInputIndex(midi->inputPortNames());
        midi->m_output_port_u8 = jack->programOutputIndex(midi->outputPortNames());
        ASSERT_TRUE(midi->open());
        pc = std::make_unique<PcSide>(
            *midi, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, realMs);
        // The connections take a few cycles, longer on a loaded machine: ask until an answer comes,
        // then let late duplicates arrive and drop them.
        bool connected = false;
        for (int i = 0; i < 10 && !connected; ++i) {
            pc->send(sysex::genericDumpRequest(0x40));
            connected = !pc->nextFrame(1000).empty();
        }
        ASSERT_TRUE(connected) << "no answer through JACK";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        midi->flushInput();
    }
    void TearDown() override
    {
        midi.reset();
        if (jack)
            jack->stop();
        EXPECT_TRUE(sim.unexpectedFrames().empty());
        EXPECT_TRUE(boxes.empty());
    }

    InstrumentSimulator sim;
    std::unique_ptr<JackSimulator> jack;
    std::unique_ptr<MidiInterface> midi;
    std::unique_ptr<PcSide> pc;
    std::vector<std::string> boxes;
};

TEST_F(JackLinkTest, ParameterDumpGoesInAndComesBackUnchanged)
{
    Bytes raw(94);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t((i * 7) & 0x7F);
    pc->send(sysex::paramDump(0x45, raw.data(), raw.size()));
    ASSERT_TRUE(jack->waitFor([](InstrumentSimulator& s) { return s.counters().dumpsStored == 1; }, 5000));
    pc->send(sysex::genericDumpRequest(0x45));
    EXPECT_EQ(pc->nextFrame(10000), sysex::paramDump(0x45, raw.data(), raw.size()));
}

TEST_F(JackLinkTest, SampleBothWays)
{
    const std::vector<uint16_t> words = noiseWords(400, 3);
    jack->withSim([&](InstrumentSimulator& s) { s.putSample(1, words, 1); });
    EXPECT_EQ(pc->receiveSample(1, true, 10000), words);
    const std::vector<uint16_t> back = noiseWords(130, 4);
    pc->sendSample(15, back, 10000);
    EXPECT_TRUE(jack->waitFor([&](InstrumentSimulator& s) { return s.sample(15) == back; }, 5000));
    EXPECT_EQ(midi->takeDroppedCount(), 0u);
}

} // namespace

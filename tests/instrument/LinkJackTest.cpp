// MIDI end to end: the program's MidiInterface on createRtMidiPorts() against the instrument
// simulator as a client of a private JACK server, in real time.
#include "PcSide.h"
#include "support/JackSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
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
        if (!retried) {
            EXPECT_TRUE(sim.unexpectedFrames().empty());
        }
        EXPECT_TRUE(boxes.empty());
    }

    InstrumentSimulator sim;
    std::unique_ptr<JackSimulator> jack;
    std::unique_ptr<MidiInterface> midi;
    std::unique_ptr<PcSide> pc;
    std::vector<std::string> boxes;
    bool retried = false; // an exchange went again: the instrument saw the broken one
};

TEST_F(JackLinkTest, ParameterDumpGoesInAndComesBackUnchanged)
{
    Bytes raw(94);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t((i * 7) & 0x7F);
    // JACK without real-time scheduling can drop a cycle on a loaded machine; the link then
    // reports that what it handed over may be lost, and the message goes again.
    bool stored = false;
    for (int attempt = 0; attempt < 3 && !stored; ++attempt) {
        pc->send(sysex::paramDump(0x45, raw.data(), raw.size()));
        stored = jack->waitFor([](InstrumentSimulator& s) { return s.counters().dumpsStored >= 1; }, 3000);
        if (!stored) {
            EXPECT_TRUE(midi->takeOutputFault()) << "a message was lost without the link noticing";
        }
    }
    ASSERT_TRUE(stored);
    Bytes back;
    for (int attempt = 0; attempt < 3 && back.empty(); ++attempt) {
        pc->send(sysex::genericDumpRequest(0x45));
        back = pc->nextFrame(3000);
    }
    EXPECT_EQ(back, sysex::paramDump(0x45, raw.data(), raw.size()));
}

TEST_F(JackLinkTest, SampleBothWays)
{
    const std::vector<uint16_t> words = noiseWords(400, 3);
    jack->withSim([&](InstrumentSimulator& s) { s.putSample(1, words, 1); });
    // One exchange; false when a frame did not come (a cycle dropped on a loaded machine).
    auto receive = [&](std::vector<uint16_t>* got) {
        pc->send(sysex::sampleDumpRequest(1));
        const Bytes header = pc->nextFrame(3000);
        if (header.size() != 21u)
            return false;
        const uint32_t length = sysex::field21(header, 10);
        pc->send(sysex::handshake(sysex::kAck, 0, 0));
        got->clear();
        while (got->size() < length) {
            const Bytes packet = pc->nextFrame(3000);
            if (packet.size() < 7 || packet[3] != sysex::kPacket)
                return false;
            EXPECT_EQ(packet[packet.size() - 2], sysex::packetChecksum(packet));
            const std::vector<uint16_t> w = sysex::packetWords(packet);
            got->insert(got->end(), w.begin(), w.end());
            if (packet.size() == sysex::kPacketBytes) {
                pc->send(sysex::handshake(sysex::kWait, packet[2], packet[4]));
                pc->send(sysex::handshake(sysex::kAck, 0, packet[4]));
            }
        }
        return true;
    };
    auto send = [&](const std::vector<uint16_t>& out) {
        pc->send(sysex::dumpHeader(0, 15, sysex::kPeriod31250, uint32_t(out.size()), 0, 0));
        if (pc->nextFrame(3000) != sysex::handshake(sysex::kAck, 0, 0))
            return false;
        std::vector<uint16_t> padded = out;
        padded.resize((out.size() + 59) / 60 * 60, 0x0800);
        for (size_t p = 0; p * 60 < padded.size(); ++p) {
            pc->send(sysex::dataPacket(0, uint8_t(p & 0x7F), padded.data() + p * 60, 60));
            if (pc->nextFrame(3000) != sysex::handshake(sysex::kAck, 0, uint8_t(p & 0x7F)))
                return false;
        }
        return true;
    };
    auto settle = [&] {
        retried = true;
        jack->withSim([](InstrumentSimulator& s) { s.setFailTestOnUnexpected(false); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        midi->flushInput();
    };
    std::vector<uint16_t> got;
    bool received = false;
    for (int attempt = 0; attempt < 3 && !received; ++attempt) {
        received = receive(&got);
        if (!received)
            settle();
    }
    ASSERT_TRUE(received);
    EXPECT_EQ(got, words); // what came complete must be right
    const std::vector<uint16_t> back = noiseWords(130, 4);
    bool sent = false;
    for (int attempt = 0; attempt < 3 && !sent; ++attempt) {
        sent = send(back) && jack->waitFor([&](InstrumentSimulator& s) { return s.sample(15) == back; }, 3000);
        if (!sent)
            settle();
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(midi->takeDroppedCount(), 0u);
}

TEST_F(JackLinkTest, StallReportNamesTheFirstMessageHandedOverDuringIt)
{
    // The link sends again from the message a report names: it must be the first one that the
    // stall can have taken, not one after it (that one would go missing) and, for a message that
    // had passed on well before, not one before it.
    auto settle = [&] {
        for (int k = 0; k < 400 && !midi->outputSettled(); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return midi->outputSettled();
    };
    Bytes raw(44, 0x11);
    pc->send(sysex::paramDump(0x61, raw.data(), raw.size()));
    ASSERT_TRUE(settle());
    midi->takeOutputFault(); // a loaded machine may have missed a cycle meanwhile
    const uint64_t first = midi->sentCount();
    const pid_t server = pid_t(std::atoi(std::getenv("VESTRIK_JACK_PID")));
    kill(server, SIGSTOP);
    for (uint8_t map = 0; map < 3; ++map)
        pc->send(sysex::paramDump(uint8_t(0x62 + map), raw.data(), raw.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(server, SIGCONT);
    ASSERT_TRUE(settle());
    uint64_t named = 0;
    ASSERT_TRUE(midi->takeOutputFault(&named));
    EXPECT_EQ(named, first);
    EXPECT_EQ(midi->sentCount(), first + 3);
}

} // namespace

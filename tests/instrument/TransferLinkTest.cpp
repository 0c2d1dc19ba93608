// Whole-memory transfers both ways in real time on the real worker thread, through the burst
// interface on a pseudo-terminal (built with VESTRIK_TRANSFER_PTY) or through MIDI ports of a
// private JACK server (VESTRIK_TRANSFER_JACK).

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/Worker.h"
#include "support/InstrumentSimulator.h"
#include "support/Recorder.h"
#ifdef VESTRIK_TRANSFER_PTY
#include "support/PtySimulator.h"
#else
#include "instrument/MidiPorts.h"
#include "support/JackSimulator.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

namespace {

const std::vector<uint32_t> kLengths = { 1023, 0, 250 };

class TransferLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.fillTestPattern(31);
        std::mt19937 rng(31);
        for (int n = 0; n < kSoundCount; ++n) {
            sim.setSoundByte(n, 44, 0);
            const uint32_t length = n < int(kLengths.size()) ? kLengths[size_t(n)] : 0;
            std::vector<uint16_t> words(length);
            for (auto& w : words)
                w = uint16_t(rng() & 0x0FFF);
            if (length)
                sim.putSample(n, words, 0, 0x1000 * uint32_t(n));
        }
        // A loaded machine must not make the simulator run ahead of the PC.
        sim.packetTimeoutMs = 300;
        sim.headerAckTimeoutMs = 5000;
        auto box
            = [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); };
#ifdef VESTRIK_TRANSFER_PTY
        driver = std::make_unique<PtySimulator>(sim);
        ASSERT_TRUE(driver->ok());
        setenv("VESTRIK_SERIAL_DEVICE", driver->devicePath().c_str(), 1);
        midi = std::make_unique<MidiInterface>(nullptr, std::make_unique<CSerial>(), box);
        midi->m_use_midi_u8 = 0;
        midi->m_divider_u8 = 4;
#else
        sim.setByteRate(InstrumentSimulator::burstBytesPerSecond(4));
        driver = std::make_unique<JackSimulator>(sim);
        ASSERT_TRUE(driver->ok()) << driver->error();
        midi = std::make_unique<MidiInterface>(createRtMidiPorts(), nullptr, box);
        midi->m_input_port_u8 = driver->programInputIndex(midi->inputPortNames());
        midi->m_output_port_u8 = driver->programOutputIndex(midi->outputPortNames());
#endif
        memory = std::make_unique<InstrumentMemory>(midi.get(), &recorder, nullptr);
        memory->m_rx_handshake_u8 = 1;
        memory->setBusyFlag(&busy);
        worker = std::make_unique<MyThread>(memory.get(), &busy, midi.get());
        worker->start();
    }
    void TearDown() override
    {
        if (worker) {
            worker->requestStop();
            worker->join();
        }
        memory.reset();
        midi.reset();
        if (driver)
            driver->stop();
#ifdef VESTRIK_TRANSFER_PTY
        unsetenv("VESTRIK_SERIAL_DEVICE");
#endif
        EXPECT_TRUE(sim.unexpectedFrames().empty());
        EXPECT_TRUE(boxes.empty());
    }

    // Runs a started procedure on the worker to its end, within a bound of real time.
    bool runToEnd(int boundMs)
    {
        busy = 1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (memory->m_mode_u32.load() != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool ended = memory->m_mode_u32.load() == 0;
        busy = 0;
        return ended;
    }

    InstrumentSimulator sim;
#ifdef VESTRIK_TRANSFER_PTY
    std::unique_ptr<PtySimulator> driver;
#else
    std::unique_ptr<JackSimulator> driver;
#endif
    Recorder recorder;
    std::unique_ptr<MidiInterface> midi;
    std::unique_ptr<InstrumentMemory> memory;
    std::atomic<uint8_t> busy { 0 };
    std::unique_ptr<MyThread> worker;
    std::vector<std::string> boxes;
};

TEST_F(TransferLinkTest, WholeMemoryToPcAndBack)
{
    ASSERT_TRUE(memory->startTransfer2PC());
    ASSERT_TRUE(runToEnd(60000));
    EXPECT_EQ(memory->m_result_u32, 0u);
    std::vector<std::vector<uint16_t>> samples(kSoundCount);
    driver->withSim([&](InstrumentSimulator& s) {
        for (int n = 0; n < kSoundCount; ++n) {
            samples[size_t(n)] = s.sample(n);
            EXPECT_TRUE(std::equal(s.soundRow(n), s.soundRow(n) + kSoundRawBytes, memory->m_soundparam_au8[n])) << n;
            EXPECT_TRUE(std::equal(s.mapRow(n), s.mapRow(n) + kMapRawBytes, memory->m_mapparam_au8[n])) << n;
            if (n < kPresetCount) {
                EXPECT_TRUE(std::equal(s.presetRow(n), s.presetRow(n) + kPresetRawBytes, memory->m_presetparam_au8[n]))
                    << n;
            }
        }
        return 0;
    });
    for (int n = 0; n < kSoundCount; ++n)
        EXPECT_TRUE(std::equal(samples[size_t(n)].begin(), samples[size_t(n)].end(), memory->m_sample_au16[n])) << n;
    EXPECT_TRUE(recorder.hasLine("----------------FINISHED----------------"));

    // And back into the instrument, which the procedure deletes first.
    driver->withSim([&](InstrumentSimulator& s) {
        s.fillTestPattern(77);
        return 0;
    });
    recorder.clear();
    ASSERT_TRUE(memory->startTransfer2Vestrik());
    ASSERT_TRUE(runToEnd(60000));
    EXPECT_EQ(memory->m_result_u32, 0u);
    driver->withSim([&](InstrumentSimulator& s) {
        for (int n = 0; n < kSoundCount; ++n) {
            EXPECT_EQ(s.sample(n), samples[size_t(n)]) << n;
            EXPECT_TRUE(std::equal(s.mapRow(n), s.mapRow(n) + kMapRawBytes, memory->m_mapparam_au8[n])) << n;
            if (memory->m_sound_ast[n].sample_status) {
                EXPECT_TRUE(std::equal(s.soundRow(n), s.soundRow(n) + kSoundRawBytes, memory->m_soundparam_au8[n]))
                    << n;
            }
        }
        for (int n = 0; n < kPresetCount; ++n)
            EXPECT_TRUE(std::equal(s.presetRow(n), s.presetRow(n) + kPresetRawBytes, memory->m_presetparam_au8[n]))
                << n;
        return 0;
    });
    EXPECT_TRUE(recorder.hasLine("----------------FINISHED----------------"));
}

} // namespace

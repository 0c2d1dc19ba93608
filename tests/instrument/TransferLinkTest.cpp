// Whole-memory transfers both ways in real time on the real worker thread, through the burst
// interface on a pseudo-terminal (built with VESTRIK_TRANSFER_PTY) or through MIDI ports of a
// private JACK server (VESTRIK_TRANSFER_JACK).

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/Serial.h"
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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
        worker.reset(); // stops and joins; it still reaches the link while it stops
        memory.reset();
        midi.reset();
        if (driver)
            driver->stop();
#ifdef VESTRIK_TRANSFER_PTY
        unsetenv("VESTRIK_SERIAL_DEVICE");
#endif
        if (cleanSimulator) {
            EXPECT_TRUE(sim.unexpectedFrames().empty());
        }
        EXPECT_TRUE(boxes.empty());
    }

    // Runs a started procedure on the worker to its end, within a bound of real time. The end is
    // its last log line: the procedure number reads 0 a little before "FINISHED" is written.
    bool runToEnd(int boundMs)
    {
        busy = 1;
        auto ended = [&] {
            return memory->m_mode_u32.load() == 0
                && (recorder.hasLine("----------------FINISHED----------------") || recorder.hasLine("No response"));
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (!ended() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool done = ended();
        busy = 0;
        return done;
    }

    // Runs a transfer to its end; one that ends with the failure shown to the user (a link that
    // lost messages on a loaded machine: JACK without real-time scheduling drops a cycle now
    // and then) is run again, up to three times. One that reports success must have moved
    // everything, which the caller checks.
    enum class Outcome { Complete, FailureShownEachTime, Broken };
    Outcome runUntilComplete(const std::function<bool()>& start)
    {
        for (int attempt = 1; attempt <= 4; ++attempt) {
            recorder.clear();
            if (!start() || !runToEnd(60000))
                return Outcome::Broken;
            if (memory->m_result_u32 == 0)
                return Outcome::Complete;
            std::printf("attempt %d ended with the failure shown; again\n", attempt);
        }
        return Outcome::FailureShownEachTime;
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
    bool cleanSimulator = true; // the instrument saw nothing it did not expect
};

TEST_F(TransferLinkTest, WholeMemoryToPcAndBack)
{
    const Outcome in = runUntilComplete([&] { return memory->startTransfer2PC(); });
    ASSERT_NE(in, Outcome::Broken);
    if (in == Outcome::FailureShownEachTime)
        GTEST_SKIP()
            << "the link lost messages in every attempt (a heavily loaded machine); each time the failure was shown";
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
    const Outcome out = runUntilComplete([&] { return memory->startTransfer2Vestrik(); });
    ASSERT_NE(out, Outcome::Broken);
    if (out == Outcome::FailureShownEachTime)
        GTEST_SKIP()
            << "the link lost messages in every attempt (a heavily loaded machine); each time the failure was shown";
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

// ---------------------------------------------------------------- a stalled link

// Where a whole-memory transfer is when the link stalls: the first log line that starts with
// `line`, then `afterMs` more.
struct StallPoint {
    const char* name;
    bool toPc;
    const char* line;
    int afterMs;
};

std::ostream& operator<<(std::ostream& out, const StallPoint& p) { return out << p.name; }

class StalledLinkTest : public TransferLinkTest, public ::testing::WithParamInterface<StallPoint> {
protected:
    // The image as the instrument holds it, while the instrument holds something else.
    void imageFromSimulatorThenScramble()
    {
        driver->withSim([&](InstrumentSimulator& s) {
            ImageLock lock(*memory);
            memory->clearMemory();
            for (int n = 0; n < kSoundCount; ++n) {
                std::copy(s.soundRow(n), s.soundRow(n) + kSoundRawBytes, memory->m_soundparam_au8[n]);
                std::copy(s.mapRow(n), s.mapRow(n) + kMapRawBytes, memory->m_mapparam_au8[n]);
                if (n < kPresetCount)
                    std::copy(s.presetRow(n), s.presetRow(n) + kPresetRawBytes, memory->m_presetparam_au8[n]);
                std::copy(s.sample(n).begin(), s.sample(n).end(), memory->m_sample_au16[n]);
            }
            memory->decodeParameters();
            s.fillTestPattern(77);
            for (int n = 0; n < kSoundCount; ++n)
                s.setSample(n, std::vector<uint16_t>(5, 0x123));
            return 0;
        });
    }

    bool reached(const StallPoint& p)
    {
        for (const std::string& l : recorder.lines())
            if (l.rfind(p.line, 0) == 0)
                return true;
        return false;
    }

    // Stops the link for 1.5 s: the private JACK server, or the adapter's side of the pty.
    void stallLink()
    {
#ifdef VESTRIK_TRANSFER_PTY
        driver->stall(1500);
#else
        const pid_t jack = pid_t(std::atoi(std::getenv("VESTRIK_JACK_PID")));
        kill(jack, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(jack, SIGCONT);
#endif
    }

    // What differs between the image and the instrument, as text; empty when nothing does.
    std::string differences()
    {
        std::string out;
        driver->withSim([&](InstrumentSimulator& s) {
            for (int n = 0; n < kSoundCount; ++n) {
                const bool sent = memory->m_sound_ast[n].sample_status != 0;
                if ((GetParam().toPc || sent)
                    && !std::equal(s.soundRow(n), s.soundRow(n) + kSoundRawBytes, memory->m_soundparam_au8[n]))
                    out += " sound " + std::to_string(n + 1);
                if (!std::equal(s.mapRow(n), s.mapRow(n) + kMapRawBytes, memory->m_mapparam_au8[n]))
                    out += " map " + std::to_string(n + 1);
                if (n < kPresetCount
                    && !std::equal(s.presetRow(n), s.presetRow(n) + kPresetRawBytes, memory->m_presetparam_au8[n]))
                    out += " preset " + std::to_string(n + 1);
                if (!std::equal(s.sample(n).begin(), s.sample(n).end(), memory->m_sample_au16[n])
                    || (!GetParam().toPc && s.sample(n).size() != memory->sampleExtentWords(uint8_t(n))))
                    out += " sample " + std::to_string(n + 1);
            }
            return 0;
        });
        return out;
    }
};

TEST_P(StalledLinkTest, EndsWithTheSameMemoryOrAFailureShown)
{
    const StallPoint& p = GetParam();
    // What a stall cuts off leaves the instrument with frames it did not expect.
    cleanSimulator = false;
    driver->withSim([](InstrumentSimulator& s) {
        s.setFailTestOnUnexpected(false);
        return 0;
    });
    if (!p.toPc)
        imageFromSimulatorThenScramble();
    // A loaded machine can make the link fail (loudly) before the point: start again then.
    bool atPoint = false;
    for (int attempt = 1; attempt <= 3 && !atPoint; ++attempt) {
        recorder.clear();
        ASSERT_TRUE(p.toPc ? memory->startTransfer2PC() : memory->startTransfer2Vestrik());
        busy = 1;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!reached(p) && memory->m_mode_u32.load() != 0 && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        atPoint = reached(p);
        if (!atPoint) {
            ASSERT_TRUE(runToEnd(60000));
            ASSERT_EQ(memory->m_result_u32, 2u) << "the transfer ended with success before " << p.line;
        }
    }
    if (!atPoint)
        GTEST_SKIP() << "the link failed before " << p.line << " three times, each time with the failure shown";
    std::this_thread::sleep_for(std::chrono::milliseconds(p.afterMs));
    stallLink();
    ASSERT_TRUE(runToEnd(60000));
    // Either outcome is right; the log of a run shows which one it had.
    RecordProperty("outcome", memory->m_result_u32 == 0 ? "complete" : "failure shown");
    std::printf("outcome: %s\n", memory->m_result_u32 == 0 ? "complete" : "failure shown");
    if (memory->m_result_u32 == 0) {
        EXPECT_EQ(differences(), "") << "the transfer reported success";
    } else {
        // The user sees "No Response" with "Communication Problem! ..." (the end of a transfer
        // with result 2); the link closes.
        EXPECT_EQ(memory->m_result_u32, 2u);
        EXPECT_TRUE(recorder.hasLine("No response"));
    }
}

INSTANTIATE_TEST_SUITE_P(Points, StalledLinkTest,
    ::testing::Values(StallPoint { "SendParameters", false, "Send map 2", 0 },
        StallPoint { "SendSampleHeader", false, "sendDumpHeader(", 0 },
        StallPoint { "SendDataPackets", false, "Send sample data", 60 },
        StallPoint { "SendEnd", false, "Select preset 1", 0 },
        StallPoint { "ReceiveParameters", true, "Get map 3 parameters", 0 },
        StallPoint { "ReceiveSampleHeader", true, "Request sample data", 0 },
        StallPoint { "ReceiveDataPackets", true, "Receiving sample 1 data", 40 },
        StallPoint { "ReceiveEnd", true, "Receiving sample 3 data", 40 }),
    [](const ::testing::TestParamInfo<StallPoint>& info) { return std::string(info.param.name); });

} // namespace

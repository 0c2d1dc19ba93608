// Whole-memory sends ("Transfer to Vestrik") through MIDI ports of a private JACK server, on the
// real worker thread, while busy loops keep some cores saturated: how many sends end with the
// instrument holding exactly the image, how many end with the failure shown to the user, and how
// many report success with a difference (which must never happen). With --stall the JACK server
// is also stopped for 1.5 s at a random point of every send.
//
//   tests/support/with_jack.sh build/bench/bench_link_load [--sends=20] [--busy=3] [--stall]
//       [--logs=DIR]   the log of every send that did not end correct, with times, to DIR
//
// The instrument is the simulator of the link tests, paced at the burst interface's d=4 rate,
// with samples of 1023 and 250 words.

#include "BenchUtil.h"
#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/MidiPorts.h"
#include "instrument/Worker.h"
#include "support/InstrumentSimulator.h"
#include "support/JackSimulator.h"
#include "support/Recorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Sound 0 gets 1023 random words, sound 1 none and sound 2 250; every sound past index 2 gets no
// sample.
const std::vector<uint32_t> kLengths = { 1023, 0, 250 };

// Log lines with the ms since the send began, passed on to the recorder.
class TimedSink : public LogSink {
public:
    // The sink collects stamped copies of the log lines of one send and forwards every line to the
    // recorder unchanged.
    explicit TimedSink(Recorder& recorder)
        : m_recorder(recorder)
        , m_scope(this)
    {
    }
    // The stamp is the time since the last restart, printed in nine columns with one decimal and a
    // space, so 12.34 ms becomes "     12.3 ". Only the list is guarded by the mutex; the recorder
    // is called after the lock is released.
    void write(const std::string& line) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const double ms
                = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%9.1f ", ms);
            m_lines.push_back(stamp + line);
        }
        m_recorder.write(line);
    }
    // main calls this before each send starts, so stamps count from that send and the list holds
    // only its lines.
    void restart()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
        m_start = std::chrono::steady_clock::now();
    }
    // Holding the lock keeps other threads from appending while the file is written; if the path
    // cannot be opened, nothing is written and no error is reported.
    void save(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::ofstream out(path);
        for (const std::string& l : m_lines)
            out << l << "\n";
    }

private:
    Recorder& m_recorder;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // Members are built in declaration order, so this scope is built last, after the mutex, the
    // list and the start time exist.
    ScopedLogSink m_scope;
};

// Matches only "name=value": "--sends=5" sets value to "5", while "--sends" alone or "--sendsX=5"
// returns false. "--logs=" yields an empty value, which turns log saving off.
bool argument(const char* arg, const char* name, std::string* value)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    *value = arg + n + 1;
    return true;
}

// The image takes what the simulator holds; the simulator then holds something else.
void imageFromSimulatorThenScramble(InstrumentSimulator& s, InstrumentMemory& memory, uint32_t seed)
{
    // Sound byte 44 is zeroed and each sample is replaced with 12-bit random words from a
    // generator seeded with the same seed, so each send's content depends only on its seed.
    s.fillTestPattern(seed);
    std::mt19937 rng(seed);
    for (int n = 0; n < kSoundCount; ++n) {
        s.setSoundByte(n, 44, 0);
        s.setSample(n, {});
        const uint32_t length = n < int(kLengths.size()) ? kLengths[size_t(n)] : 0;
        std::vector<uint16_t> words(length);
        for (auto& w : words)
            w = uint16_t(rng() & 0x0FFF);
        if (length)
            s.putSample(n, words, 0, 0x1000 * uint32_t(n));
    }
    // The lock is held to the end of the function, covering the clear, the copy, the decode and
    // the scramble below.
    ImageLock lock(memory);
    memory.clearMemory();
    for (int n = 0; n < kSoundCount; ++n) {
        std::copy(s.soundRow(n), s.soundRow(n) + kSoundRawBytes, memory.m_soundparam_au8[n]);
        std::copy(s.mapRow(n), s.mapRow(n) + kMapRawBytes, memory.m_mapparam_au8[n]);
        if (n < kPresetCount)
            std::copy(s.presetRow(n), s.presetRow(n) + kPresetRawBytes, memory.m_presetparam_au8[n]);
        std::copy(s.sample(n).begin(), s.sample(n).end(), memory.m_sample_au16[n]);
    }
    memory.decodeParameters();
    // After the copy the simulator gets a different pattern and 5-word samples in every slot, so
    // it matches the image again only if the send rewrites it.
    s.fillTestPattern(seed + 1000);
    for (int n = 0; n < kSoundCount; ++n)
        s.setSample(n, std::vector<uint16_t>(5, 0x123));
}

// What differs between the image and the instrument, as text; empty when nothing does.
std::string differences(const InstrumentSimulator& s, const InstrumentMemory& memory)
{
    std::string out;
    for (int n = 0; n < kSoundCount; ++n) {
        // Sound rows are compared only for sounds whose sample_status is nonzero; map rows are
        // always compared, and preset rows only below kPresetCount. A sample differs if its length
        // differs from sampleExtentWords or any word differs. Each entry is 1-based and starts
        // with a space, as in " sound 3 sample 1".
        if (memory.m_sound_ast[n].sample_status != 0
            && !std::equal(s.soundRow(n), s.soundRow(n) + kSoundRawBytes, memory.m_soundparam_au8[n]))
            out += " sound " + std::to_string(n + 1);
        if (!std::equal(s.mapRow(n), s.mapRow(n) + kMapRawBytes, memory.m_mapparam_au8[n]))
            out += " map " + std::to_string(n + 1);
        if (n < kPresetCount
            && !std::equal(s.presetRow(n), s.presetRow(n) + kPresetRawBytes, memory.m_presetparam_au8[n]))
            out += " preset " + std::to_string(n + 1);
        if (s.sample(n).size() != memory.sampleExtentWords(uint8_t(n))
            || !std::equal(s.sample(n).begin(), s.sample(n).end(), memory.m_sample_au16[n]))
            out += " sample " + std::to_string(n + 1);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int sends = 20;
    int busyLoops = 3;
    bool stall = false;
    std::string logs;
    // "--logs" is checked first and skips the rest of the loop. Any unknown argument prints the
    // usage and exits with 2. Sends are clamped to at least one, which keeps the averages below
    // from dividing by zero.
    for (int k = 1; k < argc; ++k) {
        std::string value;
        if (argument(argv[k], "--logs", &value)) {
            logs = value;
            continue;
        }
        if (argument(argv[k], "--sends", &value)) {
            sends = std::max(1, std::atoi(value.c_str()));
        } else if (argument(argv[k], "--busy", &value)) {
            busyLoops = std::max(0, std::atoi(value.c_str()));
        } else if (std::strcmp(argv[k], "--stall") == 0) {
            stall = true;
        } else {
            std::fprintf(stderr, "usage: bench_link_load [--sends=N] [--busy=N] [--stall] (under with_jack.sh)\n");
            return 2;
        }
    }
    // The server pid is needed only with --stall, to stop and continue the server.
    const char* jackPid = std::getenv("VESTRIK_JACK_PID");
    if (!std::getenv("JACK_DEFAULT_SERVER") || (stall && !jackPid)) {
        std::fprintf(stderr, "run under tests/support/with_jack.sh\n");
        return 2;
    }

    // The volatile counter keeps each loop from being optimized away; a relaxed load suffices
    // because only the flag's eventual change matters.
    std::atomic<bool> stopBusy { false };
    std::vector<std::thread> busy;
    for (int k = 0; k < busyLoops; ++k) {
        busy.emplace_back([&stopBusy] {
            volatile uint64_t spin = 0;
            while (!stopBusy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    }
    std::printf("load before: %s\n", loadAverage().c_str());

    InstrumentSimulator sim;
    sim.setFailTestOnUnexpected(false);
    sim.packetTimeoutMs = 300; // a loaded machine must not make the simulator run ahead of the PC
    sim.headerAckTimeoutMs = 5000;
    sim.setByteRate(InstrumentSimulator::burstBytesPerSecond(4));
    JackSimulator driver(sim);
    if (!driver.ok()) {
        std::fprintf(stderr, "no JACK simulator: %s\n", driver.error().c_str());
        return 1;
    }
    Recorder recorder;
    TimedSink timed(recorder);
    std::vector<std::string> boxes;
    // No serial port is given. Message boxes the interface raises are collected as "caption: text"
    // and printed after the summary.
    MidiInterface midi(createRtMidiPorts(), nullptr,
        [&](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
    // The program's ports are picked from the port names the interface lists, by the indices the
    // JACK simulator reports.
    midi.m_input_port_u8 = driver.programInputIndex(midi.inputPortNames());
    midi.m_output_port_u8 = driver.programOutputIndex(midi.outputPortNames());
    auto owned = std::make_unique<InstrumentMemory>(&midi, &recorder, nullptr); // 17 MB
    InstrumentMemory& memory = *owned;
    memory.m_rx_handshake_u8 = 1;
    std::atomic<uint8_t> busyFlag { 0 };
    memory.setBusyFlag(&busyFlag);
    MyThread worker(&memory, &busyFlag, &midi);
    worker.start();

    // A fixed seed makes the stall offsets the same from run to run.
    std::mt19937 rng(7);
    int correct = 0, shown = 0, silent = 0, hung = 0, repeats = 0, withRepeats = 0;
    double seconds = 0;
    // Each send scrambles the simulator with seed 31 + k, clears the recorder, restarts the timed
    // sink, then starts the transfer and raises the busy flag.
    for (int k = 0; k < sends; ++k) {
        driver.withSim([&](InstrumentSimulator& s) {
            imageFromSimulatorThenScramble(s, memory, uint32_t(31 + k));
            return 0;
        });
        recorder.clear();
        timed.restart();
        const auto t0 = std::chrono::steady_clock::now();
        if (!memory.startTransfer2Vestrik()) {
            std::fprintf(stderr, "the send did not start\n");
            return 1;
        }
        busyFlag = 1;
        if (stall) {
            // The stall starts 0 to 5000 ms after the send begins. Because t0 was taken earlier,
            // this wait counts toward the 180 s bound.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 5000)(rng)));
            const pid_t jack = pid_t(std::atoi(jackPid));
            kill(jack, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            kill(jack, SIGCONT);
        }
        const auto bound = t0 + std::chrono::seconds(180);
        // A send has ended only when the mode is back to 0 and one of the two closing log lines
        // has appeared; the state is polled every 5 ms until 180 s after t0.
        auto ended = [&] {
            return memory.m_mode_u32.load() == 0
                && (recorder.hasLine("----------------FINISHED----------------") || recorder.hasLine("No response"));
        };
        while (!ended() && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        busyFlag = 0;
        // Wall time of every send, including stalls and timeouts, goes into the average printed at
        // the end.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        int sentAgain = 0;
        // A send counts toward withRepeats if at least one recorder line starts with this prefix.
        for (const std::string& line : recorder.lines())
            sentAgain += line.rfind("MIDI output may have lost ", 0) == 0;
        repeats += sentAgain;
        withRepeats += sentAgain != 0;
        const char* outcome = "";
        std::string diff;
        // Outcomes are checked in this order: not ended, then a nonzero result, and only then the
        // comparison against the simulator.
        if (!ended()) {
            ++hung;
            outcome = "did not end";
            // The mode is reset to 0, the value ended() waits for, before the next send starts.
            memory.m_mode_u32 = 0;
        } else if (memory.m_result_u32 != 0) {
            ++shown;
            outcome = "failure shown";
        } else {
            diff = driver.withSim([&](InstrumentSimulator& s) { return differences(s, memory); });
            if (diff.empty()) {
                ++correct;
                outcome = "correct";
            } else {
                ++silent;
                outcome = "SUCCESS WITH A DIFFERENCE:";
            }
        }
        std::printf("send %2d: %s%s (%d items sent again)\n", k + 1, outcome, diff.c_str(), sentAgain);
        // Logs are saved for every outcome except "correct", as send-N.log with a 1-based N; DIR
        // must already exist.
        if (!logs.empty() && std::strcmp(outcome, "correct") != 0)
            timed.save(logs + "/send-" + std::to_string(k + 1) + ".log");
        std::fflush(stdout);
        // Let the link close (the GUI's end of a transfer) before the next start reopens it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The worker is stopped and joined before the busy loops and the JACK simulator are stopped.
    worker.requestStop();
    worker.join();
    stopBusy = true;
    for (std::thread& t : busy)
        t.join();
    driver.stop();

    std::printf("\n%d whole-memory sends over JACK, %d busy loops, %s, %.1f s on average\n", sends, busyLoops,
        stall ? "a 1.5 s stall of the server in each" : "no stall", seconds / sends);
    std::printf("correct: %d, failure shown: %d, success with a difference: %d, did not end: %d\n", correct, shown,
        silent, hung);
    std::printf("items sent again: %d, in %d sends\n", repeats, withRepeats);
    std::printf("load after: %s\n", loadAverage().c_str());
    const std::string what = std::string("whole-memory sends over JACK ending correct, ") + std::to_string(busyLoops)
        + " busy loops" + (stall ? ", a stall each" : "");
    // The third column is the share of correct sends against the 90 % aim: 18 of 20 prints 90.0 %
    // and 1.000.
    std::printf(
        "ROW|%s|%.1f %%|90 %% (aim)|%.3f\n", what.c_str(), 100.0 * correct / sends, double(correct) / sends / 0.9);
    for (const std::string& b : boxes)
        std::printf("box: %s\n", b.c_str());
    // A shown failure still exits with 0; only a success with a difference or a send that did not
    // end returns 1.
    return silent == 0 && hung == 0 ? 0 : 1;
}

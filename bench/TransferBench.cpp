// Whole-memory transfers each way against the instrument simulator paced at the burst
// interface's speed (500000 baud / divider, 10 bits a byte), on the real worker thread and the
// system clock. Reports, as medians over the runs, each transfer and its sample-data phase
// against the wire limit (bytes that must cross the link / byte rate), and the program's CPU time
// during each transfer as a share of one core (the process's CPU time less the simulator's
// thread, which stands in for the instrument).
//
//   bench_transfers [divider=4] [handshake=1] [link=memory|pty] [runs=5]
//
// memory: the simulator behind in-process MIDI ports, its messages delivered whole when their
//         last byte is due (as the MIDI driver does); the byte rate set directly.
// pty:    the burst interface end to end: the program's serial port on a pseudo-terminal, the
//         simulator on its master; the procedure's own speed frame sets the rate.

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/MidiPorts.h"
#include "instrument/Worker.h"
#include "support/InstrumentSimulator.h"
#include "support/PtySimulator.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <time.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The simulator in real time behind a pair of MIDI ports in this process.
class RealTimePorts : public MidiPorts {
public:
    explicit RealTimePorts(InstrumentSimulator& sim)
        : m_sim(sim)
        , m_start(SteadyClock::now())
        , m_thread([this] { run(); })
    {
    }
    ~RealTimePorts() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    std::vector<std::string> inputNames() override { return { "sim" }; }
    std::vector<std::string> outputNames() override { return { "sim" }; }
    bool openInput(unsigned, const std::string&) override { return true; }
    bool openOutput(unsigned, const std::string&) override { return true; }
    void closeInput() override { }
    void closeOutput() override { }
    void setInputHandler(InputHandler handler) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
    }
    bool send(const uint8_t* bytes, size_t count) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const double now = nowMs();
            m_sim.fromPc(bytes, count, now);
            // The input is paced like the output: wake when its last byte has arrived.
            const double period = m_sim.byteRate() > 0 ? 1000.0 / m_sim.byteRate() : 0.0;
            m_in_free = std::max(m_in_free, now) + double(count) * period;
            m_arrivals.push_back(m_in_free);
            m_to_sim += count;
        }
        m_wake.notify_all();
        return true;
    }
    double threadCpuSeconds()
    {
        clockid_t id;
        timespec ts {};
        if (pthread_getcpuclockid(m_thread.native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0)
            return 0.0;
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    uint64_t bytesToPc() const { return m_to_pc; }
    uint64_t bytesToSim() const { return m_to_sim; }
    void resetCounts() { m_to_pc = m_to_sim = 0; }
    template <class F> auto withSim(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_sim);
    }

private:
    double nowMs() const { return std::chrono::duration<double, std::milli>(SteadyClock::now() - m_start).count(); }
    SteadyClock::time_point at(double ms) const
    {
        return m_start
            + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double, std::milli>(ms));
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            const double now = nowMs();
            m_sim.advance(now);
            while (!m_arrivals.empty() && m_arrivals.front() <= now)
                m_arrivals.pop_front();
            std::vector<InstrumentSimulator::Bytes> out;
            InstrumentSimulator::Bytes m;
            while (m_sim.takeMessage(now, &m))
                out.push_back(m);
            if (!out.empty()) {
                InputHandler handler = m_handler;
                lock.unlock();
                for (const auto& message : out) {
                    m_to_pc += message.size();
                    if (handler)
                        handler(message.data(), message.size());
                }
                lock.lock();
                continue;
            }
            double next = std::min(m_sim.nextByteDueMs(), now + 50.0);
            if (!m_arrivals.empty())
                next = std::min(next, m_arrivals.front());
            m_wake.wait_until(lock, at(next));
        }
    }

    InstrumentSimulator& m_sim;
    SteadyClock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    InputHandler m_handler;
    std::deque<double> m_arrivals;
    double m_in_free = 0;
    std::atomic<uint64_t> m_to_pc { 0 }, m_to_sim { 0 };
    bool m_stop = false;
    std::thread m_thread;
};

// Log lines with the time they were written, for the phases.
class TimedLog : public LogSink {
public:
    void write(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({ SteadyClock::now(), line });
    }
    // Seconds from each line starting with `from` to the next line starting with `to`.
    double between(const std::string& from, const std::string& to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        double total = 0;
        for (size_t k = 0; k < m_lines.size(); ++k) {
            if (m_lines[k].second.rfind(from, 0) != 0)
                continue;
            for (size_t j = k + 1; j < m_lines.size(); ++j)
                if (m_lines[j].second.rfind(to, 0) == 0) {
                    total += std::chrono::duration<double>(m_lines[j].first - m_lines[k].first).count();
                    break;
                }
        }
        return total;
    }
    bool has(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& l : m_lines)
            if (l.second == line)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<SteadyClock::time_point, std::string>> m_lines;
};

class NullUi : public TransferUi {
public:
    void post(const UiRequest&) override { }
};

const std::vector<uint32_t> kLengths = { 6143, 0, 5119, 4095, 0, 0, 3071, 0, 6143 };

void fill(InstrumentSimulator& sim, uint32_t seed)
{
    sim.fillTestPattern(seed);
    std::mt19937 rng(seed);
    for (int n = 0; n < kSoundCount; ++n) {
        sim.setSoundByte(n, 44, 0);
        sim.setSample(n, {});
        const uint32_t length = n < int(kLengths.size()) ? kLengths[size_t(n)] : 0;
        if (!length)
            continue;
        std::vector<uint16_t> words(length);
        for (auto& w : words)
            w = uint16_t(rng() & 0x0FFF);
        sim.putSample(n, words, uint8_t(n % 2), 0x1000 * uint32_t(n));
    }
}

// Bytes of the sample-data phase: the instrument sends a short last packet; the PC sends the
// header within the phase and always 60 words a packet.
uint64_t sampleBytes(bool toPc)
{
    uint64_t bytes = 0;
    for (uint32_t l : kLengths) {
        if (!l)
            continue;
        bytes += toPc ? (l / 60) * 127 + (l % 60 ? 7 + 2 * (l % 60) : 0) : 21 + ((l + 59) / 60) * 127;
    }
    return bytes;
}

double processCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int divider = argc > 1 ? std::atoi(argv[1]) : 4;
    const bool handshake = argc > 2 ? std::atoi(argv[2]) != 0 : true;
    const bool pty = argc > 3 && std::strcmp(argv[3], "pty") == 0;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    const double rate = InstrumentSimulator::burstBytesPerSecond(divider);

    InstrumentSimulator sim;
    sim.setFailTestOnUnexpected(false);
    // With the handshake the simulator waits for the ACK; without it, it goes on after the silence
    // that the dump standard prescribes.
    sim.packetTimeoutMs = handshake ? 200 : 20;
    fill(sim, 21);

    TimedLog log;
    ScopedLogSink sink(&log);
    NullUi ui;
    auto box = [](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };

    std::unique_ptr<PtySimulator> ptySim;
    RealTimePorts* ports = nullptr;
    std::unique_ptr<MidiInterface> midi;
    if (pty) {
        ptySim = std::make_unique<PtySimulator>(sim);
        if (!ptySim->ok()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        setenv("VESTRIK_SERIAL_DEVICE", ptySim->devicePath().c_str(), 1);
        midi = std::make_unique<MidiInterface>(nullptr, std::make_unique<CSerial>(), box);
        midi->m_use_midi_u8 = 0;
        midi->m_divider_u8 = uint8_t(divider);
    } else {
        sim.setByteRate(rate);
        auto owned = std::make_unique<RealTimePorts>(sim);
        ports = owned.get();
        midi = std::make_unique<MidiInterface>(std::move(owned), nullptr, box);
    }
    auto withSim = [&](auto f) { return pty ? ptySim->withSim(f) : ports->withSim(f); };
    auto simCpu = [&] { return pty ? ptySim->threadCpuSeconds() : ports->threadCpuSeconds(); };

    auto memory = std::make_unique<InstrumentMemory>(midi.get(), &ui, nullptr);
    memory->m_rx_handshake_u8 = handshake ? 1 : 0;
    std::atomic<uint8_t> busy { 0 };
    memory->setBusyFlag(&busy);
    MyThread worker(memory.get(), &busy, midi.get());
    worker.start();

    struct Result {
        double seconds, sampleSeconds, cpuShare;
        uint64_t bytes;
    };
    auto runOne = [&](bool toPc) {
        log.clear();
        if (ports)
            ports->resetCounts();
        const double cpu0 = processCpuSeconds() - simCpu();
        const auto t0 = SteadyClock::now();
        const bool started = toPc ? memory->startTransfer2PC() : memory->startTransfer2Vestrik();
        if (!started) {
            std::fprintf(stderr, "the transfer did not start\n");
            std::exit(1);
        }
        busy = 1;
        // The bench's own wait must not weigh on the figure: a coarse poll.
        while (memory->m_mode_u32.load() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Result r {};
        r.seconds = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        r.cpuShare = (processCpuSeconds() - simCpu() - cpu0) / r.seconds;
        busy = 0;
        r.bytes = ports ? (toPc ? ports->bytesToPc() : ports->bytesToSim()) : 0;
        r.sampleSeconds = toPc ? log.between("Receiving sample ", "sample words received")
                               : log.between("sendDumpHeader(", "transfered ");
        if (memory->m_result_u32 != 0)
            std::fprintf(stderr, "the transfer ended with no response\n");
        return r;
    };

    bool same = true;
    std::vector<Result> ins, outs;
    for (int run = 0; run < runs; ++run) {
        ins.push_back(runOne(true));
        std::vector<std::vector<uint16_t>> kept(kSoundCount);
        withSim([&](InstrumentSimulator& s) {
            for (int n = 0; n < kSoundCount; ++n) {
                kept[size_t(n)] = s.sample(n);
                for (size_t k = 0; k < kept[size_t(n)].size(); ++k)
                    same &= memory->m_sample_au16[n][k] == kept[size_t(n)][k];
            }
            return 0;
        });
        outs.push_back(runOne(false));
        withSim([&](InstrumentSimulator& s) {
            for (int n = 0; n < kSoundCount; ++n)
                same &= s.sample(n) == kept[size_t(n)];
            return 0;
        });
    }

    worker.requestStop();
    worker.join();
    midi.reset();
    if (ptySim)
        ptySim->stop();

    uint64_t words = 0;
    int samples = 0;
    for (uint32_t l : kLengths) {
        words += l;
        samples += l != 0;
    }
    std::printf("link: %s, divider %d, %.0f bytes/s, receive handshake %s, %llu sample words in %d samples, "
                "medians of %d runs\n",
        pty ? "burst interface on a pty" : "MIDI ports in memory", divider, rate, handshake ? "on" : "off",
        static_cast<unsigned long long>(words), samples, runs);
    std::printf("%-24s %9s %11s %9s %7s %9s\n", "phase", "time s", "wire bytes", "limit s", "ratio", "CPU %");
    auto pick = [](const std::vector<Result>& v, double Result::*field) {
        std::vector<double> x;
        for (const Result& r : v)
            x.push_back(r.*field);
        return median(x);
    };
    auto row = [&](const char* name, double s, uint64_t bytes, double cpu) {
        char cpuText[16] = "-";
        if (cpu >= 0)
            std::snprintf(cpuText, sizeof cpuText, "%.2f", cpu * 100.0);
        if (!bytes) {
            std::printf("%-24s %9.3f %11s %9s %7s %9s\n", name, s, "-", "-", "-", cpuText);
            return;
        }
        const double limit = double(bytes) / rate;
        std::printf("%-24s %9.3f %11llu %9.3f %7.3f %9s\n", name, s, static_cast<unsigned long long>(bytes), limit,
            s / limit, cpuText);
    };
    row("to PC, whole", pick(ins, &Result::seconds), ins.front().bytes, pick(ins, &Result::cpuShare));
    row("to PC, sample data", pick(ins, &Result::sampleSeconds), sampleBytes(true), -1);
    row("to Vestrik, whole", pick(outs, &Result::seconds), outs.front().bytes, pick(outs, &Result::cpuShare));
    row("to Vestrik, sample data", pick(outs, &Result::sampleSeconds), sampleBytes(false), -1);
    std::printf("data %s\n", same ? "identical both ways" : "DIFFERS");
    return same ? 0 : 1;
}

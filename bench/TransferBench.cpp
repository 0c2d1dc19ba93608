// Whole-memory transfers each way against the instrument simulator, on the real worker thread and
// the system clock, over MIDI ports at the MIDI rate and over the burst interface at its dividers.
// Each transfer is set against what the protocol itself needs:
//   - the sample-data phase against its handshake floor: per packet the packet's wire time and the
//     wire time of the handshake that must come back before the next packet can go (receiving:
//     the PC's WAIT and ACK; sending: the instrument's ACK), plus the header's exchange;
//   - the whole transfer against the wire time of every byte that crossed the link, both ways, at
//     the link's byte rate, plus the waits the procedure prescribes (30 to 200 ms between items,
//     200 ms after each speed frame of the burst interface).
//   - on the burst interface, the sending sample-data phase also against a bare sender: a loop
//     that sends the same header and packets on the same kind of pseudo-terminal and does nothing
//     else. The handshake floor counts the line alone; every round trip through a pseudo-terminal
//     also passes the kernel's deferred hand-over of its bytes twice, which at d=1 (20 us a byte)
//     weighs several percent. The bare sender shows what the medium allows.
// A ratio of 1.00 means the program loses no time of its own. Also reported: the program's CPU
// time during each transfer as a share of one core (the process's CPU time less the simulator's
// thread, which stands in for the instrument), and the machine's load before and after.
//
//   bench_transfers             the default set: MIDI ports, burst interface d=1 and d=4
//   bench_transfers --full      MIDI ports, burst interface d=1, 2, 4, 8 and 16; 3 runs each
//   bench_transfers --link=midi|burst [--divider=4] [--runs=3] [--handshake=0|1]   one link
//
// midi:  the simulator behind in-process MIDI ports at 31250 baud (3125 bytes/s), its messages
//        delivered whole when their last byte is due (as the MIDI driver does).
// burst: the burst interface end to end: the program's serial port on a pseudo-terminal, the
//        simulator on its master, paced at 500000 baud / divider from the procedure's own speed
//        frame on. A pseudo-terminal has no line rate of its own: with a real adapter the PC's
//        side runs at 256000 baud (25600 bytes/s), below the instrument's side at d=1 and d=2.
//
// Besides the tables, every figure is printed as one line
//   ROW|<figure>|<time> s|<floor> s|<ratio>
// for scripts/bench.sh.

#include "BenchUtil.h"
#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/MidiPorts.h"
#include "instrument/Serial.h"
#include "instrument/SysexFrames.h"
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
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <tuple>
#include <unistd.h>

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
    // Lines that start with `prefix`.
    int count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& l : m_lines)
            n += l.second.rfind(prefix, 0) == 0;
        return n;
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
constexpr double kMidiRate = InstrumentSimulator::kMidiBytesPerSecond;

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

int samplesInSet()
{
    int samples = 0;
    for (uint32_t l : kLengths)
        samples += l != 0;
    return samples;
}

// A whole-memory transfer as the protocol runs it with no time lost on the PC's side: the
// floor of each figure. The PC's messages queue on the line to the instrument (a send returns at
// once, as with MIDI ports and on the pseudo-terminal), the instrument answers a message as soon
// as it is in and queues its answers on the line to the PC, and the PC acts on an answer as soon
// as it is in and makes the waits its procedure prescribes (30 to 200 ms) in full.
class Timeline {
public:
    Timeline(double rate, bool burst, int divider, bool handshake, double silenceMs)
        : m_rate(rate)
        , m_burst(burst)
        , m_divider(divider)
        , m_handshake(handshake)
        , m_silence(silenceMs / 1000.0)
    {
    }

    // Procedure of "Transfer to PC", for the simulator holding kLengths.
    void toPc()
    {
        start();
        for (int p = 0; p < 12; ++p) {
            request(5, 99); // select
            pause(30);
            request(5, 99); // store
        }
        for (int m = 0; m < kMapCount; ++m) {
            pause(30);
            request(5, 49);
        }
        for (int n = 0; n < kSoundCount; ++n) {
            pause(30);
            request(5, 157);
        }
        pause(100);
        for (int n = 0; n < kSoundCount; ++n) {
            const uint32_t l = n < int(kLengths.size()) ? kLengths[size_t(n)] : 0;
            pause(30);
            request(5, 157); // select
            pause(100);
            if (!l) {
                request(7, 6); // CANCEL: no sample
                continue;
            }
            request(7, 21); // the header
            const double phase = m_now;
            send(6); // ACK
            const uint64_t packets = (l + 59) / 60;
            for (uint64_t k = 0; k < packets; ++k) {
                const uint32_t rest = k + 1 == packets ? l % 60 : 0;
                const uint64_t bytes = rest ? 7 + 2 * rest : 127;
                if (k == 0 || m_handshake)
                    answer(bytes); // after the last message of the PC is in
                else
                    answer(bytes, m_silence); // after the silence that means "go on"
                if (m_handshake)
                    send(6); // WAIT at once
                if (m_handshake && !rest)
                    send(6); // ACK
            }
            m_sample += m_now - phase;
        }
        request(5, 99); // select preset 1
        end();
    }

    // Procedure of "Transfer to Vestrik", for an image holding kLengths.
    void toVestrik()
    {
        start();
        request(6, 6); // delete, ACK
        for (int n = 0; n < kSoundCount; ++n) {
            const uint32_t l = n < int(kLengths.size()) ? kLengths[size_t(n)] : 0;
            if (l) {
                pause(30);
                request(7, 6); // select: CANCEL, the memory is empty
                send(157);
                pause(30);
                const double phase = m_now;
                request(21, 6); // the header, ACK
                for (uint64_t k = 0; k < (l + 59) / 60; ++k)
                    request(127, 6);
                m_sample += m_now - phase;
                pause(100);
                send(157);
            }
            pause(30);
            request(5, 49);
            send(49);
        }
        for (int p = 0; p < 12; ++p) {
            pause(30);
            request(5, 99);
            send(99);
        }
        request(5, 99); // select preset 1
        end();
    }

    double seconds() const { return m_now; }
    double sampleSeconds() const { return m_sample; }
    uint64_t bytes() const { return m_bytes; }

private:
    // The note that starts a transfer; with the burst interface the speed frame and its wait,
    // both still at the MIDI rate.
    void start()
    {
        const double rate = m_rate;
        if (m_burst)
            m_rate = kMidiRate;
        send(6);
        if (m_burst) {
            send(5);
            m_rate = rate;
            pause(200);
        }
    }
    void end()
    {
        if (!m_burst || m_divider == 16)
            return;
        send(5);
        pause(200);
    }
    void pause(double ms) { m_now += ms / 1000.0; }
    void send(uint64_t n)
    {
        m_to_instrument = std::max(m_now, m_to_instrument) + double(n) / m_rate;
        m_bytes += n;
    }
    // The instrument's answer of n bytes, `afterSeconds` after the PC's last message is in (or
    // its own last message has gone, whichever is later); the PC goes on when it is in.
    void answer(uint64_t n, double afterSeconds = 0)
    {
        const double begin = std::max(m_to_instrument, m_to_pc + afterSeconds);
        m_to_pc = begin + double(n) / m_rate;
        m_now = std::max(m_now, m_to_pc);
        m_bytes += n;
    }
    void request(uint64_t n, uint64_t reply)
    {
        send(n);
        answer(reply);
    }

    double m_rate;
    bool m_burst;
    int m_divider;
    bool m_handshake;
    double m_silence;
    double m_now = 0;
    double m_to_instrument = 0; // when the line to the instrument is free
    double m_to_pc = 0; // when the line to the PC is free
    double m_sample = 0;
    uint64_t m_bytes = 0;
};

double processCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The least a PC program can do to send the sample set over the burst interface: on a port of
// its own to a fresh simulator at the same pace, a dump header and then every data packet, each
// written (and drained, as the program's serial port does) when the instrument's ACK to the one
// before it is in, nothing else. Its time is what the pseudo-terminal and the machine allow;
// the handshake floor counts only the line. Seconds from each header to its last ACK, summed
// over the samples; a negative figure when the exchange broke down.
double bareExchangeSeconds(int divider)
{
    InstrumentSimulator sim;
    sim.setFailTestOnUnexpected(false);
    sim.setByteRate(InstrumentSimulator::burstBytesPerSecond(divider));
    PtySimulator pty(sim);
    if (!pty.ok())
        return -1.0;
    const int fd = ::open(pty.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1.0;
    termios tio {};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
    auto put = [fd](const std::vector<uint8_t>& frame) {
        size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::write(fd, frame.data() + done, frame.size() - done);
            if (n > 0) {
                done += size_t(n);
            } else {
                pollfd out { fd, POLLOUT, 0 };
                ::poll(&out, 1, 100);
            }
        }
        tcdrain(fd);
    };
    // Waits for the end of the next frame; false after a second without one.
    auto awaitFrameEnd = [fd] {
        for (;;) {
            pollfd in { fd, POLLIN, 0 };
            if (::poll(&in, 1, 1000) <= 0)
                return false;
            uint8_t bytes[64];
            const ssize_t n = ::read(fd, bytes, sizeof bytes);
            for (ssize_t k = 0; k < n; ++k)
                if (bytes[k] == frames::kEnd)
                    return true; // a handshake is one frame; nothing follows it unasked
        }
    };
    uint8_t period[3];
    frames::periodBytes(0, period);
    const std::vector<uint16_t> words(60, 0x800);
    double seconds = 0.0;
    bool ok = true;
    for (size_t n = 0; n < kLengths.size() && ok; ++n) {
        const uint32_t length = kLengths[n];
        if (!length)
            continue;
        const auto start = SteadyClock::now();
        put(frames::dumpHeader(uint8_t(n), period, length, 0, 0));
        ok = awaitFrameEnd();
        uint8_t packet = 0;
        for (uint32_t sent = 0; sent < length && ok; sent += 60) {
            put(frames::dataPacket(0, packet, words.data()));
            packet = uint8_t((packet + 1) & 0x7F);
            ok = awaitFrameEnd();
        }
        seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
    }
    ::close(fd);
    pty.stop();
    return ok ? seconds : -1.0;
}

struct Link {
    bool burst = false;
    int divider = 16; // burst interface only
    int runs = 3;
    bool handshake = true;
    double rate() const { return burst ? InstrumentSimulator::burstBytesPerSecond(divider) : kMidiRate; }
    std::string name() const { return burst ? "burst d=" + std::to_string(divider) : "MIDI 31250 baud"; }
};

// Runs one link's transfers and prints its table and rows. False when data differed or a
// transfer failed.
bool runLink(const Link& link)
{
    const double rate = link.rate();
    InstrumentSimulator sim;
    sim.setFailTestOnUnexpected(false);
    // With the handshake the simulator waits for the ACK; without it, it goes on after the silence
    // that the dump standard prescribes.
    sim.packetTimeoutMs = link.handshake ? 200 : 20;
    fill(sim, 21);

    TimedLog log;
    ScopedLogSink sink(&log);
    NullUi ui;
    auto box = [](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };

    std::unique_ptr<PtySimulator> ptySim;
    RealTimePorts* ports = nullptr;
    std::unique_ptr<MidiInterface> midi;
    if (link.burst) {
        ptySim = std::make_unique<PtySimulator>(sim);
        if (!ptySim->ok()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return false;
        }
        setenv("VESTRIK_SERIAL_DEVICE", ptySim->devicePath().c_str(), 1);
        midi = std::make_unique<MidiInterface>(nullptr, std::make_unique<CSerial>(), box);
        midi->m_use_midi_u8 = 0;
        midi->m_divider_u8 = uint8_t(link.divider);
    } else {
        sim.setByteRate(rate);
        auto owned = std::make_unique<RealTimePorts>(sim);
        ports = owned.get();
        midi = std::make_unique<MidiInterface>(std::move(owned), nullptr, box);
    }
    auto withSim = [&](auto f) { return link.burst ? ptySim->withSim(f) : ports->withSim(f); };
    auto simCpu = [&] { return link.burst ? ptySim->threadCpuSeconds() : ports->threadCpuSeconds(); };
    auto resetCounts = [&] { link.burst ? ptySim->resetCounts() : ports->resetCounts(); };
    auto bothWays = [&] {
        return link.burst ? ptySim->bytesFromPc() + ptySim->bytesToPc() : ports->bytesToSim() + ports->bytesToPc();
    };

    auto memory = std::make_unique<InstrumentMemory>(midi.get(), &ui, nullptr);
    memory->m_rx_handshake_u8 = link.handshake ? 1 : 0;
    std::atomic<uint8_t> busy { 0 };
    memory->setBusyFlag(&busy);
    MyThread worker(memory.get(), &busy, midi.get());
    worker.start();

    struct Result {
        double seconds, sampleSeconds, cpuShare;
        uint64_t bytes;
        int retries;
        bool failed;
    };
    auto runOne = [&](bool toPc) {
        log.clear();
        resetCounts();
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
        r.bytes = bothWays();
        r.sampleSeconds = toPc ? log.between("Receiving sample ", "sample words received")
                               : log.between("sendDumpHeader(", "transfered ");
        r.retries = log.count("TIMEOUT -> retry") + log.count("!!! ACK timeout !!!");
        r.failed = memory->m_result_u32 != 0;
        if (r.failed)
            std::fprintf(stderr, "the transfer ended with no response\n");
        return r;
    };

    bool same = true;
    std::vector<Result> ins, outs;
    std::vector<double> bare;
    for (int run = 0; run < link.runs; ++run) {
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
        // What the medium allows, measured beside each run: the same packets sent by a loop that
        // does nothing else.
        if (link.burst) {
            const double seconds = bareExchangeSeconds(link.divider);
            if (seconds > 0)
                bare.push_back(seconds);
        }
        withSim([&](InstrumentSimulator& s) {
            for (int n = 0; n < kSoundCount; ++n)
                same &= s.sample(n) == kept[size_t(n)];
            return 0;
        });
    }

    worker.requestStop();
    worker.join();
    midi.reset();
    if (ptySim) {
        ptySim->stop();
        unsetenv("VESTRIK_SERIAL_DEVICE");
    }

    uint64_t words = 0;
    for (uint32_t l : kLengths)
        words += l;
    std::printf("\nlink: %s, %s, %.0f bytes/s, receive handshake %s, %llu sample words in %d samples, "
                "medians of %d runs\n",
        link.name().c_str(), link.burst ? "burst interface on a pseudo-terminal" : "MIDI ports in memory", rate,
        link.handshake ? "on" : "off", static_cast<unsigned long long>(words), samplesInSet(), link.runs);
    std::printf("%-26s %9s %9s %7s %8s %7s\n", "phase", "time s", "floor s", "ratio", "retries", "CPU %");
    auto pick = [](const std::vector<Result>& v, double Result::*field) {
        std::vector<double> x;
        for (const Result& r : v)
            x.push_back(r.*field);
        return median(x);
    };
    auto retries = [](const std::vector<Result>& v) {
        int n = 0;
        for (const Result& r : v)
            n += r.retries;
        return n;
    };
    bool failed = false;
    for (const Result& r : ins)
        failed |= r.failed;
    for (const Result& r : outs)
        failed |= r.failed;
    auto row = [&](const char* direction, const char* phase, const char* against, double s, double floor, int tries,
                   double cpu) {
        char cpuText[16] = "-";
        if (cpu >= 0)
            std::snprintf(cpuText, sizeof cpuText, "%.2f", cpu * 100.0);
        char tryText[16] = "-";
        if (tries >= 0)
            std::snprintf(tryText, sizeof tryText, "%d", tries);
        const std::string name = std::string(direction) + ", " + phase;
        std::printf("%-26s %9.3f %9.3f %7.3f %8s %7s\n", name.c_str(), s, floor, s / floor, tryText, cpuText);
        std::printf("ROW|transfer %s, %s, %s vs %s|%.3f s|%.3f s|%.3f\n", direction, link.name().c_str(), phase,
            against, s, floor, s / floor);
    };
    Timeline in(rate, link.burst, link.divider, link.handshake, sim.packetTimeoutMs);
    in.toPc();
    Timeline out(rate, link.burst, link.divider, link.handshake, sim.packetTimeoutMs);
    out.toVestrik();
    const char* const whole = "wire time both ways + prescribed waits";
    row("to PC", "whole", whole, pick(ins, &Result::seconds), in.seconds(), retries(ins), pick(ins, &Result::cpuShare));
    row("to PC", "sample data", link.handshake ? "handshake floor" : "wire time + silences",
        pick(ins, &Result::sampleSeconds), in.sampleSeconds(), -1, -1);
    row("to Vestrik", "whole", whole, pick(outs, &Result::seconds), out.seconds(), retries(outs),
        pick(outs, &Result::cpuShare));
    row("to Vestrik", "sample data", "handshake floor", pick(outs, &Result::sampleSeconds), out.sampleSeconds(), -1,
        -1);
    if (link.burst) {
        if (bare.size() != size_t(link.runs)) {
            std::printf("the bare sender's exchange broke down\n");
            failed = true;
        } else {
            row("bare sender", "sample data", "handshake floor", median(bare), out.sampleSeconds(), -1, -1);
            row("to Vestrik", "sample data", "bare sender", pick(outs, &Result::sampleSeconds), median(bare), -1, -1);
        }
    }
    // The floors hold for the exchange the timeline describes; a retry or a changed procedure
    // moves other bytes.
    for (const auto& [name, results, floor] :
        { std::tuple { "to PC", &ins, &in }, std::tuple { "to Vestrik", &outs, &out } }) {
        for (const Result& r : *results)
            if (r.bytes != floor->bytes())
                std::printf("note: %s moved %llu bytes, the floor counts %llu\n", name,
                    static_cast<unsigned long long>(r.bytes), static_cast<unsigned long long>(floor->bytes()));
    }
    std::printf("data %s%s\n", same ? "identical both ways" : "DIFFERS", failed ? "; a transfer FAILED" : "");
    return same && !failed;
}

bool argument(const char* arg, const char* name, std::string* value)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    *value = arg + n + 1;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Link> links;
    bool full = false;
    Link one;
    bool single = false;
    for (int k = 1; k < argc; ++k) {
        std::string value;
        if (std::strcmp(argv[k], "--full") == 0) {
            full = true;
        } else if (argument(argv[k], "--link", &value)) {
            single = true;
            one.burst = value == "burst" || value == "pty";
        } else if (argument(argv[k], "--divider", &value)) {
            one.divider = std::max(1, std::min(255, std::atoi(value.c_str())));
        } else if (argument(argv[k], "--runs", &value)) {
            one.runs = std::max(1, std::atoi(value.c_str()));
        } else if (argument(argv[k], "--handshake", &value)) {
            one.handshake = std::atoi(value.c_str()) != 0;
        } else {
            std::fprintf(stderr,
                "usage: bench_transfers [--full] | [--link=midi|burst] [--divider=N] [--runs=N] [--handshake=0|1]\n");
            return 2;
        }
    }
    if (single) {
        links.push_back(one);
    } else if (full) {
        for (int d : { 0, 1, 2, 4, 8, 16 }) {
            Link l;
            l.burst = d != 0;
            l.divider = d ? d : 16;
            links.push_back(l);
        }
    } else {
        // About two minutes: the MIDI rate once, the burst interface at its fastest and at d=4.
        Link midiOnce;
        midiOnce.runs = 1;
        links.push_back(midiOnce);
        for (int d : { 1, 4 }) {
            Link l;
            l.burst = true;
            l.divider = d;
            links.push_back(l);
        }
    }
    std::printf("load before: %s\n", loadAverage().c_str());
    bool ok = true;
    for (const Link& link : links)
        ok &= runLink(link);
    std::printf("\nload after: %s\n", loadAverage().c_str());
    return ok ? 0 : 1;
}

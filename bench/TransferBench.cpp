// Whole-memory transfers each way against a scripted instrument behind a link paced at the burst
// interface's speed (500000 baud / divider, 10 bits a byte), on the real worker thread and the
// system clock. Reports the time of each transfer and of its sample-data phase against the wire
// limit (bytes that must cross the link / byte rate).
//
// Usage: bench_transfers [divider=4] [handshake=0]

#include "../tests/instrument/TransferHarness.h"
#include "instrument/Worker.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

// One direction of the link: a message is delivered whole when its last byte has crossed.
class Wire {
public:
    Wire(double bytesPerSecond, std::function<void(const std::vector<uint8_t>&)> deliver)
        : m_rate(bytesPerSecond)
        , m_deliver(std::move(deliver))
    {
    }
    void send(const uint8_t* b, size_t n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = SteadyClock::now();
        if (m_free < now)
            m_free = now;
        m_free += std::chrono::nanoseconds(int64_t(1e9 * double(n) / m_rate));
        m_queue.push_back({ m_free, std::vector<uint8_t>(b, b + n) });
        m_bytes += n;
        m_wake.notify_all();
    }
    // Delivers every message whose time has come, for `span`; a new message wakes it at once.
    void pump(std::chrono::microseconds span)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto until = SteadyClock::now() + span;
        for (;;) {
            while (!m_queue.empty() && m_queue.front().at <= SteadyClock::now()) {
                std::vector<uint8_t> m = std::move(m_queue.front().bytes);
                m_queue.pop_front();
                lock.unlock();
                m_deliver(m);
                lock.lock();
            }
            const auto now = SteadyClock::now();
            if (now >= until)
                return;
            m_wake.wait_until(lock, m_queue.empty() ? until : std::min(until, m_queue.front().at));
        }
    }
    uint64_t bytes() const { return m_bytes; }
    void resetCount() { m_bytes = 0; }

private:
    struct Item {
        SteadyClock::time_point at;
        std::vector<uint8_t> bytes;
    };
    double m_rate;
    std::function<void(const std::vector<uint8_t>&)> m_deliver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    SteadyClock::time_point m_free {};
    std::atomic<uint64_t> m_bytes { 0 };
};

class PacedPorts : public MidiPorts {
public:
    explicit PacedPorts(Wire* toInstrument)
        : m_to_instrument(toInstrument)
    {
    }
    std::vector<std::string> inputNames() override { return { "in" }; }
    std::vector<std::string> outputNames() override { return { "out" }; }
    bool openInput(unsigned, const std::string&) override { return true; }
    bool openOutput(unsigned, const std::string&) override { return true; }
    void closeInput() override { }
    void closeOutput() override { }
    void setInputHandler(InputHandler handler) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
    }
    bool send(const uint8_t* b, size_t n) override
    {
        m_to_instrument->send(b, n);
        return true;
    }
    void toPc(const std::vector<uint8_t>& m)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_handler)
            m_handler(m.data(), m.size());
    }

private:
    Wire* m_to_instrument;
    std::mutex m_mutex;
    InputHandler m_handler;
};

// Log lines with the time they were written, for the phases.
class TimedLog : public LogSink {
public:
    void write(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({ SteadyClock::now(), line });
    }
    // Seconds between each line starting with `from` and the next line starting with `to`.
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

struct Result {
    double seconds;
    uint64_t bytes;
    double sampleSeconds;
    uint64_t sampleBytes;
};

} // namespace

int main(int argc, char** argv)
{
    const int divider = argc > 1 ? std::atoi(argv[1]) : 4;
    const bool handshake = argc > 2 && std::atoi(argv[2]) != 0;
    const double rate = 500000.0 / divider / 10.0; // bytes per second on the instrument's side

    FakeClock stamps; // the instrument's own time stamps only
    ScriptedInstrument instrument(&stamps, 7);
    const std::vector<uint32_t> lengths = { 6143, 0, 5119, 4095, 0, 0, 3071, 0, 6143 };
    instrument.fill(lengths, 21);
    instrument.handshake = handshake;
    uint64_t sampleWords = 0;
    for (uint32_t l : lengths)
        sampleWords += l;

    PacedPorts* ports = nullptr;
    Wire toPc(rate, [&](const std::vector<uint8_t>& m) { ports->toPc(m); });
    Wire toInstrument(rate, [&](const std::vector<uint8_t>& m) { instrument.hear(m.data(), m.size()); });
    auto portsOwned = std::make_unique<PacedPorts>(&toInstrument);
    ports = portsOwned.get();
    instrument.connect([&](const uint8_t* b, size_t n) { toPc.send(b, n); });

    TimedLog log;
    ScopedLogSink sink(&log);
    NullUi ui;
    MidiInterface midi(std::move(portsOwned), nullptr, [](const std::string&, const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
    });
    auto memory = std::make_unique<InstrumentMemory>(&midi, &ui, nullptr);
    memory->m_rx_handshake_u8 = handshake ? 1 : 0;

    std::atomic<bool> pumping { true };
    std::thread pumpPc([&] {
        while (pumping)
            toPc.pump(std::chrono::microseconds(20000));
    });
    std::thread pumpInstrument([&] {
        while (pumping)
            toInstrument.pump(std::chrono::microseconds(20000));
    });

    std::atomic<uint8_t> busy { 0 };
    memory->setBusyFlag(&busy);
    MyThread worker(memory.get(), &busy, &midi);
    worker.start();

    auto runOne = [&](bool toPcDirection) {
        log.clear();
        toPc.resetCount();
        toInstrument.resetCount();
        const bool started = toPcDirection ? memory->startTransfer2PC() : memory->startTransfer2Vestrik();
        if (!started) {
            std::fprintf(stderr, "transfer did not start\n");
            std::exit(1);
        }
        const auto t0 = SteadyClock::now();
        busy = 1;
        while (memory->m_mode_u32.load() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        busy = 0;
        Result r {};
        r.seconds = seconds;
        r.bytes = toPcDirection ? toPc.bytes() : toInstrument.bytes();
        // Sample data: from the header to the last packet of each sample. The instrument sends a
        // short last packet; the PC always sends 60 words and the header within the phase.
        r.sampleBytes = 0;
        for (uint32_t l : lengths) {
            if (l == 0)
                continue;
            if (toPcDirection)
                r.sampleBytes += (l / 60) * 127 + (l % 60 ? 7 + 2 * (l % 60) : 0);
            else
                r.sampleBytes += 21 + ((l + 59) / 60) * 127;
        }
        if (toPcDirection)
            r.sampleSeconds = log.between("Receiving sample ", "sample words received");
        else
            r.sampleSeconds = log.between("sendDumpHeader(", "transfered ");
        if (memory->m_result_u32 != 0)
            std::fprintf(stderr, "transfer ended without response\n");
        return r;
    };

    const Result in = runOne(true);
    bool same = true;
    for (int n = 0; n < kSoundCount; ++n)
        for (size_t k = 0; k < instrument.samples[n].size(); ++k)
            same &= memory->m_sample_au16[n][k] == instrument.samples[n][k];
    const std::vector<uint16_t> kept[2] = { instrument.samples[0], instrument.samples[8] };
    const Result out = runOne(false);
    same &= instrument.samples[0] == kept[0] && instrument.samples[8] == kept[1];

    worker.requestStop();
    worker.join();
    pumping = false;
    pumpPc.join();
    pumpInstrument.join();

    std::printf("link: divider %d, %.0f bytes/s, receive handshake %s, %llu sample words in 6 samples\n", divider, rate,
        handshake ? "on" : "off", static_cast<unsigned long long>(sampleWords));
    std::printf("%-22s %10s %12s %10s %8s\n", "phase", "time s", "wire bytes", "limit s", "ratio");
    auto row = [&](const char* name, double s, uint64_t bytes) {
        const double limit = double(bytes) / rate;
        std::printf("%-22s %10.3f %12llu %10.3f %8.3f\n", name, s, static_cast<unsigned long long>(bytes), limit,
            s / limit);
    };
    row("to PC, whole", in.seconds, in.bytes);
    row("to PC, sample data", in.sampleSeconds, in.sampleBytes);
    row("to Vestrik, whole", out.seconds, out.bytes);
    row("to Vestrik, sample data", out.sampleSeconds, out.sampleBytes);
    std::printf("data %s\n", same ? "identical both ways" : "DIFFERS");
    return same ? 0 : 1;
}

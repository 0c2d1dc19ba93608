#include "instrument/MidiPorts.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr unsigned kInputQueueLimit = 100;
// Back-to-back system-exclusive frames of a sample dump must not be lost.
constexpr unsigned kSysexBufferBytes = 1024;
constexpr unsigned kSysexBufferCount = 40;

// RtMidi 5.0's JACK objects allocate ring buffers before they contact the server and never free
// them when no server runs: a one-time loss inside the library that leak checks must not report.
class LibraryAllocationScope {
public:
#ifdef __SANITIZE_ADDRESS__
    LibraryAllocationScope() { __lsan_disable(); }
    ~LibraryAllocationScope() { __lsan_enable(); }
#else
    LibraryAllocationScope() { }
    ~LibraryAllocationScope() { }
#endif
};

int64_t steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Watches the JACK server's cycles while the output port is open.
//
// RtMidi's JACK output keeps each message in a ring until its process callback copies it into
// the port's buffer in the next cycle. When the server stands still (stopped, or starved for a
// long time), the first cycle after it resumes is not finished in order, and every message that
// was waiting then is lost without an error: with 1-2 s stalls, about one run in five lost all
// the messages handed over during the stall, and a message handed over just before the stall
// could go too. Pacing cannot help (the messages lost are few and small), nor can waiting for the
// ring to drain (it drains into the lost cycle). A loaded machine does the same on a smaller
// scale: a cycle that a client does not finish in time (an xrun) can take the messages of that
// cycle along. So the watch tells the link: it sees a stall as a long gap between two of its own
// cycles, and hears of xruns from the server, and reports a fault when a message was handed over
// from a few cycles before either to a few cycles after it, naming the first such message, so
// that the link sends again only what may be gone. A message is settled once three cycles and
// five periods have passed after it without a stall: no later report can reach back to it.
class JackWatch {
public:
    static std::unique_ptr<JackWatch> open()
    {
        LibraryAllocationScope scope;
        jack_client_t* client = jack_client_open("Vestrik link watch", JackNoStartServer, nullptr);
        if (!client)
            return nullptr;
        std::unique_ptr<JackWatch> watch(new JackWatch(client));
        if (jack_set_process_callback(client, &JackWatch::process, watch.get()) != 0
            || jack_set_xrun_callback(client, &JackWatch::xrun, watch.get()) != 0 || jack_activate(client) != 0)
            return nullptr;
        watch->m_active = true;
        return watch;
    }
    ~JackWatch()
    {
        if (m_active)
            jack_deactivate(m_client);
        jack_client_close(m_client);
    }
    JackWatch(const JackWatch&) = delete;
    JackWatch& operator=(const JackWatch&) = delete;

    // After message `number` was handed to the output. Sender's thread.
    void handedOver(uint64_t number)
    {
        const int64_t now = steadyUs();
        Sent& slot = m_sent[number % kKept];
        slot.time_us = now;
        slot.number = number;
        if (m_first_number.load() == kNone)
            m_first_number = number; // the port's count runs on across watches
        m_sent_count = number + 1;
        m_send_cycle = m_cycles.load();
        m_last_send_us = now;
        if (now <= m_risky_until_us.load())
            fault(number);
    }
    // The first message that may be lost since the last call, or kNone.
    uint64_t takeFault() { return m_first_lost.exchange(kNone); }
    bool settled()
    {
        const int64_t now = steadyUs();
        const bool cycling = now - m_last_cycle_us.load() < m_stall_us;
        return cycling && m_cycles.load() - m_send_cycle.load() >= 3 && now - m_last_send_us.load() >= 5 * m_period_us
            && now > m_risky_until_us.load();
    }
    static constexpr uint64_t kNone = UINT64_MAX;

private:
    explicit JackWatch(jack_client_t* client)
        : m_client(client)
    {
        const double rate = std::max<double>(1.0, double(jack_get_sample_rate(client)));
        m_period_us = int64_t(double(jack_get_buffer_size(client)) * 1e6 / rate);
        // A stall is far longer than one late cycle under load.
        m_stall_us = std::max<int64_t>(150000, 6 * m_period_us);
    }

    // Message numbers and times of the last messages handed over, for naming the first one a
    // report concerns. Written by the sender, read by the server's threads without a lock: an
    // entry is taken only when its number is the one looked for.
    struct Sent {
        std::atomic<int64_t> time_us { 0 };
        std::atomic<uint64_t> number { kNone };
    };
    static constexpr uint64_t kKept = 256;

    // Keeps the earliest message a report concerns until it is taken.
    void fault(uint64_t first)
    {
        uint64_t known = m_first_lost.load();
        while (first < known && !m_first_lost.compare_exchange_weak(known, first)) { }
    }
    // Reports the messages handed over from `sinceUs` on, when there are any.
    void faultSince(int64_t sinceUs)
    {
        const uint64_t start = m_first_number.load();
        if (m_last_send_us.load() < sinceUs || start == kNone)
            return;
        const uint64_t count = m_sent_count.load();
        uint64_t first = count;
        while (first > start) {
            const Sent& slot = m_sent[(first - 1) % kKept];
            if (slot.number.load() != first - 1) {
                first = 0; // overwritten: what is older cannot be told apart, so all of it
                break;
            }
            if (slot.time_us.load() < sinceUs)
                break;
            --first;
        }
        fault(std::min(first, count - 1));
    }

    // A cycle that some client did not finish in time (a loaded machine): what was handed over
    // in the last few cycles may have gone with it. The server's notification thread.
    static int xrun(void* arg)
    {
        auto* self = static_cast<JackWatch*>(arg);
        const int64_t now = steadyUs();
        self->faultSince(now - 4 * self->m_period_us);
        self->m_risky_until_us = std::max(self->m_risky_until_us.load(), now + 2 * self->m_period_us);
        return 0;
    }

    // The server's process thread.
    static int process(jack_nframes_t, void* arg)
    {
        auto* self = static_cast<JackWatch*>(arg);
        const int64_t now = steadyUs();
        const int64_t last = self->m_last_cycle_us.exchange(now);
        ++self->m_cycles;
        if (last != 0 && now - last > self->m_stall_us) {
            self->faultSince(last - 2 * self->m_period_us);
            self->m_risky_until_us = now + 4 * self->m_period_us;
        }
        return 0;
    }

    jack_client_t* m_client;
    bool m_active = false;
    int64_t m_period_us = 21333;
    int64_t m_stall_us = 150000;
    std::atomic<int64_t> m_last_cycle_us { 0 };
    std::atomic<uint64_t> m_cycles { 0 };
    std::atomic<int64_t> m_last_send_us { INT64_MIN / 2 };
    std::atomic<uint64_t> m_send_cycle { 0 };
    std::atomic<int64_t> m_risky_until_us { 0 };
    Sent m_sent[kKept];
    std::atomic<uint64_t> m_first_number { kNone }; // the first message this watch saw
    std::atomic<uint64_t> m_sent_count { 0 };
    std::atomic<uint64_t> m_first_lost { kNone };
};

class RtMidiPorts : public MidiPorts {
public:
    RtMidiPorts(std::unique_ptr<RtMidiOut> out, std::unique_ptr<RtMidiIn> in)
        : m_out(std::move(out))
        , m_in(std::move(in))
        , m_jack(m_out->getCurrentApi() == RtMidi::UNIX_JACK)
    {
        try {
            m_in->setCallback(&RtMidiPorts::callback, this);
            // Pass system-exclusive messages; drop timing clock and active sensing.
            m_in->ignoreTypes(false, true, true);
            m_in->setBufferSize(kSysexBufferBytes, kSysexBufferCount);
        } catch (const RtMidiError&) {
        }
    }

    ~RtMidiPorts() override
    {
        closeInput();
        closeOutput();
        try {
            m_in->cancelCallback();
        } catch (const RtMidiError&) {
        }
        // The objects stop their threads when destroyed, before the handler goes.
        m_in.reset();
        m_out.reset();
    }

    std::vector<std::string> inputNames() override { return names(*m_in); }
    std::vector<std::string> outputNames() override { return names(*m_out); }

    bool openInput(unsigned port, const std::string& portName) override { return openPort(*m_in, port, portName); }
    bool openOutput(unsigned port, const std::string& portName) override
    {
        const bool opened = openPort(*m_out, port, portName);
        std::lock_guard<std::mutex> lock(m_watch_mutex);
        m_watch.reset();
        if (opened && m_jack)
            m_watch = JackWatch::open(); // none without a server: then nothing is watched
        return opened;
    }

    void closeInput() override { closePort(*m_in); }
    void closeOutput() override
    {
        closePort(*m_out);
        std::lock_guard<std::mutex> lock(m_watch_mutex);
        m_watch.reset();
    }

    bool send(const uint8_t* bytes, size_t count) override
    {
        try {
            if (!m_out->isPortOpen())
                return false;
            m_out->sendMessage(bytes, count);
        } catch (const RtMidiError&) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_watch_mutex);
        const uint64_t number = m_sent++;
        if (m_watch)
            m_watch->handedOver(number);
        return true;
    }

    uint64_t sentCount() override
    {
        std::lock_guard<std::mutex> lock(m_watch_mutex);
        return m_sent;
    }

    bool takeOutputFault(uint64_t* firstLost) override
    {
        std::lock_guard<std::mutex> lock(m_watch_mutex);
        const uint64_t first = m_watch ? m_watch->takeFault() : JackWatch::kNone;
        if (first == JackWatch::kNone)
            return false;
        if (firstLost)
            *firstLost = first;
        return true;
    }

    bool outputSettled() override
    {
        std::lock_guard<std::mutex> lock(m_watch_mutex);
        return !m_watch || m_watch->settled();
    }

    void setInputHandler(InputHandler handler) override
    {
        std::lock_guard<std::mutex> lock(m_handler_mutex);
        m_handler = std::move(handler);
    }

private:
    static void callback(double /*timeStamp*/, std::vector<unsigned char>* message, void* userData)
    {
        auto* self = static_cast<RtMidiPorts*>(userData);
        if (!message || message->empty())
            return;
        std::lock_guard<std::mutex> lock(self->m_handler_mutex);
        if (self->m_handler)
            self->m_handler(message->data(), message->size());
    }

    static std::vector<std::string> names(RtMidi& midi)
    {
        std::vector<std::string> out;
        try {
            const unsigned count = midi.getPortCount();
            for (unsigned k = 0; k < count; ++k)
                out.push_back(midi.getPortName(k));
        } catch (const RtMidiError&) {
        }
        return out;
    }

    static bool openPort(RtMidi& midi, unsigned port, const std::string& portName)
    {
        try {
            if (midi.isPortOpen())
                midi.closePort();
            midi.openPort(port, portName);
            return midi.isPortOpen();
        } catch (const RtMidiError&) {
            return false;
        }
    }

    static void closePort(RtMidi& midi)
    {
        try {
            if (midi.isPortOpen())
                midi.closePort();
        } catch (const RtMidiError&) {
        }
    }

    std::unique_ptr<RtMidiOut> m_out;
    std::unique_ptr<RtMidiIn> m_in;
    std::mutex m_handler_mutex;
    InputHandler m_handler;
    bool m_jack;
    std::mutex m_watch_mutex;
    std::unique_ptr<JackWatch> m_watch;
    uint64_t m_sent = 0; // messages handed over, under the watch's mutex
};

// Neither API could be created: no ports, every open fails, sends go nowhere.
class NoMidiPorts : public MidiPorts {
public:
    std::vector<std::string> inputNames() override { return {}; }
    std::vector<std::string> outputNames() override { return {}; }
    bool openInput(unsigned, const std::string&) override { return false; }
    bool openOutput(unsigned, const std::string&) override { return false; }
    void closeInput() override { }
    void closeOutput() override { }
    bool send(const uint8_t*, size_t) override { return false; }
    void setInputHandler(InputHandler) override { }
};

std::unique_ptr<MidiPorts> tryApi(RtMidi::Api api)
{
    LibraryAllocationScope scope;
    try {
        auto out = std::make_unique<RtMidiOut>(api, "RtMidi Output Client");
        auto in = std::make_unique<RtMidiIn>(api, "RtMidi Input Client", kInputQueueLimit);
        return std::make_unique<RtMidiPorts>(std::move(out), std::move(in));
    } catch (const RtMidiError&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

std::unique_ptr<MidiPorts> createRtMidiPorts()
{
    // Without an ALSA sequencer the default API throws instead of trying JACK.
    if (auto ports = tryApi(RtMidi::UNSPECIFIED))
        return ports;
    if (auto ports = tryApi(RtMidi::UNIX_JACK))
        return ports;
    return std::make_unique<NoMidiPorts>();
}

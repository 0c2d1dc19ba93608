#pragma once
// Time and sleeping go through one seam, so that transfer tests run on a fake clock in
// milliseconds instead of real seconds.

#include <atomic>
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds. Any thread.
    virtual uint64_t nowMs() = 0;
    // Blocks the calling thread for ms milliseconds (a fake clock just advances).
    virtual void sleepMs(uint32_t ms) = 0;
};

// steady_clock and this_thread::sleep_for.
Clock& systemClock();

// A millisecond stopwatch that counts from 0 when restarted. Reading and restarting are atomic,
// so a stopwatch may be read by one thread while another restarts it.
class Stopwatch {
public:
    explicit Stopwatch(Clock* clock = &systemClock());
    void setClock(Clock* clock);
    void start();
    // Milliseconds since the last start.
    long time() const;
    // The clock's reading at the last start: a deadline is this plus a limit.
    uint64_t startedAtMs() const { return m_start_ms.load(); }

private:
    Clock* m_clock;
    std::atomic<uint64_t> m_start_ms;
};

/*
 * Supplies the real clock behind the Clock seam and the Stopwatch that reads it. One
 * function-local SystemClock serves every caller. A Stopwatch keeps only its start reading and
 * subtracts it from the clock's current reading on each time().
 */
#include "instrument/Clock.h"

#include <chrono>
#include <thread>

namespace {

class SystemClock : public Clock {
public:
    uint64_t nowMs() override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void sleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

} // namespace

Clock& systemClock()
{
    static SystemClock clock;
    return clock;
}

Stopwatch::Stopwatch(Clock* clock)
    : m_clock(clock)
    , m_start_ms(clock->nowMs())
{
}

// Restarts at once, because a start reading taken from the old clock means nothing against the new
// one.
void Stopwatch::setClock(Clock* clock)
{
    m_clock = clock;
    start();
}

void Stopwatch::start() { m_start_ms = m_clock->nowMs(); }

long Stopwatch::time() const { return static_cast<long>(m_clock->nowMs() - m_start_ms.load()); }

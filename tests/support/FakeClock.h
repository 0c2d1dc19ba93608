#pragma once
// A clock that stands still until something sleeps or a test advances it, so time-outs of
// hundreds of milliseconds pass in no real time.

#include "instrument/Clock.h"

#include <atomic>

class FakeClock : public Clock {
public:
    uint64_t nowMs() override { return m_now_ms.load(); }
    void sleepMs(uint32_t ms) override { m_now_ms += ms; }
    void advance(uint64_t ms) { m_now_ms += ms; }

private:
    std::atomic<uint64_t> m_now_ms { 1000000 };
};

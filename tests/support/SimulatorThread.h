#pragma once
// What the real-time simulator drivers (pseudo-terminal, JACK) share: the simulator behind a
// lock, the driver's thread and its clock in milliseconds since the driver started.

#include "InstrumentSimulator.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <time.h>

class SimulatorThread {
public:
    SimulatorThread(const SimulatorThread&) = delete;
    SimulatorThread& operator=(const SimulatorThread&) = delete;

    // Runs f on the simulator under the driver's lock.
    template <class F> auto withSim(F f) -> decltype(f(std::declval<InstrumentSimulator&>()))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_sim);
    }
    // Waits until pred holds (checked under the lock), at most timeoutMs. True when it held.
    bool waitFor(const std::function<bool(InstrumentSimulator&)>& pred, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (withSim(pred))
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Ends the thread; afterwards the simulator may be used directly.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // CPU seconds the driver's thread has used so far (benches take it out of the program's share).
    double threadCpuSeconds()
    {
        clockid_t id;
        timespec ts {};
        if (!m_thread.joinable() || pthread_getcpuclockid(m_thread.native_handle(), &id) != 0
            || clock_gettime(id, &ts) != 0)
            return 0.0;
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }

protected:
    explicit SimulatorThread(InstrumentSimulator& sim)
        : m_sim(sim)
        , m_start(std::chrono::steady_clock::now())
    {
    }
    ~SimulatorThread() { stop(); }

    // Starts the driver's loop; derived constructors call it once they are ready.
    void startThread(std::function<void()> loop) { m_thread = std::thread(std::move(loop)); }
    double nowMs() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }

    InstrumentSimulator& m_sim;
    std::mutex m_mutex;
    std::atomic<bool> m_stop { false };

private:
    std::thread m_thread;
    std::chrono::steady_clock::time_point m_start;
};

#pragma once
// Runs an InstrumentSimulator behind a pseudo-terminal in real time, as the burst interface's
// adapter and instrument: the program's real CSerial opens the slave, the simulator's thread
// reads and writes the master, its output paced at the simulator's byte rate.
//
// Usage:
//   InstrumentSimulator sim;
//   PtySimulator pty(sim);                       // starts the thread
//   ASSERT_TRUE(pty.ok());
//   setenv("VESTRIK_SERIAL_DEVICE", pty.devicePath().c_str(), 1); // "COM n" now names the pty
//   MidiInterface midi(nullptr, std::make_unique<CSerial>(), box);
//   midi.m_use_midi_u8 = 0;
//   ... midi.open(), transfers; the worker's pollSerial reads the replies ...
//   pty.withSim([](InstrumentSimulator& s) { return s.sample(3); }); // while the thread runs
//   pty.stop();                                  // afterwards `sim` may be used directly

#include "InstrumentSimulator.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class PtySimulator {
public:
    explicit PtySimulator(InstrumentSimulator& sim);
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    bool ok() const { return m_master >= 0; }
    const std::string& devicePath() const { return m_path; }

    // Runs f on the simulator under the driver's lock.
    template <class F> auto withSim(F f) -> decltype(f(std::declval<InstrumentSimulator&>()))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_sim);
    }
    // Waits until pred holds (checked under the lock), at most timeoutMs. True when it held.
    bool waitFor(const std::function<bool(InstrumentSimulator&)>& pred, int timeoutMs);
    // Ends the thread; the pty stays open until destruction.
    void stop();

private:
    void run();
    double nowMs() const;

    InstrumentSimulator& m_sim;
    std::mutex m_mutex;
    int m_master = -1;
    int m_slave = -1; // kept open so the master never sees a hang-up between the program's opens
    std::string m_path;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
    std::chrono::steady_clock::time_point m_start;
};

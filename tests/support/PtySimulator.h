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

#include "SimulatorThread.h"

#include <atomic>
#include <string>

class PtySimulator : public SimulatorThread {
public:
    explicit PtySimulator(InstrumentSimulator& sim);
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    bool ok() const { return m_master >= 0; }
    const std::string& devicePath() const { return m_path; }
    // The adapter stops reading and writing for ms milliseconds (its line stalls); the program's
    // writes fill the pseudo-terminal and then wait. Any thread.
    void stall(int ms);
    // Bytes that crossed the pseudo-terminal each way since the start or the last reset.
    uint64_t bytesFromPc() const { return m_from_pc; }
    uint64_t bytesToPc() const { return m_to_pc; }
    void resetCounts() { m_from_pc = m_to_pc = 0; }
    // The simulator has handled the first `bytes` bytes the program wrote since the start (its
    // frames taken in at the line's pace). Any thread.
    bool hasTakenIn(uint64_t bytes);
    // Calls `watcher` under the lock each time the adapter has handed the program's bytes to the
    // simulator and taken what it answers, before the answer goes out: the watcher sees every
    // step the instrument takes, before the program can act on it. Empty: none. Any thread.
    void watch(std::function<void(InstrumentSimulator&)> watcher);

private:
    void run();

    int m_master = -1;
    int m_slave = -1; // kept open so the master never sees a hang-up between the program's opens
    std::atomic<double> m_stalled_until_ms { 0.0 };
    double m_answered_ms = -1e9; // when the last answer bytes went out (run thread only)
    std::atomic<uint64_t> m_from_pc { 0 }, m_to_pc { 0 };
    uint64_t m_given_to_sim = 0; // bytes read and given to the simulator (under the lock; never reset)
    std::function<void(InstrumentSimulator&)> m_watcher; // under the lock
    std::string m_path;
};

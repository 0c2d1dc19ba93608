#pragma once
// The one worker thread. While the GUI's busy flag is set it runs one step of the running
// transfer procedure and then one serial poll, again and again without pausing; otherwise it
// sleeps 1 ms. The stop flag is tested after every step as well as between busy periods, so
// closing down mid-transfer ends promptly.

#include "instrument/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class InstrumentMemory;
class MidiInterface;

// The loop itself, over atomics, so a test can drive it with counting functions.
//   step     one step of the running procedure (it takes the image lock itself)
//   poll     one serial poll (never under the image lock)
//   abandon  called once when a stop request arrives while busy: ends the procedure without
//            sending or queueing anything
// Returns when `stop` is set. Worker thread.
void runWorker(const std::function<void()>& step, const std::function<void()>& poll,
    const std::atomic<uint8_t>& busy, const std::atomic<bool>& stop, Clock& clock,
    const std::function<void()>& abandon = {});

class MyThread {
public:
    // GUI thread. `busy` is MyPanel's busy flag; the three objects outlive the thread.
    MyThread(InstrumentMemory* memory, const std::atomic<uint8_t>* busy, MidiInterface* midi);
    // Requests the stop and joins, when that was not done yet.
    ~MyThread();
    MyThread(const MyThread&) = delete;
    MyThread& operator=(const MyThread&) = delete;

    void start();
    void requestStop();
    // Waits until the thread has ended; returns at once when it never started.
    void join();

private:
    void entry();

    InstrumentMemory* m_memory_p;
    const std::atomic<uint8_t>* m_busy_p;
    MidiInterface* m_midi_p;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

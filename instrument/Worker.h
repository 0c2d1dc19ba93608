#pragma once
// The one worker thread. While the GUI's busy flag is set it runs one step of the running
// transfer procedure and then one serial poll. When the step only waits (for a reply, or until a
// time-out or pause is due) and the poll brought nothing, it sleeps until input arrives (the MIDI
// callback, the serial port turning readable), a start or stop wakes it, or the step's deadline
// is due; otherwise it steps again at once. At rest it sleeps until a start or a stop. The stop
// flag is tested after every step as well as between busy periods, so closing down mid-transfer
// ends promptly.

#include "instrument/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class InstrumentMemory;
class MidiInterface;

// What the loop calls; a test can drive it with counting functions.
struct WorkerHooks {
    // One step of the running procedure (it takes the image lock itself). Returns true when the
    // step only waits, with *deadlineMs set (InstrumentMemory::kNoDeadline: input alone).
    std::function<bool(uint64_t* deadlineMs)> step;
    // One serial poll (never under the image lock); true when it took bytes.
    std::function<bool()> poll;
    // Sleeps while busy: until an event or deadlineMs.
    std::function<void(uint64_t deadlineMs)> sleepBusy;
    // Sleeps at rest: until a start or a stop.
    std::function<void()> sleepAtRest;
    // Called once when a stop request arrives while busy: ends the procedure without sending or
    // queueing anything.
    std::function<void()> abandon;
};

// The loop itself, over atomics. Returns when `stop` is set. Worker thread.
void runWorker(const WorkerHooks& hooks, const std::atomic<uint8_t>& busy, const std::atomic<bool>& stop);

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

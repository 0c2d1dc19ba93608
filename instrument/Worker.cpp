#include "instrument/Worker.h"

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"

void runWorker(const WorkerHooks& hooks, const std::atomic<uint8_t>& busy, const std::atomic<bool>& stop)
{
    for (;;) {
        if (stop.load()) {
            // A stop that came while the procedure was in the middle of something.
            if (busy.load() != 0 && hooks.abandon)
                hooks.abandon();
            return;
        }
        if (busy.load() == 0) {
            hooks.sleepAtRest();
            continue;
        }
        uint64_t deadline = 0;
        const bool waits = hooks.step(&deadline);
        if (stop.load()) {
            if (hooks.abandon)
                hooks.abandon();
            return;
        }
        // Bytes just taken from the port are for the next step; so is a step that moved on.
        if (!hooks.poll() && waits && busy.load() != 0 && !stop.load())
            hooks.sleepBusy(deadline);
    }
}

MyThread::MyThread(InstrumentMemory* memory, const std::atomic<uint8_t>* busy, MidiInterface* midi)
    : m_memory_p(memory)
    , m_busy_p(busy)
    , m_midi_p(midi)
{
}

MyThread::~MyThread()
{
    // A worker already joined may outlive the link it was given.
    if (m_thread.joinable()) {
        requestStop();
        join();
    }
}

void MyThread::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { entry(); });
}

void MyThread::requestStop()
{
    m_stop = true;
    if (m_midi_p)
        m_midi_p->wake();
}

void MyThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void MyThread::entry()
{
    InstrumentMemory& memory = *m_memory_p;
    Clock& clock = memory.m_clock_p ? *memory.m_clock_p : systemClock();
    // Events can be waited for only in real time and with a link to wake the worker. On a test's
    // clock the worker keeps the plain loop: busy without pause, 1 ms sleeps at rest.
    const bool events = &clock == &systemClock() && m_midi_p != nullptr;
    WorkerHooks hooks;
    hooks.step = [&](uint64_t* deadline) {
        bool waits = false;
        {
            ImageLock lock(memory);
            memory.runTransferStep();
            waits = memory.stepIsWaiting(deadline);
        }
        if (m_midi_p) {
            const uint32_t dropped = m_midi_p->takeDroppedCount();
            if (dropped != 0)
                logMessage("receive ring full: %u bytes dropped", dropped);
        }
        return waits;
    };
    hooks.poll = [&] { return m_midi_p && m_midi_p->pollSerial(events ? 0 : 1) != 0; };
    hooks.sleepBusy = [&](uint64_t deadline) {
        if (events)
            m_midi_p->waitForEvent(deadline, true);
    };
    hooks.sleepAtRest = [&] {
        if (!events) {
            clock.sleepMs(1);
            return;
        }
        // A start sets the mode and wakes the worker; the GUI sets the busy flag right after it.
        // Until that flag is seen, look again every millisecond.
        const uint64_t deadline = memory.m_mode_u32.load() != 0 ? clock.nowMs() + 1 : InstrumentMemory::kNoDeadline;
        m_midi_p->waitForEvent(deadline, false);
    };
    hooks.abandon = [&] {
        ImageLock lock(memory);
        memory.abandonProcedure();
    };
    runWorker(hooks, *m_busy_p, m_stop);
}

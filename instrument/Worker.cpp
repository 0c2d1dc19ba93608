#include "instrument/Worker.h"

#include "app/Log.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"

void runWorker(const std::function<void()>& step, const std::function<void()>& poll,
    const std::atomic<uint8_t>& busy, const std::atomic<bool>& stop, Clock& clock,
    const std::function<void()>& abandon)
{
    while (!stop.load()) {
        while (busy.load() != 0) {
            step();
            if (stop.load()) {
                if (abandon)
                    abandon();
                return;
            }
            poll();
        }
        clock.sleepMs(1);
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
    requestStop();
    join();
}

void MyThread::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { entry(); });
}

void MyThread::requestStop() { m_stop = true; }

void MyThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void MyThread::entry()
{
    InstrumentMemory& memory = *m_memory_p;
    Clock& clock = memory.m_clock_p ? *memory.m_clock_p : systemClock();
    auto step = [&] {
        {
            ImageLock lock(memory);
            memory.runTransferStep();
        }
        if (m_midi_p) {
            const uint32_t dropped = m_midi_p->takeDroppedCount();
            if (dropped != 0)
                logMessage("receive ring full: %u bytes dropped", dropped);
        }
    };
    auto poll = [&] {
        if (m_midi_p)
            m_midi_p->pollSerial();
    };
    auto abandon = [&] {
        ImageLock lock(memory);
        memory.m_mode_u32 = 0;
    };
    runWorker(step, poll, *m_busy_p, m_stop, clock, abandon);
}

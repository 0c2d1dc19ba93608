// The worker loop and the worker thread.

#include "TransferHarness.h"
#include "instrument/Worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace {

// Counts the calls of the loop in one string: s = step, p = poll, z = sleep, a = abandon.
struct Trace : Clock {
    std::string calls;
    std::atomic<uint8_t> busy { 0 };
    std::atomic<bool> stop { false };
    std::function<void(Trace&)> onStep;
    std::function<void(Trace&)> onSleep;

    uint64_t nowMs() override { return 0; }
    void sleepMs(uint32_t) override
    {
        calls += 'z';
        if (onSleep)
            onSleep(*this);
    }
    void run()
    {
        runWorker([this] {
            calls += 's';
            if (onStep)
                onStep(*this);
        },
            [this] { calls += 'p'; }, busy, stop, *this, [this] { calls += 'a'; });
    }
};

TEST(WorkerLoop, SleepsWhileIdleAndAlternatesStepAndPollWhileBusy)
{
    Trace t;
    int sleeps = 0, steps = 0;
    t.onSleep = [&](Trace& x) {
        if (++sleeps == 2)
            x.busy = 1;
        if (sleeps == 3)
            x.stop = true;
    };
    t.onStep = [&](Trace& x) {
        if (++steps == 3)
            x.busy = 0;
    };
    t.run();
    EXPECT_EQ(t.calls, "zzspspspz");
}

TEST(WorkerLoop, StopMidProcedureEndsAfterTheStepWithoutPolling)
{
    Trace t;
    t.busy = 1;
    int steps = 0;
    t.onStep = [&](Trace& x) {
        if (++steps == 2)
            x.stop = true;
    };
    t.run();
    EXPECT_EQ(t.calls, "spsa");
}

TEST(WorkerLoop, StopWhileIdleEndsWithoutAbandoning)
{
    Trace t;
    t.stop = true;
    t.run();
    EXPECT_EQ(t.calls, "");
}

// Waits for `done` with a real-time bound.
bool within(int ms, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(WorkerThread, ClosingDownMidTransferEndsPromptlyAndQueuesNothing)
{
    // A silent instrument on a clock that stands still: the procedure waits for its first reply
    // for as long as the worker runs.
    Rig rig;
    rig.instrument->silent = true;
    std::atomic<uint8_t> busy { 0 };
    rig.memory->setBusyFlag(&busy);
    ASSERT_TRUE(rig.memory->startTransfer2PC());
    busy = 1;
    auto worker = std::make_unique<MyThread>(rig.memory.get(), &busy, rig.midi.get());
    worker->start();
    ASSERT_TRUE(within(10000, [&] { return rig.recorder.hasLine("Select preset 1"); }));
    worker->requestStop();
    auto joined = std::async(std::launch::async, [&] { worker->join(); });
    ASSERT_EQ(joined.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(rig.memory->m_mode_u32.load(), 0u);
    // Note on, note off, the first request; the stop neither sends nor hands anything over.
    EXPECT_EQ(rig.instrument->received.size(), 3u);
    const auto requests = rig.recorder.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, UiRequest::UpdateAllViews);
    EXPECT_EQ(rig.recorder.lines().back(), "sendGenericDumpRequest(selection:64)");
}

TEST(WorkerThread, RunsATransferToItsEndAndLogsDroppedBytes)
{
    Rig rig;
    rig.instrument->fill({ 100 }, 9);
    std::atomic<uint8_t> busy { 0 };
    rig.memory->setBusyFlag(&busy);
    MyThread worker(rig.memory.get(), &busy, rig.midi.get());
    worker.start();
    ASSERT_TRUE(rig.memory->startGetSample(0));
    // More bytes than the ring holds: the worker reports what was dropped.
    std::vector<uint8_t> flood(70000, 0x11);
    rig.midi->onMidiInput(flood.data(), flood.size());
    busy = 1;
    ASSERT_TRUE(within(20000, [&] { return rig.memory->m_mode_u32.load() == 0; }));
    busy = 0;
    worker.requestStop();
    worker.join();
    EXPECT_TRUE(rig.recorder.hasLine("----------------FINISHED----------------"));
    EXPECT_TRUE(rig.sameSample(0));
    bool dropped = false;
    for (const std::string& l : rig.recorder.lines())
        dropped |= l.rfind("receive ring full: ", 0) == 0;
    EXPECT_TRUE(dropped);
}

} // namespace

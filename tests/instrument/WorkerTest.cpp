// The worker loop and the worker thread.

#include "instrument/Worker.h"
#include "TransferHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

// Records the calls of the loop in one string: s = step, p = poll, w = sleep while busy (with the
// step's deadline), r = sleep at rest, a = abandon.
struct Trace {
    std::string calls;
    std::atomic<uint8_t> busy { 0 };
    std::atomic<bool> stop { false };
    std::function<void(Trace&)> onStep;
    std::function<void(Trace&)> onRest;
    bool stepWaits = true; // what the step answers
    bool pollTakes = false; // what the poll answers
    std::vector<uint64_t> deadlines;

    void run()
    {
        WorkerHooks hooks;
        hooks.step = [this](uint64_t* deadline) {
            calls += 's';
            *deadline = 100 + calls.size();
            if (onStep)
                onStep(*this);
            return stepWaits;
        };
        hooks.poll = [this] {
            calls += 'p';
            return pollTakes;
        };
        hooks.sleepBusy = [this](uint64_t deadline) {
            calls += 'w';
            deadlines.push_back(deadline);
        };
        hooks.sleepAtRest = [this] {
            calls += 'r';
            if (onRest)
                onRest(*this);
        };
        hooks.abandon = [this] { calls += 'a'; };
        runWorker(hooks, busy, stop);
    }
};

TEST(WorkerLoop, RestsWhileIdleAndSleepsOnlyWhenTheStepWaitsAndThePollBroughtNothing)
{
    Trace t;
    int rests = 0, steps = 0;
    t.onRest = [&](Trace& x) {
        if (++rests == 2)
            x.busy = 1;
        if (rests == 3)
            x.stop = true;
    };
    t.onStep = [&](Trace& x) {
        ++steps;
        // Step 1 moves on, step 2 waits, step 3 waits but the poll takes bytes, step 4 ends.
        x.stepWaits = steps == 2 || steps == 3;
        x.pollTakes = steps == 3;
        if (steps == 4)
            x.busy = 0;
    };
    t.run();
    EXPECT_EQ(t.calls, "rrspspwspspr");
    // The sleep gets the deadline of the step before it.
    ASSERT_EQ(t.deadlines.size(), 1u);
    EXPECT_EQ(t.deadlines[0], 100u + 5u);
}

TEST(WorkerLoop, StopMidProcedureEndsAfterTheStepWithoutPolling)
{
    Trace t;
    t.busy = 1;
    t.stepWaits = false;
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
    rig.sim.misbehaviour.silent = true;
    std::atomic<uint8_t> busy { 0 };
    rig.memory->setBusyFlag(&busy);
    rig.memory->setSoundName("MINE", 3);
    ASSERT_TRUE(rig.memory->startTransfer2PC());
    ASSERT_STREQ(rig.memory->m_sound_name_au8[3], "") << "the receive clears the image first";
    busy = 1;
    auto worker = std::make_unique<MyThread>(rig.memory.get(), &busy, rig.midi.get());
    worker->start();
    ASSERT_TRUE(within(10000, [&] { return rig.recorder.hasLine("Select preset 1"); }));
    worker->requestStop();
    auto joined = std::async(std::launch::async, [&] { worker->join(); });
    ASSERT_EQ(joined.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(rig.memory->m_mode_u32.load(), 0u);
    EXPECT_STREQ(rig.memory->m_sound_name_au8[3], "MINE") << "the stopped receive put back the image";
    // Note on, note off, the first request; the stop neither sends nor hands anything over.
    EXPECT_EQ(rig.sent.size(), 3u);
    const auto requests = rig.recorder.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, UiRequest::UpdateAllViews);
    EXPECT_EQ(rig.recorder.lines().back(), "sendGenericDumpRequest(selection:64)");
}

TEST(WorkerThread, RunsATransferToItsEndAndLogsDroppedBytes)
{
    // The burst interface: the worker's serial poll brings the replies, on the rig's clock.
    Rig rig(Transport::Serial);
    rig.fill({ 100 }, 9);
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

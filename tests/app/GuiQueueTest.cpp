/*
 * Checks a queue that collects tasks posted from any thread and runs them when drain is called.
 * Posting order is kept. A drain called from inside a task returns at once, while the outer drain
 * also runs tasks posted meanwhile. The wake callback fires only when a batch begins, and after
 * beginShutdown posts are refused.
 */
#include "app/GuiQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(GuiQueue, RunsTasksInPostOrderAcrossThreads)
{
    GuiQueue queue;
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            queue.post([&ran, i] { ran.push_back(i); });
    });
    // Joined first, so all 1000 posts are queued before the single drain runs them.
    worker.join();
    queue.drain();
    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(ran[i], i);
}

TEST(GuiQueue, NestedDrainReturnsAtOnceAndOuterDrainFinishes)
{
    // A queued task that shows a message box runs a nested event loop, which calls drain again.
    GuiQueue queue;
    std::vector<std::string> ran;
    queue.post([&] {
        ran.push_back("box opens");
        queue.post([&] { ran.push_back("posted during box"); });
        queue.drain(); // nested loop
        ran.push_back("box closes");
    });
    queue.post([&] { ran.push_back("next"); });
    queue.drain();
    // The nested drain ran nothing, so the task posted during the box runs last, after next.
    EXPECT_EQ(ran, (std::vector<std::string> { "box opens", "box closes", "next", "posted during box" }));
    EXPECT_EQ(queue.size(), 0u);
}

TEST(GuiQueue, WakesOncePerBatchAndDropsAfterShutdown)
{
    GuiQueue queue;
    int wakes = 0;
    queue.setWake([&] { ++wakes; });
    int ran = 0;
    EXPECT_TRUE(queue.post([&] { ++ran; }));
    EXPECT_TRUE(queue.post([&] { ++ran; }));
    EXPECT_EQ(wakes, 1);
    queue.drain();
    EXPECT_TRUE(queue.post([&] { ++ran; }));
    EXPECT_EQ(wakes, 2);

    queue.beginShutdown();
    EXPECT_FALSE(queue.post([&] { ++ran; }));
    // The third task, posted before shutdown, is dropped here, so ran stays 2; the refused post
    // woke nothing.
    queue.discardAll();
    queue.drain();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(wakes, 2);
}

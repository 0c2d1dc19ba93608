/*
 * Checks that a Stopwatch counts from its construction, then from its latest start(), on the
 * FakeClock it was given.
 */
#include "support/FakeClock.h"

#include <gtest/gtest.h>

TEST(Stopwatch, CountsFromItsLastStartOnTheGivenClock)
{
    FakeClock clock;
    Stopwatch watch(&clock);
    clock.sleepMs(600);
    EXPECT_EQ(watch.time(), 600);
    watch.start();
    clock.advance(25);
    EXPECT_EQ(watch.time(), 25);
}

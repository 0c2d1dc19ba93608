/*
 * Finds loop points in one sample slot by walking its words forward or backward from a start index
 * v until a test holds or a bound is reached. Each small test (crossing, slope sign, turning
 * point, flat, rising or falling step) reads up to four words through SlotReader and gives false
 * when any of them is absent, so the walks rely on their bounds to stop. The loop-end searches
 * return the word just before the crossing they find. The turn searches skip flat runs first, then
 * stop at the first step that goes against the initial direction. The functions share no state and
 * need no order of calls.
 */
#include "sound/LoopSearch.h"

#include <algorithm>

namespace loopsearch {

namespace {

    // The zero line of the 12-bit offset-binary words. The slope tests compare two-word sums
    // against 2 * kZero = 4096.
    constexpr int32_t kZero = 2048;
    constexpr int32_t kTurnSteps = 20; // a back-and-forth loop end moves at least this far

    // s[i + 1] - s[i]; false when a word is absent.
    bool stepAt(const SlotReader& s, int32_t i, int32_t& d)
    {
        int32_t a, b;
        if (!s.read(i, a) || !s.read(i + 1, b))
            return false;
        d = b - a;
        return true;
    }

    bool flatAt(const SlotReader& s, int32_t i)
    {
        int32_t d;
        return stepAt(s, i, d) && d == 0;
    }

    bool fallsAt(const SlotReader& s, int32_t i)
    {
        int32_t d;
        return stepAt(s, i, d) && d < 0;
    }

    bool risesAt(const SlotReader& s, int32_t i)
    {
        int32_t d;
        return stepAt(s, i, d) && d > 0;
    }

} // namespace

bool crossingAt(const SlotReader& s, int32_t i)
{
    int32_t a, b;
    if (!s.read(i - 1, a) || !s.read(i, b))
        return false;
    // A word of exactly 2048 on either side counts as a crossing. 2040 then 2048 is true; 2040
    // then 2047 is false.
    return !(a < kZero && b < kZero) && !(a > kZero && b > kZero);
}

bool slopePositive(const SlotReader& s, int32_t i)
{
    int32_t a, b;
    // Example: words 2000 and 2100 sum to 4100, which is above 4096, so the slope is positive.
    return s.read(i, a) && s.read(i + 3, b) && a + b > 2 * kZero;
}

bool slopeMatches(const SlotReader& s, int32_t i, int32_t ls)
{
    int32_t a, b, c, d;
    if (!s.read(i, a) || !s.read(i + 3, b) || !s.read(ls, c) || !s.read(ls + 3, d))
        return false;
    return (a + b > 2 * kZero) == (c + d > 2 * kZero);
}

bool turningAt(const SlotReader& s, int32_t i)
{
    int32_t p, c, n;
    if (!s.read(i - 1, p) || !s.read(i, c) || !s.read(i + 1, n))
        return false;
    return (p < c && n <= c) || p == c || (p > c && n >= c);
}

bool nearSilence(const SlotReader& s, int32_t i)
{
    int32_t w;
    return s.read(i, w) && w >= kZero - 9 && w <= kZero + 9;
}

int32_t forwardCrossing(const SlotReader& s, int32_t v, int32_t bound)
{
    int32_t i = v;
    for (;;) {
        ++i;
        if (crossingAt(s, i) || i >= bound)
            return i;
    }
}

int32_t backwardCrossing(const SlotReader& s, int32_t from, int32_t floor)
{
    int32_t i = from;
    for (;;) {
        if (crossingAt(s, i) || i <= floor)
            return i;
        --i;
    }
}

int32_t forwardLoopEnd(const SlotReader& s, int32_t v, int32_t length, bool intelligent, int32_t ls)
{
    const int32_t last = length - 1;
    // Starting at v + 2 keeps the returned word, i - 1, at least v + 1.
    int32_t i = v + 2;
    if (!intelligent) {
        for (;;) {
            if (crossingAt(s, i) || i >= last)
                return i - 1;
            ++i;
        }
    }
    for (;;) {
        while (!crossingAt(s, i) && i < last)
            ++i;
        // A crossing whose slope sign differs from the loop start's is stepped over, and the scan
        // goes on to the next crossing.
        if (slopeMatches(s, i, ls))
            return i - 1;
        ++i;
        if (i >= last)
            return i - 1;
    }
}

int32_t backwardLoopEnd(const SlotReader& s, int32_t v, int32_t ls, bool intelligent)
{
    const int32_t floor = ls + 1;
    int32_t i = std::max(v - 1, 0);
    if (!intelligent) {
        for (;;) {
            if (crossingAt(s, i) || i <= floor)
                return i - 1;
            --i;
        }
    }
    for (;;) {
        while (!crossingAt(s, i) && i > floor)
            --i;
        if (slopeMatches(s, i, ls))
            return i - 1;
        --i;
        if (i <= floor)
            return i - 1;
    }
}

int32_t forwardTurn(const SlotReader& s, int32_t v, int32_t bound)
{
    int32_t i = v + 1;
    while (flatAt(s, i) && i < bound)
        ++i;
    int32_t d = 0;
    const bool rising = stepAt(s, i, d) && d > 1; // +1 counts as falling
    while (i < bound) {
        ++i;
        // A flat step does not stop this walk. The returned i is the word where the opposite step
        // begins.
        if (rising ? fallsAt(s, i) : risesAt(s, i))
            break;
    }
    return i;
}

int32_t backwardTurn(const SlotReader& s, int32_t v)
{
    int32_t i = std::max(v - 1, 0);
    while (flatAt(s, i) && i > 1)
        --i;
    int32_t d = 0;
    const bool rising = stepAt(s, i, d) && d > 1;
    while (i > 1) {
        --i;
        if (rising ? fallsAt(s, i) : risesAt(s, i))
            break;
    }
    return i;
}

int32_t forwardTurningEnd(const SlotReader& s, int32_t v, int32_t length)
{
    int32_t i = v + 2;
    // steps counts from i = v + 2, so for v = 100 the first turning point that qualifies is at 122
    // or later. The bound at length - 1 ends the walk even before 20 steps.
    for (int32_t steps = 0;; ++steps, ++i) {
        if (turningAt(s, i) && steps >= kTurnSteps)
            return i;
        if (i >= length - 1)
            return i;
    }
}

int32_t backwardTurningEnd(const SlotReader& s, int32_t v, int32_t rs)
{
    int32_t i = std::max(v - 1, 0);
    for (int32_t steps = 0;; ++steps, --i) {
        // Mirrors the forward search: for v = 100 a turning point qualifies only at 79 or below.
        if (turningAt(s, i) && steps >= kTurnSteps)
            return i;
        if (i <= rs + 1)
            return i;
    }
}

} // namespace loopsearch

/*
 * Checks the loop-point search helpers and LoopPointModel against small hand-built word buffers.
 * The first test calls the per-word predicates (crossing, slope sign, turning point, near silence)
 * directly through a SlotReader over tiny vectors. The parameterized suite loads a model with a
 * sample length and six loop values. It then runs one search or jump for a point and direction
 * with a LoopContext over a slot-sized buffer, and expects the written value and the remembered
 * value to agree. A last test runs a search with events switched off: the value still moves, but
 * the outcome reports nothing written.
 */
#include "sound/LoopPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using P = LoopPoint;
using D = SearchDirection;
using Words = std::vector<uint16_t>;

// ---- the three tests on the words ----

SlotReader reader(const Words& w) { return SlotReader(w.data(), int32_t(w.size())); }

// crossingAt(r, i) looks at words i - 1 and i around the 2048 midpoint. In this table a pair on
// opposite sides is a crossing and a pair on the same side is not. A word exactly at 2048 on
// either side also counts as a crossing. Index 0 has no word before it, so it never is one.
TEST(LoopSearchTests, CrossingSlopeTurningAndSilence)
{
    struct Pair {
        uint16_t a, b;
        bool crossing;
    };
    for (const Pair& c : std::vector<Pair> { { 2100, 2100, false }, { 1900, 1900, false }, { 2100, 1900, true },
             { 1900, 2100, true }, { 2048, 2100, true }, { 2100, 2048, true }, { 2048, 2048, true } }) {
        const Words w { c.a, c.b };
        EXPECT_EQ(loopsearch::crossingAt(reader(w), 1), c.crossing) << c.a << " " << c.b;
        EXPECT_FALSE(loopsearch::crossingAt(reader(w), 0)) << "a pair before index 0 is not a crossing";
    }

    // The slope sign is a level sum of s[i] and s[i + 3], not their difference.
    EXPECT_TRUE(loopsearch::slopePositive(reader(Words { 4000, 0, 0, 100 }), 0));
    // Measured from 2048, both orders sum to (4000 - 2048) + (100 - 2048) = 4, so the sign does
    // not depend on which word is larger. 2048 and 2048 sum to 0, which does not count as
    // positive.
    EXPECT_TRUE(loopsearch::slopePositive(reader(Words { 100, 0, 0, 4000 }), 0));
    EXPECT_FALSE(loopsearch::slopePositive(reader(Words { 2048, 0, 0, 2048 }), 0));
    EXPECT_FALSE(loopsearch::slopePositive(reader(Words { 4000, 4000, 4000 }), 0)) << "s[i + 3] is absent";

    struct Triple {
        uint16_t p, c, n;
        bool turning;
    };
    // Strictly rising (1, 2, 3) or strictly falling (3, 2, 1) triples are not turning points. A
    // peak, a dip, or a flat step on either side, such as (1, 3, 3) or (2, 2, 9), is.
    for (const Triple& t : std::vector<Triple> { { 1, 2, 3, false }, { 3, 2, 1, false }, { 1, 3, 2, true },
             { 1, 3, 3, true }, { 3, 1, 2, true }, { 3, 1, 1, true }, { 2, 2, 9, true } }) {
        const Words w { t.p, t.c, t.n };
        EXPECT_EQ(loopsearch::turningAt(reader(w), 1), t.turning) << t.p << " " << t.c << " " << t.n;
        EXPECT_FALSE(loopsearch::turningAt(reader(w), 2)) << "the word after the slot is absent";
    }

    // The near-silence window is 2048 plus or minus 9, inclusive: 2039 and 2057 are inside it,
    // while 2038 and 2058, ten away, are not. An index before the buffer reports false.
    const Words levels { 2038, 2039, 2057, 2058 };
    EXPECT_FALSE(loopsearch::nearSilence(reader(levels), 0));
    EXPECT_TRUE(loopsearch::nearSilence(reader(levels), 1));
    EXPECT_TRUE(loopsearch::nearSilence(reader(levels), 2));
    EXPECT_FALSE(loopsearch::nearSilence(reader(levels), 3));
    EXPECT_FALSE(loopsearch::nearSilence(reader(levels), -1));
}

// ---- the twelve searches on small synthetic samples ----

Words filled(uint16_t fill) { return Words(kSlotWords, fill); }

// Fills the half-open range [from, to) with value over a whole slot of fill. For example,
// withRange(2100, 510, 600, 1900) sets words 510 through 599.
Words withRange(uint16_t fill, int32_t from, int32_t to, uint16_t value)
{
    Words w = filled(fill);
    for (int32_t i = from; i < to; ++i)
        w[size_t(i)] = value;
    return w;
}

// 2048 + 1000 sin(2 pi (i + 0.5) / 100): rising through zero at 100, 200, ..., falling at 50, 150, ...
Words sine()
{
    // The half-word phase offset keeps every word off 2048: word 49 is about 2079 and word 50
    // about 2017. Each crossing therefore falls between two words, and the search has to pick a
    // side.
    Words w(kSlotWords);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = uint16_t(2048 + std::lround(1000 * std::sin(2 * M_PI * (double(i % 100) + 0.5) / 100)));
    return w;
}

// Period 16, steps of 10: minima at multiples of 16, maxima 8 later.
Words triangle()
{
    Words w(kSlotWords);
    for (size_t i = 0; i < w.size(); ++i) {
        const int phase = int(i % 16);
        // The wave spans 2000 to 2080 and passes 2048 between phases 4 and 5 (2040 to 2050) and
        // again between phases 11 and 12.
        w[i] = uint16_t(2000 + 10 * (phase <= 8 ? phase : 16 - phase));
    }
    return w;
}

// A rise of `step` per word from 2000 at 101 to 110, then a fall at 111.
Words riseFrom101(int step)
{
    // Words 101 to 110 run from 2000 up to 2000 + 9 * step, and word 111 drops to 1990, so word
    // 110 is the top of the rise. The +2 case expects the search to stop there; the +1 case does
    // not.
    Words w = filled(kSilence);
    for (int i = 101; i <= 110; ++i)
        w[size_t(i)] = uint16_t(2000 + step * (i - 101));
    w[111] = 1990;
    return w;
}

// Each case builds its own buffer through the words factory. The jump flag picks model.jump over
// model.search, while backForward and intelligent go into the LoopContext. expected must match
// both the point's value and its remembered value.
struct SearchCase {
    const char* name;
    std::function<Words()> words;
    LoopValues values;
    int32_t length;
    LoopPoint point;
    SearchDirection direction;
    bool jump;
    bool backForward;
    bool intelligent;
    int32_t expected;
};

// The cases read the six LoopValues as start, end, sustain start, sustain end, release start and
// release end. For example, "end < stops at start + 4" gives 104 from kFar's start of 100, and
// kSustain's 400..500 bounds a forward sustain-start search at 499.
const LoopValues kFar { 100, 9000, 4000, 5000, 4500, 8000 };
const LoopValues kSustain { 100, 9000, 400, 500, 4500, 8000 };
const LoopValues kRelease { 100, 9000, 1000, 2000, 3000, 4000 };

// Words 510 to 599 sit at 1900 and the rest at 2100, giving a falling crossing at 510 and a rising
// one at 600. A plain forward sustain end from 500 stops at 509, the word before the first
// crossing. The intelligent search from the same values goes on to 599, before the rising
// crossing.
Words low510to600() { return withRange(2100, 510, 600, 1900); }

// The first case traces as follows: the search starts at 100, word 101 at 2090 is still above
// 2048, and word 102 at 2047 is below, so the start lands on 102. On the sine, a forward start
// from 110 stops at 150, which is a falling crossing. The intelligent sustain end from 210 on the
// sine skips the falling crossing at 250 and stops at 299.
const SearchCase kSearchCases[] = {
    { "start > stops on the first word after the change",
        [] {
            Words w = filled(2100);
            w[101] = 2090;
            w[102] = 2047;
            return w;
        },
        kFar, 10000, P::Start, D::Forward, false, false, false, 102 },
    { "start < without a crossing walks down to 1", [] { return withRange(2100, 102, 103, 2047); },
        { 102, 9000, 4000, 5000, 4500, 8000 }, 10000, P::Start, D::Backward, false, false, false, 1 },
    { "start > in silence moves one word", [] { return filled(kSilence); }, kFar, 10000, P::Start, D::Forward, false,
        false, false, 101 },
    { "start < in silence moves one word", [] { return filled(kSilence); }, kFar, 10000, P::Start, D::Backward, false,
        false, false, 99 },
    { "start > on a sine", sine, { 110, 9000, 200, 210, 4500, 8000 }, 10000, P::Start, D::Forward, false, false, false,
        150 },
    { "start << held at 0", [] { return filled(2100); }, { 500, 9000, 4000, 5000, 4500, 8000 }, 10000, P::Start,
        D::Backward, true, false, false, 0 },
    { "start >> then the next crossing", [] { return withRange(2100, 2500, 2600, 1900); }, kFar, 10000, P::Start,
        D::Forward, true, false, false, 2500 },
    { "end < stops at start + 4", [] { return filled(2100); }, kFar, 10000, P::End, D::Backward, false, false, false,
        104 },
    { "end < never starts below 5", [] { return filled(2100); }, { 0, 3, 1, 2, 1, 2 }, 100, P::End, D::Backward, false,
        false, false, 4 },
    { "end < just above the start tests one pair, the rule gives start + 1", [] { return filled(2100); },
        { 100, 101, 1000, 2000, 3000, 8000 }, 10000, P::End, D::Backward, false, false, false, 101 },
    { "end > stops on the slot's last word", [] { return filled(2100); }, { 0, 0x807FE, 0x100, 0x200, 0x300, 0x400 },
        0x80800, P::End, D::Forward, false, false, false, 0x807FF },
    { "sustain start > bounded by the sustain end", [] { return filled(2100); }, kSustain, 10000, P::SustainStart,
        D::Forward, false, false, false, 499 },
    { "sustain start < to the first crossing below", low510to600, { 100, 9000, 650, 700, 4500, 8000 }, 10000,
        P::SustainStart, D::Backward, false, false, false, 600 },
    { "sustain end > is the last word before the change", low510to600, kSustain, 10000, P::SustainEnd, D::Forward,
        false, false, false, 509 },
    { "intelligent sustain end > skips a crossing of the other slope", low510to600, kSustain, 10000, P::SustainEnd,
        D::Forward, false, false, true, 599 },
    { "sustain end < is the last word before the change", low510to600, { 100, 9000, 400, 700, 4500, 8000 }, 10000,
        P::SustainEnd, D::Backward, false, false, false, 599 },
    { "sustain end < from inside the low part", low510to600, { 100, 9000, 400, 590, 4500, 8000 }, 10000, P::SustainEnd,
        D::Backward, false, false, false, 509 },
    { "intelligent sustain end < without a match stops above the start", low510to600,
        { 100, 9000, 400, 590, 4500, 8000 }, 10000, P::SustainEnd, D::Backward, false, false, true, 401 },
    { "sustain end > on a sine", sine, { 100, 9000, 200, 210, 4500, 8000 }, 10000, P::SustainEnd, D::Forward, false,
        false, false, 249 },
    { "intelligent sustain end > on a sine keeps the rising slope", sine, { 100, 9000, 200, 210, 4500, 8000 }, 10000,
        P::SustainEnd, D::Forward, false, false, true, 299 },
    { "sustain end >> near the sample's end comes back below the end", [] { return filled(kSilence); },
        { 0, 999, 100, 900, 200, 950 }, 1000, P::SustainEnd, D::Forward, true, false, false, 949 },
    { "intelligent sustain end > to the slot's end reads nothing past it", [] { return filled(2100); },
        { 0, 0x807FF, 0x3FF00, 0x3FF10, 0x3FF80, 0x40000 }, 0x80800, P::SustainEnd, D::Forward, false, false, true,
        0x3FFFF },
    { "release start > without back-and-forth is a crossing", low510to600, { 100, 9000, 1000, 2000, 300, 8000 }, 10000,
        P::ReleaseStart, D::Forward, false, false, false, 510 },
    { "release start > back-and-forth on a rise stops on the top", triangle, { 100, 9000, 1000, 2000, 2994, 4000 },
        10000, P::ReleaseStart, D::Forward, false, true, false, 3000 },
    { "release start < back-and-forth stops one word short of the top", triangle, { 100, 9000, 1000, 2000, 3005, 4000 },
        10000, P::ReleaseStart, D::Backward, false, true, false, 2999 },
    { "release start > back-and-forth: a first step of +1 counts as falling", [] { return riseFrom101(1); },
        { 0, 9000, 1000, 2000, 100, 8000 }, 10000, P::ReleaseStart, D::Forward, false, true, false, 102 },
    { "release start > back-and-forth: a first step of +2 is a rise", [] { return riseFrom101(2); },
        { 0, 9000, 1000, 2000, 100, 8000 }, 10000, P::ReleaseStart, D::Forward, false, true, false, 110 },
    { "release end > back-and-forth skips turning points in its first 20 steps", triangle, kRelease, 10000,
        P::ReleaseEnd, D::Forward, false, true, false, 4024 },
    { "release end < back-and-forth skips turning points in its first 20 steps", triangle, kRelease, 10000,
        P::ReleaseEnd, D::Backward, false, true, false, 3976 },
    { "release end > without back-and-forth is a loop end", low510to600, { 100, 9000, 150, 200, 300, 400 }, 10000,
        P::ReleaseEnd, D::Forward, false, false, false, 509 },
    { "no sample: start > stays at 0", [] { return filled(2100); }, { 0, 0, 0, 0, 0, 0 }, 0, P::Start, D::Forward,
        false, false, false, 0 },
    { "no sample: end > stays at 0", [] { return filled(2100); }, { 0, 0, 0, 0, 0, 0 }, 0, P::End, D::Forward, false,
        false, false, 0 },
    { "one-word sample: start > stays below the end", [] { return filled(2100); }, { 0, 1, 0, 0, 0, 0 }, 1, P::Start,
        D::Forward, false, false, false, 0 },
    { "one-word sample: end < stays at the length", [] { return filled(2100); }, { 0, 1, 0, 0, 0, 0 }, 1, P::End,
        D::Backward, false, false, false, 1 },
};

// gtest uses this PrintTo to show a failing parameter by its case name instead of its raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public ::testing::TestWithParam<SearchCase> { };

TEST_P(Search, EndsAtTheExpectedWord)
{
    const SearchCase& c = GetParam();
    const Words words = c.words();
    LoopPointModel model;
    // The sample length and the six loop values are loaded before any search reads them.
    model.load({ c.length, c.values });
    const LoopContext context { SlotReader(words.data()), c.backForward, c.intelligent };
    // Both calls take the same point, direction and context; only the case's jump flag chooses
    // between them.
    const LoopOutcome outcome
        = c.jump ? model.jump(c.point, c.direction, context) : model.search(c.point, c.direction, context);
    // Events are not switched off in this suite, and every case expects the write to happen.
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(model.value(c.point), c.expected) << c.name;
    EXPECT_EQ(model.remembered(c.point), c.expected);
}

// gtest test names may hold only letters, digits and underscores. The free-text names therefore go
// through PrintTo, and each instantiated test is named "case" plus its index.
INSTANTIATE_TEST_SUITE_P(Cases, Search, ::testing::ValuesIn(kSearchCases),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return "case" + std::to_string(info.index); });

// The searches ignore the events flag; only the write step looks at it.
TEST(LoopSearchTests, SearchesMoveTheSpinWhileEventsAreHeldOffButWriteNothing)
{
    const Words words = filled(kSilence);
    LoopPointModel model;
    model.load({ 10000, kFar });
    model.setEventsEnabled(false);
    const LoopOutcome outcome = model.search(P::Start, D::Forward, { SlotReader(words.data()), false, false });
    EXPECT_FALSE(outcome.written);
    // From start 100 in silence, the forward search moves one word to 101, as the matching table
    // case expects, even though outcome.written is false.
    EXPECT_EQ(model.value(P::Start), 101);
}

} // namespace

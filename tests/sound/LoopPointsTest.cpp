/*
 * Tests LoopPointModel, which holds a sample's six loop points with their spin ranges, and the
 * helpers that carry its values to and from a sound record. A LoopContext wraps the slot's words
 * in SlotReader along with two search flags. spinChanged, search and jump all take that context
 * and return a LoopOutcome saying whether anything was written. The model remembers the last
 * loaded or written value of each point. That value decides both whether a typed value counts as a
 * change and which way a snap walks. The tests cover the ordering rules, the bounds a release-end
 * move leaves behind, loads of malformed records and random operations. They also cover how
 * runLoopEdit writes the record and its stereo partner.
 */
#include "sound/LoopPoints.h"

#include "SoundFixture.h"
#include "widgets/WaveView.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using P = LoopPoint;

// Names are in LoopPoint index order and are used only in failure messages.
const char* const kPointNames[] = { "S", "E", "SS", "SE", "RS", "RE" };

std::string show(const LoopValues& v)
{
    std::string out;
    for (int k = 0; k < kLoopPointCount; ++k)
        out += std::string(k ? " " : "") + kPointNames[k] + "=" + std::to_string(v[size_t(k)]);
    return out;
}

// One slot of words, read only through the model's checked reader.
struct Slot {
    std::vector<uint16_t> words;
    // With the default kSilence every search stops after one word. A non-silent fill such as 3000
    // makes snaps walk until they reach a word the test placed.
    explicit Slot(uint16_t fill = kSilence)
        : words(kSlotWords, fill)
    {
    }
    LoopContext context(bool backForward = false, bool intelligent = false) const
    {
        return { SlotReader(words.data()), backForward, intelligent };
    }
};

LoopPointModel loaded(const LoopValues& values, int32_t length)
{
    LoopPointModel model;
    // A load replaces the length, the values, the remembered values and the bounds; the tests at
    // 465 and 553 rely on this.
    model.load({ length, values });
    return model;
}

// A record's points are in the page's order S, E, SS, SE, RS, RE.
const LoopValues kBase { 100, 5000, 1000, 2000, 1500, 4000 };
const LoopValues kWide { 0, 10000, 1000, 2000, 500, 8000 };

// ---- spin handlers and the ordering rules ----

struct SpinCase {
    const char* name;
    LoopValues loaded;
    int32_t length;
    uint16_t fill;
    std::vector<std::pair<int32_t, uint16_t>> words;
    LoopPoint point;
    int32_t typed;
    LoopValues expected;
};

// Snap cases start from kBase start 100 in a 3000-filled slot. Typing 101, 99 or 110 (within 10 of
// the remembered 100) snaps in the direction of the move to the placed word. Typing 150 or 111 is
// kept as typed. Ordering cases use kWide: lowering the end from 10000 to 1500 pulls the sustain
// end to 1498 and the release end to 1499, so both stay below the end.
const SpinCase kSpinCases[] = {
    { "one click up snaps to the next near-silent word", kBase, 10000, 3000, { { 111, 2050 } }, P::Start, 101,
        { 111, 5000, 1000, 2000, 1500, 4000 } },
    { "one click down snaps down", kBase, 10000, 3000, { { 97, 2040 } }, P::Start, 99,
        { 97, 5000, 1000, 2000, 1500, 4000 } },
    { "a move of 50 is taken as typed", kBase, 10000, 3000, { { 120, 2048 } }, P::Start, 150,
        { 150, 5000, 1000, 2000, 1500, 4000 } },
    { "a move of exactly 10 still snaps", kBase, 10000, 3000, { { 115, 2048 } }, P::Start, 110,
        { 115, 5000, 1000, 2000, 1500, 4000 } },
    { "a move of 11 does not snap", kBase, 10000, 3000, { { 115, 2048 } }, P::Start, 111,
        { 111, 5000, 1000, 2000, 1500, 4000 } },
    { "lowering the end below the sustain end pulls it and the release end in", kWide, 20000, kSilence, {}, P::End,
        1500, { 0, 1500, 1000, 1498, 500, 1499 } },
    { "lowering the end below the sustain start keeps both loops inside the end", kWide, 20000, kSilence, {}, P::End,
        900, { 0, 900, 897, 898, 500, 899 } },
    { "lowering the end leaves the sustain end that is still below it", kWide, 20000, kSilence, {}, P::End, 2500,
        { 0, 2500, 1000, 2000, 500, 2499 } },
    { "the release end moved below the sustain end takes it down", kWide, 20000, kSilence, {}, P::ReleaseEnd, 1500,
        { 0, 10000, 1000, 1499, 500, 1500 } },
    { "a sustain start moved past its end raises the end's lower bound", kWide, 20000, kSilence, {}, P::SustainStart,
        2600, { 0, 10000, 2600, 2601, 500, 8000 } },
    { "a release start moved past its end raises the end's lower bound", kWide, 20000, kSilence, {}, P::ReleaseStart,
        9000, { 0, 10000, 1000, 2000, 9000, 9001 } },
    { "the sustain end cannot pass the release end", kWide, 20000, kSilence, {}, P::SustainEnd, 9000,
        { 0, 10000, 1000, 7999, 500, 8000 } },
};

void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class SpinHandler : public ::testing::TestWithParam<SpinCase> { };

TEST_P(SpinHandler, EndsInTheOrderAndWritesIt)
{
    const SpinCase& c = GetParam();
    Slot slot(c.fill);
    for (const auto& w : c.words)
        slot.words[size_t(w.first)] = w.second;
    LoopPointModel model = loaded(c.loaded, c.length);
    const LoopOutcome outcome = model.spinChanged(c.point, c.typed, slot.context());
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(show(model.values()), show(c.expected));
    // Every written state must satisfy orderHolds, and the remembered values must equal what was
    // written.
    EXPECT_TRUE(model.orderHolds());
    // What was written is remembered, so no later change is taken for "nothing changed".
    for (int k = 0; k < kLoopPointCount; ++k)
        EXPECT_EQ(model.remembered(LoopPoint(k)), c.expected[size_t(k)]) << kPointNames[k];
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinHandler, ::testing::ValuesIn(kSpinCases),
    [](const ::testing::TestParamInfo<SpinCase>& info) { return "case" + std::to_string(info.index); });

// Start is 100 and end is 500 with no silent word between them; snapping up stops at 499, one
// below the end.
TEST(LoopPoints, SnapUpWithoutSilenceStopsBelowTheEnd)
{
    Slot slot(3000);
    LoopPointModel model = loaded({ 100, 500, 200, 300, 250, 400 }, 1000);
    model.spinChanged(P::Start, 101, slot.context());
    EXPECT_EQ(model.value(P::Start), 499);
}

// An end typed at or below start 100 becomes 101, for 100, 50 and 0 alike.
TEST(LoopPoints, EndTypedAtOrBelowTheStartBecomesStartPlusOne)
{
    Slot slot;
    for (int32_t typed : { 100, 50, 0 }) {
        LoopPointModel model = loaded(kBase, 10000);
        model.spinChanged(P::End, typed, slot.context());
        EXPECT_EQ(model.value(P::End), 101) << typed;
    }
}

// Typing a point's current value writes nothing, except for the release end, which writes even
// when unchanged at 8000.
TEST(LoopPoints, UnchangedValuesStopExceptTheReleaseEnd)
{
    Slot slot;
    for (LoopPoint p : { P::Start, P::End, P::SustainStart, P::SustainEnd, P::ReleaseStart }) {
        LoopPointModel model = loaded(kWide, 20000);
        EXPECT_FALSE(model.spinChanged(p, model.value(p), slot.context()).written) << kPointNames[int(p)];
    }
    LoopPointModel model = loaded(kWide, 20000);
    EXPECT_TRUE(model.spinChanged(P::ReleaseEnd, 8000, slot.context()).written);
}

// Moving the release end to 1500 caps the sustain end at 1499. Moving it to 9000 raises the cap to
// 8999, so a typed 9500 becomes 8999. Only a load clears the cap back to kLoopUpper.
TEST(LoopPoints, ReleaseEndKeepsTheSustainEndBelowItUntilTheNextLoad)
{
    Slot slot;
    LoopPointModel model = loaded(kWide, 20000);
    model.spinChanged(P::ReleaseEnd, 1500, slot.context());
    EXPECT_EQ(model.upper(P::SustainEnd), 1499);
    model.spinChanged(P::ReleaseEnd, 9000, slot.context());
    model.spinChanged(P::SustainEnd, 9500, slot.context());
    EXPECT_EQ(model.value(P::SustainEnd), 8999);
    model.load({ 20000, kWide });
    EXPECT_EQ(model.upper(P::SustainEnd), LoopPointModel::kLoopUpper);
}

// Start typed at length 1000 becomes 999 while the end stays at its upper bound of 1000. The end's
// range must not be inverted.
TEST(LoopPoints, StartAtTheLengthLeavesTheEndAtItsUpperBound)
{
    Slot slot;
    LoopPointModel model = loaded({ 0, 1000, 100, 200, 300, 400 }, 1000);
    model.spinChanged(P::Start, 1000, slot.context());
    EXPECT_EQ(model.value(P::End), 1000);
    EXPECT_EQ(model.value(P::Start), 999);
    const SpinRange range = model.spinRange(P::End);
    EXPECT_LE(range.min, range.max);
    EXPECT_EQ(range.max, 1000);
}

// With events held off, the sustain start of 2500 is corrected to 1999 (one below the sustain end
// 2000) and remembered, but not written. The sustain end's lower bound stays at 1001, which is the
// loaded 1000 plus one.
TEST(LoopPoints, WhileEventsAreHeldOffAHandlerCorrectsItsSpinButWritesNothing)
{
    Slot slot;
    LoopPointModel model = loaded(kWide, 20000);
    model.setEventsEnabled(false);
    const LoopOutcome outcome = model.spinChanged(P::SustainStart, 2500, slot.context());
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(model.value(P::SustainStart), 1999);
    EXPECT_EQ(model.remembered(P::SustainStart), 1999);
    // The events-only bound step did not run: the sustain end's lower bound is the loaded one.
    EXPECT_EQ(model.lower(P::SustainEnd), 1001);
}

TEST(LoopPoints, JumpsMove2000WordsHeldInTheBoundsThenSearch)
{
    Slot slot; // silence: every search moves one word
    LoopPointModel model = loaded({ 500, 9000, 4000, 5000, 4500, 8000 }, 10000);
    model.jump(P::Start, SearchDirection::Backward, slot.context());
    EXPECT_EQ(model.value(P::Start), 0); // 500 - 2000 held at 0, then the backward search stops at 0
    model.jump(P::Start, SearchDirection::Forward, slot.context());
    // The jump goes from 0 to 2000, then the search over silence moves one word to 2001.
    EXPECT_EQ(model.value(P::Start), 2001);
    model.jump(P::End, SearchDirection::Forward, slot.context());
    EXPECT_EQ(model.value(P::End), 10000); // 11000 held at the length
}

// ---- remembered values ----

TEST(LoopPoints, ALoadRemembersTheLoadedValues)
{
    Slot slot(3000);
    // A load resets what is remembered, so 600 counts as a change again after the reload.
    LoopPointModel model = loaded(kBase, 10000);
    ASSERT_TRUE(model.spinChanged(P::Start, 600, slot.context()).written);
    model.load({ 10000, kBase }); // the record went back to start 100 (a file load, an undo)
    EXPECT_EQ(model.remembered(P::Start), 100);
    // Typing the value the spin held before the reload is a change again.
    EXPECT_TRUE(model.spinChanged(P::Start, 600, slot.context()).written);
    EXPECT_EQ(model.value(P::Start), 600);
}

TEST(LoopPoints, AValueMovedByARuleIsRememberedAsWritten)
{
    Slot slot;
    LoopPointModel model = loaded(kWide, 20000);
    // The end drops to 1500, so the rules move the sustain end to 1498; that moved value is what
    // gets remembered.
    model.spinChanged(P::End, 1500, slot.context()); // the rules move the sustain end to 1498
    EXPECT_EQ(model.remembered(P::SustainEnd), 1498);
    model.spinChanged(P::End, 10000, slot.context());
    model.spinChanged(P::ReleaseEnd, 8000, slot.context());
    // 2000 is what the sustain end held before the rules moved it: still a change to write.
    const LoopOutcome outcome = model.spinChanged(P::SustainEnd, 2000, slot.context());
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(model.value(P::SustainEnd), 2000);
}

TEST(LoopPoints, SnapDirectionComesFromTheRememberedValue)
{
    Slot slot(3000);
    slot.words[90] = 2048;
    slot.words[120] = 2048;
    LoopPointModel model = loaded(kBase, 10000);
    // 95 is below the remembered 100: it walks down, to 90, whatever arrow was pressed.
    model.spinChanged(P::Start, 95, slot.context());
    EXPECT_EQ(model.value(P::Start), 90);
}

// ---- loading ----

TEST(LoopPoints, ALoadRebuildsTheBoundsOfThePreviousSample)
{
    Slot slot;
    LoopPointModel model = loaded({ 0, 10000, 5000, 6000, 500, 8000 }, 20000);
    model.spinChanged(P::ReleaseEnd, 7000, slot.context()); // sustain end capped at 6999
    const LoopValues other { 10, 400, 50, 100, 20, 300 };
    // The new bounds come only from the new record: lower bounds are start+1 (11), sustain start+1
    // (51) and release start+1 (21), and the start and end uppers are the length, 500. The 6999
    // cap left by the previous release-end move is gone.
    model.load({ 500, other });
    EXPECT_EQ(show(model.values()), show(other));
    EXPECT_EQ(model.lower(P::End), 11);
    EXPECT_EQ(model.lower(P::SustainEnd), 51);
    EXPECT_EQ(model.lower(P::ReleaseEnd), 21);
    EXPECT_EQ(model.upper(P::Start), 500);
    EXPECT_EQ(model.upper(P::End), 500);
}

TEST(LoopPoints, ALongSamplesStartAndEndAreNotCutAtTheLoopLimit)
{
    // Start and end of a 0x60000-long sample load unchanged, even above the other points' limits.
    LoopPointModel model = loaded({ 0x41000, 0x50000, 0x100, 0x200, 0x300, 0x400 }, 0x60000);
    EXPECT_EQ(model.value(P::Start), 0x41000);
    EXPECT_EQ(model.value(P::End), 0x50000);
}

struct BadRecord {
    const char* name;
    uint32_t begin;
    uint32_t finish;
    // These are absolute addresses; loopRecordOf makes them relative to begin.
    std::vector<uint32_t> points; // absolute addresses S, E, SS, SE, RS, RE
    uint8_t status;
    int32_t effectiveLength;
};

// Expected effective lengths: a finish before the begin gives 0, and status 0 gives 0 despite its
// addresses. A finish far beyond the slot and an exactly full slot both give 0x807FF. A one-word
// sample gives 1.
const BadRecord kBadRecords[] = {
    { "negative length", 0x10000, 0x100, { 0x10010, 0x10100, 0x10020, 0x10030, 0x10040, 0x10050 }, 0x12, 0 },
    { "length beyond the slot", 0, 0xFFFFFF, { 0, 0xFFFFFF, 0x10, 0x20, 0x30, 0x40 }, 0x12, 0x807FF },
    { "points outside the slot", 0, 0x3FF, { 0xFFFFF0, 0xFFFFFF, 0x900000, 0x900010, 0xA00000, 0xA00010 }, 0x12,
        0x3FF },
    { "points before the begin", 0x20000, 0x203FF, { 0, 0x10, 0x5, 0x6, 0x7, 0x8 }, 0x12, 0x3FF },
    { "status 0 with addresses", 0x400, 0x7FF, { 0x500, 0x600, 0x510, 0x520, 0x530, 0x540 }, 0, 0 },
    { "one-word sample", 0, 1, { 0, 1, 0, 0, 0, 0 }, 0x12, 1 },
    { "full slot", 0, 0x80800, { 0, 0x807FF, 0x100, 0x200, 0x300, 0x400 }, 0x12, 0x807FF },
    { "end before start", 0, 0x3FF, { 0x300, 0x100, 0x200, 0x100, 0x50, 0x10 }, 0x12, 0x3FF },
};

void PrintTo(const BadRecord& c, std::ostream* os) { *os << c.name; }

class BadRecordTest : public ::testing::TestWithParam<BadRecord> { };

// These invariants must hold after every operation: each range is non-inverted and non-negative,
// each value is inside its range, the end is within the effective length, and the effective length
// is within kMaxLength.
void expectSpinsSane(const LoopPointModel& model, const std::string& where)
{
    for (int k = 0; k < kLoopPointCount; ++k) {
        const LoopPoint p = LoopPoint(k);
        const SpinRange range = model.spinRange(p);
        ASSERT_LE(range.min, range.max) << where << " " << kPointNames[k];
        ASSERT_GE(range.min, 0) << where << " " << kPointNames[k];
        ASSERT_GE(model.value(p), range.min) << where << " " << kPointNames[k];
        ASSERT_LE(model.value(p), range.max) << where << " " << kPointNames[k];
    }
    ASSERT_LE(model.value(P::End), model.effectiveLength()) << where;
    ASSERT_LE(model.effectiveLength(), LoopPointModel::kMaxLength) << where;
}

// Loading shows sane spins and writes nothing; then every operation keeps the spins sane and
// reads only inside the slot (the slot is exactly one heap block, so a stray read is caught by
// the sanitizer build).
TEST_P(BadRecordTest, LoadsWithoutWritingAndEveryOperationStaysInside)
{
    const BadRecord& c = GetParam();
    SoundFixture f;
    SoundParams& r = f.sound(3);
    set24(r.begin_addr, c.begin);
    set24(r.finish_addr, c.finish);
    uint8_t* fields[6] = { r.start_point, r.end_point, r.sustain_loop_start, r.sustain_loop_end, r.release_loop_start,
        r.release_loop_end };
    for (size_t k = 0; k < 6; ++k)
        set24(fields[k], c.points[k]);
    r.sample_status = c.status;
    // Encoding first makes the raw rows match the decoded record, so the snapshot sees any later
    // write from load or setLoopMarkers.
    f.memory->encodeParameters();
    const auto before = snapshot(*f.memory);

    LoopPointModel model;
    model.load(loopRecordOf(r));
    EXPECT_EQ(model.effectiveLength(), c.effectiveLength);
    expectSpinsSane(model, "load");
    WaveView view;
    setLoopMarkers(view, model, r.sample_status);
    EXPECT_EQ(view.m_length_u32, uint32_t(c.effectiveLength));
    EXPECT_EQ(snapshot(*f.memory), before) << "a load writes nothing";

    std::vector<uint16_t> words(kSlotWords);
    // The fixed seed makes the words reproducible; values run from 0 to 4095.
    std::mt19937 random(7);
    for (uint16_t& w : words)
        w = uint16_t(random() % 4096);
    // All four flag combinations are tried, and for every point both directions: search, then
    // jump, then a spin of +7. An ASSERT inside expectSpinsSane leaves only that helper, so
    // HasFatalFailure is checked to stop the test.
    for (bool backForward : { false, true }) {
        for (bool intelligent : { false, true }) {
            const LoopContext context { SlotReader(words.data()), backForward, intelligent };
            for (int k = 0; k < kLoopPointCount; ++k) {
                for (auto dir : { SearchDirection::Backward, SearchDirection::Forward }) {
                    model.search(LoopPoint(k), dir, context);
                    expectSpinsSane(model, std::string("search ") + kPointNames[k]);
                    model.jump(LoopPoint(k), dir, context);
                    expectSpinsSane(model, std::string("jump ") + kPointNames[k]);
                    if (HasFatalFailure())
                        return;
                }
                model.spinChanged(LoopPoint(k), model.value(LoopPoint(k)) + 7, context);
                expectSpinsSane(model, std::string("spin ") + kPointNames[k]);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, BadRecordTest, ::testing::ValuesIn(kBadRecords),
    [](const ::testing::TestParamInfo<BadRecord>& info) { return "record" + std::to_string(info.index); });

// Random records and random operations: the spins never leave their ranges, no range is inverted,
// and wherever there is room the written state is in order.
TEST(LoopPoints, RandomOperationsKeepTheSpinsSaneAndTheWrittenOrder)
{
    // The seed is fixed for reproducibility. Words lie within 150 of 2048. Lengths are mostly
    // under 5000, but one round in three goes up to 0x90000, and subtracting 10 produces negative
    // lengths. Values from -100 to 5899 fall outside many lengths.
    std::mt19937 random(2012);
    std::vector<uint16_t> words(kSlotWords);
    for (uint16_t& w : words)
        w = uint16_t(2048 + int(random() % 301) - 150);
    for (int round = 0; round < 200; ++round) {
        const int32_t length = int32_t(random() % 3 == 0 ? random() % 0x90000 : random() % 5000) - 10;
        LoopValues values;
        for (int32_t& v : values)
            v = int32_t(random() % 6000) - 100;
        LoopPointModel model;
        model.load({ length, values });
        expectSpinsSane(model, "load");
        if (::testing::Test::HasFatalFailure())
            return;
        const LoopContext context { SlotReader(words.data()), random() % 2 == 0, random() % 2 == 0 };
        for (int op = 0; op < 40; ++op) {
            const LoopPoint p = LoopPoint(random() % kLoopPointCount);
            const auto dir = random() % 2 ? SearchDirection::Forward : SearchDirection::Backward;
            LoopOutcome outcome;
            switch (random() % 3) {
            case 0:
                outcome = model.spinChanged(p, model.value(p) + int32_t(random() % 41) - 20, context);
                break;
            case 1:
                outcome = model.search(p, dir, context);
                break;
            default:
                outcome = model.jump(p, dir, context);
                break;
            }
            expectSpinsSane(model, "round " + std::to_string(round) + " op " + std::to_string(op));
            if (::testing::Test::HasFatalFailure())
                return;
            // Order is asserted only after a write and when start and end are at least 4 apart.
            if (outcome.written && model.value(P::End) - model.value(P::Start) >= 4) {
                ASSERT_TRUE(model.orderHolds()) << show(model.values()) << " round " << round;
            }
        }
    }
}

// ---- the write step ----

TEST(LoopPoints, StereoWriteGivesThePartnerItsOwnBeginPlusTheSameValues)
{
    SoundFixture f;
    f.setStereo(true);
    // Sound 8 is sound 0's stereo partner and is laid out at begin 0x20000 with the same relative
    // points.
    f.layOut(0, 0, 0x3FFF, { 0, 0x3000, 0x1000, 0x2000, 0x1800, 0x2800 });
    f.layOut(8, 0x20000, 0x3FFF, { 0, 0x3000, 0x1000, 0x2000, 0x1800, 0x2800 });
    LoopPointModel model;
    model.load(loopRecordOf(f.sound(0)));

    const SoundEdit edit = runLoopEdit(*f.memory, 0, model, false,
        [](LoopPointModel& m, const LoopContext& c) { return m.spinChanged(P::Start, 1000, c); });
    EXPECT_TRUE(edit.written);
    EXPECT_EQ(edit.send, EditSend::Sound);
    EXPECT_EQ(edit.preview, PreviewRestart::BeforeSend);
    EXPECT_EQ(get24(f.sound(0).start_point), 1000u);
    // The partner gets its own begin plus the same relative value: 0x20000 + 1000. Its end is
    // written the same way.
    EXPECT_EQ(get24(f.sound(8).start_point), 0x20000u + 1000);
    EXPECT_EQ(get24(f.sound(8).end_point), 0x20000u + 0x3000);
    EXPECT_EQ(get24(f.encodedSound(8).start_point), 0x20000u + 1000) << "the raw rows are re-encoded";

    // With stereo off, the partner keeps the 0x20000 + 1000 from the stereo edit.
    f.setStereo(false);
    runLoopEdit(*f.memory, 0, model, false,
        [](LoopPointModel& m, const LoopContext& c) { return m.spinChanged(P::Start, 2000, c); });
    EXPECT_EQ(get24(f.sound(0).start_point), 2000u);
    EXPECT_EQ(get24(f.sound(8).start_point), 0x20000u + 1000);
}

TEST(LoopPoints, AnEditThatStopsWritesNothing)
{
    SoundFixture f;
    f.layOut(2, 0x400, 0x3FFF, { 0, 0x3000, 0x100, 0x200, 0x300, 0x400 });
    LoopPointModel model;
    model.load(loopRecordOf(f.sound(2)));
    const auto before = snapshot(*f.memory);
    const SoundEdit edit = runLoopEdit(*f.memory, 2, model, false,
        [](LoopPointModel& m, const LoopContext& c) { return m.spinChanged(P::SustainStart, 0x100, c); });
    EXPECT_FALSE(edit.written);
    EXPECT_EQ(edit.send, EditSend::None);
    EXPECT_EQ(snapshot(*f.memory), before);
}

TEST(LoopPoints, MarkersFollowTheModelAndTheLoopBits)
{
    LoopPointModel model = loaded(kWide, 20000);
    WaveView view;
    // The markers copy the model's values and length. The sustain bit sets sustain-on to 1; with
    // no release bit, release-on is 0.
    setLoopMarkers(view, model, SustainLoopOn | SamplePresent);
    EXPECT_EQ(view.m_start_u32, 0u);
    EXPECT_EQ(view.m_end_u32, 10000u);
    EXPECT_EQ(view.m_sustain_start_u32, 1000u);
    EXPECT_EQ(view.m_sustain_end_u32, 2000u);
    EXPECT_EQ(view.m_release_start_u32, 500u);
    EXPECT_EQ(view.m_release_end_u32, 8000u);
    EXPECT_EQ(view.m_length_u32, 20000u);
    EXPECT_EQ(view.m_sustain_on_u8, 1);
    EXPECT_EQ(view.m_release_on_u8, 0);
}

// The page compares what its spins were loaded from with the record, to see that another road
// changed the addresses or the length: any of the six or the length counts, the begin alone not.
TEST(LoopPoints, RecordsCompareByTheirRelativeAddressesAndLength)
{
    // Builds a record whose points and finish lie at fixed offsets from the given begin.
    auto at = [](uint32_t begin) {
        SoundParams sound {};
        sound.sample_status = SamplePresent;
        set24(sound.begin_addr, begin);
        uint8_t* fields[] = { sound.start_point, sound.sustain_loop_start, sound.sustain_loop_end,
            sound.release_loop_start, sound.release_loop_end, sound.end_point, sound.finish_addr };
        const uint32_t offsets[] = { 10, 100, 200, 300, 400, 4000, 5000 };
        for (size_t k = 0; k < 7; ++k)
            set24(fields[k], begin + offsets[k]);
        return sound;
    };
    const LoopRecord shown = loopRecordOf(at(0x400));
    EXPECT_EQ(loopRecordOf(at(0x400)), shown);
    EXPECT_EQ(loopRecordOf(at(0x1000)), shown) << "laid out elsewhere: the same relative addresses";

    SoundParams loop = at(0x400);
    // A change to one loop point or to the finish, and so the length, makes the records unequal.
    set24(loop.release_loop_end, 0x400 + 3000);
    EXPECT_NE(loopRecordOf(loop), shown);
    SoundParams longer = at(0x400);
    set24(longer.finish_addr, 0x400 + 6000);
    EXPECT_NE(loopRecordOf(longer), shown);
}

} // namespace

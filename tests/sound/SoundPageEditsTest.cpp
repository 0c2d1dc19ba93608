/*
 * Tests the sound page's edit functions on an in-memory instrument image: key mapping and high-key
 * limits, copying parameters to every sound, copying one sound onto another, purging a sample down
 * to its start..end region, and deleting a sound. Each test builds records through
 * SoundPageFixture, calls one edit, and then checks the SoundEdit it returns (written flag,
 * refresh, send), the record bytes, the slot's sample words and the names. In stereo mode the
 * tests expect the partner eight indices away (2 and 10, 11 and 3, 12 and 4) to follow the edit.
 * After every edit, expectEncoded checks that the raw parameter row equals a fresh encoding of the
 * record.
 */
#include "sound/SoundPageEdits.h"

#include "SoundPageFixture.h"
#include "instrument/MemoryImageOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shorthand for the decoded record of a sound index in the fixture's memory; tests write through
// it and the edits read from it.
SoundParams& rec(SoundPageFixture& f, int sound) { return f.m.m_sound_ast[sound]; }

// The page's edits refresh every view, then send what they name (nothing, the sound, or every
// sound's parameters).
::testing::AssertionResult refreshesAllAndSends(const SoundEdit& edit, EditSend send)
{
    // Prints all three fields on failure, so a mismatch shows which one differed; `send` must
    // match exactly, so EditSend::None and EditSend::Sound are told apart.
    if (!edit.written || edit.refresh != EditRefresh::AllViews || edit.send != send)
        return ::testing::AssertionFailure()
            << "written " << edit.written << " refresh " << int(edit.refresh) << " send " << int(edit.send);
    return ::testing::AssertionSuccess();
}

// The raw row follows the record: every edit re-encodes.
void expectEncoded(SoundPageFixture& f, int sound)
{
    uint8_t raw[kSoundRawBytes];
    // Encodes the record as it stands now; if an edit changed the record without re-encoding, the
    // raw row would still hold the old bytes and the memcmp would fail.
    encodeRecord(rec(f, sound).bytes(), sizeof(SoundParams), raw);
    EXPECT_EQ(0, std::memcmp(raw, f.m.m_soundparam_au8[sound], kSoundRawBytes)) << "sound " << sound;
}

// ---- key mapping and high key ----

struct KeyCase {
    const char* what;
    // Edit mode passed to setKeyMapping: per the cases below, 0 edits the root key, 1 and 2 edit a
    // map (only map 2 is checked here), and other values edit nothing.
    uint32_t mode;
    uint8_t transposeBefore; // map 2's transpose before the click
    uint8_t key;
    uint8_t expectedRoot;
    uint8_t expectedTranspose; // map 2's
};

TEST(SoundKeyMapping, LeftClickByEditMode)
{
    // Worked numbers with root 60: key 64 gives 64 - 60 = 4; key 55 gives -5, stored as the byte
    // 251; pressing the key whose transpose is already stored (4) gives NotInMap.
    const KeyCase cases[] = {
        { "mode 0 sets the root key", 0, 4, 62, 62, 4 },
        { "a key above the root transposes", 2, NotInMap, 64, 60, 4 },
        { "the same key again takes the sound out of the map", 2, 4, 64, 60, NotInMap },
        { "a key below the root wraps", 2, 4, 55, 60, 251 },
        { "the root itself gives 0", 2, 88, 60, 60, 0 },
        { "another map's mode leaves map 2", 1, 4, 64, 60, 4 },
        { "an unknown mode writes nothing", 9, 4, 64, 60, 4 },
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool stereo : { false, true }) {
            SoundPageFixture f;
            f.setStereo(stereo);
            rec(f, 2).root_key = 60;
            rec(f, 2).transpose_map2 = c.transposeBefore;
            // The partner starts as an exact copy, so in stereo, equality with sound 2 shows it
            // took the edit; in mono, equality with the saved copy shows it was left alone.
            rec(f, 10) = rec(f, 2);
            const SoundParams partnerBefore = rec(f, 10);
            // Even the cases that change nothing (mode 9, or mode 1 for map 2) must report
            // written, AllViews and EditSend::Sound.
            EXPECT_TRUE(refreshesAllAndSends(setKeyMapping(f.m, 2, c.mode, c.key), EditSend::Sound))
                << "always refreshes and sends the sound";
            EXPECT_EQ(rec(f, 2).root_key, c.expectedRoot);
            EXPECT_EQ(rec(f, 2).transpose_map2, c.expectedTranspose);
            if (stereo) {
                EXPECT_EQ(0, std::memcmp(rec(f, 10).bytes(), rec(f, 2).bytes(), sizeof(SoundParams)));
            } else {
                EXPECT_EQ(0, std::memcmp(rec(f, 10).bytes(), partnerBefore.bytes(), sizeof(SoundParams)));
            }
            expectEncoded(f, 2);
            expectEncoded(f, 10);
        }
    }
}

TEST(SoundKeyMapping, PartnerTakesTheValueComputedFromTheEditedSound)
{
    SoundPageFixture f;
    f.setStereo(true);
    rec(f, 11).root_key = 60;
    rec(f, 3).root_key = 48; // the partner's own root does not matter
    rec(f, 3).transpose_map2 = 4;
    // From sound 11's root, 64 - 60 = 4, and that value goes to sound 3 as well; had the partner
    // used its own values, its stored 4 would toggle to NotInMap, or its root 48 would give 16.
    setKeyMapping(f.m, 11, 2, 64);
    EXPECT_EQ(rec(f, 11).transpose_map2, 4);
    EXPECT_EQ(rec(f, 3).transpose_map2, 4);
    EXPECT_EQ(rec(f, 3).root_key, 48);
}

struct HiKeyCase {
    uint8_t rate;
    uint8_t root;
    uint8_t transpose; // map 2's
    uint8_t key;
    uint8_t expected;
};

TEST(SoundHiKey, LimitedByTheSpanOfTheRate)
{
    // The limit is the low key (root plus map 2's transpose, or the root alone when not in the
    // map) plus 24 at 15.625 kHz, 12 at 31.25 kHz and 7 at 41.667 kHz. Keys below the limit are
    // kept. Root 250 + 10 = 260 wraps in a byte to 4, giving a limit of 4 + 7 = 11.
    const HiKeyCase cases[] = {
        { Rate15625, 60, 4, 90, 88 }, // low 64 + 24
        { Rate15625, 60, 4, 70, 70 }, { Rate15625, 60, 4, 50, 50 }, // no lower limit
        { Rate15625, 60, 4, 88, 88 }, // the limit itself
        { Rate31250, 60, 4, 90, 76 }, { Rate41667, 60, 4, 90, 71 },
        { 7, 60, 4, 90, 71 }, // every other code counts as 41.667 kHz
        { Rate15625, 60, NotInMap, 90, 84 }, // not in the map: low is the root
        { Rate41667, 250, 10, 60, 11 }, // low wraps to 4
    };
    for (const HiKeyCase& c : cases) {
        SoundPageFixture f;
        SoundParams& s = rec(f, 2);
        s.sample_rate = c.rate;
        s.root_key = c.root;
        s.transpose_map2 = c.transpose;
        // Starts at 1, a value no case expects, so an edit that writes nothing is noticed.
        s.hi_key_map2 = 1;
        EXPECT_TRUE(refreshesAllAndSends(setHiKey(f.m, 2, 2, c.key), EditSend::Sound));
        EXPECT_EQ(s.hi_key_map2, c.expected) << "rate " << int(c.rate) << " root " << int(c.root) << " transpose "
                                             << int(c.transpose) << " key " << int(c.key);
        expectEncoded(f, 2);
    }
}

TEST(SoundHiKey, RootKeyModeWritesNoByteButStillAsksToSend)
{
    SoundPageFixture f;
    f.setStereo(true);
    // A copy of the MemoryImage part of the fixture's memory, compared byte for byte after the
    // edits.
    const std::unique_ptr<MemoryImage> before(new MemoryImage(f.m));
    // Mode 0 edits the root key, which has no high key, and 9 and 200 name no map; all three must
    // leave the image untouched yet still ask to send the sound.
    for (uint32_t mode : { 0u, 9u, 200u })
        EXPECT_TRUE(refreshesAllAndSends(setHiKey(f.m, 5, mode, 70), EditSend::Sound));
    EXPECT_EQ(0, std::memcmp(before.get(), static_cast<MemoryImage*>(&f.m), sizeof(MemoryImage)));
}

TEST(SoundHiKey, StereoPartnerGetsTheSameHighKey)
{
    SoundPageFixture f;
    f.setStereo(true);
    rec(f, 12).root_key = 60;
    rec(f, 12).transpose_map8 = 0;
    rec(f, 12).sample_rate = Rate31250;
    // Map 8 at 31.25 kHz: the limit is 60 + 0 + 12 = 72, so key 96 is clamped to 72, and sound 4,
    // sound 12's partner, gets the same value.
    setHiKey(f.m, 12, 8, 96);
    EXPECT_EQ(rec(f, 12).hi_key_map8, 72);
    EXPECT_EQ(rec(f, 4).hi_key_map8, 72);
}

// ---- copy to all and sound copy ----

TEST(SoundCopyToAll, CopiesSynthBytesAndVelocityStartOnly)
{
    SoundPageFixture f;
    // Sound 3 has a sample and a name so the test can show that copying to all touches neither.
    f.putSound(3, ramp(2000), { 0, 2000, 0, 1, 0, 1, 2047 });
    f.m.setSoundName("KEEP", 3);
    for (int i = 0; i < 20; ++i)
        rec(f, 6).bytes()[i] = uint8_t(200 + i);
    rec(f, 6).velocity_start_point = 17;
    std::vector<SoundParams> before(f.m.m_sound_ast, f.m.m_sound_ast + kSoundCount);

    EXPECT_TRUE(refreshesAllAndSends(copyParametersToAll(f.m, 6), EditSend::AllSoundParameters));
    for (int t = 0; t < kSoundCount; ++t) {
        SoundParams expected = before[t];
        // Each record keeps its own bytes except the first 20 and the velocity start, which come
        // from sound 6; sound 6's own record therefore stays as it was.
        std::memcpy(expected.bytes(), before[6].bytes(), 20);
        expected.velocity_start_point = 17;
        EXPECT_EQ(0, std::memcmp(expected.bytes(), rec(f, t).bytes(), sizeof(SoundParams))) << "sound " << t;
        expectEncoded(f, t);
    }
    EXPECT_STREQ(f.m.m_sound_name_au8[3], "KEEP");
}

// Two sounds laid out in bank A: index 2 with a full record to copy from, and index 6 with a
// different sample, mapping and name to copy onto.
struct CopyFixture : SoundPageFixture {
    CopyFixture()
    {
        // Sound 3 (index 2): a 5000-word sample with loops, its own mapping and name.
        putSound(2, ramp(5000, 7), { 10, 4900, 100, 200, 300, 400, 5119 }, 0x30 | SustainLoopOn | Reverse, Rate15625);
        for (int i = 0; i < 20; ++i)
            rec(*this, 2).bytes()[i] = uint8_t(i + 1);
        rec(*this, 2).velocity_start_point = 99;
        rec(*this, 2).root_key = 55;
        rec(*this, 2).tune_table = 9;
        rec(*this, 2).transpose_map1 = 3;
        m.setSoundName("PIANO", 2);
        // Sound 7 (index 6): a sample of its own, behind sound 3 in bank A.
        putSound(6, std::vector<uint16_t>(3000, 0x900), { 0, 3000, 0, 1, 0, 1, 3071 });
        // Map 1 values that a full copy must keep in the destination.
        rec(*this, 6).transpose_map1 = 12;
        rec(*this, 6).hi_key_map1 = 90;
        rec(*this, 6).relative_mix_map1 = 77;
        m.setSoundName("DRUM", 6);
        m.encodeParameters(); // the layout starts from the raw rows
        // Lays the samples out anew, giving the begin and finish addresses that the full-copy test
        // compares.
        m.remapMemory();
    }
};

TEST(SoundCopy, ParametersOnlyLeavesSampleAddressesNameAndMapping)
{
    CopyFixture f;
    const SoundParams before = rec(f, 6);
    // The first 4000 words of slot 6 cover its 3000-word sample and more, so an unchanged range
    // shows that a parameters-only copy moves no sample word.
    const std::vector<uint16_t> wordsBefore(f.m.m_sample_au16[6], f.m.m_sample_au16[6] + 4000);

    EXPECT_TRUE(refreshesAllAndSends(copySound(f.m, 2, 6, true), EditSend::Sound));
    SoundParams expected = before;
    std::memcpy(expected.bytes(), rec(f, 2).bytes(), 20);
    expected.velocity_start_point = 99;
    EXPECT_EQ(0, std::memcmp(expected.bytes(), rec(f, 6).bytes(), sizeof(SoundParams)));
    EXPECT_EQ(wordsBefore, std::vector<uint16_t>(f.m.m_sample_au16[6], f.m.m_sample_au16[6] + 4000));
    EXPECT_STREQ(f.m.m_sound_name_au8[6], "DRUM");
    expectEncoded(f, 6);
}

TEST(SoundCopy, FullCopyTakesSampleLoopsRateAndNameButKeepsTheKeyMapping)
{
    CopyFixture f;
    // A full copy refreshes without asking for a send, unlike the parameters-only copy.
    EXPECT_TRUE(refreshesAllAndSends(copySound(f.m, 2, 6, false), EditSend::None));
    const SoundParams& d = rec(f, 6);
    const SoundParams& s = rec(f, 2);
    EXPECT_EQ(0, std::memcmp(d.bytes(), s.bytes(), 20));
    EXPECT_EQ(d.sample_status, s.sample_status);
    EXPECT_EQ(d.velocity_start_point, 99);
    EXPECT_EQ(d.root_key, 55);
    EXPECT_EQ(d.tune_table, 9);
    EXPECT_EQ(d.sample_rate, Rate15625);
    EXPECT_EQ(d.transpose_map1, 12) << "the destination's key mapping stays";
    EXPECT_EQ(d.hi_key_map1, 90);
    EXPECT_EQ(d.relative_mix_map1, 77);
    EXPECT_STREQ(f.m.m_sound_name_au8[6], "PIANO");
    // The length 5119 comes from the source's points, not from the destination's 3071.
    EXPECT_EQ(f.m.getSampleLength(6), 5119);
    // Each getter returns a distance from the sound's own begin address, so equal distances mean
    // the points moved along with the re-laid sample.
    const int32_t distances[][2] = { { f.m.getStartPoint(6), 10 }, { f.m.getEndPoint(6), 4900 },
        { f.m.getSustainLoopStart(6), 100 }, { f.m.getSustainLoopEnd(6), 200 }, { f.m.getReleaseLoopStart(6), 300 },
        { f.m.getReleaseLoopEnd(6), 400 } };
    for (auto [got, want] : distances)
        EXPECT_EQ(got, want);
    // Laid out anew: sound 7 follows sound 3 in bank A.
    EXPECT_EQ(get24(d.begin_addr), get24(s.finish_addr) + 1);
    const std::vector<uint16_t> expectedWords = ramp(5000, 7);
    // Ramp values starting at 7 show that each destination word came from the same place in the
    // source.
    EXPECT_EQ(expectedWords, std::vector<uint16_t>(f.m.m_sample_au16[6], f.m.m_sample_au16[6] + 5000));
    expectEncoded(f, 6);
}

TEST(SoundCopy, FullCopyOfAnEmptySoundCopiesNoWords)
{
    CopyFixture f;
    // Status 0 marks the sound as empty while its record still holds a start address.
    rec(f, 4).sample_status = 0;
    set24(rec(f, 4).start_point, 1234);
    f.m.setSoundName("EMPTY", 4);
    f.m.encodeParameters();
    const std::vector<uint16_t> wordsBefore(f.m.m_sample_au16[6], f.m.m_sample_au16[6] + kSlotWords);
    copySound(f.m, 4, 6, false);
    EXPECT_EQ(rec(f, 6).sample_status, 0);
    // The record is copied even when empty, so the stray start 1234 arrives unchanged, while no
    // sample word of slot 6 is touched.
    EXPECT_EQ(get24(rec(f, 6).start_point), 1234u);
    EXPECT_STREQ(f.m.m_sound_name_au8[6], "EMPTY");
    EXPECT_EQ(wordsBefore, std::vector<uint16_t>(f.m.m_sample_au16[6], f.m.m_sample_au16[6] + kSlotWords));
}

TEST(SoundCopy, OntoItselfChangesNoByte)
{
    CopyFixture f;
    // Addresses as a transfer leaves them, not as the layout would put them.
    set24(rec(f, 2).begin_addr, 0x500);
    // Keeps the length of 5119 words that the fixture gave.
    set24(rec(f, 2).finish_addr, 0x500 + 5119);
    f.m.encodeParameters();
    // With addresses the layout would move, unchanged bytes show that a copy onto itself does not
    // lay the memory out again.
    const std::unique_ptr<MemoryImage> before(new MemoryImage(f.m));
    for (bool parametersOnly : { true, false }) {
        copySound(f.m, 2, 2, parametersOnly);
        EXPECT_EQ(0, std::memcmp(before.get(), static_cast<MemoryImage*>(&f.m), sizeof(MemoryImage)))
            << (parametersOnly ? "parameters only" : "full copy");
    }
    // Checks the returned flags separately, since the loop above only checked bytes.
    EXPECT_TRUE(refreshesAllAndSends(copySound(f.m, 2, 2, true), EditSend::Sound))
        << "parameters only still sends the sound";
    EXPECT_TRUE(refreshesAllAndSends(copySound(f.m, 2, 2, false), EditSend::None)) << "and a full copy refreshes";
}

TEST(SoundCopy, SourceLengthBeyondTheSlotCopiesOneSlotAtMost)
{
    CopyFixture f;
    set24(rec(f, 2).finish_addr, get24(rec(f, 2).begin_addr) + 0xFFFFF0);
    f.m.encodeParameters();
    copySound(f.m, 2, 15, false); // would read and write past both slots unclamped
    // The last word of slot 15 equals slot 2's, so the copy ran to the slot's end and stopped
    // there.
    EXPECT_EQ(f.m.m_sample_au16[15][kSlotWords - 1], f.m.m_sample_au16[2][kSlotWords - 1]);
    EXPECT_FALSE(copySound(f.m, 2, 16, false).written) << "an index outside 0..15 does nothing";
}

// ---- purge ----

TEST(SoundPurge, KeepsStartToEndNormalisedWithItsLoops)
{
    SoundPageFixture f;
    std::vector<uint16_t> words(1200, 2048);
    for (int i = 100; i < 1100; ++i)
        words[i] = uint16_t(2048 + (i % 7) * 50 - 150); // -150 .. +150
    words[500] = 2048 + 1000; // the peak
    // Smaller in size than the peak's 1000, so 1000 sets the scale.
    words[600] = 2048 - 500;
    words[1099] = 2048 + 2000; // among the last four kept words: ignored by the peak, then silent
    // Start 100, end 1100, loops 200..900 and 300..1000, and begin 0x400, so the purge must also
    // move the sample to the start of bank A.
    f.putSound(4, words, { 100, 1100, 200, 900, 300, 1000, 1199 }, 0x30 | ReleaseLoopOn, Rate41667, 0x400);
    f.m.setSoundName("LOOP", 4);

    purgeSample(f.m, 4);
    InstrumentMemory& m = f.m;
    EXPECT_EQ(m.getStartPoint(4), 0);
    // 1100 - 100 = 1000 words kept; every point moves down by the old start of 100.
    EXPECT_EQ(m.getEndPoint(4), 1000);
    EXPECT_EQ(m.getSampleLength(4), 1023);
    EXPECT_EQ(m.getSustainLoopStart(4), 100);
    EXPECT_EQ(m.getSustainLoopEnd(4), 800);
    EXPECT_EQ(m.getReleaseLoopStart(4), 200);
    EXPECT_EQ(m.getReleaseLoopEnd(4), 900);
    EXPECT_EQ(rec(f, 4).sample_status, 0x30 | ReleaseLoopOn);
    EXPECT_EQ(rec(f, 4).sample_rate, Rate41667);
    EXPECT_EQ(get24(rec(f, 4).begin_addr), 0u) << "laid out at the start of bank A";
    const uint16_t* slot = m.m_sample_au16[4];
    // scale = float(2047.5 / 1000); trunc(v * scale) + 2048
    EXPECT_EQ(slot[400], 4095);
    // Word 600's -500 gives trunc(-1023.75) = -1023.
    EXPECT_EQ(slot[500], 2048 - 1023);
    const float scale = float(2047.5 / 1000);
    EXPECT_EQ(slot[1], 2048 + int(std::trunc(double(int(words[101]) - 2048) * double(scale))));
    // Offsets 996..999 hold words 1096..1099, the last four kept, which are set to the centre
    // despite word 1099's +2000.
    for (int i = 996; i < 1000; ++i)
        EXPECT_EQ(slot[i], 2048) << i;
    EXPECT_TRUE(std::all_of(slot + 1000, slot + kSlotWords, [](uint16_t w) { return w == 2048; }));
    EXPECT_STREQ(m.m_sound_name_au8[4], "LOOP");
    expectEncoded(f, 4);
}

TEST(SoundPurge, SilentRegionStaysSilent)
{
    SoundPageFixture f;
    // Every word is at the centre, so the peak is 0.
    f.putSound(1, std::vector<uint16_t>(500, 2048), { 50, 450, 60, 70, 80, 90, 1023 });
    purgeSample(f.m, 1);
    EXPECT_EQ(f.m.getEndPoint(1), 400);
    // With a peak of 0, every word of the slot reads 2048 afterwards.
    EXPECT_TRUE(
        std::all_of(f.m.m_sample_au16[1], f.m.m_sample_au16[1] + kSlotWords, [](uint16_t w) { return w == 2048; }));
}

TEST(SoundPurge, ShortEmptyAndOutOfSlotRegions)
{
    struct Case {
        const char* what;
        SoundPoints points;
        // Cases with false must leave the whole image byte-equal.
        bool changes;
        int32_t end; // afterwards
    };
    // Regions of four words or fewer lie wholly among the last four kept words and become silent.
    // Empty, inverted or start-past-the-slot regions change nothing. An end past the slot is held
    // at the slot's end, so kSlotWords - 8 keeps 8 words.
    const Case cases[] = {
        { "three words become three silent words", { 10, 13, 11, 12, 11, 12, 1023 }, true, 3 },
        { "one word", { 10, 11, 11, 12, 11, 12, 1023 }, true, 1 },
        { "four words: all silent", { 10, 14, 11, 12, 11, 12, 1023 }, true, 4 },
        { "empty region", { 10, 10, 11, 12, 11, 12, 1023 }, false, 0 },
        { "inverted region", { 500, 100, 11, 12, 11, 12, 1023 }, false, 0 },
        { "end beyond the slot: held at the slot's end", { kSlotWords - 8, kSlotWords + 5000, 0, 1, 0, 1, 0xFFFFF0 },
            true, 8 },
        { "start beyond the slot", { kSlotWords + 10, kSlotWords + 20, 0, 1, 0, 1, 0xFFFFF0 }, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundPageFixture f;
        // Words of 3000, off the centre, so an all-2048 slot afterwards shows that every word was
        // rewritten.
        f.putSound(5, std::vector<uint16_t>(1024, 3000), c.points);
        // Also puts an off-centre word at the slot's last place, which the region running to the
        // slot's end keeps and must silence.
        f.m.m_sample_au16[5][kSlotWords - 1] = 3000;
        const std::unique_ptr<MemoryImage> before(new MemoryImage(f.m));
        purgeSample(f.m, 5);
        if (!c.changes) {
            EXPECT_EQ(0, std::memcmp(before.get(), static_cast<MemoryImage*>(&f.m), sizeof(MemoryImage)));
            continue;
        }
        EXPECT_EQ(f.m.getEndPoint(5), c.end);
        const uint16_t* slot = f.m.m_sample_au16[5];
        EXPECT_TRUE(std::all_of(slot, slot + kSlotWords, [](uint16_t w) { return w == 2048; }));
    }
}

TEST(SoundPurge, SoundWithoutSampleDataAndStereoPartner)
{
    SoundPageFixture f;
    f.putSound(9, std::vector<uint16_t>(100, 2500), { 0, 100, 0, 1, 0, 1, 0 }); // finish == begin
    const std::unique_ptr<MemoryImage> before(new MemoryImage(f.m));
    purgeSample(f.m, 9);
    // A sound whose finish equals its begin has no sample data, so the purge changes no byte.
    EXPECT_EQ(0, std::memcmp(before.get(), static_cast<MemoryImage*>(&f.m), sizeof(MemoryImage)));

    f.setStereo(true);
    // Sounds 3 and 11 are partners in stereo; 2500 and 1500 put them on opposite sides of the
    // centre.
    f.putSound(3, std::vector<uint16_t>(100, 2500), { 10, 60, 11, 12, 11, 12, 1023 });
    f.putSound(11, std::vector<uint16_t>(100, 1500), { 20, 90, 21, 22, 21, 22, 1023 });
    // Purging 11 purges 3 as well: the ends become 90 - 20 = 70 and 60 - 10 = 50.
    purgeSampleAndPartner(f.m, 11);
    EXPECT_EQ(f.m.getEndPoint(11), 70);
    EXPECT_EQ(f.m.getEndPoint(3), 50);
    // A constant 2500 is its own peak of +452, scaled to +2047, giving 4095; 1500 is -548, scaled
    // to -2047, giving 1.
    EXPECT_EQ(f.m.m_sample_au16[3][0], 4095);
    EXPECT_EQ(f.m.m_sample_au16[11][0], 1);
}

// ---- delete ----

TEST(SoundDelete, EmptiesNameAndRecordOfTheSoundAndInStereoItsPartner)
{
    for (bool stereo : { false, true }) {
        SoundPageFixture f;
        f.setStereo(stereo);
        // 11 is the deleted sound, 3 its partner, and 4 an unrelated sound that must survive.
        for (int s : { 3, 11, 4 }) {
            f.putSound(s, std::vector<uint16_t>(100, 3000), { 0, 100, 0, 1, 0, 1, 1023 });
            f.m.setSoundName("NAME", s);
        }
        deleteSample(f.m, 11);
        for (int s : { 11, 3 }) {
            // Sound 11 is always deleted; its partner 3 only in stereo.
            const bool deleted = s == 11 || stereo;
            EXPECT_EQ(rec(f, s).sample_status == 0, deleted) << s;
            EXPECT_EQ(f.m.m_sound_name_au8[s][0] == 0, deleted) << s;
            // Deleting clears the status and the name but leaves the sample words in the slot.
            EXPECT_EQ(f.m.m_sample_au16[s][5], 3000) << "the words stay";
        }
        EXPECT_STREQ(f.m.m_sound_name_au8[4], "NAME");
        EXPECT_NE(rec(f, 4).sample_status, 0);
    }
}

} // namespace

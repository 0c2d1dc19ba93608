/*
 * Checks the sound-edit helpers against a SoundFixture's memory. Loop-flag checkboxes are derived
 * from a sample-status byte and rebuilt back into it. Velocity-start and tune sliders, note names,
 * map volumes and copy-to-all write parameter bytes. View builders turn a SoundParams record into
 * texts for the loop editor and the sample-configuration page. In stereo mode the tests expect a
 * write to reach the partner sound, eight indices away in these cases, and its encoded copy as
 * well. Each write returns a SoundEdit telling what to refresh, what to send and when to restart
 * the preview.
 */
#include "sound/SoundEdits.h"
#include "sound/LoopControls.h"
#include "sound/SampleConfig.h"
#include "sound/SoundTexts.h"

#include "SoundFixture.h"
#include "widgets/WaveView.h"

#include <gtest/gtest.h>

namespace {

using B = LoopFlagBox;

// ---- loop flags ----

// ticked/enabled of Sustain Loop, Release Loop, Back/Forward, Reverse as "TE" pairs.
std::string show(const LoopFlagBoxes& boxes)
{
    std::string out;
    for (const CheckBoxState& b : boxes)
        out += std::string(b.ticked ? "T" : "t") + (b.enabled ? "E" : "e") + " ";
    return out;
}

// In this table, status 0x00 disables every box, 0x01 ticks Sustain Loop, 0x02 ticks Release Loop,
// 0x04 ticks Back/Forward and 0x08 ticks Reverse. In 0x3F both 0x01 and 0x04 are set, yet Sustain
// Loop shows unticked, and both it and Back/Forward are disabled.
TEST(LoopFlags, BoxesShowTheStatus)
{
    struct Case {
        uint8_t status;
        const char* boxes;
    };
    for (const Case& c : std::vector<Case> {
             { 0x10, "tE tE tE tE " }, { 0x11, "TE tE te tE " }, // sustain loop: Back/Forward unticked and disabled
             { 0x12, "tE TE tE tE " }, { 0x14, "te tE TE tE " }, // back-and-forth: Sustain Loop unticked and disabled
             { 0x15, "te tE Te tE " }, // both bits: Back/Forward ticked, both disabled
             { 0x18, "tE tE tE TE " }, { 0x3F, "te TE Te TE " }, { 0x00, "te te te te " }, // no sample: nothing to tick
         })
        EXPECT_EQ(show(loopFlagBoxesOf(c.status)), c.boxes) << int(c.status);
}

// Ticking a box and then passing it to clickLoopFlag applies the exclusion. Ticking Sustain Loop
// disables Back/Forward, and unticking it enables Back/Forward again. loopStatusFrom rebuilds the
// low four bits from the boxes over the old status, so 0x14 becomes 0x11.
TEST(LoopFlags, SustainAndBackForwardExcludeEachOther)
{
    LoopFlagBoxes boxes = loopFlagBoxesOf(0x10);
    box(boxes, B::SustainLoop).ticked = true;
    boxes = clickLoopFlag(boxes, B::SustainLoop);
    EXPECT_EQ(show(boxes), "TE tE te tE ");
    EXPECT_EQ(loopStatusFrom(boxes, 0x14), 0x11) << "0x01 set, 0x04 cleared";

    box(boxes, B::SustainLoop).ticked = false;
    boxes = clickLoopFlag(boxes, B::SustainLoop);
    EXPECT_TRUE(box(boxes, B::BackForward).enabled);

    box(boxes, B::BackForward).ticked = true;
    boxes = clickLoopFlag(boxes, B::BackForward);
    EXPECT_EQ(show(boxes), "te tE TE tE ");
    EXPECT_EQ(loopStatusFrom(boxes, 0x11), 0x14);
}

// The boxes of 0x15 show Sustain Loop unticked. Rebuilding from them after ticking Reverse
// therefore gives 0x10 | 0x04 | 0x08 = 0x1C, and the 0x01 bit is dropped.
TEST(LoopFlags, FirstEditOfARecordWithBothBitsClearsTheSustainBit)
{
    LoopFlagBoxes boxes = loopFlagBoxesOf(0x15);
    box(boxes, B::Reverse).ticked = true; // any edit rebuilds from the unticked "Sustain Loop"
    EXPECT_EQ(loopStatusFrom(clickLoopFlag(boxes, B::Reverse), 0x15), 0x1C);
}

// Bits above the low four are kept: 0x20 with every box ticked gives 0x2F, and no ticked boxes
// turn 0xFF into 0xF0. Status 0x00 stays 0x00 however the boxes are set.
TEST(LoopFlags, RebuildKeepsTheOtherBitsAndNeverGivesAnEmptySoundASample)
{
    LoopFlagBoxes all;
    for (CheckBoxState& b : all)
        b.ticked = true;
    EXPECT_EQ(loopStatusFrom(all, 0x20), 0x2F);
    EXPECT_EQ(loopStatusFrom(LoopFlagBoxes {}, 0xFF), 0xF0);
    EXPECT_EQ(loopStatusFrom(all, 0x00), 0x00);
}

// In stereo mode index 2 pairs with 10, and index 11 pairs with 3. The partner takes its low bits
// from the boxes but keeps its own upper bits, so 0x30 becomes 0x38. A partner at 0x00 stays
// empty, and in mono mode the partner is not touched.
TEST(LoopFlags, StereoEditSetsThePartnersBitAndLeavesAnEmptyPartnerEmpty)
{
    SoundFixture f;
    f.setStereo(true);
    f.sound(2).sample_status = 0x10;
    f.sound(10).sample_status = 0x30;
    f.sound(11).sample_status = 0x10;
    f.sound(3).sample_status = 0x00;

    LoopFlagBoxes boxes = loopFlagBoxesOf(0x10);
    box(boxes, B::Reverse).ticked = true;
    const SoundEdit edit = writeLoopFlags(*f.memory, 2, boxes); // sound 3
    EXPECT_EQ(f.sound(2).sample_status, 0x18);
    EXPECT_EQ(f.sound(10).sample_status, 0x38);
    EXPECT_EQ(f.encodedSound(10).sample_status, 0x38);
    EXPECT_EQ(edit.refresh, EditRefresh::Page);
    EXPECT_EQ(edit.send, EditSend::Sound);
    EXPECT_EQ(edit.preview, PreviewRestart::AfterSend);

    writeLoopFlags(*f.memory, 11, boxes); // sound 12, partner sound 4 holds no sample
    EXPECT_EQ(f.sound(11).sample_status, 0x18);
    EXPECT_EQ(f.sound(3).sample_status, 0x00);

    f.setStereo(false);
    box(boxes, B::Reverse).ticked = false;
    writeLoopFlags(*f.memory, 2, boxes);
    EXPECT_EQ(f.sound(2).sample_status, 0x10);
    EXPECT_EQ(f.sound(10).sample_status, 0x38);
}

// ---- velocity start and tune ----

TEST(SliderWrites, VelocityStartIsExcess128)
{
    SoundFixture f;
    for (const auto& c : std::vector<std::pair<int, int>> { { -127, 1 }, { 0, 128 }, { 127, 255 } }) {
        writeVelocityStart(*f.memory, 0, c.first, EditRefresh::Page);
        EXPECT_EQ(f.sound(0).velocity_start_point, c.second) << c.first;
        EXPECT_EQ(velocitySliderValue(f.sound(0).velocity_start_point), c.first);
    }
    writeTune(*f.memory, 0, 22, EditRefresh::Page);
    EXPECT_EQ(f.sound(0).tune_table, 22);
}

// A slider write in stereo copies both of the sound's bytes to the partner. The velocity write
// puts 128 + 10 = 138 in both sounds and also carries sound 2's own tune of 40, not the slider's
// clamped value. The later tune write keeps the partner's 138, and in mono mode the partner keeps
// 5.
TEST(SliderWrites, TheOtherSlidersByteIsTheSoundsOwnInBothSounds)
{
    SoundFixture f;
    f.setStereo(true);
    f.sound(2).tune_table = 40; // outside the slider's 0..22
    f.sound(2).velocity_start_point = 0; // outside 1..255
    f.sound(10).tune_table = 3;

    const SoundEdit edit = writeVelocityStart(*f.memory, 2, 10, EditRefresh::AllViews);
    EXPECT_EQ(f.sound(2).velocity_start_point, 138);
    EXPECT_EQ(f.sound(2).tune_table, 40) << "not replaced by the tune slider's clamped position";
    EXPECT_EQ(f.sound(10).velocity_start_point, 138);
    EXPECT_EQ(f.sound(10).tune_table, 40);
    EXPECT_EQ(edit.refresh, EditRefresh::AllViews);
    EXPECT_EQ(edit.preview, PreviewRestart::Keep);

    writeTune(*f.memory, 2, 5, EditRefresh::AllViews);
    EXPECT_EQ(f.sound(2).tune_table, 5);
    EXPECT_EQ(f.sound(10).tune_table, 5);
    EXPECT_EQ(f.sound(10).velocity_start_point, 138);

    f.setStereo(false);
    writeTune(*f.memory, 2, 7, EditRefresh::AllViews);
    EXPECT_EQ(f.sound(10).tune_table, 5);
}

// ---- loop editor texts and play mode ----

TEST(LoopControlsView, SizeIsFinishMinusBeginAsStored)
{
    // The size text is finish_addr minus begin_addr taken as signed: with begin 0x400, moving
    // finish to 0x300 reads -256. A status of 0 reads 0. Rate 7 reads as invalid, velocity byte 1
    // reads -127 and tune 40 is shown unclamped.
    SoundFixture f;
    f.layOut(1, 0x400, 0x7FF, { 0x10, 0x20, 0x11, 0x12, 0x13, 0x14 });
    f.sound(1).sample_rate = 7;
    f.sound(1).velocity_start_point = 1;
    f.sound(1).tune_table = 40;
    LoopControlsView view = loopControlsViewOf(f.sound(1));
    EXPECT_EQ(view.sizeText, "2047");
    EXPECT_EQ(view.rateText, "invalid");
    EXPECT_EQ(view.velocitySlider, -127);
    EXPECT_EQ(view.tuneSlider, 40);

    set24(f.sound(1).finish_addr, 0x300); // before the begin: shown as it is
    EXPECT_EQ(loopControlsViewOf(f.sound(1)).sizeText, "-256");
    f.sound(1).sample_status = 0;
    EXPECT_EQ(loopControlsViewOf(f.sound(1)).sizeText, "0");
}

TEST(LoopControlsView, RateTextsOfBothPages)
{
    // Only rates 0, 1 and 255 have texts. Any other byte reads "invalid" on the loop page and
    // "Invalid" on the configuration page.
    EXPECT_EQ(loopRateText(0), "31.250kHz");
    EXPECT_EQ(loopRateText(1), "41.667kHz");
    EXPECT_EQ(loopRateText(255), "15.625kHz");
    EXPECT_EQ(loopRateText(2), "invalid");
    EXPECT_EQ(sampleConfigRateText(254), "Invalid");
    EXPECT_EQ(sampleConfigRateText(1), "41.667kHz");
}

TEST(LoopControlsView, PlayModeShadesTheView)
{
    // Play modes 0, 1 and 2 pick the start/end, sustain-loop and release-loop shades; any other
    // mode gives no view mode.
    EXPECT_EQ(viewModeForPlayMode(0), std::optional<uint32_t>(WaveShadeStartEnd));
    EXPECT_EQ(viewModeForPlayMode(1), std::optional<uint32_t>(WaveShadeSustainLoop));
    EXPECT_EQ(viewModeForPlayMode(2), std::optional<uint32_t>(WaveShadeReleaseLoop));
    EXPECT_EQ(viewModeForPlayMode(-1), std::nullopt);
    EXPECT_EQ(viewModeForPlayMode(3), std::nullopt);
}

// ---- sample configuration ----

TEST(SampleConfig, ViewOfASoundInTheSecondHalf)
{
    // Sound index 11 uses map indexes 8 to 15, labelled Map 9 to Map G, while index 2 row 7 maps
    // to 7. A transpose byte of 0xFB reads as signed -5, and NotInMap reads "Off" and marks the
    // row unused. Note numbers count from C-2 = 0 in steps of 12, so 96 is C6 and 63 is D#3.
    SoundFixture f;
    SoundParams& r = f.sound(11); // sound 12
    f.layOut(11, 0x20000, 0x3FF, { 0x10, 0x300, 0x20, 0x30, 0x40, 0x50 }, 0x30);
    r.transposeMap(0) = NotInMap;
    r.transposeMap(1) = 0xFB;
    r.transposeMap(2) = 12;
    r.hiKeyMap(0) = 96;
    r.relativeMixMap(3) = 17;
    r.root_key = 63;
    r.sample_rate = 255;
    const SampleConfigView view = sampleConfigViewOf(r, 11);
    EXPECT_EQ(view.rowLabels[0], "Map 9");
    EXPECT_EQ(view.rowLabels[1], "Map A");
    EXPECT_EQ(view.rowLabels[7], "Map G");
    EXPECT_EQ(view.toggleLabels[1], "A");
    EXPECT_EQ(mapIndexOfRow(11, 0), 8);
    EXPECT_EQ(mapIndexOfRow(11, 1), 9);
    EXPECT_EQ(mapIndexOfRow(2, 7), 7);
    EXPECT_EQ(view.transposeTexts[0], "Off");
    EXPECT_FALSE(view.usedInMap[0]);
    EXPECT_EQ(view.transposeTexts[1], "-5");
    EXPECT_TRUE(view.usedInMap[1]);
    EXPECT_EQ(view.transposeTexts[2], "12");
    EXPECT_EQ(view.highKeyTexts[0], "C6");
    EXPECT_EQ(view.volumes[3], 17);
    EXPECT_EQ(view.rootKeyText, "D#3");
    EXPECT_EQ(view.rateText, "15.625kHz");
    // Addresses print as 0x plus six lower-case hex digits; the first point value 0x10 over begin
    // 0x20000 reads 0x020010.
    EXPECT_EQ(view.addressTexts[0], "0x020000");
    EXPECT_EQ(view.addressTexts[1], "0x020010");
    EXPECT_EQ(view.addressTexts[6], "0x020300");
    EXPECT_EQ(view.addressTexts[7], "0x0203ff");
    EXPECT_TRUE(view.sampled);
    f.sound(11).sample_status = 0x20; // "Sampled" shows bit 0x10 only
    EXPECT_FALSE(sampleConfigViewOf(r, 11).sampled);
    EXPECT_EQ(sampleConfigViewOf(f.sound(0), 0).rowLabels[0], "Map 1");
}

TEST(SampleConfig, NoteNamesTypedIntoRootAndHighKeys)
{
    SoundFixture f;
    f.setStereo(true);
    // A lower-case name such as d#3 is accepted, stores 63 and is written to the stereo partner at
    // index 10 as well.
    SoundEdit edit = writeRootKey(*f.memory, 2, "d#3");
    EXPECT_TRUE(edit.written);
    EXPECT_EQ(edit.refresh, EditRefresh::AllViews);
    EXPECT_EQ(edit.send, EditSend::Sound);
    EXPECT_EQ(f.sound(2).root_key, 63);
    EXPECT_EQ(f.sound(10).root_key, 63);
    EXPECT_EQ(sampleConfigViewOf(f.sound(2), 2).rootKeyText, "D#3");

    // Row 7 applies while typing: "A-" already reads as A0, then "A-1" as A-1.
    EXPECT_TRUE(highKeyAppliesWhileTyping(6));
    EXPECT_FALSE(highKeyAppliesWhileTyping(5));
    // "A-" already stores 33, which is A0; the full "A-1" then stores 21, twelve lower.
    writeMapHighKey(*f.memory, 2, 6, "A-");
    EXPECT_EQ(f.sound(2).hiKeyMap(6), 33);
    writeMapHighKey(*f.memory, 2, 6, "A-1");
    EXPECT_EQ(f.sound(2).hiKeyMap(6), 21);
    EXPECT_EQ(f.sound(10).hiKeyMap(6), 21);
    writeMapHighKey(*f.memory, 2, 0, "C-2"); // no limit against the root key
    EXPECT_EQ(f.sound(2).hiKeyMap(0), 0);

    // A bad name (H3, empty, a bare A, C9, X#1), row 8 or sound 16 must each be refused and leave
    // the whole memory image byte for byte as before.
    const auto before = snapshot(*f.memory);
    for (const char* text : { "H3", "", "A", "C9", "X#1" }) {
        EXPECT_FALSE(writeRootKey(*f.memory, 2, text).written) << text;
        EXPECT_FALSE(writeMapHighKey(*f.memory, 2, 3, text).written) << text;
    }
    EXPECT_FALSE(writeMapHighKey(*f.memory, 2, 8, "C3").written);
    EXPECT_FALSE(writeRootKey(*f.memory, 16, "C3").written);
    EXPECT_EQ(snapshot(*f.memory), before);
}

TEST(SampleConfig, VolumesAreWrittenAllAtOnce)
{
    SoundFixture f;
    f.setStereo(true);
    // Index 12 pairs with index 4 in stereo. All eight rows are written in one call, 255 included
    // as it is, and they also reach the partner's encoded copy.
    const SoundEdit edit = writeMapVolumes(*f.memory, 12, { 0, 1, 2, 3, 4, 5, 6, 255 });
    EXPECT_TRUE(edit.written);
    for (int k = 0; k < kMapRows; ++k) {
        const int expected = k == 7 ? 255 : k;
        EXPECT_EQ(f.sound(12).relativeMixMap(k), expected);
        EXPECT_EQ(f.sound(4).relativeMixMap(k), expected);
        EXPECT_EQ(f.encodedSound(4).relativeMixMap(k), expected);
    }
}

// ---- copy to all sounds ----

TEST(CopyToAll, CopiesTheAnalogueBytesAndVelocityStartOnly)
{
    // The first 20 raw bytes and the velocity start of sound index 5 go to every sound, encoded
    // copies included. Each sound keeps its tune, begin address and transpose map, as sound 9
    // shows against the copy taken beforehand.
    SoundFixture f;
    f.layOut(5, 0x400, 0x7FF, { 0x10, 0x20, 0x11, 0x12, 0x13, 0x14 });
    for (int b = 0; b < 20; ++b)
        f.sound(5).bytes()[b] = uint8_t(100 + b);
    f.sound(5).velocity_start_point = 77;
    f.sound(5).tune_table = 9;
    const SoundParams other = f.sound(9);
    {
        // The copy runs while the test holds an ImageLock on the memory; the lock is released at
        // the end of the block, before the checks.
        ImageLock lock(*f.memory);
        copyParametersToAllSounds(*f.memory, 5);
    }
    for (int s = 0; s < kSoundCount; ++s) {
        for (int b = 0; b < 20; ++b)
            EXPECT_EQ(f.sound(s).bytes()[b], 100 + b) << s << " " << b;
        EXPECT_EQ(f.sound(s).velocity_start_point, 77) << s;
        EXPECT_EQ(f.encodedSound(s).velocity_start_point, 77) << s;
    }
    EXPECT_EQ(f.sound(9).tune_table, other.tune_table);
    EXPECT_EQ(get24(f.sound(9).begin_addr), get24(other.begin_addr));
    EXPECT_EQ(f.sound(9).transposeMap(0), other.transposeMap(0));
}

} // namespace

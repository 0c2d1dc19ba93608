// The meaning of every preset byte to the editor's controls: shown from the record, stored back.

#include "preset/PresetRecord.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// The record InstrumentMemory::clearMemory leaves.
PresetParams clearedPreset()
{
    // Every test starts from this record, so each expectation below is a change from these bytes.
    PresetParams p;
    // Zeroing the whole record first makes every byte not named below 0, so byte-by-byte
    // comparisons over sizeof p start from a known state.
    std::memset(&p, 0, sizeof p);
    // Bank 1 with position 0 is map item 10 x 1 + 0 - 2 = 8, the RightMap index the next test
    // expects.
    p.right_map_bank = 1;
    // 128 is the stored form of a ModVelocity of 0, as the slider table's middle case shows.
    p.velocity_amount = 128;
    p.map_split_point = 60;
    p.arp_octaves = 1;
    p.wheel_range = 2;
    p.midi_mode = 2;
    // 0x77 shows the six wheel and program-change checks on and both pressure checks off, as
    // asserted below.
    p.midi_flags = 0x77;
    return p;
}

TEST(PresetRecord, ClearedPresetShowsItsDefaults)
{
    const PresetControls c = controlsFromRecord(clearedPreset());
    EXPECT_EQ(c.choice(PresetChoice::LeftMap), 0);
    EXPECT_EQ(c.choice(PresetChoice::RightMap), 8);
    // The octave choice shows the stored count less one, so 1 is index 0 and index 2 below stores
    // 3.
    EXPECT_EQ(c.choice(PresetChoice::ArpOctaves), 0); // "1"
    EXPECT_EQ(c.choice(PresetChoice::MidiMode), 2); // "Mode 3A"
    // Split point 60 names as C3 and the zeroed arpeggiator split as C-2, so note 0 is C-2.
    EXPECT_EQ(c.mapSplitText, "C3");
    EXPECT_EQ(c.arpSplitText, "C-2");
    EXPECT_EQ(c.slider(PresetSlider::WheelRange), 2);
    EXPECT_EQ(c.slider(PresetSlider::ModVelocity), 0);
    for (PresetCheck on : { PresetCheck::TxModWheel, PresetCheck::TxPitchWheel, PresetCheck::TxPrgChange,
             PresetCheck::RxModWheel, PresetCheck::RxPitchWheel, PresetCheck::RxPrgChange })
        EXPECT_TRUE(c.check(on)) << int(on);
    EXPECT_FALSE(c.check(PresetCheck::TxPressure));
    EXPECT_FALSE(c.check(PresetCheck::RxPressure));
}

TEST(PresetRecord, SlidersStoreTheirByteForms)
{
    struct Case {
        PresetSlider slider;
        int value;
        size_t byte;
        uint8_t stored;
    };
    // ModVelocity stores value + 128 (-127 to 1, 0 to 128, 127 to 255), KeyTranspose stores the
    // two's-complement byte (-12 to 0xF4), and the rest store the value as it is, each at its own
    // byte offset.
    const Case cases[] = {
        { PresetSlider::ModVelocity, -127, 6, 1 },
        { PresetSlider::ModVelocity, 0, 6, 128 },
        { PresetSlider::ModVelocity, 127, 6, 255 },
        { PresetSlider::KeyTranspose, -12, 12, 0xF4 },
        { PresetSlider::KeyTranspose, 12, 12, 12 },
        { PresetSlider::LfoFrequency, 255, 4, 255 },
        { PresetSlider::InitialAmount, 200, 5, 200 },
        { PresetSlider::VelocityThreshold, 127, 14, 127 },
        { PresetSlider::StackDelay, 100, 16, 100 },
        { PresetSlider::StackDetune, 63, 17, 63 },
        { PresetSlider::ArpRate, 199, 21, 199 },
        { PresetSlider::WheelRange, 4, 26, 4 },
    };
    for (const Case& c : cases) {
        PresetParams p = clearedPreset();
        const PresetParams before = p;
        storeSlider(p, c.slider, c.value);
        EXPECT_EQ(p.bytes()[c.byte], c.stored) << "slider " << int(c.slider) << " at " << c.value;
        // Every other byte must compare equal to the copy taken before, so a slider may write only
        // its own byte.
        for (size_t i = 0; i < sizeof p; ++i) {
            if (i != c.byte) {
                EXPECT_EQ(p.bytes()[i], before.bytes()[i]) << "byte " << i << " touched by slider " << int(c.slider);
            }
        }
        // Reading the stored record back must give the slider value again, so each byte form
        // round-trips.
        EXPECT_EQ(controlsFromRecord(p).slider(c.slider), c.value) << "shown back";
    }
}

TEST(PresetRecord, ChoicesAndChecksPackTheirBytes)
{
    PresetParams p = clearedPreset();
    PresetControls c = controlsFromRecord(p);
    c.choice(PresetChoice::Voices) = 3; // "8"
    c.check(PresetCheck::StackingEnable) = true;
    c.choice(PresetChoice::ArpMode) = 4; // "Random"
    c.check(PresetCheck::ArpEnable) = true;
    c.choice(PresetChoice::ArpRepeats) = 5; // "16"
    c.choice(PresetChoice::ArpOctaves) = 2; // "3"
    c.choice(PresetChoice::LeftChannel) = 15;
    // storeChoices packs the stacking enable bit with the voice index, giving 0x20 | 3 = 0x23, and
    // the arpeggiator enable bit with the mode, giving 0x10 | 4 = 0x14.
    storeChoices(p, c);
    EXPECT_EQ(p.voices_stacking, 0x23);
    EXPECT_EQ(p.arp_mode, 0x14);
    EXPECT_EQ(p.arp_repeats, 5) << "the list index, not the count";
    EXPECT_EQ(p.arp_octaves, 3);
    EXPECT_EQ(p.left_channel, 15);

    c.check(PresetCheck::StackingEnable) = false;
    // storeChecks rewrites only the enable bit here and keeps the voice index 3 already in the
    // byte.
    storeChecks(p, c);
    EXPECT_EQ(p.voices_stacking, 3);

    // Reserved bits from the instrument are cleared by the next edit of either control.
    p.voices_stacking = 0xFF;
    p.arp_mode = 0xFF;
    c = controlsFromRecord(p);
    EXPECT_TRUE(c.check(PresetCheck::StackingEnable));
    // From 0xFF only the voice bits (0x03) and the stacking bit survive, giving 0x23, and only the
    // mode bits (0x07) and the enable bit survive, giving 0x17.
    storeChecks(p, c);
    EXPECT_EQ(p.voices_stacking, 0x23);
    EXPECT_EQ(p.arp_mode, 0x17);

    // Only "RX Pressure" and "TX Mod Wheel".
    c.checks.fill(false);
    c.check(PresetCheck::RxPressure) = true;
    c.check(PresetCheck::TxModWheel) = true;
    storeChecks(p, c);
    EXPECT_EQ(p.midi_flags, 0x81);
    EXPECT_EQ(p.dynamic_allocation, 0);

    p.dynamic_allocation = 7;
    // Reading treats the byte as a flag, so 7 and 1 both show as checked.
    EXPECT_TRUE(controlsFromRecord(p).check(PresetCheck::DynamicAllocation)) << "any non-zero value shows checked";
}

TEST(PresetRecord, StoredValuesOutsideTheListsShowNoSelectionAndStayUntouched)
{
    PresetParams p = clearedPreset();
    p.keyboard_mode = 9;
    p.arp_octaves = 0;
    p.midi_mode = 200;
    p.right_channel = 16;
    p.voices_stacking = 0x20 | 0x03;
    p.arp_mode = 0x07 | 0x10; // mode 7: no such item
    p.left_map_bank = 2;
    p.right_map = 9; // bank 1, position 9: item 17
    // kNoSelection marks a byte that names no list item, while nullopt leaves the choice as it
    // was. Bank 1 with position 9 works out to 10 + 9 - 2 = 17, past the sixteen map items, so it
    // gets no selection.
    const PresetControls c = controlsFromRecord(p);
    EXPECT_EQ(c.choice(PresetChoice::KeyboardMode), kNoSelection);
    EXPECT_EQ(c.choice(PresetChoice::ArpOctaves), kNoSelection);
    EXPECT_EQ(c.choice(PresetChoice::MidiMode), kNoSelection);
    EXPECT_EQ(c.choice(PresetChoice::RightChannel), kNoSelection);
    EXPECT_EQ(c.choice(PresetChoice::ArpMode), kNoSelection);
    EXPECT_EQ(c.choice(PresetChoice::LeftMap), std::nullopt) << "a bank above 1 keeps what the choice showed";
    EXPECT_EQ(c.choice(PresetChoice::RightMap), kNoSelection);

    // An edit of another choice writes the untouched bytes back unchanged.
    PresetControls edited = c;
    edited.choice(PresetChoice::PitchTarget) = 2;
    PresetParams stored = p;
    // Choices showing no selection must store their bytes back unchanged, so 9, 0, 200 and 16
    // survive the edit.
    storeChoices(stored, edited);
    EXPECT_EQ(stored.pitch_target, 2);
    EXPECT_EQ(stored.keyboard_mode, 9);
    EXPECT_EQ(stored.arp_octaves, 0);
    EXPECT_EQ(stored.midi_mode, 200);
    EXPECT_EQ(stored.right_channel, 16);
    EXPECT_EQ(stored.arp_mode, 0x17) << "its own bits kept, the enable bit from the box";
    EXPECT_EQ(stored.voices_stacking, 0x23);
}

TEST(PresetRecord, MapChoicesStoreBankAndPosition)
{
    PresetParams p = clearedPreset();
    // Item 11 lies in bank 1 at position 3, since 10 x 1 + 3 - 2 = 11.
    storeLeftMap(p, 11); // "Map C"
    EXPECT_EQ(p.left_map, 3);
    EXPECT_EQ(p.left_map_bank, 1);
    for (int outside : { -1, 16, 1000 }) {
        // Indexes outside 0..15 leave the right map at bank 1, position 0.
        storeRightMap(p, outside);
        EXPECT_EQ(p.right_map, 0);
        EXPECT_EQ(p.right_map_bank, 1);
    }
    // Bank 1 and position 3 give item 11, and the twelfth character of "123456789ABCDEFG" is C.
    EXPECT_EQ(presetMapLabel(p.left_map_bank, p.left_map), "Map C");
}

TEST(PresetRecord, MapNumbersLabelsAndButtons)
{
    struct Case {
        uint8_t bank, position;
        const char* label;
        std::optional<uint8_t> opens;
    };
    // 8-bit arithmetic throughout: 10 x bank + position, less 2 when 10 or more.
    const Case cases[] = {
        { 0, 0, "Map 1", 0 }, { 0, 7, "Map 8", 7 }, { 1, 0, "Map 9", 8 }, { 1, 1, "Map A", 9 }, { 1, 7, "Map G", 15 },
        { 0, 8, "Map 9", 8 }, { 0, 9, "Map A", 9 }, { 25, 15, "Map A", 9 }, // 265 is 9 in 8 bits
        { 25, 5, "Map", std::nullopt }, // 255, less 2
        { 2, 0, "Map", std::nullopt }, { 1, 9, "Map", std::nullopt }, { 255, 255, "Map", std::nullopt },
    };
    // Traces from the table: 25/15 gives 265, or 9 in 8 bits, which is below 10 and so is not
    // reduced, giving "Map A". 25/5 gives 255, less 2 is 253, past item 15, so the plain "Map"
    // label opens nothing. 1/9 gives 19 - 2 = 17, also none.
    for (const Case& c : cases) {
        EXPECT_EQ(presetMapLabel(c.bank, c.position), c.label) << int(c.bank) << "/" << int(c.position);
        EXPECT_EQ(presetMapIndex(c.bank, c.position), c.opens) << int(c.bank) << "/" << int(c.position);
    }
    // Whatever the bytes: the button names exactly the map it opens, and its bar shows that map.
    SoundParams sounds[kSoundCount];
    std::memset(sounds, 0, sizeof sounds);
    // All 65536 byte pairs are checked. The first mismatch stops the test, so one message names
    // the failing pair.
    for (int bank = 0; bank < 256; ++bank)
        for (int position = 0; position < 256; ++position) {
            const std::optional<uint8_t> opens = presetMapIndex(uint8_t(bank), uint8_t(position));
            const std::string label = presetMapLabel(uint8_t(bank), uint8_t(position));
            const SoundBar bar = soundBarFor(uint8_t(bank), uint8_t(position), sounds);
            if (opens) {
                ASSERT_EQ(label, std::string("Map ") + "123456789ABCDEFG"[*opens]) << bank << "/" << position;
                ASSERT_TRUE(bar.pressed) << bank << "/" << position;
                // Items 8 to 15 (labels 9 to G) light the upper half of the sound bar.
                ASSERT_EQ(bar.upperHalf, *opens >= 8) << bank << "/" << position;
            } else {
                ASSERT_EQ(label, "Map") << bank << "/" << position;
                ASSERT_FALSE(bar.pressed) << bank << "/" << position;
            }
        }
    // A toggle's sound is 8 x half + toggle, as 0,3 gives 3 and 1,0 gives 8.
    EXPECT_EQ(soundForToggle(0, 3), 3);
    EXPECT_EQ(soundForToggle(1, 0), 8);
}

TEST(PresetRecord, IntToStringInEveryRadix)
{
    struct Case {
        int value, radix;
        const char* text;
    };
    // Digits above 9 are upper-case letters, negatives take a leading minus sign (INT_MIN
    // included), and radix 1 or 37 gives empty text.
    const Case cases[] = { { 0, 10, "0" }, { 16, 17, "G" }, { 10, 17, "A" }, { -255, 16, "-FF" }, { 35, 36, "Z" },
        { 5, 2, "101" }, { INT_MIN, 10, "-2147483648" }, { 5, 37, "" }, { 5, 1, "" } };
    for (const Case& c : cases)
        EXPECT_EQ(intToString(c.value, c.radix), c.text) << c.value << " in radix " << c.radix;
}

TEST(PresetRecord, SoundBarsLightTheSoundsOfAMap)
{
    SoundParams sounds[kSoundCount];
    std::memset(sounds, 0, sizeof sounds);
    for (SoundParams& s : sounds)
        for (int k = 0; k < 8; ++k)
            s.transposeMap(k) = NotInMap;
    // Map slot 3 of the upper half is map C. A sound lights only when it is both in that slot and
    // has a sample, so sounds 9 and 10 stay dark.
    sounds[8].transposeMap(3) = 0; // in map C, with a sample
    sounds[8].sample_status = SamplePresent;
    sounds[9].transposeMap(3) = 0; // in map C, without one
    sounds[10].sample_status = SamplePresent; // a sample, not in map C

    // Only sound 8 qualifies, so the only lit toggle is toggle 0 of the upper half.
    const SoundBar bar = soundBarFor(1, 3, sounds);
    EXPECT_TRUE(bar.upperHalf);
    ASSERT_TRUE(bar.pressed);
    EXPECT_EQ(*bar.pressed, (std::array<bool, 8> { true, false, false, false, false, false, false, false }));

    // Map 4 is slot 3 of the lower half, and sounds 0 to 7 are in no map, so all eight toggles are
    // off.
    const SoundBar lower = soundBarFor(0, 3, sounds);
    EXPECT_FALSE(lower.upperHalf);
    EXPECT_EQ(*lower.pressed, (std::array<bool, 8> {}));

    // Bank 2 with position 0 gives 20 - 2 = 18, which is no map, so pressed is empty even though
    // the half still reads as upper.
    const SoundBar none = soundBarFor(2, 0, sounds);
    EXPECT_TRUE(none.upperHalf);
    EXPECT_FALSE(none.pressed) << "no such map: the toggles keep their state";
}

TEST(PresetRecord, MapButtonsFollowTheKeyboardMode)
{
    // Modes 0 to 8 are the known modes. Each enables both map buttons except the single-map modes,
    // which disable the other side's button.
    for (uint8_t mode = 0; mode <= 8; ++mode) {
        const std::optional<MapButtonStates> s = mapButtonStates(mode);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->left, mode != RightOnly) << int(mode);
        EXPECT_EQ(s->right, mode != LeftOnly) << int(mode);
    }
    // Any mode above 8 gives no button states at all.
    EXPECT_FALSE(mapButtonStates(9));
    EXPECT_FALSE(mapButtonStates(255));
}

} // namespace

#pragma once
// What every byte of a preset record means to the preset editor's controls, without the controls:
// a record shown as control states, control states stored back into the record, the map numbers
// and labels of the two map buttons, the lit sound toggles of a map and the map buttons' states
// per keyboard mode.
//
// Threads: any (pure functions over records the caller holds).

#include "instrument/Records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

constexpr int kNoSelection = -1;

// The fifteen choices of the editor, each with its item list.
enum class PresetChoice : uint8_t {
    LeftMap,
    RightMap,
    PitchTarget,
    VcfTarget,
    VcaTarget,
    KeyboardMode,
    Voices,
    ArpMode,
    ArpOctaves,
    ArpRepeats,
    ArpLatch,
    ArpSplitType,
    MidiMode,
    LeftChannel,
    RightChannel,
};
constexpr int kPresetChoiceCount = 15;
// Number of items in a choice's list.
int presetChoiceItemCount(PresetChoice choice);

// The eleven check boxes. The last eight are the bits 0..7 of midi_flags in this order.
enum class PresetCheck : uint8_t {
    DynamicAllocation,
    StackingEnable,
    ArpEnable,
    TxModWheel,
    TxPitchWheel,
    TxPrgChange,
    TxPressure,
    RxModWheel,
    RxPitchWheel,
    RxPrgChange,
    RxPressure,
};
constexpr int kPresetCheckCount = 11;

// The nine sliders.
enum class PresetSlider : uint8_t {
    LfoFrequency,
    InitialAmount,
    ModVelocity,
    KeyTranspose,
    VelocityThreshold,
    StackDelay,
    StackDetune,
    ArpRate,
    WheelRange,
};
constexpr int kPresetSliderCount = 9;
struct SliderRange {
    int min;
    int max;
};
SliderRange presetSliderRange(PresetSlider slider);

// What the controls show. A choice holds kNoSelection when the stored value is no item of its
// list; a map choice whose bank byte is neither 0 nor 1 holds std::nullopt: it keeps whatever it
// showed before.
struct PresetControls {
    std::array<std::optional<int>, kPresetChoiceCount> choices {};
    std::array<bool, kPresetCheckCount> checks {};
    std::array<int, kPresetSliderCount> sliders {};
    std::string mapSplitText;
    std::string arpSplitText;

    std::optional<int>& choice(PresetChoice c) { return choices[size_t(c)]; }
    const std::optional<int>& choice(PresetChoice c) const { return choices[size_t(c)]; }
    bool& check(PresetCheck c) { return checks[size_t(c)]; }
    bool check(PresetCheck c) const { return checks[size_t(c)]; }
    int& slider(PresetSlider s) { return sliders[size_t(s)]; }
    int slider(PresetSlider s) const { return sliders[size_t(s)]; }
};

PresetControls controlsFromRecord(const PresetParams& record);

// A slider moved to `value` (within its range): its one byte.
void storeSlider(PresetParams& record, PresetSlider slider, int value);
// A selection in any of the thirteen plain choices: every byte they cover, from what they all
// show. A choice without a selection leaves its byte (for voices and arpeggiator mode: its own
// bits) as it was; the enable bits and the clearing of the other bits of bytes 15 and 18 apply.
void storeChoices(PresetParams& record, const PresetControls& controls);
// A click on any check box: every byte the eleven boxes cover.
void storeChecks(PresetParams& record, const PresetControls& controls);
// A selection in the left or right map choice; selections outside 0..15 store nothing.
void storeLeftMap(PresetParams& record, int selection);
void storeRightMap(PresetParams& record, int selection);

// Text of a signed integer in radix 2..36 (digits 0-9, A-Z, a leading '-'); empty for any other radix.
std::string intToString(int value, int radix);

// The map 0..15 a map button shows and opens, or nothing when the bytes name no map: in 8-bit
// arithmetic 10 x bank + position, less 2 when that is 10 or more.
std::optional<uint8_t> presetMapIndex(uint8_t bank, uint8_t position);
// The button's label for that map: "Map 1" .. "Map 9", "Map A" .. "Map G"; "Map" with no number
// when the bytes name no map.
std::string presetMapLabel(uint8_t bank, uint8_t position);

// One bar of eight sound toggles under a map button.
struct SoundBar {
    bool upperHalf = false; // labelled "9".."16" instead of "1".."8"
    // Pressed state of toggles 0..7; nothing when the bytes name no map (toggles keep their state).
    std::optional<std::array<bool, 8>> pressed;
};
SoundBar soundBarFor(uint8_t bank, uint8_t position, const SoundParams (&sounds)[kSoundCount]);

// Pressed states of the left and right map buttons for a keyboard mode; nothing above mode 8
// (buttons, labels and sound toggles keep their state).
struct MapButtonStates {
    bool left;
    bool right;
};
std::optional<MapButtonStates> mapButtonStates(uint8_t keyboardMode);

// The sound a toggle 0..7 of a bar opens: toggle i of a map in bank 0 is sound i, otherwise 8 + i.
uint8_t soundForToggle(uint8_t bank, uint8_t toggle);

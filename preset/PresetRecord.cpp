/*
 * Converts between the bytes of a PresetParams record and the states of the editor's controls, and
 * derives the map numbers, labels, lit sound toggles and map button states. controlsFromRecord
 * decodes each byte into a choice index, check or slider value and checks each index against
 * presetChoiceItemCount. The store functions go the other way and write only the bytes their
 * controls cover; a byte whose choice has no valid selection keeps its value. voices_stacking and
 * arp_mode each pack a choice with an enable bit, and storing either byte clears its other bits.
 */
#include "preset/PresetRecord.h"

#include "app/NoteNames.h"

namespace {

// voices_stacking holds voices in bits 0..1 and stacking in bit 5; arp_mode holds the mode in bits
// 0..2 and its enable in bit 4.
constexpr uint8_t kVoicesBits = 0x03;
constexpr uint8_t kStackingOn = 0x20;
constexpr uint8_t kArpModeBits = 0x07;
constexpr uint8_t kArpOn = 0x10;

// The selection a choice shows for a stored item index: the index when it names an item, else none.
int itemOrNone(PresetChoice choice, int index)
{
    return (index >= 0 && index < presetChoiceItemCount(choice)) ? index : kNoSelection;
}

// A map choice: position + 8 x bank for banks 0 and 1; any other bank keeps the shown selection.
std::optional<int> mapChoice(PresetChoice choice, uint8_t bank, uint8_t position)
{
    if (bank > 1)
        return std::nullopt;
    // Bank 1, position 3 gives item 11; bank 1, position 9 gives 17, which is past the 16 map
    // items, so the choice shows no selection.
    return itemOrNone(choice, position + 8 * bank);
}

// Succeeds only when the choice holds an index inside its list. Both nullopt (a map with an
// unknown bank) and kNoSelection are rejected, and `selection` is then left untouched.
bool selected(const PresetControls& c, PresetChoice choice, int& selection)
{
    const std::optional<int>& shown = c.choice(choice);
    if (!shown || *shown < 0 || *shown >= presetChoiceItemCount(choice))
        return false;
    selection = *shown;
    return true;
}

// Stores a plain choice's selection into its byte; a choice without a selection leaves it.
void storeSelection(uint8_t& byte, const PresetControls& c, PresetChoice choice, int offset = 0)
{
    int selection = 0;
    if (selected(c, choice, selection))
        byte = uint8_t(selection + offset);
}

// Keeps only ownBits of the old byte and adds onBit, so every other bit is cleared. '+' acts as
// '|' here because onBit lies outside ownBits in both uses. Example: old 0xE6, voices mask 0x03,
// stacking on gives 0x02 + 0x20 = 0x22.
uint8_t packed(uint8_t old, uint8_t ownBits, bool on, uint8_t onBit)
{
    return uint8_t((old & ownBits) + (on ? onBit : 0));
}

} // namespace

int presetChoiceItemCount(PresetChoice choice)
{
    switch (choice) {
    case PresetChoice::LeftMap:
    case PresetChoice::RightMap:
    case PresetChoice::LeftChannel:
    case PresetChoice::RightChannel:
        return 16;
    case PresetChoice::PitchTarget:
    case PresetChoice::VcfTarget:
    case PresetChoice::VcaTarget:
    case PresetChoice::ArpOctaves:
    case PresetChoice::ArpLatch:
    case PresetChoice::ArpSplitType:
        return 3;
    case PresetChoice::KeyboardMode:
    case PresetChoice::MidiMode:
        return 9;
    case PresetChoice::Voices:
        return 4;
    case PresetChoice::ArpMode:
        return 5;
    case PresetChoice::ArpRepeats:
        return 7;
    }
    // Values outside the enum get 0 items, so itemOrNone and selected reject every index for them.
    return 0;
}

SliderRange presetSliderRange(PresetSlider slider)
{
    switch (slider) {
    case PresetSlider::LfoFrequency:
    case PresetSlider::InitialAmount:
        return { 0, 255 };
    case PresetSlider::ModVelocity:
        // Matches the excess-128 byte: -127..127 are stored as 1..255.
        return { -127, 127 };
    case PresetSlider::KeyTranspose:
        return { -12, 12 };
    case PresetSlider::VelocityThreshold:
    case PresetSlider::StackDelay:
        return { 0, 127 };
    case PresetSlider::StackDetune:
        return { 0, 63 };
    case PresetSlider::ArpRate:
        return { 0, 199 };
    case PresetSlider::WheelRange:
        return { 0, 4 };
    }
    // An unknown slider gets the empty range 0..0.
    return { 0, 0 };
}

PresetControls controlsFromRecord(const PresetParams& r)
{
    PresetControls c;
    c.choice(PresetChoice::LeftMap) = mapChoice(PresetChoice::LeftMap, r.left_map_bank, r.left_map);
    c.choice(PresetChoice::RightMap) = mapChoice(PresetChoice::RightMap, r.right_map_bank, r.right_map);
    c.choice(PresetChoice::PitchTarget) = itemOrNone(PresetChoice::PitchTarget, r.pitch_target);
    c.choice(PresetChoice::VcfTarget) = itemOrNone(PresetChoice::VcfTarget, r.vcf_target);
    c.choice(PresetChoice::VcaTarget) = itemOrNone(PresetChoice::VcaTarget, r.vca_target);
    c.choice(PresetChoice::KeyboardMode) = itemOrNone(PresetChoice::KeyboardMode, r.keyboard_mode);
    // Byte 0x23 shows voices item 3, and the stacking box below is checked because bit 5 is set.
    c.choice(PresetChoice::Voices) = itemOrNone(PresetChoice::Voices, r.voices_stacking & kVoicesBits);
    c.choice(PresetChoice::ArpMode) = itemOrNone(PresetChoice::ArpMode, r.arp_mode & kArpModeBits);
    // Octaves are stored as 1..3 and shown as items 0..2; a stored 0 gives -1, which means no
    // selection. The store adds the 1 back.
    c.choice(PresetChoice::ArpOctaves) = itemOrNone(PresetChoice::ArpOctaves, int(r.arp_octaves) - 1);
    c.choice(PresetChoice::ArpRepeats) = itemOrNone(PresetChoice::ArpRepeats, r.arp_repeats);
    c.choice(PresetChoice::ArpLatch) = itemOrNone(PresetChoice::ArpLatch, r.arp_latch);
    c.choice(PresetChoice::ArpSplitType) = itemOrNone(PresetChoice::ArpSplitType, r.arp_split_type);
    c.choice(PresetChoice::MidiMode) = itemOrNone(PresetChoice::MidiMode, r.midi_mode);
    c.choice(PresetChoice::LeftChannel) = itemOrNone(PresetChoice::LeftChannel, r.left_channel);
    c.choice(PresetChoice::RightChannel) = itemOrNone(PresetChoice::RightChannel, r.right_channel);

    c.check(PresetCheck::DynamicAllocation) = r.dynamic_allocation != 0;
    c.check(PresetCheck::StackingEnable) = (r.voices_stacking & kStackingOn) != 0;
    c.check(PresetCheck::ArpEnable) = (r.arp_mode & kArpOn) != 0;
    // Bit b of midi_flags feeds check TxModWheel + b. This relies on the eight MIDI checks being
    // consecutive and last in PresetCheck.
    for (int bit = 0; bit < 8; ++bit)
        c.checks[size_t(PresetCheck::TxModWheel) + size_t(bit)] = (r.midi_flags >> bit) & 1;

    c.slider(PresetSlider::LfoFrequency) = r.lfo_frequency;
    c.slider(PresetSlider::InitialAmount) = r.initial_amount;
    // Excess-128 byte: 200 becomes uint8_t(72), which is 72; 56 becomes uint8_t(-72) = 184, which
    // reads as int8_t -72.
    c.slider(PresetSlider::ModVelocity) = int8_t(uint8_t(r.velocity_amount - 128));
    // The byte is two's complement, so 0xF4 shows -12.
    c.slider(PresetSlider::KeyTranspose) = int8_t(r.key_transpose);
    c.slider(PresetSlider::VelocityThreshold) = r.velocity_threshold;
    c.slider(PresetSlider::StackDelay) = r.stack_delay;
    c.slider(PresetSlider::StackDetune) = r.stack_detune;
    c.slider(PresetSlider::ArpRate) = r.arp_rate;
    c.slider(PresetSlider::WheelRange) = r.wheel_range;

    c.mapSplitText = getNoteName(r.map_split_point);
    c.arpSplitText = getNoteName(r.arp_split_point);
    return c;
}

// Values outside the slider's range wrap modulo 256 in the uint8_t casts.
void storeSlider(PresetParams& r, PresetSlider slider, int value)
{
    switch (slider) {
    case PresetSlider::LfoFrequency:
        r.lfo_frequency = uint8_t(value);
        break;
    case PresetSlider::InitialAmount:
        r.initial_amount = uint8_t(value);
        break;
    case PresetSlider::ModVelocity:
        r.velocity_amount = uint8_t(value + 128); // excess-128
        break;
    case PresetSlider::KeyTranspose:
        // The inverse of the decode: -12 becomes int8_t -12 and is stored as 0xF4.
        r.key_transpose = uint8_t(int8_t(value));
        break;
    case PresetSlider::VelocityThreshold:
        r.velocity_threshold = uint8_t(value);
        break;
    case PresetSlider::StackDelay:
        r.stack_delay = uint8_t(value);
        break;
    case PresetSlider::StackDetune:
        r.stack_detune = uint8_t(value);
        break;
    case PresetSlider::ArpRate:
        r.arp_rate = uint8_t(value);
        break;
    case PresetSlider::WheelRange:
        r.wheel_range = uint8_t(value);
        break;
    }
}

// Every plain choice is rewritten from what the controls show, and the two enable bits are re-read
// from their check boxes, so editing one choice keeps the other choices and both enables.
void storeChoices(PresetParams& r, const PresetControls& c)
{
    storeSelection(r.arp_repeats, c, PresetChoice::ArpRepeats);
    storeSelection(r.pitch_target, c, PresetChoice::PitchTarget);
    storeSelection(r.vcf_target, c, PresetChoice::VcfTarget);
    storeSelection(r.vca_target, c, PresetChoice::VcaTarget);
    storeSelection(r.keyboard_mode, c, PresetChoice::KeyboardMode);
    storeSelection(r.voices_stacking, c, PresetChoice::Voices);
    // This must follow the selection store. storeSelection writes the whole byte, then packing
    // keeps bits 0..1 and adds bit 5. Example: voices 2 with stacking checked gives 0x22.
    r.voices_stacking = packed(r.voices_stacking, kVoicesBits, c.check(PresetCheck::StackingEnable), kStackingOn);
    storeSelection(r.left_channel, c, PresetChoice::LeftChannel);
    storeSelection(r.right_channel, c, PresetChoice::RightChannel);
    storeSelection(r.arp_mode, c, PresetChoice::ArpMode);
    r.arp_mode = packed(r.arp_mode, kArpModeBits, c.check(PresetCheck::ArpEnable), kArpOn);
    // Offset 1 turns items 0..2 back into stored octaves 1..3.
    storeSelection(r.arp_octaves, c, PresetChoice::ArpOctaves, 1);
    storeSelection(r.arp_split_type, c, PresetChoice::ArpSplitType);
    storeSelection(r.midi_mode, c, PresetChoice::MidiMode);
    storeSelection(r.arp_latch, c, PresetChoice::ArpLatch);
}

// midi_flags is rebuilt from all eight boxes rather than merged, and dynamic_allocation becomes
// exactly 0 or 1.
void storeChecks(PresetParams& r, const PresetControls& c)
{
    r.dynamic_allocation = c.check(PresetCheck::DynamicAllocation) ? 1 : 0;
    // Repacking here also clears the foreign bits of both bytes, even when only a MIDI box was
    // clicked.
    r.voices_stacking = packed(r.voices_stacking, kVoicesBits, c.check(PresetCheck::StackingEnable), kStackingOn);
    r.arp_mode = packed(r.arp_mode, kArpModeBits, c.check(PresetCheck::ArpEnable), kArpOn);
    uint8_t flags = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (c.checks[size_t(PresetCheck::TxModWheel) + size_t(bit)])
            flags = uint8_t(flags | (1u << bit));
    r.midi_flags = flags;
}

void storeLeftMap(PresetParams& r, int selection)
{
    if (selection < 0 || selection >= kMapCount)
        return;
    // The inverse of mapChoice: selection 13 gives bank 1, position 5.
    r.left_map_bank = uint8_t(selection / 8);
    r.left_map = uint8_t(selection % 8);
}

void storeRightMap(PresetParams& r, int selection)
{
    if (selection < 0 || selection >= kMapCount)
        return;
    r.right_map_bank = uint8_t(selection / 8);
    r.right_map = uint8_t(selection % 8);
}

std::string intToString(int value, int radix)
{
    // The digit of a remainder r (-35..35) is the table entry 35 + r, so negative values need no
    // sign change (which would overflow for the most negative int).
    static const char kDigits[] = "ZYXWVUTSRQPONMLKJIHGFEDCBA9876543210123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (radix < 2 || radix > 36)
        return std::string();
    std::string reversed;
    const bool negative = value < 0;
    // A do-while, so a value of 0 still yields "0". Division truncates toward zero, so each
    // remainder has the sign of value. Example: -26 in radix 16 gives remainder -10 (entry 25,
    // 'A'), then -1 (entry 34, '1'); reversed with the sign added, that is "-1A".
    do {
        const int quotient = value / radix;
        reversed += kDigits[35 + (value - quotient * radix)];
        value = quotient;
    } while (value != 0);
    if (negative)
        reversed += '-';
    return std::string(reversed.rbegin(), reversed.rend());
}

std::optional<uint8_t> presetMapIndex(uint8_t bank, uint8_t position)
{
    // In 8 bits: 10 x bank + position, less 2 when 10 or more (8 x bank + position for real maps).
    // The label, the sound bar and the map a click opens all come from this one value, so that
    // bytes from a file or the instrument never show one map and open another.
    uint8_t m = uint8_t(10 * bank + position);
    // Bank 1, position 5 gives 15 - 2 = 13. Bank 0, position 9 stays 9. Bank 2, position 0 gives
    // 18, which is no map.
    if (m >= 10)
        m = uint8_t(m - 2);
    if (m >= kMapCount)
        return std::nullopt;
    return m;
}

std::string presetMapLabel(uint8_t bank, uint8_t position)
{
    const std::optional<uint8_t> m = presetMapIndex(bank, position);
    // Radix 17 makes the numbers 1..16 single characters: map 15 shows 16 as "G".
    return m ? "Map " + intToString(*m + 1, 17) : "Map";
}

SoundBar soundBarFor(uint8_t bank, uint8_t position, const SoundParams (&sounds)[kSoundCount])
{
    SoundBar bar;
    const std::optional<uint8_t> map = presetMapIndex(bank, position);
    bar.upperHalf = !map || *map >= 8; // bytes that name no map count past the eighth map
    if (!map)
        return bar;
    const uint8_t m = *map;
    std::array<bool, 8> pressed {};
    // The half of the sound list follows the map index, not the bank byte. Map 13 uses sounds
    // 8..15 and looks up map slot 13 % 8 = 5 in each.
    const int first = m >= 8 ? 8 : 0;
    for (int i = 0; i < 8; ++i) {
        const SoundParams& sound = sounds[first + i];
        // A toggle is lit only when its sound is in the map and has a sample.
        pressed[size_t(i)] = sound.transposeMap(m % 8) != NotInMap && (sound.sample_status & SamplePresent) != 0;
    }
    bar.pressed = pressed;
    return bar;
}

std::optional<MapButtonStates> mapButtonStates(uint8_t keyboardMode)
{
    switch (keyboardMode) {
    case RightOnly:
        return MapButtonStates { false, true };
    case LeftOnly:
        return MapButtonStates { true, false };
    default:
        if (keyboardMode > ModWheelCrossfade)
            return std::nullopt;
        return MapButtonStates { true, true };
    }
}

// Any bank other than 0, not only bank 1, selects sounds 8..15.
uint8_t soundForToggle(uint8_t bank, uint8_t toggle) { return uint8_t(bank == 0 ? toggle : 8 + toggle); }

#pragma once
// The sample configuration page without its window: what its refresh shows for a record, and its
// edits (root key and high keys typed as note names, the eight map volumes; velocity start and
// tune are the shared writeVelocityStart/writeTune with EditRefresh::AllViews). Every edit here
// refreshes all views and then sends the sound.
//
// Threads: GUI thread (pure functions, and edits that take the image lock themselves).

#include "sound/SoundEdits.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int kMapRows = 8;

struct SampleConfigView {
    // begin, start, sustain loop start and end, release loop start and end, end, finish:
    // absolute word addresses as stored, "0x%.6x".
    std::array<std::string, 8> addressTexts;
    bool sampled = false; // status bit 0x10 ("Sampled"); "Sample deleted" shows the opposite
    int velocitySlider = 0;
    std::string rootKeyText;
    int tuneSlider = 0;
    std::string rateText; // "Invalid" for an unknown code
    std::array<std::string, kMapRows> rowLabels; // "Map 1".. or "Map 9", "Map A"..
    std::array<std::string, kMapRows> toggleLabels;
    std::array<std::string, kMapRows> transposeTexts;
    std::array<bool, kMapRows> usedInMap {}; // toggle pressed: transpose is not NotInMap
    std::array<std::string, kMapRows> highKeyTexts;
    std::array<int, kMapRows> volumes {};
};
SampleConfigView sampleConfigViewOf(const SoundParams& record, uint8_t sound);

// The map toggles of a record: pressed where the sound takes part in the map.
std::array<bool, kMapRows> usedInMapOf(const SoundParams& record);

// Sample rate as this page writes it ("Invalid" for an unknown code).
std::string sampleConfigRateText(uint8_t code);

// High-key rows 7 and 8 (index 6, 7) apply their text at every change; the others on Enter.
inline bool highKeyAppliesWhileTyping(int row) { return row >= 6; }

// Root key from the typed text. A text that is no note name writes nothing.
SoundEdit writeRootKey(InstrumentMemory& memory, uint8_t sound, const std::string& text);
// High key of map row 0..7 from the typed text; no limit against the root key or the rate.
SoundEdit writeMapHighKey(InstrumentMemory& memory, uint8_t sound, int row, const std::string& text);
// The eight volume spins (0..255), written all at once.
SoundEdit writeMapVolumes(InstrumentMemory& memory, uint8_t sound, const std::array<int, kMapRows>& volumes);

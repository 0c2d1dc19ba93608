#pragma once
// Texts and labels the sound sub-pages share: sample-rate names, address and transpose forms, and
// the labels of the eight maps of a sound's half.
//
// Threads: any (pure).

#include <cstdint>
#include <string>

// "31.250kHz" (code 0), "41.667kHz" (1), "15.625kHz" (255), else `invalid` (each page has its own
// spelling of it).
std::string sampleRateText(uint8_t code, const char* invalid);

// "0x%.6x" of a 24-bit word address: "0x0003ff".
std::string addressText(uint32_t address);

// A per-map transpose byte: "Off" for NotInMap (88), else the byte as a signed number ("-5").
std::string transposeText(uint8_t transpose);

// The eight maps of a sound's half: sounds 1-8 (0..7) use maps 1-8, sounds 9-16 maps 9-16, written
// "9" and "A" to "G". Row 0..7 always edits the record's map field of that index.
std::string mapToggleLabel(uint8_t sound, int row); // "1".."8" or "9", "A".."G"
std::string mapRowLabel(uint8_t sound, int row); // "Map " + the toggle label
uint8_t mapIndexOfRow(uint8_t sound, int row); // the map 0..15 a row's toggle shows

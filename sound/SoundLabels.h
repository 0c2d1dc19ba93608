#pragma once
// Texts of the sound page that follow from a sound and its record: the digits of the maps a sound
// belongs to, the entries of the "Edit:" choice, and the labels the sound keyboard puts on its keys
// in each edit mode.
//
// Pure; any thread.

#include "instrument/Records.h"

#include <cstdint>
#include <string>
#include <vector>

// "Root Key", then "Key mapping in Map " with each of the eight map labels of the sound's half
// ("1".."8", or "9", "A".."G").
std::vector<std::string> editChoices(uint8_t sound);

struct SoundKeyLabel {
    uint8_t key;
    std::string text; // empty texts are not drawn
    bool operator==(const SoundKeyLabel& o) const { return key == o.key && text == o.text; }
};

// The labels of the sound keyboard, in the order they are added: "R" on the root key; in mode 0
// for every map slot the map's digit on its high key (empty when the sound is not in that map);
// in mode n "H" on map n's high key and "O" on the root key moved by map n's transpose.
std::vector<SoundKeyLabel> soundKeyLabels(const SoundParams& record, uint8_t sound, uint32_t mode);

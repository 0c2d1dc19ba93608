#pragma once
// What the preset keyboard shows for one preset: which sound of the left and the right map plays
// on which key, drawn by the preset's keyboard mode. The keyboard window copies this picture into
// its colour layers and label stacks at every paint.
//
// Threads: any (pure functions over records the caller holds).

#include "instrument/Records.h"
#include "widgets/Colours.h"
#include "widgets/KeyZone.h"
#include "widgets/KeyboardModel.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

struct PresetKeyLabel {
    uint8_t key; // 0..96; the keyboard draws only the labels of keys 36..96
    std::string text;
    Rgb colour;
    bool middle; // stacked from the key's middle instead of its bottom
};

struct PresetKeyPicture {
    static constexpr int kKeys = kHighestKey - kLowestKey + 1;
    std::array<Rgb, kKeys> upper {}; // by key - 36
    std::array<Rgb, kKeys> lower {};
    std::vector<PresetKeyLabel> labels; // in the order they were added
    Rgb upperAt(int key) const { return upper[size_t(key - kLowestKey)]; }
    Rgb lowerAt(int key) const { return lower[size_t(key - kLowestKey)]; }
};

// The zones one map (map byte m, bank byte b) of a preset contributes: each sound of the map's
// half whose transpose in slot m is not NotInMap, whose hi key there is at most 126, that holds a
// sample and, with a bound, whose hi key is at least the bound. A map byte above 7 gives none.
std::vector<KeyZone> collectMapZones(
    uint8_t map, uint8_t bank, const SoundParams (&sounds)[kSoundCount], std::optional<uint8_t> lowerBound = {});

// A sorted left-map list cut at split point P: entries below P stay; the first entry at or above
// P ends at P - 1 and stays unless that equals the last hi key kept; the rest are dropped. With
// P = 0 nothing stays.
std::vector<KeyZone> cutAtSplitPoint(const std::vector<KeyZone>& sorted, uint8_t splitPoint);

// The whole picture for `preset`: plain keys, coloured by the mode's zones, with their labels.
// A keyboard mode above 8 shows plain keys and no labels.
PresetKeyPicture presetKeyPicture(const PresetParams& preset, const SoundParams (&sounds)[kSoundCount]);

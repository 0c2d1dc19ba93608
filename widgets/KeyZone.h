#pragma once
// Key zones of the map and preset keyboards: each sound of a map plays from just above the hi key
// of the sound below it up to its own hi key.
//
// Threads: any (pure functions).

#include <cstdint>
#include <vector>

// One entry of a zone list.
struct KeyZone {
    uint8_t hiKey = 0; // the sound's hi key in the map shown, 0..255
    uint8_t sound = 0; // sound index 0..15
};

// List order: ascending by hi key, equal hi keys ascending by sound.
bool operator<(const KeyZone& a, const KeyZone& b);
void sortKeyZones(std::vector<KeyZone>& zones);

// The keys one entry of a sorted list covers: firstKey..lastKey inclusive, none when lastKey is
// below firstKey. The first zone starts at key 0, each later one at min(previous hi key, 96) + 1.
struct KeyZoneSpan {
    KeyZone zone;
    int firstKey = 0;
    int lastKey = 0;
    bool empty() const { return lastKey < firstKey; }
};
std::vector<KeyZoneSpan> walkKeyZones(const std::vector<KeyZone>& sorted);

#pragma once
// The key zones of a map: which of its sounds plays on which key, as the map keyboard colours
// and labels them and as a press on a key finds the sound to show.
//
// Threads: pure functions of their arguments; callers copy the records under the image lock.

#include "instrument/Records.h"
#include "widgets/KeyZone.h"

#include <cstdint>
#include <vector>

class KeyboardModel;

// The sounds of the map's half that take part in it (transpose not NotInMap; nothing else is
// tested), as {hi key, sound}, sorted.
std::vector<KeyZone> buildMapKeyZones(const SoundParams* sounds, uint8_t map);

// The sound whose zone holds `key` (the first such entry), or -1.
int soundAtKey(const std::vector<KeyZone>& sorted, int key);

// Colours keys 36..96 by the zones (black keys 50 darker) and puts each entry's number, black,
// at the foot of key min(hi key, 96). Starts from plain white and black keys.
void paintKeyZones(KeyboardModel& keyboard, const std::vector<KeyZone>& sorted);

/*
 * Builds the key zones of one map and uses them twice: to find the sound under a pressed key and
 * to colour and label the map keyboard. A map's zones are the eight sounds of its half, taken from
 * `firstSoundOfMap` onward, that have a transpose other than `NotInMap` in the map's slot. Each
 * zone is kept as {hi key, sound} and sorted. Both readers take key ranges from `walkKeyZones`
 * over that sorted list.
 */
#include "map/MapZones.h"

#include "map/MapScaling.h"
#include "widgets/Colours.h"
#include "widgets/KeyboardModel.h"

#include <algorithm>
#include <string>

std::vector<KeyZone> buildMapKeyZones(const SoundParams* sounds, uint8_t map)
{
    std::vector<KeyZone> zones;
    const int first = firstSoundOfMap(map);
    const int slot = mapSlot(map);
    // Eight sounds per map half, read at the map's own slot within each sound.
    for (int s = first; s < first + 8; ++s) {
        if (sounds[s].transposeMap(slot) == NotInMap)
            continue;
        zones.push_back({ sounds[s].hiKeyMap(slot), uint8_t(s) });
    }
    sortKeyZones(zones);
    return zones;
}

int soundAtKey(const std::vector<KeyZone>& sorted, int key)
{
    for (const KeyZoneSpan& span : walkKeyZones(sorted))
        if (key >= span.firstKey && key <= span.lastKey)
            return span.zone.sound;
    // No zone holds the key, for example when every sound is `NotInMap`.
    return -1;
}

void paintKeyZones(KeyboardModel& keyboard, const std::vector<KeyZone>& sorted)
{
    keyboard.resetKeyColours();
    for (const KeyZoneSpan& span : walkKeyZones(sorted)) {
        // The `& 15` keeps the colour index in 0..15 whatever the sound number.
        const Rgb colour = soundColours[span.zone.sound & 15];
        // Zones reach down to key 0 and up to 255; only the keys on screen are coloured.
        const int from = std::max(span.firstKey, kLowestKey);
        const int to = std::min(span.lastKey, kHighestKey);
        for (int key = from; key <= to; ++key) {
            // Black keys get the zone's colour darkened by 50, so they stay distinct from their
            // white neighbours.
            const Rgb c = isBlackKey(key) ? darkened(colour, 50) : colour;
            keyboard.m_upper_colours[uint8_t(key)] = c;
            keyboard.m_lower_colours[uint8_t(key)] = c;
        }
        // A zone whose hi key lies above the screen is labelled on the top key, so its 1-based
        // sound number still shows.
        keyboard.addLabel(
            uint8_t(std::min<int>(span.zone.hiKey, kHighestKey)), std::to_string(span.zone.sound + 1), kBlack, false);
    }
}

/*
 * Builds a keyboard picture of a preset, showing which sound plays on each key in an upper and a
 * lower row, with labels. collectMapZones gathers one zone (hi key, sound) per playable sound of a
 * map. Zones are sorted and cut at the split point where needed. paintZones turns them into key
 * spans through walkKeyZones, colours the keys the keyboard has and labels each zone at its top
 * key. presetKeyPicture chooses the maps, rows and split handling by keyboard mode.
 */
#include "preset/PresetZones.h"

#include <algorithm>

namespace {

constexpr uint8_t kHighestHiKey = 126; // a hi key of 127 or more means the sound does not play
constexpr int kBlackKeyShade = 50;
constexpr Rgb kLabelColour { 0, 0, 0 };
constexpr Rgb kSplitColour { 255, 0, 0 };

// Bitmask of the picture rows a paint pass writes.
enum Layers { Upper = 1, Lower = 2, Both = Upper | Lower };

// Every key starts black or white in both rows, so keys no zone reaches stay plain.
PresetKeyPicture plainKeys()
{
    PresetKeyPicture picture;
    for (int key = kLowestKey; key <= kHighestKey; ++key) {
        const Rgb plain = isBlackKey(key) ? kBlack : kWhite;
        picture.upper[size_t(key - kLowestKey)] = plain;
        picture.lower[size_t(key - kLowestKey)] = plain;
    }
    return picture;
}

// Paints a sorted zone list by the key-zone walk. The spans may reach from key 0 to hi key 255;
// only keys 36..96 exist on the keyboard. With a split point, the first zone at or above it
// starts at the split point itself.
void paintZones(PresetKeyPicture& picture, const std::vector<KeyZone>& sorted, int layers, bool middle,
    std::optional<uint8_t> splitPoint = {})
{
    std::vector<KeyZoneSpan> spans = walkKeyZones(sorted);
    // The first zone reaching the split point is drawn from the split point up.
    if (splitPoint) {
        for (KeyZoneSpan& span : spans) {
            if (span.zone.hiKey >= *splitPoint) {
                span.firstKey = *splitPoint;
                break;
            }
        }
    }
    for (const KeyZoneSpan& span : spans) {
        // The modulo keeps any sound number inside soundColours.
        const Rgb colour = soundColours[span.zone.sound % kSoundCount];
        const int first = std::max(span.firstKey, kLowestKey);
        const int last = std::min(span.lastKey, kHighestKey);
        for (int key = first; key <= last; ++key) {
            const Rgb c = isBlackKey(key) ? darkened(colour, kBlackKeyShade) : colour;
            if (layers & Upper)
                picture.upper[size_t(key - kLowestKey)] = c;
            if (layers & Lower)
                picture.lower[size_t(key - kLowestKey)] = c;
        }
        // Each zone is labelled at its hi key, limited to the top key of the keyboard, with the
        // 1-based sound number.
        const uint8_t labelKey = uint8_t(std::min<int>(span.zone.hiKey, kHighestKey));
        picture.labels.push_back({ labelKey, std::to_string(span.zone.sound + 1), kLabelColour, middle });
    }
}

std::vector<KeyZone> sortedZones(std::vector<KeyZone> zones)
{
    sortKeyZones(zones);
    return zones;
}

} // namespace

std::vector<KeyZone> collectMapZones(
    uint8_t map, uint8_t bank, const SoundParams (&sounds)[kSoundCount], std::optional<uint8_t> lowerBound)
{
    std::vector<KeyZone> zones;
    // `map` is a position within a bank, so only 0..7 name a map slot.
    if (map > 7)
        return zones;
    // Bank 0 uses sounds 0..7; any other bank uses sounds 8..15.
    const int first = bank == 0 ? 0 : 8;
    for (int s = first; s < first + 8; ++s) {
        const SoundParams& sound = sounds[s];
        const uint8_t hiKey = sound.hiKeyMap(map);
        if (sound.transposeMap(map) == NotInMap || hiKey > kHighestHiKey || !(sound.sample_status & SamplePresent))
            continue;
        // `lowerBound` drops sounds whose zone ends below it; the split uses this for the right
        // map.
        if (lowerBound && hiKey < *lowerBound)
            continue;
        zones.push_back({ hiKey, uint8_t(s) });
    }
    return zones;
}

// Keeps the zones lying wholly below the split point and ends the first crossing zone at split -
// 1. With zones at hi 50 and hi 70 and split 60, the result is {50}, {59}. With split 51, the cut
// at 50 equals the last hi key, so the crossing zone is dropped.
std::vector<KeyZone> cutAtSplitPoint(const std::vector<KeyZone>& sorted, uint8_t splitPoint)
{
    std::vector<KeyZone> kept;
    if (splitPoint == 0)
        return kept; // no key lies below the split point
    uint8_t last = 0;
    for (const KeyZone& zone : sorted) {
        if (zone.hiKey < splitPoint) {
            kept.push_back(zone);
            last = zone.hiKey;
            continue;
        }
        const uint8_t cut = uint8_t(splitPoint - 1);
        if (cut != last)
            kept.push_back({ cut, zone.sound });
        break;
    }
    return kept;
}

PresetKeyPicture presetKeyPicture(const PresetParams& p, const SoundParams (&sounds)[kSoundCount])
{
    PresetKeyPicture picture = plainKeys();
    switch (p.keyboard_mode) {
    case Merge: {
        std::vector<KeyZone> zones = collectMapZones(p.left_map, p.left_map_bank, sounds);
        // The same map is collected only once, so its zones are not painted and labelled twice.
        if (p.left_map_bank != p.right_map_bank || p.left_map != p.right_map) {
            const std::vector<KeyZone> right = collectMapZones(p.right_map, p.right_map_bank, sounds);
            zones.insert(zones.end(), right.begin(), right.end());
        }
        paintZones(picture, sortedZones(std::move(zones)), Both, false);
        break;
    }
    case Split: {
        const uint8_t split = p.map_split_point;
        std::vector<KeyZone> zones
            = cutAtSplitPoint(sortedZones(collectMapZones(p.left_map, p.left_map_bank, sounds)), split);
        const std::vector<KeyZone> right = collectMapZones(p.right_map, p.right_map_bank, sounds, split);
        zones.insert(zones.end(), right.begin(), right.end());
        paintZones(picture, sortedZones(std::move(zones)), Both, false, split);
        // The split point gets its own red "S" label.
        picture.labels.push_back({ split, "S", kSplitColour, false });
        break;
    }
    case RightOnly:
        paintZones(picture, sortedZones(collectMapZones(p.right_map, p.right_map_bank, sounds)), Both, false);
        break;
    case LeftOnly:
        paintZones(picture, sortedZones(collectMapZones(p.left_map, p.left_map_bank, sounds)), Both, false);
        break;
    case Layer:
    case PositionalCrossfade:
    case VelocitySwitch:
    case VelocityCrossfade:
    case ModWheelCrossfade:
        // In the layered modes the left map fills the lower row and the right map the upper row,
        // whose labels are marked middle.
        paintZones(picture, sortedZones(collectMapZones(p.left_map, p.left_map_bank, sounds)), Lower, false);
        paintZones(picture, sortedZones(collectMapZones(p.right_map, p.right_map_bank, sounds)), Upper, true);
        break;
    default:
        break; // an unknown mode shows no zones rather than another preset's
    }
    return picture;
}

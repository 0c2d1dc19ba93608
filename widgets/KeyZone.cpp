/*
 * Sorts zones by hi key, then sound, and turns the sorted list into key ranges. Each range starts
 * one above the previous hi key, with that hi key capped at 96.
 */
#include "widgets/KeyZone.h"

#include <algorithm>

bool operator<(const KeyZone& a, const KeyZone& b)
{
    if (a.hiKey != b.hiKey)
        return a.hiKey < b.hiKey;
    return a.sound < b.sound;
}

void sortKeyZones(std::vector<KeyZone>& zones) { std::sort(zones.begin(), zones.end()); }

std::vector<KeyZoneSpan> walkKeyZones(const std::vector<KeyZone>& sorted)
{
    std::vector<KeyZoneSpan> spans;
    spans.reserve(sorted.size());
    int start = 0;
    for (const KeyZone& zone : sorted) {
        spans.push_back({ zone, start, zone.hiKey });
        start = std::min<int>(zone.hiKey, 96) + 1;
    }
    return spans;
}

/*
 * Builds the shared display texts of the sound pages from record bytes, and maps a toggle row to
 * the map index of the sound's half, from which the toggle and row labels are made.
 */
#include "sound/SoundTexts.h"

#include "instrument/Records.h"

#include <cstdio>

std::string sampleRateText(uint8_t code, const char* invalid)
{
    switch (code) {
    case Rate31250:
        return "31.250kHz";
    case Rate41667:
        return "41.667kHz";
    case Rate15625:
        return "15.625kHz";
    default:
        return invalid;
    }
}

std::string addressText(uint32_t address)
{
    char text[16];
    // The address is cut to 24 bits and padded to six digits: 0x1000400 gives "0x000400".
    std::snprintf(text, sizeof text, "0x%.6x", unsigned(address & 0xFFFFFF));
    return text;
}

std::string transposeText(uint8_t transpose)
{
    if (transpose == NotInMap)
        return "Off";
    // The int8_t cast reads bytes from 128 up as negative: 251 gives "-5".
    return std::to_string(int(int8_t(transpose)));
}

// Sound 8, row 2 gives map 10, whose label is "B".
uint8_t mapIndexOfRow(uint8_t sound, int row) { return uint8_t(sound < 8 ? row : row + 8); }

std::string mapToggleLabel(uint8_t sound, int row)
{
    static const char* const kLabels[16]
        = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G" };
    return kLabels[mapIndexOfRow(sound, row) & 15];
}

std::string mapRowLabel(uint8_t sound, int row) { return "Map " + mapToggleLabel(sound, row); }

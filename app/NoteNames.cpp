#include "app/NoteNames.h"

#include <cstdio>

namespace {

const char* const kLetters[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// A sharp is tested before its plain letter, so "C#3" reads as C sharp.
struct Prefix {
    const char* text;
    int length;
    int semitone;
};
const Prefix kPrefixes[] = {
    { "C#", 2, 1 },
    { "C", 1, 0 },
    { "D#", 2, 3 },
    { "D", 1, 2 },
    { "E", 1, 4 },
    { "F#", 2, 6 },
    { "F", 1, 5 },
    { "G#", 2, 8 },
    { "G", 1, 7 },
    { "A#", 2, 10 },
    { "A", 1, 9 },
    { "B", 1, 11 },
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads an integer as strtol does: leading blanks, one sign, digits up to the first non-digit,
// the rest ignored; no digits read as 0. Values far outside any octave (an overflow for strtol)
// are reported as out of range instead of being read.
bool readOctave(const std::string& text, size_t pos, long& value)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > 1000)
            return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

std::string getNoteName(uint8_t key)
{
    const int offset = int(key) - 24;
    // Floor division, so that the octave changes only at a C.
    const int octave = offset >= 0 ? offset / 12 : -((-offset + 11) / 12);
    char text[16];
    std::snprintf(text, sizeof text, "%s%d", kLetters[key % 12], octave);
    return text;
}

bool parseNoteName(std::string text, uint8_t& key)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const Prefix& prefix : kPrefixes) {
        if (text.compare(0, size_t(prefix.length), prefix.text) != 0)
            continue;
        if (text.size() == size_t(prefix.length))
            return false; // a bare letter is not a note name
        long octave = 0;
        if (!readOctave(text, size_t(prefix.length), octave) || octave < -2 || octave > 8)
            return false;
        key = uint8_t(prefix.semitone + 12 * (octave + 2));
        return true;
    }
    return false;
}

#pragma once
// Colours as the views compute them, free of any toolkit type so that key colouring, envelope
// curves and waveform shading can be checked without a display.

#include <algorithm>
#include <cstdint>

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    constexpr Rgb() = default;
    constexpr Rgb(uint8_t r, uint8_t g, uint8_t b)
        : red(r)
        , green(g)
        , blue(b)
    {
    }
    constexpr bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
    constexpr bool operator!=(const Rgb& o) const { return !(*this == o); }
};

constexpr Rgb kBlack { 0, 0, 0 };
constexpr Rgb kWhite { 255, 255, 255 };

// Each of red, green and blue lowered by `amount`, never below 0 (darker keys and release curves).
constexpr Rgb darkened(Rgb c, int amount)
{
    return Rgb(static_cast<uint8_t>(std::max(0, c.red - amount)), static_cast<uint8_t>(std::max(0, c.green - amount)),
        static_cast<uint8_t>(std::max(0, c.blue - amount)));
}

// One colour per sound 0..15, shared by the keyboards and the envelope graphs.
inline constexpr Rgb soundColours[16] = {
    { 255, 0, 0 },
    { 255, 255, 0 },
    { 0, 255, 0 },
    { 155, 155, 255 },
    { 0, 255, 255 },
    { 255, 128, 0 },
    { 128, 128, 0 },
    { 128, 128, 128 },
    { 0, 0, 255 },
    { 255, 0, 255 },
    { 245, 162, 137 },
    { 216, 167, 206 },
    { 183, 211, 171 },
    { 236, 175, 147 },
    { 255, 232, 179 },
    { 235, 248, 250 },
};

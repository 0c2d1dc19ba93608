#pragma once
// Rules every window of the program follows that need no window: where a top-level window opens
// and how large it may be, and what a typed number field takes. Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>

// A rectangle on the screen, in pixels: a window's frame (decorations included), or the part of
// a display that windows may use.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool contains(const ScreenRect& r) const
    {
        return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
    }
};

// Where a top-level window of frame size width x height opens: centred over `owner` (the main
// window's frame, when that is shown), otherwise over `area` (the display's client area); never
// larger than `area`, and moved into it wherever the centred place would reach past one of its
// edges, so that title bar, close box and every border can be reached.
ScreenRect placeTopLevel(int width, int height, const std::optional<ScreenRect>& owner, const ScreenRect& area);

// What a typed number field takes from its text: a decimal integer with an optional sign, blanks
// allowed around it, clamped to min..max (so a huge number gives the nearest limit). Any other
// text (letters, a fraction, nothing at all) is not a number: nullopt, and the field keeps its value.
std::optional<int32_t> parseNumberField(const std::string& text, int32_t min, int32_t max);

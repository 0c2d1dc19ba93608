/*
 * Geometry and input rules for any window. placeTopLevel shrinks a frame to the usable area,
 * centres it over the owner or the area, then pushes it inside the area. parseNumberField accepts
 * only a blank-padded signed decimal and clamps it into the given range.
 */
#include "app/WindowRules.h"

#include <algorithm>
#include <cctype>

ScreenRect placeTopLevel(int width, int height, const std::optional<ScreenRect>& owner, const ScreenRect& area)
{
    ScreenRect r;
    // An empty area is treated as 1 pixel wide or high.
    r.width = std::clamp(width, 1, std::max(area.width, 1));
    r.height = std::clamp(height, 1, std::max(area.height, 1));
    const ScreenRect& over = owner ? *owner : area;
    // An odd difference leaves the spare pixel below and to the right, below zero too.
    auto centred = [](int start, int extent, int size) {
        // Halves rounding toward minus infinity. For example, start 0, extent 100 and size 51 give
        // 24, while extent 10 and size 13 give -2.
        const int64_t twice = 2 * int64_t(start) + extent - size;
        return int(twice >= 0 ? twice / 2 : -((-twice + 1) / 2));
    };
    r.x = centred(over.x, over.width, r.width);
    r.y = centred(over.y, over.height, r.height);
    r.x = std::clamp(r.x, area.x, area.x + area.width - r.width);
    r.y = std::clamp(r.y, area.y, area.y + area.height - r.height);
    return r;
}

std::optional<int32_t> parseNumberField(const std::string& text, int32_t min, int32_t max)
{
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [&](size_t k) { return std::isspace(static_cast<unsigned char>(text[k])) != 0; };
    while (i < n && blank(i))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t digitsFrom = i;
    // Saturates far beyond any field's range: the clamp below gives the limit.
    int64_t magnitude = 0;
    // Even 2^40 times 10 plus 9 fits in int64, so the loop cannot overflow.
    constexpr int64_t kSaturated = int64_t(1) << 40;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kSaturated);
        ++i;
    }
    if (i == digitsFrom)
        return std::nullopt;
    while (i < n && blank(i))
        ++i;
    if (i != n)
        return std::nullopt;
    const int64_t value = negative ? -magnitude : magnitude;
    // Limits given in either order work. For example, " -7 " with 0..100 gives 0, while "12a" and
    // "+" give nullopt.
    return int32_t(std::clamp<int64_t>(value, std::min(min, max), std::max(min, max)));
}

/*
 * Tests where a top-level window of a given size opens, and how a number field's text becomes a
 * value. A window is centred on its owner's frame, or on the display's area when there is no
 * owner. It is then shrunk and moved to lie inside that area, and each case also checks that the
 * area contains the result.
 */
#include "app/WindowRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Prints a rect as "x,y wxh" so that a failed containment check shows where the window was placed.
static std::ostream& operator<<(std::ostream& out, const ScreenRect& r)
{
    return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

TEST(WindowRules, ATopLevelWindowOpensWhollyOnTheDisplay)
{
    const ScreenRect large { 0, 0, 1280, 1024 };
    const ScreenRect small { 0, 0, 1024, 768 };
    const ScreenRect main { 131, 159, 1017, 730 }; // the main window's frame, centred on the large display
    struct Case {
        const char* what;
        int width, height;
        std::optional<ScreenRect> owner;
        ScreenRect area;
        ScreenRect expected;
    };
    // Over main, x = 131 + (1017 - 415) / 2 = 432 and y = 159 + 311 / 2 = 314, each half rounded
    // down. Past the right edge, 1000 + 345 = 1345 is pulled back to 1280 - 327 = 953. A size of 0
    // or less becomes 1, centred at (1024 - 1) / 2 = 511.
    const Case cases[] = {
        { "over the main window", 415, 419, main, large, { 432, 314, 415, 419 } },
        { "on the display when the main window is not shown", 415, 419, std::nullopt, large, { 432, 302, 415, 419 } },
        { "a display with a panel: inside its client area", 400, 300, std::nullopt, { 0, 30, 1024, 738 },
            { 312, 249, 400, 300 } },
        { "an odd difference: the spare pixel after", 10, 10, ScreenRect { 0, 0, 15, 15 }, large, { 2, 2, 10, 10 } },
        { "the main window moved past the left and top edges", 327, 282, ScreenRect { -900, -600, 1017, 730 }, large,
            { 0, 0, 327, 282 } },
        { "the main window moved past the right and bottom edges", 327, 282, ScreenRect { 1000, 900, 1017, 730 }, large,
            { 953, 742, 327, 282 } },
        { "wider than the display: fitted to it", 1027, 270, main, small, { 0, 389, 1024, 270 } },
        { "larger than the display both ways", 2000, 1500, std::nullopt, small, { 0, 0, 1024, 768 } },
        { "a second display to the right", 400, 300, std::nullopt, { 1280, 0, 1024, 768 }, { 1592, 234, 400, 300 } },
        { "a degenerate size still gets a pixel", 0, -5, std::nullopt, small, { 511, 383, 1, 1 } },
    };
    for (const Case& c : cases) {
        const ScreenRect placed = placeTopLevel(c.width, c.height, c.owner, c.area);
        EXPECT_EQ(placed, c.expected) << c.what;
        EXPECT_TRUE(c.area.contains(placed)) << c.what << ": " << placed;
    }
}

TEST(WindowRules, ANumberFieldTakesOnlyANumber)
{
    struct Case {
        const char* text;
        std::optional<int32_t> expected;
    };
    // The loop editor's "Sustain Loop End" takes 2132 to 83334 here.
    const Case cases[] = {
        { "6865", 6865 },
        { "  7000 ", 7000 },
        { "+2500", 2500 },
        { "83334", 83334 },
        { "83335", 83334 },
        { "99999999999999999999999999", 83334 },
        { "-5", 2132 },
        { "-99999999999999999999999999", 2132 },
        { "0", 2132 },
        { "abc", std::nullopt },
        { "12abc", std::nullopt },
        { "abc12", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "-", std::nullopt },
        { "+ 5", std::nullopt },
        { "1.5", std::nullopt },
        { "1e3", std::nullopt },
        { "0x10", std::nullopt },
        { "1 2", std::nullopt },
    };
    // Leading and trailing spaces and one sign are accepted. A space after the sign, a point, an
    // exponent or a hex prefix gives no value. Numbers outside 2132 to 83334, however long, are
    // clamped to the nearer end.
    for (const Case& c : cases)
        EXPECT_EQ(parseNumberField(c.text, 2132, 83334), c.expected) << '"' << c.text << '"';
    // With the full int32 range as the limits, both extremes come back exactly.
    EXPECT_EQ(parseNumberField("-2147483648", INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(parseNumberField("2147483647", INT32_MIN, INT32_MAX), INT32_MAX);
}

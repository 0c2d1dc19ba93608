#include "widgets/EnvelopeGraph.h"

#include <gtest/gtest.h>

#include <vector>

// Printed in failure messages.
std::ostream& operator<<(std::ostream& os, const PicPoint& p) { return os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using Points = std::vector<PicPoint>;

EnvelopeCurve curve(
    uint8_t a, uint8_t d, uint8_t s, uint8_t r, uint8_t r2, int16_t peak = 255, Rgb colour = { 200, 50, 90 })
{
    EnvelopeCurve c;
    c.attack = a;
    c.decay = d;
    c.sustain = s;
    c.release = r;
    c.release2 = r2;
    c.peak = peak;
    c.colour = colour;
    return c;
}

// Points at x = x0, x0 + step, ... with the given ys.
Points run(int x0, int step, std::vector<int> ys)
{
    Points p;
    for (int y : ys) {
        p.push_back({ x0, y });
        x0 += step;
    }
    return p;
}

Points concat(Points a, const Points& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// W 385 (step 2.0), height 100: top 4, curve height 96, baseline 100.
TEST(EnvelopeGraph, WorkedExample)
{
    const Rgb colour { 200, 50, 90 };
    const auto segments = envelopePolylines({ curve(4, 10, 128, 4, 4) }, 385, 100);
    ASSERT_EQ(segments.size(), 5u);

    EXPECT_EQ(segments[0].points, (Points { { 4, 100 }, { 4, 100 }, { 6, 52 }, { 8, 24 }, { 10, 4 } }));
    EXPECT_EQ(segments[1].points, concat({ { 10, 4 } }, run(10, 2, { 14, 22, 29, 35, 40, 45, 48, 51, 52, 52 })));
    EXPECT_EQ(segments[2].points, concat({ { 28, 52 } }, run(28, 2, std::vector<int>(10, 52))));
    const Points release = concat({ { 46, 52 } }, run(46, 2, { 73, 88, 97, 100 }));
    EXPECT_EQ(segments[3].points, release);
    EXPECT_EQ(segments[4].points, release);

    for (int i : { 0, 1, 2, 4 })
        EXPECT_EQ(segments[i].colour, colour) << i;
    EXPECT_EQ(segments[3].colour, Rgb(130, 0, 20)) << "second release 70 darker, floor 0";
}

// Segments of one curve at W 385, H 100, by kind.
struct Shape {
    Points attack, decay, sustain, release2, release;
};

Shape shapeOf(const EnvelopeCurve& c)
{
    const auto s = envelopePolylines({ c }, 385, 100);
    return { s.at(0).points, s.at(1).points, s.at(2).points, s.at(3).points, s.at(4).points };
}

TEST(EnvelopeGraph, InstantAttackRisesAtTheStart)
{
    for (uint8_t a : { 0, 1 }) {
        const Shape s = shapeOf(curve(a, 10, 128, 4, 4));
        EXPECT_EQ(s.attack, (Points { { 4, 100 }, { 4, 4 } })) << int(a);
        EXPECT_EQ(s.decay.front(), (PicPoint { 4, 4 }));
        EXPECT_EQ(s.decay[1], (PicPoint { 4, 14 })) << "the decay starts at the same x";
    }
}

TEST(EnvelopeGraph, DecayRatesOf63AndAbove)
{
    // 63: flat for 63 steps at full height, no sustain, releases fall from full height.
    Shape s = shapeOf(curve(4, 63, 128, 4, 4));
    EXPECT_EQ(s.decay, concat({ { 10, 4 } }, run(10, 2, std::vector<int>(63, 4))));
    EXPECT_EQ(s.sustain, (Points { { 134, 4 } }));
    EXPECT_EQ(s.release, concat({ { 134, 4 } }, run(134, 2, { 4 + 96 - 54, 4 + 96 - 24, 4 + 96 - 6, 100 })));

    // 64: flat too, but the sustain is drawn and the releases start from the sustain level.
    s = shapeOf(curve(4, 64, 128, 4, 4));
    EXPECT_EQ(s.decay.size(), 64u);
    EXPECT_EQ(s.sustain, concat({ { 134, 4 } }, run(134, 2, std::vector<int>(10, 4))));
    EXPECT_EQ(s.release, concat({ { 152, 4 } }, run(152, 2, { 4 + 96 - 27, 4 + 96 - 12, 4 + 96 - 3, 100 })));
}

TEST(EnvelopeGraph, ShortDecayAndNoSustain)
{
    // Rates below 3 decay over 3 steps; sustain 0 draws no sustain segment.
    const Shape s = shapeOf(curve(4, 1, 0, 2, 0));
    EXPECT_EQ(s.decay, concat({ { 10, 4 } }, run(10, 2, { 100 - 42, 100 - 10, 100 })));
    EXPECT_EQ(s.sustain, (Points { { 14, 100 } }));
    EXPECT_EQ(s.release2, (Points { { 14, 100 } })) << "rate 0 draws nothing";
    EXPECT_EQ(s.release, concat({ { 14, 100 } }, run(14, 2, { 100, 100 })));
}

TEST(EnvelopeGraph, ReleaseEndsOfTheScale)
{
    const Shape s = shapeOf(curve(4, 10, 128, 1, 63));
    EXPECT_EQ(s.release, (Points { { 46, 52 }, { 46, 100 } })) << "rate 1 drops at once";
    EXPECT_EQ(s.release2, (Points { { 46, 52 }, { 384, 52 } })) << "rate 63 runs flat to the right edge";
}

TEST(EnvelopeGraph, PeakShiftsAndStacking)
{
    // Peak 0: every point on the baseline.
    for (const auto& seg : envelopePolylines({ curve(4, 10, 128, 4, 4, 0) }, 385, 100))
        for (const PicPoint& p : seg.points)
            EXPECT_EQ(p.y, 100);

    // Negative peak hangs from the top: levels grow downwards from y = top.
    const Shape hanging = shapeOf(curve(4, 10, 128, 4, 4, -255));
    EXPECT_EQ(hanging.attack, (Points { { 4, 4 }, { 4, 4 }, { 6, 52 }, { 8, 80 }, { 10, 100 } }));

    // Half peak: levels scaled by 127/255 and truncated.
    EXPECT_EQ(shapeOf(curve(4, 10, 128, 4, 4, 127)).attack[4], (PicPoint { 10, 100 - 47 }));

    // The second curve is 4 pixels lower; yShift shortens the curve keeping its top; xShift moves it right.
    EnvelopeCurve shifted = curve(4, 10, 128, 4, 4);
    shifted.xShift = 2;
    shifted.yShift = 1;
    const auto both = envelopePolylines({ curve(4, 10, 128, 4, 4), shifted }, 385, 100);
    ASSERT_EQ(both.size(), 10u);
    // Second curve: top 8, height 92, baseline 100, x0 12.
    EXPECT_EQ(both[5].points, (Points { { 12, 100 }, { 12, 100 }, { 14, 54 }, { 16, 28 }, { 18, 8 } }));
}

TEST(EnvelopeGraph, PictureIsBlackWithThreeStrokesPerSegment)
{
    Picture empty = envelopePicture({}, 385, 100);
    ASSERT_EQ(empty.size(), 1u);
    const PicRect& back = std::get<PicRect>(empty[0]);
    EXPECT_EQ(back.width, 385);
    EXPECT_EQ(back.height, 100);
    EXPECT_EQ(*back.brush, kBlack);

    // One curve with release2 0: four drawable segments (the lone point draws nothing).
    const Picture p = envelopePicture({ curve(4, 10, 128, 4, 0) }, 385, 100);
    ASSERT_EQ(p.size(), 1u + 4 * 3);
    const auto& left = std::get<PicPolyline>(p[1]);
    const auto& middle = std::get<PicPolyline>(p[2]);
    const auto& below = std::get<PicPolyline>(p[3]);
    EXPECT_EQ(left.points[4], (PicPoint { 9, 4 }));
    EXPECT_EQ(middle.points[4], (PicPoint { 10, 4 }));
    EXPECT_EQ(below.points[4], (PicPoint { 10, 5 }));
}

} // namespace

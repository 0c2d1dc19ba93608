/*
 * Tests the WaveView helpers that turn sample positions into pixels, build the trace heights,
 * compose the wave picture and step the zoom. Parameterised cases check wavePixel against
 * waveScale; the picture tests pull lines, rectangles and the trace polyline out of the Picture
 * item list. The zoom test feeds each returned scroll unit back in as the next anchor, so the
 * steps chain from zoom 1 down to 1/32 and back.
 */
#include "widgets/WaveView.h"

#include "instrument/Records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drawing width, wave length in words, marker position in words, and the expected pixel x.
struct PixelCase {
    uint32_t width, length, position;
    int x;
};

// Names a case by its inputs only; EXPECT_EQ already prints the expected and actual x.
std::ostream& operator<<(std::ostream& os, const PixelCase& c)
{
    return os << "W " << c.width << " L " << c.length << " p " << c.position;
}

class WavePixel : public ::testing::TestWithParam<PixelCase> { };

TEST_P(WavePixel, PositionMapsToTruncatedPixel)
{
    const PixelCase& c = GetParam();
    EXPECT_EQ(wavePixel(c.position, waveScale(c.width, c.length)), c.x);
}

// Worked case: W 570, L 1140 gives scale 0.5, so word 500 lands on pixel 250. With L 1000 the
// float scale is a little under 0.57, so 500 maps to 284.99 and truncates to 284. Word 200000 maps
// to 100000, which as a 16-bit coordinate becomes 100000 - 65536.
const PixelCase kPixelCases[] = {
    { 570, 1140, 500, 250 }, // zoom 1
    { 2280, 1140, 500, 1000 }, // zoom 1/4
    { 570, 1000, 500, 284 }, // float scale just below 0.57
    { 570, 1140, 0, 0 }, // a marker of 0
    { 570, 1140, 1200, 600 }, // beyond the length: beyond the width
    { 570, 1140, 200000, 100000 - 65536 }, // far beyond: wraps as a 16-bit coordinate
};

INSTANTIATE_TEST_SUITE_P(Markers, WavePixel, ::testing::ValuesIn(kPixelCases));

TEST(WaveView, TraceIndexStaysOnTheData)
{
    // The index is clamped to length - 1, so 10.0 and even 1e12 give 9, never 10.
    EXPECT_EQ(traceIndex(0.0f, 10), 0u);
    EXPECT_EQ(traceIndex(9.99f, 10), 9u);
    EXPECT_EQ(traceIndex(10.0f, 10), 9u);
    EXPECT_EQ(traceIndex(1e12f, 10), 9u);

    // Zoomed in 32 times on a 950-pixel view, the float position of these lengths overshoots the
    // length (12345 by two words). Reads stay inside the words (the sanitizer build checks it) and
    // the last pixel shows the last word.
    for (uint32_t length : { 1000u, 3u, 7777u, 12345u }) {
        // Every word is silence except the last, so a full-scale last pixel shows the clamped read
        // reached the final word.
        std::vector<uint16_t> words(length, kSilence);
        words.back() = 4095;
        WaveView v;
        v.m_data_au16 = words.data();
        v.m_length_u32 = length;
        v.m_width_u32 = 950 * 32;
        v.m_height_u32 = 170;
        const std::vector<uint16_t> ys = traceYs(v, v.m_width_u32 - 1);
        ASSERT_EQ(ys.size(), v.m_width_u32);
        // Height 170 puts the centre at 85; 4095 rises by trunc(2047/4096 * 170) = 84, giving y 1.
        EXPECT_EQ(ys.back(), 85 - 84) << length;
    }
}

TEST(WaveView, TraceHeights)
{
    const uint16_t words[4] = { 2048, 4095, 0, 3072 };
    WaveView v;
    v.m_data_au16 = words;
    v.m_length_u32 = 4;
    v.m_width_u32 = 4;
    v.m_height_u32 = 185;
    // Centre 92; 4095 at 92 - trunc(2047/4096 * 185) = 0; 0 at 92 + 92; 3072 at 92 - 46.
    EXPECT_EQ(traceYs(v, 3), (std::vector<uint16_t> { 92, 0, 184, 46 }));
}

// Keeps picture order, so the centre line comes first and the six markers follow it.
std::vector<PicLine> linesOf(const Picture& p)
{
    std::vector<PicLine> lines;
    for (const PicItem& item : p)
        if (const auto* l = std::get_if<PicLine>(&item))
            lines.push_back(*l);
    return lines;
}

// Returns the first polyline, or nullptr when the picture has no trace.
const PicPolyline* traceOf(const Picture& p)
{
    for (const PicItem& item : p)
        if (const auto* t = std::get_if<PicPolyline>(&item))
            return t;
    return nullptr;
}

// Sets the initial size equal to the current size, so zooming back out to 1 restores 570 by 185.
WaveView view570(uint32_t length, const uint16_t* data)
{
    WaveView v;
    v.m_initial_width_u32 = v.m_width_u32 = 570;
    v.m_initial_height_u32 = v.m_height_u32 = 185;
    v.m_length_u32 = length;
    v.m_data_au16 = data;
    return v;
}

TEST(WaveView, EmptyViewIsBlackWithACentreLine)
{
    const uint16_t words[1] = { 4095 };
    // Length 0 with data present still gives only the background and the centre line, which spans
    // the full width.
    const Picture p = wavePicture(view570(0, words), 0, 569);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(*std::get<PicRect>(p[0]).brush, kBlack);
    const PicLine& centre = std::get<PicLine>(p[1]);
    EXPECT_EQ(centre.y1, 92);
    EXPECT_EQ(centre.y2, 92);
    EXPECT_EQ(centre.x2, 570);
    EXPECT_EQ(centre.pen, kWaveGreen);
}

TEST(WaveView, ShadingMarkersAndTraceByMode)
{
    std::vector<uint16_t> words(1140, kSilence);
    WaveView v = view570(1140, words.data());
    // At scale 0.5 these words map to start 250, end 500, sustain 300 and 400, release 350 and
    // 450.
    v.m_start_u32 = 500;
    v.m_end_u32 = 1000;
    v.m_sustain_start_u32 = 600;
    v.m_sustain_end_u32 = 800;
    v.m_release_start_u32 = 700;
    v.m_release_end_u32 = 900;

    struct ModeCase {
        uint32_t mode;
        std::vector<std::pair<int, Rgb>> shades; // left x and colour of each shaded region
    };
    // Modes 0 and 7 draw no shading; modes 2 and 3 add a 100-pixel band after the start-to-end
    // shade.
    const ModeCase modes[] = {
        { 0, {} },
        { 1, { { 250, kWaveShade } } },
        { 2, { { 250, kWaveShade }, { 300, kWaveSustainShade } } },
        { 3, { { 250, kWaveShade }, { 350, kWaveReleaseShade } } },
        { 7, {} },
    };
    for (const ModeCase& m : modes) {
        v.m_view_mode_u32 = m.mode;
        const Picture p = wavePicture(v, 0, 569);
        std::vector<PicRect> shades;
        for (size_t i = 1; i < p.size(); ++i)
            if (const auto* r = std::get_if<PicRect>(&p[i]))
                shades.push_back(*r);
        ASSERT_EQ(shades.size(), m.shades.size()) << m.mode;
        for (size_t i = 0; i < shades.size(); ++i) {
            EXPECT_EQ(shades[i].x, m.shades[i].first);
            // The start-to-end shade covers 250 to 500; each sustain or release band is 100 wide.
            EXPECT_EQ(shades[i].width, m.shades[i].first == 250 ? 250 : 100);
            EXPECT_EQ(shades[i].height, 185);
            EXPECT_EQ(*shades[i].brush, m.shades[i].second);
        }
        // Centre line and all six markers in every mode.
        const std::vector<PicLine> lines = linesOf(p);
        ASSERT_EQ(lines.size(), 7u);
        // Marker order after the centre line: start, end, sustain start, sustain end, release
        // start, release end.
        const int xs[6] = { 250, 500, 300, 400, 350, 450 };
        const Rgb colours[6] = { kWaveRed, kWaveRed, kWaveYellow, kWaveYellow, kWaveGreen, kWaveGreen };
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(lines[i + 1].x1, xs[i]);
            EXPECT_EQ(lines[i + 1].x2, xs[i]);
            EXPECT_EQ(lines[i + 1].y2, 185);
            EXPECT_EQ(lines[i + 1].pen, colours[i]);
        }
        ASSERT_NE(traceOf(p), nullptr);
    }

    // No data: markers and shading, no trace.
    v.m_data_au16 = nullptr;
    v.m_view_mode_u32 = 1;
    const Picture p = wavePicture(v, 0, 569);
    EXPECT_EQ(traceOf(p), nullptr);
    EXPECT_EQ(linesOf(p).size(), 7u);
}

TEST(WaveView, TraceCoversTheVisiblePixelsOnly)
{
    std::vector<uint16_t> words(kSlotWords, kSilence);
    WaveView v = view570(kSlotWords, words.data());
    const Picture whole = wavePicture(v, 0, 569);
    const PicPolyline* t = traceOf(whole);
    ASSERT_NE(t, nullptr);
    // At zoom 1 each of the 570 pixels gets one point, plus the leading (0, 92).
    ASSERT_EQ(t->points.size(), 571u) << "(0, H/2), then one point per pixel";
    EXPECT_EQ(t->points[0], (PicPoint { 0, 92 }));
    EXPECT_EQ(t->points[1], (PicPoint { 0, 92 }));
    EXPECT_EQ(t->points.back(), (PicPoint { 569, 92 }));

    // Zoomed 32 times, a visible range of 1000 to 1569 gives a trace from 999 to 1570, one pixel
    // beyond each edge.
    v.m_width_u32 = 570 * 32;
    const Picture zoomed = wavePicture(v, 1000, 1569);
    t = traceOf(zoomed);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->points.front().x, 999);
    EXPECT_EQ(t->points.back().x, 1570);
}

TEST(WaveView, ZoomLevels)
{
    WaveView v = view570(1140, nullptr);
    int scroll = 0;
    struct Step {
        float zoom;
        uint32_t width, height;
        int scroll;
    };
    // Six zoom-ins from 1 with the view at scroll unit 3: the fifth reaches 1/32, the sixth stops.
    const Step in[] = {
        { 0.5f, 1140, 170, 6 },
        { 0.25f, 2280, 170, 12 },
        { 0.125f, 4560, 170, 24 },
        { 0.0625f, 9120, 170, 48 },
        { 0.03125f, 18240, 170, 96 },
    };
    // Each zoom-in doubles the width and the scroll unit, and keeps the height at 170 while
    // zoomed, e.g. 3 becomes 6 at zoom 1/2.
    int at = 3;
    for (const Step& s : in) {
        ASSERT_TRUE(applyZoomIn(v, at, scroll));
        EXPECT_EQ(v.m_zoom_f32, s.zoom);
        EXPECT_EQ(v.m_width_u32, s.width);
        EXPECT_EQ(v.m_height_u32, s.height);
        EXPECT_EQ(scroll, s.scroll);
        at = scroll;
    }
    // At 1/32 a further zoom-in returns false and leaves the width at 18240.
    EXPECT_FALSE(applyZoomIn(v, at, scroll));
    EXPECT_EQ(v.m_width_u32, 18240u);

    // Five zoom-outs back to 1; the last one restores the full height.
    const Step out[] = {
        { 0.0625f, 9120, 170, 48 },
        { 0.125f, 4560, 170, 24 },
        { 0.25f, 2280, 170, 12 },
        { 0.5f, 1140, 170, 6 },
        { 1.0f, 570, 185, 3 },
    };
    for (const Step& s : out) {
        // Each zoom-out halves the width and scroll unit; reaching zoom 1 restores the height to
        // 185.
        applyZoomOut(v, at, scroll);
        EXPECT_EQ(v.m_zoom_f32, s.zoom);
        EXPECT_EQ(v.m_width_u32, s.width);
        EXPECT_EQ(v.m_height_u32, s.height);
        EXPECT_EQ(scroll, s.scroll);
        at = scroll;
    }
    // At 1 a zoom-out restores the initial size (the owner may have changed the drawing size).
    v.m_width_u32 = 999;
    applyZoomOut(v, 0, scroll);
    EXPECT_EQ(v.m_width_u32, 570u);
    EXPECT_EQ(v.m_zoom_f32, 1.0f);

    // Two zoom-ins to 1/4, then reset returns straight to zoom 1 at the initial 570 by 185.
    applyZoomIn(v, 0, scroll);
    applyZoomIn(v, 0, scroll);
    applyResetZoom(v);
    EXPECT_EQ(v.m_zoom_f32, 1.0f);
    EXPECT_EQ(v.m_width_u32, 570u);
    EXPECT_EQ(v.m_height_u32, 185u);
}

} // namespace

/*
 * Maps a waveform's word positions to pixels, builds the picture a paint draws, and steps the
 * zoom. wavePicture places shading and markers through waveScale and wavePixel, and the trace
 * through traceYs, which picks words with traceIndex. The zoom functions change only the zoom,
 * width and height, and return a scroll position for the caller to apply.
 */
#include "widgets/WaveView.h"

#include <algorithm>
#include <cmath>

float waveScale(uint32_t width, uint32_t length)
{
    // 0 instead of a division by zero.
    if (length == 0)
        return 0.0f;
    return static_cast<float>(width) / static_cast<float>(length);
}

uint16_t wavePixel(uint32_t position, float scale)
{
    // Through a 64-bit integer: a marker far beyond the length wraps like any 16-bit coordinate
    // instead of overflowing the conversion.
    const double x = static_cast<double>(position) * static_cast<double>(scale);
    return static_cast<uint16_t>(static_cast<int64_t>(x));
}

uint32_t traceIndex(float q, uint32_t length)
{
    // Accumulated float error carries q up to the length and beyond once zoomed in.
    if (q >= static_cast<float>(length))
        return length - 1;
    return std::min(static_cast<uint32_t>(q), length - 1);
}

std::vector<uint16_t> traceYs(const WaveView& view, uint32_t last)
{
    std::vector<uint16_t> ys;
    const uint32_t width = view.m_width_u32;
    const uint32_t length = view.m_length_u32;
    if (!view.m_data_au16 || length == 0 || width == 0)
        return ys;
    // Two pixels in a row may read the same word when zoomed in, or skip words when the length
    // exceeds the width.
    last = std::min(last, width - 1);
    ys.resize(static_cast<size_t>(last) + 1);
    const int half = static_cast<int>(view.m_height_u32 >> 1);
    const double height = view.m_height_u32;
    const float step = static_cast<float>(length) / static_cast<float>(width);
    float q = 0.0f;
    for (uint32_t x = 0; x <= last; ++x) {
        const int v = static_cast<int>(view.m_data_au16[traceIndex(q, length)]) - 2048;
        // For example, with height 200 and half 100: word 4095 gives v 2047, trunc(99.95) is 99, y
        // 1; word 0 gives v -2048, y 200; word 2048 gives y 100.
        ys[x] = static_cast<uint16_t>(half - static_cast<int>(std::trunc(v / 4096.0 * height)));
        q += step;
    }
    return ys;
}

Picture wavePicture(const WaveView& view, int xFrom, int xTo)
{
    const int width = static_cast<int>(view.m_width_u32);
    const int height = static_cast<int>(view.m_height_u32);
    const int half = static_cast<int>(view.m_height_u32 >> 1);
    Picture picture;
    // A filled black background covering the whole drawing size.
    picture.push_back(PicRect { 0, 0, width, height, kBlack, kBlack });
    // With no words there is no scale, so only the midline is drawn.
    if (view.m_length_u32 == 0) {
        picture.push_back(PicLine { 0, half, width, half, kWaveGreen });
        return picture;
    }

    const float scale = waveScale(view.m_width_u32, view.m_length_u32);
    auto x = [scale](uint32_t position) { return static_cast<int>(wavePixel(position, scale)); };
    auto shade = [&](uint32_t first, uint32_t second, Rgb colour) {
        const int left = x(first);
        const int regionWidth = static_cast<uint16_t>(x(second) - left);
        picture.push_back(PicRect { left, 0, regionWidth, height, colour, colour });
    };
    // The loop shading is pushed after the start-to-end shading, so it covers it where they
    // overlap.
    switch (view.m_view_mode_u32) {
    case WaveShadeStartEnd:
        shade(view.m_start_u32, view.m_end_u32, kWaveShade);
        break;
    case WaveShadeSustainLoop:
        shade(view.m_start_u32, view.m_end_u32, kWaveShade);
        shade(view.m_sustain_start_u32, view.m_sustain_end_u32, kWaveSustainShade);
        break;
    case WaveShadeReleaseLoop:
        shade(view.m_start_u32, view.m_end_u32, kWaveShade);
        shade(view.m_release_start_u32, view.m_release_end_u32, kWaveReleaseShade);
        break;
    default:
        break;
    }

    picture.push_back(PicLine { 0, half, width, half, kWaveGreen });
    const std::pair<uint32_t, Rgb> markers[6] = {
        { view.m_start_u32, kWaveRed },
        { view.m_end_u32, kWaveRed },
        { view.m_sustain_start_u32, kWaveYellow },
        { view.m_sustain_end_u32, kWaveYellow },
        { view.m_release_start_u32, kWaveGreen },
        { view.m_release_end_u32, kWaveGreen },
    };
    // All six markers are drawn whatever the mode and the on flags, over the shading and the
    // midline.
    for (const auto& [position, colour] : markers)
        picture.push_back(PicLine { x(position), 0, x(position), height, colour });

    if (!view.m_data_au16 || width <= 0 || xTo < 0 || xFrom >= width)
        return picture;
    // The trace runs through (0, H/2) and then one point per pixel; a pixel beyond each end of the
    // visible range keeps the lines that cross its edges.
    const int first = std::max(0, xFrom - 1);
    const int last = std::min(width - 1, xTo + 1);
    // q accumulates from pixel 0, so the ys are computed from 0 even when only a later part shows;
    // this keeps each pixel's y the same whatever part is painted.
    const std::vector<uint16_t> ys = traceYs(view, static_cast<uint32_t>(last));
    PicPolyline trace { {}, kWhite };
    trace.points.reserve(static_cast<size_t>(last - first) + 2);
    if (first == 0)
        trace.points.push_back({ 0, half });
    for (int px = first; px <= last; ++px)
        trace.points.push_back({ px, ys[static_cast<size_t>(px)] });
    picture.push_back(std::move(trace));
    return picture;
}

bool applyZoomIn(WaveView& view, int scrollX, int& newScrollX)
{
    // Written as a negation, so a zoom that is not a number also counts as the limit.
    if (!(view.m_zoom_f32 > 1.0f / 32.0f)) {
        newScrollX = scrollX;
        return false;
    }
    view.m_zoom_f32 /= 2.0f;
    view.m_width_u32 *= 2;
    // Room for the horizontal scroll bar.
    view.m_height_u32 = view.m_initial_height_u32 > 15 ? view.m_initial_height_u32 - 15 : 0;
    // The scroll unit keeps its pixel size, so doubling the width doubles the position: 10 at
    // width 800 becomes 20 at 1600.
    newScrollX = 2 * scrollX;
    return true;
}

void applyZoomOut(WaveView& view, int scrollX, int& newScrollX)
{
    if (view.m_zoom_f32 < 1.0f) {
        view.m_width_u32 /= 2;
        view.m_zoom_f32 *= 2.0f;
        if (view.m_zoom_f32 == 1.0f)
            view.m_height_u32 = view.m_initial_height_u32;
    } else {
        view.m_zoom_f32 = 1.0f;
        view.m_width_u32 = view.m_initial_width_u32;
        view.m_height_u32 = view.m_initial_height_u32;
    }
    // Rounds down: an odd position 21 becomes 10.
    newScrollX = scrollX / 2;
}

void applyResetZoom(WaveView& view)
{
    view.m_zoom_f32 = 1.0f;
    view.m_width_u32 = view.m_initial_width_u32;
    view.m_height_u32 = view.m_initial_height_u32;
}

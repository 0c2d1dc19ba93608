#pragma once
// The waveform view without its window: the fields its owners set, the mapping of word positions
// to pixels, the trace, the zoom levels and the picture a paint draws. WaveDisp
// (widgets/WaveDisp.h) is this model inside a scrolled window.
//
// Threads: GUI thread only (the functions themselves are pure).

#include "widgets/Picture.h"

#include <cstdint>
#include <vector>

// Shading drawn before the markers; any other value shades nothing.
enum WaveViewMode : uint32_t {
    WaveShadeNone = 0, // import dialog, wave generator
    WaveShadeStartEnd = 1, // start to end
    WaveShadeSustainLoop = 2, // start to end, then the sustain loop
    WaveShadeReleaseLoop = 3, // start to end, then the release loop
};

constexpr Rgb kWaveShade { 60, 60, 60 };
constexpr Rgb kWaveSustainShade { 90, 90, 0 };
constexpr Rgb kWaveReleaseShade { 0, 90, 0 };
constexpr Rgb kWaveRed { 255, 0, 0 };
constexpr Rgb kWaveYellow { 255, 255, 0 };
constexpr Rgb kWaveGreen { 0, 255, 0 };

// Owners write these fields directly; the view never changes the data or the markers.
struct WaveView {
    uint32_t m_initial_width_u32 = 0; // size given at construction: the drawing size at zoom 1
    uint32_t m_initial_height_u32 = 0;
    uint32_t m_view_mode_u32 = WaveShadeNone; // WaveViewMode
    const uint16_t* m_data_au16 = nullptr; // 12-bit words (2048 = silence), not owned; null: no trace
    uint32_t m_length_u32 = 0; // words the view spans
    uint32_t m_start_u32 = 0; // marker positions, words
    uint32_t m_end_u32 = 0;
    uint32_t m_sustain_start_u32 = 0;
    uint32_t m_sustain_end_u32 = 0;
    uint8_t m_sustain_on_u8 = 0; // kept for the loop editor; not drawn
    uint32_t m_release_start_u32 = 0;
    uint32_t m_release_end_u32 = 0;
    uint8_t m_release_on_u8 = 0; // kept for the loop editor; not drawn
    uint32_t m_width_u32 = 0; // drawing size (the scrolled area), pixels
    uint32_t m_height_u32 = 0;
    float m_zoom_f32 = 1.0f; // 1, 1/2, 1/4, 1/8, 1/16 or 1/32
};

// Horizontal scale width / length in single precision; 0 for an empty view.
float waveScale(uint32_t width, uint32_t length);
// Pixel of word position p: p * scale truncated, as 16 bits. The float scale is widened before the
// multiplication, so 570 / 1000 puts word 500 at 284, not at 285.
uint16_t wavePixel(uint32_t position, float scale);
// Word under a trace position q: q truncated, never beyond the last word (length > 0).
uint32_t traceIndex(float q, uint32_t length);
// Trace y of every pixel 0..last (inclusive, last < width) of a view with data.
std::vector<uint16_t> traceYs(const WaveView& view, uint32_t last);

// What a paint draws of the pixels xFrom..xTo (logical, inclusive); the trace is limited to them,
// the rest is cheap to draw whole.
Picture wavePicture(const WaveView& view, int xFrom, int xTo);

// Zoom steps. Each returns the horizontal scroll position (scroll units) that keeps the same part
// of the wave in view, given the current one.
// Halves the zoom down to 1/32; false (nothing changed) at 1/32.
bool applyZoomIn(WaveView& view, int scrollX, int& newScrollX);
// Doubles the zoom up to 1; at 1 restores the initial size.
void applyZoomOut(WaveView& view, int scrollX, int& newScrollX);
// Zoom 1 and the initial size.
void applyResetZoom(WaveView& view);

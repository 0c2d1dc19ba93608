#pragma once
// The envelope graph's curves as polylines: attack, decay, sustain, second release and release of
// each curve, in window pixels. EnvDisp (widgets/EnvDisp.h) draws them; the map and sound pages
// describe a curve with the instrument's envelope bytes.
//
// Threads: any (pure functions).

#include "widgets/Colours.h"
#include "widgets/Picture.h"

#include <cstdint>
#include <vector>

struct EnvelopeCurve {
    uint8_t attack = 0; // rate; 0 and 1 draw an instant rise
    uint8_t decay = 0; // rate; 63 and above: no decay
    uint8_t sustain = 0; // level 0..255 of the peak
    uint8_t release = 0; // rate; 1 instant, 63 no release, 0 not drawn
    uint8_t release2 = 0; // second release rate, same coding
    int16_t peak = 0; // height as a fraction of 255; negative hangs the curve from the top
    Rgb colour;
    uint8_t xShift = 0; // shift right, 4-pixel steps
    uint8_t yShift = 0; // raises the baseline by 4 pixels per step; the top stays
};

// One segment of a curve, drawn as a connected line.
struct EnvPolyline {
    Rgb colour;
    std::vector<PicPoint> points;
};

// Segments of every curve in list order (attack, decay, sustain, second release, release), for a
// graph of width x height pixels; the k-th curve (from 1) has its top at 4k.
std::vector<EnvPolyline> envelopePolylines(const std::vector<EnvelopeCurve>& curves, uint32_t width, uint32_t height);

// The whole graph: black, then every segment drawn three times, at offsets (-1, 0), (0, 0) and
// (0, +1), so that the curves are thick enough to see.
Picture envelopePicture(const std::vector<EnvelopeCurve>& curves, uint32_t width, uint32_t height);

#pragma once
// A view's picture as an ordered list of drawing operations in pixel coordinates. The core works
// out what a view shows (key outlines, labels, envelope segments, waveform trace); the window only
// replays the list on its device context (widgets/PictureDraw.h). Every pen is solid, 1 pixel wide.

#include "widgets/Colours.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct PicPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PicPoint& o) const { return x == o.x && y == o.y; }
};

// Rectangle covering x..x+width-1, y..y+height-1: outlined with pen, filled with brush when set.
struct PicRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Rgb pen;
    std::optional<Rgb> brush;
};

struct PicLine {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    Rgb pen;
};

// Connected line through every point, in order.
struct PicPolyline {
    std::vector<PicPoint> points;
    Rgb pen;
};

// Text whose top-left corner is at (x, y).
struct PicText {
    std::string text;
    int x = 0;
    int y = 0;
    Rgb colour;
};

using PicItem = std::variant<PicRect, PicLine, PicPolyline, PicText>;
using Picture = std::vector<PicItem>;

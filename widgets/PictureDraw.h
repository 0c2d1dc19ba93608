#pragma once
// Replays a view's picture on a device context; the paint handlers and the tests that draw into
// a bitmap share it. Also the conversions between the core's colours and the toolkit's.
//
// Threads: GUI thread only.

#include "widgets/Picture.h"

#include <wx/colour.h>

class wxDC;

inline wxColour toWxColour(Rgb c) { return wxColour(c.red, c.green, c.blue); }
inline Rgb toRgb(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

void drawPicture(wxDC& dc, const Picture& picture);

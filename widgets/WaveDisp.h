#pragma once
// The zoomable waveform view: WaveView (fields, mapping, trace, zoom levels) in a scrolled window.
// Owners set the public fields and call draw() (or Refresh() for a later repaint); the mouse wheel
// and the "+" and "-" keys zoom; when zoomed in the view scrolls horizontally.
//
// Threads: GUI thread only.

#include "widgets/WaveView.h"

#include <wx/scrolwin.h>

class wxDC;

class WaveDisp : public wxScrolledWindow, public WaveView {
public:
    // A scrolled window named "panel" of the given size, zoom 1, no data, length 0.
    WaveDisp(wxWindow* parent, const wxSize& size);
    ~WaveDisp() override;

    // Repaints the whole view now from the fields.
    void draw();
    // The paint body, into a device context already prepared for the scroll position (logical
    // coordinates); it draws the trace only where the context can show it.
    void render(wxDC& dc);
    // One zoom step each; at 1/32 zoomIn does nothing, at 1 zoomOut restores the initial size.
    void zoomIn();
    void zoomOut();
    // Zoom 1, initial size, repaint: for another sound or sample.
    void resetZoom();

private:
    void applySize(int scrollX, int scrollY);
    void onPaint(wxPaintEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    void onLeftDown(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

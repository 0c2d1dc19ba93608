#pragma once
// The envelope graph: coloured envelope curves on black. The owner empties it, adds one curve per
// envelope and calls Refresh(); the paint handler composes the whole graph into a bitmap and
// copies it to the window in one step.
//
// Threads: GUI thread only.

#include "widgets/EnvelopeGraph.h"

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <vector>

class EnvDisp : public wxScrolledWindow {
public:
    // A scrolled window named "panel" of the given size, black, with no curves.
    EnvDisp(const wxSize& size, wxWindow* parent);
    ~EnvDisp() override;

    // Empties the curve list; does not repaint.
    void clearEnvelopes();
    // Appends one curve (envelope bytes as the sound record holds them, see EnvelopeCurve); does
    // not repaint: owners call Refresh() after the last curve.
    void addEnvelope(uint8_t attack, uint8_t decay, uint8_t sustain, uint8_t release, uint8_t release2, int16_t peak,
        Rgb colour, uint8_t xShift, uint8_t yShift);

    // The graph as the paint handler copies it to the window (an invalid bitmap for an empty size).
    wxBitmap composeBitmap() const;

    uint32_t m_width_u32 = 0; // size given at construction, pixels
    uint32_t m_height_u32 = 0;
    std::vector<EnvelopeCurve> m_envelopes; // in the order added

private:
    void onPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};

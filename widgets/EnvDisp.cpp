/*
 * A black scrolled panel that draws envelope curves. addEnvelope collects curves and
 * clearEnvelopes empties the list. Each paint composes a fresh bitmap of the size given at
 * construction, through envelopePicture and drawPicture, and draws it at the scrolled origin.
 */
#include "widgets/EnvDisp.h"

#include "widgets/PictureDraw.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

// clang-format off
wxBEGIN_EVENT_TABLE(EnvDisp, wxScrolledWindow)
    EVT_PAINT(EnvDisp::onPaint)
wxEND_EVENT_TABLE();
// clang-format on

EnvDisp::EnvDisp(const wxSize& size, wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, size, wxHSCROLL | wxVSCROLL, "panel")
    , m_width_u32(static_cast<uint32_t>(std::max(0, size.GetWidth())))
    , m_height_u32(static_cast<uint32_t>(std::max(0, size.GetHeight())))
{
    SetBackgroundColour(*wxBLACK);
    Refresh();
}

EnvDisp::~EnvDisp() = default;

void EnvDisp::clearEnvelopes() { m_envelopes.clear(); }

void EnvDisp::addEnvelope(uint8_t attack, uint8_t decay, uint8_t sustain, uint8_t release, uint8_t release2,
    int16_t peak, Rgb colour, uint8_t xShift, uint8_t yShift)
{
    EnvelopeCurve c;
    c.attack = attack;
    c.decay = decay;
    c.sustain = sustain;
    c.release = release;
    c.release2 = release2;
    c.peak = peak;
    c.colour = colour;
    c.xShift = xShift;
    c.yShift = yShift;
    m_envelopes.push_back(c);
}

wxBitmap EnvDisp::composeBitmap() const
{
    // A zero width or height yields an invalid bitmap, which onPaint then skips.
    if (m_width_u32 == 0 || m_height_u32 == 0)
        return wxBitmap();
    wxBitmap bitmap(static_cast<int>(m_width_u32), static_cast<int>(m_height_u32));
    wxMemoryDC dc(bitmap);
    drawPicture(dc, envelopePicture(m_envelopes, m_width_u32, m_height_u32));
    // Releases the bitmap from the memory DC before it is returned and drawn elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void EnvDisp::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Shifts the origin by the scroll position, so drawing at 0,0 follows the scrollbars.
    DoPrepareDC(dc);
    const wxBitmap bitmap = composeBitmap();
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0);
}

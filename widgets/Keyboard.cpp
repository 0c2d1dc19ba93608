/*
 * Puts KeyboardModel in a wxWidgets panel. The paint handler draws the model's picture, with label
 * text measured in the panel's font, and the mouse handlers pass pixel positions to the model's
 * rules. A double click is taken as one more left press.
 */
#include "widgets/Keyboard.h"

#include "widgets/PictureDraw.h"

#include <wx/dcclient.h>

// clang-format off
wxBEGIN_EVENT_TABLE(Keyboard, wxPanel)
    EVT_PAINT(Keyboard::onPaint)
    EVT_LEFT_DOWN(Keyboard::onLeftDown)
    EVT_LEFT_DCLICK(Keyboard::onLeftDown)
    EVT_LEFT_UP(Keyboard::onLeftUp)
    EVT_MOTION(Keyboard::onMotion)
    EVT_RIGHT_DOWN(Keyboard::onRightDown)
wxEND_EVENT_TABLE();
// clang-format on

Keyboard::Keyboard(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
    , KeyboardModel(static_cast<uint32_t>(size.GetWidth()), static_cast<uint32_t>(size.GetHeight()))
{
    // Drawing happens only in the paint handler; this asks for the first paint.
    Refresh();
}

Keyboard::~Keyboard() = default;

void Keyboard::paintKeys(wxDC& dc)
{
    dc.SetFont(GetFont());
    // The measuring lambda holds the paint DC and is only called inside keyboardPicture, while the
    // DC, with the font set above, still exists.
    const Picture picture = keyboardPicture([&dc](const std::string& text, int& width, int& height) {
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(wxString::FromUTF8(text.c_str()), &w, &h);
        width = w;
        height = h;
    });
    drawPicture(dc, picture);
}

void Keyboard::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    paintKeys(dc);
}

void Keyboard::onLeftDown(wxMouseEvent& event)
{
    leftDown(event.GetX(), event.GetY());
    event.Skip(); // lets the panel take the focus as usual
}

void Keyboard::onLeftUp(wxMouseEvent& event)
{
    leftUp();
    event.Skip();
}

// Not skipped; the model drops moves made without the left button held.
void Keyboard::onMotion(wxMouseEvent& event) { motion(event.GetX(), event.GetY(), event.LeftIsDown()); }

void Keyboard::onRightDown(wxMouseEvent& event)
{
    rightDown(event.GetX(), event.GetY());
    event.Skip();
}

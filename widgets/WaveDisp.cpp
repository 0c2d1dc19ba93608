#include "widgets/WaveDisp.h"

#include "widgets/PictureDraw.h"

#include <wx/dcclient.h>

namespace {
constexpr int kPixelsPerScrollUnit = 20;
constexpr int kScrollUnits = 50;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(WaveDisp, wxScrolledWindow)
    EVT_PAINT(WaveDisp::onPaint)
    EVT_MOUSEWHEEL(WaveDisp::onMouseWheel)
    EVT_KEY_DOWN(WaveDisp::onKeyDown)
    EVT_CHAR(WaveDisp::onChar)
    EVT_LEFT_DOWN(WaveDisp::onLeftDown)
wxEND_EVENT_TABLE();
// clang-format on

WaveDisp::WaveDisp(wxWindow* parent, const wxSize& size)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, size, wxHSCROLL | wxVSCROLL, "panel")
{
    m_initial_width_u32 = static_cast<uint32_t>(std::max(0, size.GetWidth()));
    m_initial_height_u32 = static_cast<uint32_t>(std::max(0, size.GetHeight()));
    m_width_u32 = m_initial_width_u32;
    m_height_u32 = m_initial_height_u32;
    // Zoomed in, the drawing leaves a strip for the scroll bar; where the toolkit overlays its
    // scroll bars instead, that strip shows the background.
    SetBackgroundColour(*wxBLACK);
    SetScrollbars(kPixelsPerScrollUnit, 0, kScrollUnits, 0, 0, 0);
    SetVirtualSize(static_cast<int>(m_width_u32), static_cast<int>(m_height_u32));
    Refresh();
}

WaveDisp::~WaveDisp() = default;

void WaveDisp::draw()
{
    // Drawing outside the paint handler does not reach the screen on every platform.
    Refresh(false);
    Update();
}

void WaveDisp::render(wxDC& dc)
{
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetSize(&w, &h);
    const int from = dc.DeviceToLogicalX(0);
    const int to = dc.DeviceToLogicalX(w);
    drawPicture(dc, wavePicture(*this, from, to));
}

void WaveDisp::applySize(int scrollX, int scrollY)
{
    SetVirtualSize(static_cast<int>(m_width_u32), static_cast<int>(m_height_u32));
    Scroll(scrollX, scrollY);
}

void WaveDisp::zoomIn()
{
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    int scrollX = x;
    if (!applyZoomIn(*this, x, scrollX))
        return;
    applySize(scrollX, y);
    draw();
    Refresh();
}

void WaveDisp::zoomOut()
{
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    int scrollX = x;
    applyZoomOut(*this, x, scrollX);
    applySize(scrollX, y);
    draw();
    Refresh();
}

void WaveDisp::resetZoom()
{
    applyResetZoom(*this);
    SetVirtualSize(static_cast<int>(m_width_u32), static_cast<int>(m_height_u32));
    draw();
}

void WaveDisp::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    render(dc);
}

void WaveDisp::onMouseWheel(wxMouseEvent& event)
{
    // GTK also reports horizontal and zero-rotation smooth-scroll events; only a real vertical
    // turn zooms.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelRotation() == 0)
        return;
    if (event.GetWheelRotation() > 0)
        zoomOut();
    else
        zoomIn();
}

void WaveDisp::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case 43:
    case WXK_NUMPAD_ADD:
        zoomIn();
        break;
    case 45:
    case WXK_NUMPAD_SUBTRACT:
        zoomOut();
        break;
    default:
        // The key code of "+" depends on the layout (Shift+"=" on many): the character event
        // below sees the character itself.
        event.Skip();
        break;
    }
}

void WaveDisp::onChar(wxKeyEvent& event)
{
    switch (event.GetUnicodeKey()) {
    case '+':
        zoomIn();
        break;
    case '-':
        zoomOut();
        break;
    default:
        event.Skip();
        break;
    }
}

void WaveDisp::onLeftDown(wxMouseEvent& event)
{
    // The keys zoom only while the view has the focus.
    SetFocus();
    event.Skip();
}

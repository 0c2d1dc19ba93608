/*
 * Replays a Picture on a device context in list order, so later items cover earlier ones.
 * drawPicture turns off smoothing where the context has a graphics context, then visits each item
 * with Painter, which sets a solid 1-pixel pen from the item's colour and makes the matching
 * drawing call.
 */
#include "widgets/PictureDraw.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <vector>

namespace {
struct Painter {
    wxDC& dc;

    void pen(Rgb c) { dc.SetPen(wxPen(toWxColour(c), 1, wxPENSTYLE_SOLID)); }

    void operator()(const PicRect& r)
    {
        pen(r.pen);
        // Pen and brush stay set on the context after an item, so each item sets what it draws
        // with; a rectangle without a brush gets a transparent one and is only outlined.
        if (r.brush)
            dc.SetBrush(wxBrush(toWxColour(*r.brush), wxBRUSHSTYLE_SOLID));
        else
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(r.x, r.y, r.width, r.height);
    }
    void operator()(const PicLine& l)
    {
        pen(l.pen);
        dc.DrawLine(l.x1, l.y1, l.x2, l.y2);
    }
    void operator()(const PicPolyline& p)
    {
        // A polyline of fewer than two points draws nothing.
        if (p.points.size() < 2)
            return;
        pen(p.pen);
        std::vector<wxPoint> points;
        points.reserve(p.points.size());
        for (const PicPoint& q : p.points)
            points.emplace_back(q.x, q.y);
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
    void operator()(const PicText& t)
    {
        pen(t.colour);
        dc.SetBrush(wxBrush(toWxColour(t.colour), wxBRUSHSTYLE_SOLID));
        dc.SetTextForeground(toWxColour(t.colour));
        dc.DrawText(wxString::FromUTF8(t.text.c_str()), t.x, t.y);
    }
};
} // namespace

void drawPicture(wxDC& dc, const Picture& picture)
{
    // Pixel-exact 1-pixel lines, as the views are designed; smoothing a full-height trace of
    // hundreds of segments also costs most of a paint.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    Painter painter { dc };
    for (const PicItem& item : picture)
        std::visit(painter, item);
}

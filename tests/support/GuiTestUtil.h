#pragma once
// Helpers for GUI tests: pump the event loop until a condition holds, with a bound.

#include <wx/app.h>
#include <wx/control.h>
#include <wx/scrolwin.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Yields to the event loop until `done` returns true or `timeoutMs` passes. True when done.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

// Runs pending events for a while.
inline void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

namespace gui_test_detail {
inline std::string describe(wxWindow* w)
{
    std::string text = wxString(w->GetClassInfo()->GetClassName()).ToStdString() + " \"" + w->GetLabel().ToStdString()
        + "\" (" + w->GetName().ToStdString() + ")";
    const wxRect r = w->GetRect();
    return text + " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x"
        + std::to_string(r.height);
}

inline void collectOutside(wxWindow* parent, std::vector<std::string>& out)
{
    // A scrolled window's children may lie anywhere inside its virtual area; elsewhere a child must
    // lie inside its parent's client area, or it is clipped.
    const bool scrolled = dynamic_cast<wxScrollHelperBase*>(parent) != nullptr;
    const wxSize area = scrolled ? parent->GetVirtualSize() : parent->GetClientSize();
    for (wxWindow* child : parent->GetChildren()) {
        // Status and tool bars lie outside a frame's client area by design.
        if (child->IsTopLevel() || !child->IsShown() || child->IsKindOf(wxCLASSINFO(wxStatusBar))
            || child->IsKindOf(wxCLASSINFO(wxToolBar)))
            continue;
        wxRect r = child->GetRect();
        if (scrolled) {
            int x = 0, y = 0;
            dynamic_cast<wxScrollHelperBase*>(parent)->CalcUnscrolledPosition(r.x, r.y, &x, &y);
            r.x = x;
            r.y = y;
        }
        // A sizer short of room squeezes a control below the height it needs to show its content.
        const bool squeezed = child->IsKindOf(wxCLASSINFO(wxControl)) && r.height < child->GetBestSize().GetHeight();
        if (squeezed || r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.GetRight() >= area.GetWidth()
            || r.GetBottom() >= area.GetHeight())
            out.push_back(describe(child));
        collectOutside(child, out);
    }
}
} // namespace gui_test_detail

// Every shown control under `top` that is not wholly inside its parent's client area, or is
// squeezed below its best height (a clipped or hidden control), described with its class, label, name and rectangle. Empty when every
// control is visible. Call it after the window has been shown and laid out.
inline std::vector<std::string> controlsOutsideClientArea(wxWindow* top)
{
    std::vector<std::string> out;
    gui_test_detail::collectOutside(top, out);
    return out;
}

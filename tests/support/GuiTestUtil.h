#pragma once
// Helpers for GUI tests: pump the event loop until a condition holds, with a bound; list clipped
// or hidden controls; keep a screenshot.

#include <wx/anybutton.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/control.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#include <gtk/gtk.h>
#endif
#include <wx/bookctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// Yields to the event loop until `done` returns true or `timeoutMs` passes. True when done. The
// bound only ends a wait for what never comes: it is generous, as a loaded machine may take many
// seconds for what takes milliseconds on a quiet one.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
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

// Waits until `window` is shown on the screen and stands still: the same screen rectangle at two
// looks 50 ms apart, events handled in between. A page shown the first time is laid out again
// from its controls' real sizes, later on a loaded machine: a press aimed before would miss.
inline bool waitUntilPlaced(wxWindow* window)
{
    wxRect last = window->GetScreenRect();
    return pumpUntil([&] {
        pumpFor(50);
        const wxRect now = window->GetScreenRect();
        const bool still = now == last && window->IsShownOnScreen();
        last = now;
        return still;
    });
}

#ifdef __WXGTK__
// Waits until the display has delivered every input event made so far and the toolkit has
// handled them, so that nothing of a press or a key is left to happen later: a round trip to the
// display, then the toolkit's events until none is left. Input made through wxUIActionSimulator
// has reached the display once the simulator is gone (it closes its own connection to the
// display, which waits for the display to take what was sent).
inline bool settleInput()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return false;
    gdk_display_sync(display);
    return pumpUntil([] { return !gdk_events_pending(); });
}

// While it lives, a press held still is no long press for the toolkit. A slider takes a press
// held still for a second for its fine adjustment, in which the thumb follows the pointer at a
// fraction of its pace; on a loaded machine a drag's first motion can come that late, and the
// drag would end short of the pointer.
class NoLongPress {
public:
    NoLongPress()
    {
        GtkSettings* settings = gtk_settings_get_default();
        g_object_get(settings, "gtk-long-press-time", &m_old, nullptr);
        g_object_set(settings, "gtk-long-press-time", 600000, nullptr); // ten minutes
    }
    ~NoLongPress() { g_object_set(gtk_settings_get_default(), "gtk-long-press-time", m_old, nullptr); }
    NoLongPress(const NoLongPress&) = delete;
    NoLongPress& operator=(const NoLongPress&) = delete;

private:
    int m_old = 500;
};
#endif

namespace gui_test_detail {
inline std::string describe(wxWindow* w)
{
    std::string text = wxString(w->GetClassInfo()->GetClassName()).ToStdString() + " \"" + w->GetLabel().ToStdString()
        + "\" (" + w->GetName().ToStdString() + ")";
    const wxRect r = w->GetRect();
    const wxSize best = w->GetBestSize();
    const wxSize asked = w->GetMinSize();
    return text + " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x"
        + std::to_string(r.height) + " (best " + std::to_string(best.GetWidth()) + "x"
        + std::to_string(best.GetHeight()) + ", minimum " + std::to_string(asked.GetWidth()) + "x"
        + std::to_string(asked.GetHeight()) + ")";
}

// Controls whose own text is cut when they are narrower than they ask to be, and spin controls,
// whose buttons are cut then. Lists are left out: a narrower list still shows its entries,
// shortened.
inline bool showsItsLabel(wxWindow* w)
{
    if (dynamic_cast<wxSpinCtrl*>(w) || dynamic_cast<wxSpinCtrlDouble*>(w))
        return true;
    // dynamic_cast, not IsKindOf: wxAnyButton has no class information of its own.
    if (dynamic_cast<wxStaticText*>(w))
        return !w->HasFlag(wxST_ELLIPSIZE_MASK);
    return dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w) || dynamic_cast<wxAnyButton*>(w);
}

// The width a control needs to show its text. A button's best width includes the toolkit's
// default button width, which a short label does not need: only its text and a little room count.
inline int neededWidth(wxWindow* w, const wxSize& best)
{
    if (dynamic_cast<wxAnyButton*>(w) && !dynamic_cast<wxCheckBox*>(w)) {
        const wxString text = static_cast<wxControl*>(w)->GetLabelText();
        return std::min(best.GetWidth(), text.empty() ? 0 : w->GetTextExtent(text).GetWidth() + 4);
    }
    return best.GetWidth();
}

// The widest text a one-line box or a list shows: the box's value, the widest entry of a list
// (shown shortened when chosen, were the list too narrow for it). False for other windows.
inline bool shownText(wxWindow* w, wxString& text)
{
    if (auto* combo = dynamic_cast<wxComboBox*>(w))
        text = combo->GetValue();
    else if (auto* choice = dynamic_cast<wxChoice*>(w)) {
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            if (w->GetTextExtent(choice->GetString(i)).GetWidth() > w->GetTextExtent(text).GetWidth())
                text = choice->GetString(i);
    } else if (auto* box = dynamic_cast<wxTextCtrl*>(w); box && !box->IsMultiLine())
        text = box->GetValue();
    else
        return false;
    return true;
}

// True when a one-line box or a list is too narrow for the text it shows: the toolkit shortens
// it ("41.667kH", "Up/Do...").
inline bool cutsItsText(wxWindow* w, int width)
{
    wxString text;
    if (!shownText(w, text) || text.empty())
        return false;
    const int textWidth = w->GetTextExtent(text).GetWidth();
#ifdef __WXGTK__
    // A text box's own measure counts the room that centres its text as margin: its frame is its
    // padding and border. One pixel over is the rounding of the text's measure, not a cut.
    GtkWidget* handle = w->GetHandle();
    if (dynamic_cast<wxTextCtrl*>(w) && handle && GTK_IS_ENTRY(handle)) {
        GtkStyleContext* style = gtk_widget_get_style_context(handle);
        GtkBorder padding, border;
        gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
        gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
        return width + 1 < textWidth + padding.left + padding.right + border.left + border.right;
    }
#endif
    const int needed = static_cast<wxControl*>(w)->GetSizeFromTextSize(textWidth).GetWidth();
    return needed > 0 && width < needed;
}

// A user scrolls a window in a direction only when it has a scroll bar there that moves.
inline bool scrollsIn(wxWindow* window, int orientation)
{
    auto* helper = dynamic_cast<wxScrollHelperBase*>(window);
    if (!helper)
        return false;
    int xUnit = 0, yUnit = 0;
    helper->GetScrollPixelsPerUnit(&xUnit, &yUnit);
    if ((orientation == wxHORIZONTAL ? xUnit : yUnit) <= 0 || !window->HasScrollbar(orientation))
        return false;
#ifdef __WXGTK__
    // An overlay scroll bar shows only while the pointer moves over it: nothing tells a user that
    // there is more to see.
    GtkWidget* handle = window->GetHandle();
    if (handle && GTK_IS_SCROLLED_WINDOW(handle)
        && gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(handle)))
        return false;
#endif
    return window->GetScrollRange(orientation) > window->GetScrollThumb(orientation);
}

// Each window is checked against the area of its parent where it can be seen: the client area,
// or in a direction where the parent shows a scroll bar, the virtual area a user can scroll into
// view. As every ancestor is checked in turn against its own parent, a control passes only when
// every ancestor up to the top-level window's client area shows it whole.
inline void collectOutside(wxWindow* parent, std::vector<std::string>& out)
{
    const bool scrollsX = scrollsIn(parent, wxHORIZONTAL), scrollsY = scrollsIn(parent, wxVERTICAL);
    const wxSize client = parent->GetClientSize(), virt = parent->GetVirtualSize();
    const wxSize area(scrollsX ? virt.GetWidth() : client.GetWidth(), scrollsY ? virt.GetHeight() : client.GetHeight());
    std::vector<std::pair<wxWindow*, wxRect>> placed;
    for (wxWindow* child : parent->GetChildren()) {
        // Status and tool bars lie outside a frame's client area, where the toolkit places them.
        if (child->IsTopLevel() || !child->IsShown() || child->IsKindOf(wxCLASSINFO(wxStatusBar))
            || child->IsKindOf(wxCLASSINFO(wxToolBar)))
            continue;
        wxRect r = child->GetRect();
        if (dynamic_cast<wxScrollHelperBase*>(parent)) {
            int x = 0, y = 0;
            dynamic_cast<wxScrollHelperBase*>(parent)->CalcUnscrolledPosition(r.x, r.y, &x, &y);
            r.x = x;
            r.y = y;
        }
#ifdef __WXGTK__
        // A notebook has no window of its own on GTK: its pages report where they lie in the
        // notebook's parent.
        if (parent->IsKindOf(wxCLASSINFO(wxBookCtrlBase)))
            r.Offset(-parent->GetPosition());
#endif
        // A sizer short of room squeezes a control below the height it needs to show its content,
        // a text below the width it needs, or any window below the size its code asked for.
        const wxSize best = child->GetBestSize();
        const wxSize asked = child->GetMinSize();
        const bool control = child->IsKindOf(wxCLASSINFO(wxControl));
        const bool squeezed = (control && r.height < best.GetHeight())
            || (showsItsLabel(child) && r.width < neededWidth(child, best)) || cutsItsText(child, r.width)
            || r.width < asked.GetWidth() || r.height < asked.GetHeight();
        const bool outside = r.x < 0 || r.y < 0 || r.GetRight() >= area.GetWidth() || r.GetBottom() >= area.GetHeight();
        if (squeezed || r.width <= 0 || r.height <= 0 || outside)
            out.push_back(describe(child)
                + (outside ? " outside the " + std::to_string(area.GetWidth()) + "x" + std::to_string(area.GetHeight())
                            + " that its parent shows" + (scrollsX || scrollsY ? " or scrolls to" : "")
                           : std::string()));
        // Windows placed on top of each other hide one another; a static box frames its siblings
        // on purpose. A shared edge pixel is not counted.
        if (!child->IsKindOf(wxCLASSINFO(wxStaticBox))) {
            for (const auto& [other, otherRect] : placed) {
                const wxRect both = r.Intersect(otherRect);
                if (both.width > 1 && both.height > 1)
                    out.push_back(describe(child) + " overlaps " + describe(other));
            }
            placed.emplace_back(child, r);
        }
        collectOutside(child, out);
    }
}
} // namespace gui_test_detail

// Every shown window under `top` that is clipped or hidden, described with its class, label, name
// and rectangle: one not wholly inside the area its parent shows (its client area, or where a
// visible scroll bar reaches, its virtual area), a control squeezed below its
// best height (a text, check box or button also below its best width, a one-line box or list
// too narrow for the text it shows), a window smaller than the
// size its code asked for, a window lying over a sibling, and a top-level `top` that reaches
// beyond its screen. Empty when every control is visible. Call it after the window has been shown
// and laid out.
inline std::vector<std::string> controlsOutsideClientArea(wxWindow* top)
{
    std::vector<std::string> out;
    if (top->IsTopLevel()) {
        const int index = wxDisplay::GetFromWindow(top);
        const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetGeometry();
        if (!screen.Contains(top->GetScreenRect()))
            out.push_back(gui_test_detail::describe(top) + " reaches beyond the screen");
    }
    gui_test_detail::collectOutside(top, out);
    return out;
}

#ifdef __WXGTK__
// The desktop's font size while it lives, as a user's theme or display settings set it: dialogs
// and other top-level windows made meanwhile take it (the main window keeps its own font).
class DesktopFontSize {
public:
    explicit DesktopFontSize(int points)
    {
        GtkSettings* settings = gtk_settings_get_default();
        gchar* name = nullptr;
        g_object_get(settings, "gtk-font-name", &name, nullptr);
        m_old = name ? name : "Sans 10";
        g_free(name);
        const std::string family = m_old.substr(0, m_old.find_last_of(' '));
        g_object_set(settings, "gtk-font-name", (family + " " + std::to_string(points)).c_str(), nullptr);
    }
    ~DesktopFontSize() { g_object_set(gtk_settings_get_default(), "gtk-font-name", m_old.c_str(), nullptr); }
    DesktopFontSize(const DesktopFontSize&) = delete;
    DesktopFontSize& operator=(const DesktopFontSize&) = delete;

private:
    std::string m_old;
};
#endif

#ifdef __WXGTK__
// The toolkit's warnings and criticals (GTK, GDK, GLib) while it lives, besides their usual
// output: each is a control given less room than it needs, or a call the toolkit refused. The
// toolkit logs through GLib's structured log, whose writer can be set only once in a process.
class ToolkitWarnings {
public:
    ToolkitWarnings()
    {
        static const bool installed = [] {
            g_log_set_writer_func(
                [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
                    if (current() && (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)))
                        for (gsize i = 0; i < count; ++i)
                            if (std::string(fields[i].key) == "MESSAGE")
                                current()->m_lines.push_back(static_cast<const char*>(fields[i].value));
                    return g_log_writer_default(level, fields, count, nullptr);
                },
                nullptr, nullptr);
            return true;
        }();
        (void)installed;
        m_outer = current();
        current() = this;
    }
    ~ToolkitWarnings() { current() = m_outer; }
    ToolkitWarnings(const ToolkitWarnings&) = delete;
    ToolkitWarnings& operator=(const ToolkitWarnings&) = delete;

    // Every warning and critical so far, and from now on none of them again.
    std::vector<std::string> take() { return std::move(m_lines); }

private:
    static ToolkitWarnings*& current()
    {
        static ToolkitWarnings* watching = nullptr;
        return watching;
    }
    std::vector<std::string> m_lines;
    ToolkitWarnings* m_outer = nullptr;
};
#endif

// Keeps what `window` shows on the screen as artifacts/<name>.png in the build folder, for a
// person to look at. Call it after the window has been shown and laid out. True when saved.
inline bool saveScreenshot(wxWindow* window, const std::string& name)
{
    const std::string folder = std::string(VESTRIK_TEST_BINARY_DIR) + "/../artifacts";
    mkdir(folder.c_str(), 0777);
    const wxRect r = window->GetScreenRect();
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" + std::to_string(r.height)
        + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) + " +repage '" + folder + "/" + name
        + ".png' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

#ifdef __WXGTK__
// Turns the real mouse's wheel `notches` times where the pointer is, away from the user when
// positive (the list moves up), as a user does, through the display's XTest extension. The toolkit's
// input simulator has no wheel; the toolkit's library already brings XTest into the process, so
// it is looked up there. False when the display or the process has no XTest.
inline bool turnWheel(int notches)
{
    // Looked up, not included: X's own header defines names (None, Status) that clash with ours.
    using XDisplayOf = void* (*)(GdkDisplay*);
    using FakeButton = int (*)(void*, unsigned int, int, unsigned long);
    using Flush = int (*)(void*);
    static const auto displayOf = reinterpret_cast<XDisplayOf>(dlsym(RTLD_DEFAULT, "gdk_x11_display_get_xdisplay"));
    static const auto fakeButton = reinterpret_cast<FakeButton>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    static const auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "XFlush"));
    GdkDisplay* gdk = gdk_display_get_default();
    void* display = displayOf && gdk ? displayOf(gdk) : nullptr;
    if (!fakeButton || !flush || !display)
        return false;
    const unsigned int button = notches > 0 ? 4 : 5; // X's wheel up and wheel down
    for (int i = 0; i < std::abs(notches); ++i) {
        fakeButton(display, button, 1, 0);
        fakeButton(display, button, 0, 0);
    }
    flush(display);
    return true;
}
#endif

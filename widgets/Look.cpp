/*
 * Adjusts how controls look and how top-level windows are placed, with a GTK 3 branch and a plain
 * wxWidgets branch. Under GTK 3, marking a window adds a CSS class to its widget's style context,
 * and the first mark installs one style sheet for the whole screen. The window helpers call GTK
 * and GDK directly to move a frame, read its frame extents, count configure events and give a
 * window a size before it is first shown. Spin buttons can get an input handler that keeps the
 * current value when the typed text gives no number. Otherwise each call falls back to wxWidgets
 * calls or does nothing.
 */
#include "widgets/Look.h"

#include "app/WindowRules.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>
#include <climits>

#ifdef __WXGTK3__
#include <gtk/gtk.h>

namespace {

// Class names that the selectors in kCss match; addClass attaches them to widgets.
constexpr const char* kCompactClass = "vestrik-compact";
constexpr const char* kCompactControlClass = "vestrik-compact-control";
constexpr const char* kDarkClass = "vestrik-dark";

// The compact rules hold for the descendants of a marked window, or for one marked control; the
// dark rules for marked buttons only. A slider's thumb is drawn 6 pixels beyond the box the toolkit
// places it in, on every side, and what a vertical scale does not hold is cut: such a scale keeps
// room for that at the ends of its travel, and its trough keeps it clear of the value beside it.
constexpr const char* kCss
    = "button.vestrik-compact-control { min-height: 0; padding: 1px 6px; }\n"
      "entry.vestrik-compact-control { min-height: 0; padding: 1px 4px; }\n"
      "progressbar.vestrik-compact-control trough, progressbar.vestrik-compact-control progress { min-height: 12px; }\n"
      ".vestrik-compact button { min-height: 0; padding: 2px 6px; }\n"
      ".vestrik-compact combobox button { min-height: 0; padding: 2px 4px; }\n"
      ".vestrik-compact entry { min-height: 0; padding-top: 2px; padding-bottom: 2px; }\n"
      ".vestrik-compact scale.horizontal { padding-top: 2px; padding-bottom: 2px; }\n"
      ".vestrik-compact scale.vertical { padding: 8px 2px; }\n"
      ".vestrik-compact scale.vertical trough { margin: 0 5px; }\n"
      ".vestrik-compact scale slider { min-height: 14px; min-width: 14px; margin: -6px; }\n"
      ".vestrik-compact checkbutton { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
      "button.vestrik-dark { background-image: none; background-color: #000000; color: #ffffff; }\n"
      "button.vestrik-dark label { color: #ffffff; }\n"
      "button.vestrik-dark:hover { background-color: #303030; }\n"
      "button.vestrik-dark:checked { background-color: #1c71d8; }\n"
      "button.vestrik-dark:checked:hover { background-color: #3584e4; }\n";

// Installs the style sheet on the default screen at application priority, so its rules take
// precedence over the theme's. Without a default screen it returns before setting the flag, so a
// later call tries again. After one attempt with a screen, the flag is set whether or not the
// sheet loaded.
void installRules()
{
    static bool installed = false;
    if (installed)
        return;
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return;
    GtkCssProvider* provider = gtk_css_provider_new();
    if (gtk_css_provider_load_from_data(provider, kCss, -1, nullptr))
        gtk_style_context_add_provider_for_screen(
            screen, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider); // the screen keeps its own reference
    installed = true;
}

// Does nothing for a null window or one without a native widget, so a window marked before its
// widget exists stays unmarked.
void addClass(wxWindow* window, const char* name)
{
    if (!window || !window->GetHandle())
        return;
    installRules();
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window->GetHandle())), name);
}

} // namespace

void useCompactControls(wxWindow* root) { addClass(root, kCompactClass); }

// InvalidateBestSize makes wxWidgets measure the control again, as the smaller padding changes its
// best size.
void makeCompact(wxWindow* control)
{
    addClass(control, kCompactControlClass);
    control->InvalidateBestSize();
}

void useDarkToggle(wxWindow* toggle) { addClass(toggle, kDarkClass); }

// Turns off overlay scrolling so the scroll bars take their own space instead of appearing over
// the content. A widget that is not a GtkScrolledWindow is left as it is.
void showScrollBars(wxWindow* window)
{
    GtkWidget* handle = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    if (handle && GTK_IS_SCROLLED_WINDOW(handle))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(handle), FALSE);
}

// For a GtkEntry the result is the text width plus the entry's current CSS padding and border on
// both sides, so compact padding counts. Example: text 40, padding 4 + 4 and border 1 + 1 give 50.
// Other widgets use the wxWidgets size from text size.
int textBoxWidthFor(wxTextCtrl* box, const wxString& text)
{
    const int textWidth = box->GetTextExtent(text).GetWidth();
    GtkWidget* handle = static_cast<GtkWidget*>(box->GetHandle());
    if (!handle || !GTK_IS_ENTRY(handle))
        return box->GetSizeFromTextSize(textWidth).GetWidth();
    GtkStyleContext* style = gtk_widget_get_style_context(handle);
    GtkBorder padding, border;
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    return textWidth + padding.left + padding.right + border.left + border.right;
}

namespace {

constexpr const char* kKeepsNumberKey = "vestrik-keeps-number";

// Clamps before converting, since converting a double outside the int32 range to int is undefined.
int32_t toInt32(double v) { return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); }

// The spin button's "input" signal: its text to a value. TRUE: the value given is the one taken.
gint takeNumberOrKeep(GtkSpinButton* spin, gdouble* value, gpointer)
{
    const gchar* text = gtk_entry_get_text(GTK_ENTRY(spin));
    double lower = 0, upper = 0;
    gtk_spin_button_get_range(spin, &lower, &upper);
    const std::optional<int32_t> typed = parseNumberField(text ? text : "", toInt32(lower), toInt32(upper));
    // The same value as before: the spin button changes nothing and writes the value out again.
    *value = typed ? double(*typed) : gtk_spin_button_get_value(spin);
    // TRUE tells GTK this handler did the conversion, so GTK's own parsing of the text is skipped.
    return TRUE;
}

} // namespace

// Moves through wxWidgets first, then again through GTK and, once the window is viewable, through
// GDK. A handle that is not a GtkWindow gets only the wxWidgets move.
void moveFrameTo(wxWindow* topLevel, int x, int y)
{
    topLevel->Move(x, y);
    GtkWidget* handle = static_cast<GtkWidget*>(topLevel->GetHandle());
    if (!handle || !GTK_IS_WINDOW(handle))
        return;
    gtk_window_move(GTK_WINDOW(handle), x, y);
    // The toolkit also skips a move to where it last asked a window to be, which the window
    // manager may not have taken: the request goes to the window manager itself as well.
    GdkWindow* window = gtk_widget_get_window(handle);
    if (window && gdk_window_is_viewable(window))
        gdk_window_move(window, x, y);
}

// The outer frame, decorations included, as GDK reports it. The result is empty while the window
// is not viewable.
wxRect frameOnScreen(wxWindow* topLevel)
{
    GtkWidget* handle = static_cast<GtkWidget*>(topLevel->GetHandle());
    GdkWindow* window = handle ? gtk_widget_get_window(handle) : nullptr;
    if (!window || !gdk_window_is_viewable(window))
        return wxRect();
    GdkRectangle r;
    gdk_window_get_frame_extents(window, &r);
    return wxRect(r.x, r.y, r.width, r.height);
}

namespace {
constexpr const char* kReportsKey = "vestrik-window-manager-reports";

// Counts one configure event; FALSE lets the event go on to the window's other handlers.
gboolean countReport(GtkWidget* widget, GdkEvent*, gpointer)
{
    auto* reports = static_cast<unsigned long*>(g_object_get_data(G_OBJECT(widget), kReportsKey));
    ++*reports;
    return FALSE;
}
} // namespace

// The first call on a window attaches a heap counter, freed with the widget, and connects
// countReport. That call returns 0, as only later configure events are counted.
unsigned long windowManagerReports(wxWindow* topLevel)
{
    GtkWidget* handle = static_cast<GtkWidget*>(topLevel->GetHandle());
    if (!handle || !GTK_IS_WINDOW(handle))
        return 0;
    auto* reports = static_cast<unsigned long*>(g_object_get_data(G_OBJECT(handle), kReportsKey));
    if (!reports) {
        reports = new unsigned long(0);
        g_object_set_data_full(
            G_OBJECT(handle), kReportsKey, reports, [](gpointer data) { delete static_cast<unsigned long*>(data); });
        g_signal_connect(handle, "configure-event", G_CALLBACK(countReport), nullptr);
    }
    return *reports;
}

// True only when the window's current origin and GDK size lie inside `frame` and the GDK size
// equals the size GTK last laid the widget out at. A size GDK has changed but layout has not yet
// followed therefore gives false.
bool frameHoldsWindow(wxWindow* topLevel, const wxRect& frame)
{
    GtkWidget* handle = static_cast<GtkWidget*>(topLevel->GetHandle());
    GdkWindow* window = handle ? gtk_widget_get_window(handle) : nullptr;
    if (!window || frame.IsEmpty())
        return false;
    // Where the window stands now, and how large the toolkit last heard it was.
    gint x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    const wxRect heard(x, y, gdk_window_get_width(window), gdk_window_get_height(window));
    GtkAllocation laidOut;
    gtk_widget_get_allocation(handle, &laidOut);
    return frame.Contains(heard) && laidOut.width == heard.width && laidOut.height == heard.height;
}

// Uses the GtkWindow's default size. When either side is unset (-1) or zero, it falls back to the
// wxWidgets size.
wxSize madeSize(wxWindow* topLevel)
{
    GtkWidget* handle = static_cast<GtkWidget*>(topLevel->GetHandle());
    gint width = -1, height = -1;
    if (handle && GTK_IS_WINDOW(handle))
        gtk_window_get_default_size(GTK_WINDOW(handle), &width, &height);
    return (width > 0 && height > 0) ? wxSize(width, height) : topLevel->GetSize();
}

// Acts only before the window is realized. It gives the widget an allocation of the size the
// window will ask for, so layout read before the first showing matches that size. A size of 1 or
// less in either direction is treated as not yet known.
void layOutBeforeFirstShowing(wxWindow* topLevel)
{
    GtkWidget* handle = static_cast<GtkWidget*>(topLevel->GetHandle());
    if (!handle || !GTK_IS_WINDOW(handle) || gtk_widget_get_realized(handle))
        return;
    // Before it is made, the size the window will ask the window manager for.
    gint width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(handle), &width, &height);
    if (width <= 1 || height <= 1)
        return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(handle, &allocation);
    // Already laid out at that size: nothing to set.
    if (allocation.width == width && allocation.height == height)
        return;
    allocation = { 0, 0, width, height };
    gtk_widget_set_allocation(handle, &allocation);
}

// Measures a GtkEntry-based spin button as if it were at least `chars` characters wide, then
// restores its width in characters. The height is asked for the measured minimum width, at least
// 1.
wxSize spinLeastSize(wxWindow* spin, int chars)
{
    GtkWidget* handle = spin ? static_cast<GtkWidget*>(spin->GetHandle()) : nullptr;
    if (!handle || !GTK_IS_ENTRY(handle))
        return spin ? spin->GetBestSize() : wxSize();
    GtkEntry* entry = GTK_ENTRY(handle);
    const gint kept = gtk_entry_get_width_chars(entry);
    gtk_entry_set_width_chars(entry, std::max(kept, chars));
    gint width = 0, height = 0, natural = 0;
    gtk_widget_get_preferred_width(handle, &width, &natural);
    gtk_widget_get_preferred_height_for_width(handle, std::max(width, 1), &height, &natural);
    gtk_entry_set_width_chars(entry, kept);
    return wxSize(width, height);
}

// Connects the input handler once per widget; the object data flag stops a second call from
// connecting it again.
void keepNumberOnBadText(wxWindow* spin)
{
    GtkWidget* handle = spin ? static_cast<GtkWidget*>(spin->GetHandle()) : nullptr;
    if (!handle || !GTK_IS_SPIN_BUTTON(handle) || g_object_get_data(G_OBJECT(handle), kKeepsNumberKey))
        return;
    g_object_set_data(G_OBJECT(handle), kKeepsNumberKey, GINT_TO_POINTER(1));
    g_signal_connect(handle, "input", G_CALLBACK(takeNumberOrKeep), nullptr);
}

#else

// The control's size for the measured text width, as wxWidgets computes it.
int textBoxWidthFor(wxTextCtrl* box, const wxString& text)
{
    return box->GetSizeFromTextSize(box->GetTextExtent(text).GetWidth()).GetWidth();
}

void useCompactControls(wxWindow*) { }

void makeCompact(wxWindow*) { }

void showScrollBars(wxWindow*) { }

void keepNumberOnBadText(wxWindow*) { }

wxSize spinLeastSize(wxWindow* spin, int) { return spin ? spin->GetBestSize() : wxSize(); }

void moveFrameTo(wxWindow* topLevel, int x, int y) { topLevel->Move(x, y); }

// The wxWidgets rectangle stands for the frame here, and it is empty while the window is not shown
// on screen.
wxRect frameOnScreen(wxWindow* topLevel) { return topLevel->IsShownOnScreen() ? topLevel->GetRect() : wxRect(); }

wxSize madeSize(wxWindow* topLevel) { return topLevel->GetSize(); }

void layOutBeforeFirstShowing(wxWindow*) { }

// Nothing is counted, so every reading is 0.
unsigned long windowManagerReports(wxWindow*) { return 0; }

// With no native sizes to compare, any non-empty frame counts as holding the window.
bool frameHoldsWindow(wxWindow*, const wxRect& frame) { return !frame.IsEmpty(); }

// Sets colours through wxWidgets instead of a style class; the GTK rules' hover and checked
// colours have no counterpart here.
void useDarkToggle(wxWindow* toggle)
{
    toggle->SetForegroundColour(*wxWHITE);
    toggle->SetBackgroundColour(*wxBLACK);
}

#endif

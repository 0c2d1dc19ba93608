/*
 * Gives single GTK buttons, text entries and progress bars a tighter padding by tagging their
 * widgets with a style class that a CSS provider, installed for the whole screen on first use,
 * matches. Off GTK only the control's best size is computed again.
 */
#include "samples/CompactControls.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {

constexpr const char* kCompactClass = "vestrik-compact";

#ifdef __WXGTK__
void installStyleOnce()
{
    // One install serves every later call, since the provider covers the whole screen.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    const char* css
        = "button.vestrik-compact { min-height: 0; padding: 1px 6px; }\n"
          "entry.vestrik-compact { min-height: 0; padding: 1px 4px; }\n"
          "progressbar.vestrik-compact trough, progressbar.vestrik-compact progress { min-height: 12px; }\n";
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider, so this one can be dropped.
    g_object_unref(provider);
}
#endif

} // namespace

void makeCompact(wxWindow* control)
{
#ifdef __WXGTK__
    installStyleOnce();
    if (GtkWidget* widget = control->GetHandle())
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), kCompactClass);
#endif
    // A best size cached before the class was added would keep the roomy padding.
    control->InvalidateBestSize();
}

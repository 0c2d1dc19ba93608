#include "samples/SoundNameList.h"

#include <wx/arrstr.h>
#include <wx/combobox.h>

#include <algorithm>
#include <vector>

#ifdef __WXGTK3__
#include <gtk/gtk.h>

namespace {

constexpr int kPopupHeight = 400;
constexpr const char* kKeptScrolling = "vestrik-kept-scrolling";

void keepScrolling(GtkWidget* scroller, GParamSpec*, gpointer)
{
    GtkPolicyType across = GTK_POLICY_NEVER, down = GTK_POLICY_NEVER;
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scroller), &across, &down);
    if (down == GTK_POLICY_NEVER)
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), across, GTK_POLICY_AUTOMATIC);
}

// The popup of a combo box in list form is a tree view; it sizes every row of the list before it
// opens, unless all rows are taken to be as high as the first. Its one column then gets a width of
// its own: the combo box's (at least `minWidth`), names too long for it ending in an ellipsis.
void measureOneRow(GtkComboBox* box, int minWidth)
{
    AtkObject* popup = gtk_combo_box_get_popup_accessible(box);
    GtkWidget* view = popup && GTK_IS_ACCESSIBLE(popup) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(popup)) : nullptr;
    if (!view || !GTK_IS_TREE_VIEW(view))
        return; // still a menu: the list is filled in bulk all the same
    GtkTreeView* tree = GTK_TREE_VIEW(view);
    const int width = std::max(gtk_widget_get_allocated_width(GTK_WIDGET(box)), minWidth);
    GList* columns = gtk_tree_view_get_columns(tree);
    for (GList* c = columns; c; c = c->next) {
        gtk_tree_view_column_set_sizing(GTK_TREE_VIEW_COLUMN(c->data), GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(GTK_TREE_VIEW_COLUMN(c->data), std::max(width, 1));
    }
    g_list_free(columns);
    gtk_tree_view_set_fixed_height_mode(tree, TRUE);
    // The scrolled window around it would take the whole list's height whenever the combo box sets
    // it not to scroll (which it does while it places the popup), and a window taller than the
    // display system takes ends the program. It scrolls always, at most kPopupHeight high.
    GtkWidget* scroller = gtk_widget_get_parent(view);
    if (!scroller || !GTK_IS_SCROLLED_WINDOW(scroller) || g_object_get_data(G_OBJECT(scroller), kKeptScrolling))
        return;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(scroller);
    gtk_scrolled_window_set_propagate_natural_height(scrolled, TRUE);
    gtk_scrolled_window_set_max_content_height(scrolled, kPopupHeight);
    g_signal_connect(scroller, "notify::vscrollbar-policy", G_CALLBACK(keepScrolling), nullptr);
    g_object_set_data(G_OBJECT(scroller), kKeptScrolling, scroller);
    keepScrolling(scroller, nullptr, nullptr);
}

// The combo box makes its popup anew when its style changes (the list form is a style).
void styleUpdated(GtkWidget* widget, gpointer minWidth)
{
    measureOneRow(GTK_COMBO_BOX(widget), GPOINTER_TO_INT(minWidth));
}

} // namespace

void prepareLongList(wxComboBox* combo)
{
    GtkWidget* widget = static_cast<GtkWidget*>(combo->GetHandle());
    if (!widget || !GTK_IS_COMBO_BOX(widget))
        return;
    GtkCssProvider* provider = gtk_css_provider_new();
    if (gtk_css_provider_load_from_data(provider, "combobox { -GtkComboBox-appears-as-list: true; }", -1, nullptr))
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    g_signal_connect_after(widget, "style-updated", G_CALLBACK(styleUpdated), GINT_TO_POINTER(combo->GetMinSize().x));
    measureOneRow(GTK_COMBO_BOX(widget), combo->GetMinSize().x);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
    for (GList* c = cells; c; c = c->next)
        if (GTK_IS_CELL_RENDERER_TEXT(c->data))
            g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    g_list_free(cells);
}

void setListItems(wxComboBox* combo, size_t count, const std::function<std::string(size_t)>& textAt)
{
    GtkWidget* widget = static_cast<GtkWidget*>(combo->GetHandle());
    GtkComboBox* box = widget && GTK_IS_COMBO_BOX(widget) ? GTK_COMBO_BOX(widget) : nullptr;
    GtkTreeModel* old = box ? gtk_combo_box_get_model(box) : nullptr;
    const int textColumn = box ? gtk_combo_box_get_entry_text_column(box) : -1;
    if (!old || textColumn < 0 || textColumn >= gtk_tree_model_get_n_columns(old)) {
        wxArrayString texts;
        texts.reserve(count);
        for (size_t i = 0; i < count; ++i)
            texts.push_back(wxString::FromUTF8(textAt(i)));
        combo->Set(texts);
        return;
    }
    // A new store with the old one's columns, filled while no view watches it, then handed to the
    // combo box in one step; the old store goes with its rows at once, rather than row by row.
    std::vector<GType> types(size_t(gtk_tree_model_get_n_columns(old)));
    for (size_t i = 0; i < types.size(); ++i)
        types[i] = gtk_tree_model_get_column_type(old, gint(i));
    GtkListStore* store = gtk_list_store_newv(gint(types.size()), types.data());
    for (size_t i = 0; i < count; ++i) {
        const std::string text = textAt(i);
        gtk_list_store_insert_with_values(store, nullptr, -1, textColumn, text.c_str(), -1);
    }
    measureOneRow(box, combo->GetMinSize().x);
    combo->GTKDisableEvents();
    gtk_combo_box_set_model(box, GTK_TREE_MODEL(store));
    gtk_combo_box_set_active(box, -1);
    combo->GTKEnableEvents();
    g_object_unref(store);
}

#else

void prepareLongList(wxComboBox*) { }

void setListItems(wxComboBox* combo, size_t count, const std::function<std::string(size_t)>& textAt)
{
    wxArrayString texts;
    texts.reserve(count);
    for (size_t i = 0; i < count; ++i)
        texts.push_back(wxString::FromUTF8(textAt(i)));
    combo->Set(texts);
}

#endif

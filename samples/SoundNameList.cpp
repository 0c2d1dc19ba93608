#include "samples/SoundNameList.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/vlbox.h>

#include <algorithm>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {
constexpr int kTextPadding = 4; // room left of a name and above and below it
} // namespace

// The popup: a list that asks for the rows in view only, every row as high as one line of text.
class SoundNameBox::ListPopup : public wxVListBox, public wxComboPopup {
public:
    explicit ListPopup(SoundNameBox* box)
        : m_box(box)
    {
    }

    bool Create(wxWindow* parent) override
    {
        if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE))
            return false;
        Bind(wxEVT_MOTION, &ListPopup::onMotion, this);
        Bind(wxEVT_LEFT_UP, &ListPopup::onLeftUp, this);
        Bind(wxEVT_KEY_DOWN, &ListPopup::onKeyDown, this);
        return true;
    }
    wxWindow* GetControl() override { return this; }
    wxString GetStringValue() const override
    {
        return m_box->m_selection == wxNOT_FOUND ? wxString() : m_box->GetString(unsigned(m_box->m_selection));
    }

    // Called on every opening, before OnPopup: the box may have another font and other names now,
    // and stand elsewhere. The height is the work area's, not the screen's: a taskbar keeps its
    // strip. Below the box when all it would show fits there, else above it, else as tall as the
    // larger room; whole rows only.
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int) override
    {
        SetFont(m_box->GetFont());
        m_row_height = std::max(GetCharHeight(), 1) + kTextPadding;
        if (GetItemCount() != m_box->m_ends.size())
            SetItemCount(m_box->m_ends.size());
        const wxRect area = m_box->workArea();
        const auto [below, above] = m_box->roomBelowAndAbove(area);
        const int border = GetWindowBorderSize().y;
        const int most = prefHeight > 0 ? std::min(prefHeight, kPopupMaxHeight) : kPopupMaxHeight;
        auto height = [&](int room) {
            const size_t rows = std::min<size_t>(
                std::max<size_t>(GetItemCount(), 1), size_t(std::max((room - border) / m_row_height, 1)));
            return int(rows) * m_row_height + border;
        };
        const int whole = height(most);
        const int tall = whole <= std::max(below, above) ? whole : height(std::max(below, above));
        return wxSize(std::min(minWidth, area.width), tall);
    }

    // The popup has its size and place: the highlighted row is the box's, in view.
    void OnPopup() override
    {
        const int selection = m_box->m_selection;
        wxVListBox::SetSelection(selection);
        if (selection != wxNOT_FOUND)
            showRow(size_t(selection));
    }

    // Keys on the closed box move its choice, as they do on a combo box.
    void OnComboKeyEvent(wxKeyEvent& event) override
    {
        const int count = int(m_box->GetCount());
        int n = m_box->m_selection;
        switch (event.GetKeyCode()) {
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            n = n + 1;
            break;
        case WXK_UP:
        case WXK_NUMPAD_UP:
            n = n == wxNOT_FOUND ? count - 1 : n - 1;
            break;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            n = n + kPageRows;
            break;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            n = n == wxNOT_FOUND ? 0 : n - kPageRows;
            break;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            n = 0;
            break;
        case WXK_END:
        case WXK_NUMPAD_END:
            n = count - 1;
            break;
        case WXK_SPACE:
        case WXK_NUMPAD_SPACE:
            // Opens the list, as on the toolkit's drop-down list.
            if (event.HasAnyModifiers())
                event.Skip();
            else
                m_box->Popup();
            return;
        default:
            event.Skip();
            return;
        }
        if (count > 0)
            m_box->choose(std::clamp(n, 0, count - 1));
    }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override
    {
        dc.SetFont(GetFont());
        dc.SetTextForeground(
            wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXTEXT));
        const wxString text
            = wxControl::Ellipsize(m_box->GetString(unsigned(n)), dc, wxELLIPSIZE_END, rect.width - 2 * kTextPadding);
        dc.DrawText(text, rect.x + kTextPadding, rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }
    wxCoord OnMeasureItem(size_t) const override { return m_row_height; }

private:
    static constexpr int kPageRows = 10; // a page of the closed box

    // Scrolls so that row n stands wholly in view, near the middle when it was out of view.
    void showRow(size_t n)
    {
        const size_t inView = size_t(std::max(GetClientSize().y / std::max(m_row_height, 1), 1));
        const size_t first = GetVisibleRowsBegin();
        if (n < first || n >= first + inView)
            ScrollToRow(n > inView / 2 ? n - inView / 2 : 0);
    }
    void accept(int row)
    {
        Dismiss();
        if (row != wxNOT_FOUND)
            m_box->choose(row);
    }

    void onMotion(wxMouseEvent& event)
    {
        event.Skip();
        const int row = VirtualHitTest(event.GetPosition().y);
        if (row != wxNOT_FOUND && row != wxVListBox::GetSelection())
            wxVListBox::SetSelection(row);
    }
    void onLeftUp(wxMouseEvent& event)
    {
        const wxPoint at = event.GetPosition();
        if (!GetClientRect().Contains(at)) {
            event.Skip();
            return;
        }
        accept(VirtualHitTest(at.y));
    }
    void onKeyDown(wxKeyEvent& event)
    {
        const int key = event.GetKeyCode();
        // Space chooses too, as in the toolkit's list.
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER
            || ((key == WXK_SPACE || key == WXK_NUMPAD_SPACE) && !event.HasAnyModifiers()))
            accept(wxVListBox::GetSelection());
        else if (key == WXK_ESCAPE || m_box->IsKeyPopupToggle(event))
            Dismiss();
        else
            event.Skip(); // the list moves its highlighted row and keeps it in view
    }

    SoundNameBox* m_box;
    int m_row_height = 1;
};

SoundNameBox::SoundNameBox(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxComboCtrl(parent, id, wxString(), wxDefaultPosition, size)
{
    // A text field of its own, read-only, rather than a drawn one: the toolkit's focus chain and
    // its accessibility layer know a text field, and read the chosen name from it.
    SetEditable(false);
    m_popup = new ListPopup(this);
    SetPopupControl(m_popup);
    SetPopupMaxHeight(kPopupMaxHeight);
    wxTextCtrl* field = GetTextCtrl();
#ifdef __WXGTK__
    // A field that takes no typing shows no caret: the box reads as a list to choose from.
    if (auto* entry = static_cast<GtkWidget*>(field->GetHandle())) {
        GtkCssProvider* css = gtk_css_provider_new();
        if (gtk_css_provider_load_from_data(css, "entry { caret-color: transparent; }", -1, nullptr))
            gtk_style_context_add_provider(
                gtk_widget_get_style_context(entry), GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css); // the style context keeps its own reference
    }
#endif
    field->Bind(wxEVT_LEFT_DOWN, &SoundNameBox::onFieldLeftDown, this);
    field->Bind(wxEVT_LEFT_DCLICK, &SoundNameBox::onFieldLeftDown, this);
    Bind(wxEVT_LEFT_DOWN, &SoundNameBox::onButtonLeftDown, this);
}

void SoundNameBox::setNames(size_t count, const std::function<std::string(size_t)>& textAt)
{
    std::string text;
    std::vector<size_t> ends;
    ends.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        text += textAt(i);
        ends.push_back(text.size());
    }
    text.shrink_to_fit();
    // The last file's names go at once, with the buffers they were in.
    m_text.swap(text);
    m_ends.swap(ends);
    if (m_popup->IsCreated())
        m_popup->SetItemCount(m_ends.size());
    SetSelection(wxNOT_FOUND);
}

wxString SoundNameBox::GetString(unsigned int n) const
{
    if (n >= m_ends.size())
        return wxString();
    const size_t begin = n == 0 ? 0 : m_ends[n - 1];
    return wxString::FromUTF8(m_text.data() + begin, m_ends[n] - begin);
}

void SoundNameBox::SetSelection(int n)
{
    m_selection = n >= 0 && size_t(n) < m_ends.size() ? n : wxNOT_FOUND;
    SetText(m_selection == wxNOT_FOUND ? wxString() : GetString(unsigned(m_selection)));
    // A name longer than the field shows its start.
    GetTextCtrl()->SetInsertionPoint(0);
    if (m_popup->IsCreated() && !IsPopupShown())
        m_popup->wxVListBox::SetSelection(m_selection);
}

wxVListBox* SoundNameBox::popupList() const { return m_popup; }

#ifdef __WXGTK__
namespace {
// The toolkit ties a label to the control after it each time it orders the dialog's focus chain,
// to the combo control's outer window there, which assistive technology does not read: the label
// goes back to the text field at once. A label let go of (its field is going away) stays so.
void keepLabelOnField(GObject* label, GParamSpec*, gpointer field)
{
    GtkWidget* now = gtk_label_get_mnemonic_widget(GTK_LABEL(label));
    if (now && now != field)
        gtk_label_set_mnemonic_widget(GTK_LABEL(label), GTK_WIDGET(field));
}
} // namespace
#endif

void SoundNameBox::setLabel(wxStaticText* label)
{
#ifdef __WXGTK__
    // The label's mnemonic widget is what the toolkit's accessibility layer reports the label as
    // labelling.
    GtkWidget* text = GetTextCtrl() ? static_cast<GtkWidget*>(GetTextCtrl()->GetHandle()) : nullptr;
    GtkWidget* handle = label ? static_cast<GtkWidget*>(label->GetHandle()) : nullptr;
    if (!text || !handle || !GTK_IS_LABEL(handle))
        return;
    gtk_label_set_mnemonic_widget(GTK_LABEL(handle), text);
    // The handler goes with the label or the field, whichever goes first.
    g_signal_connect_object(handle, "notify::mnemonic-widget", G_CALLBACK(keepLabelOnField), text, GConnectFlags(0));
#else
    (void)label;
#endif
}

void SoundNameBox::choose(int n)
{
    if (n == m_selection)
        return;
    SetSelection(n);
    if (m_selection == wxNOT_FOUND)
        return;
    // At once, as the toolkit's owner-drawn combo box sends it: a key or click that comes next
    // (Import) finds the owner done with this choice.
    wxCommandEvent event(wxEVT_COMBOBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(m_selection);
    event.SetString(GetValue());
    HandleWindowEvent(event);
}

wxRect SoundNameBox::workArea() const { return wxDisplay(this).GetClientArea(); }

std::pair<int, int> SoundNameBox::roomBelowAndAbove(const wxRect& area) const
{
    const wxRect box = GetScreenRect();
    return { area.GetBottom() - box.GetBottom(), box.GetTop() - area.GetTop() };
}

void SoundNameBox::DoShowPopup(const wxRect& rect, int flags)
{
    const wxRect area = workArea();
    const wxRect box = GetScreenRect();
    const auto [below, above] = roomBelowAndAbove(area);
    wxRect at = rect;
    const bool downward = at.height <= below || (at.height > above && below >= above);
    at.y = downward ? box.GetBottom() + 1 : box.GetTop() - at.height;
    // Sideways too: a box at the edge of the area, or beyond it, still has its list in view.
    at.x = std::max(std::min(at.x, area.GetRight() + 1 - at.width), area.GetLeft());
    wxComboCtrl::DoShowPopup(at, flags);
}

// A click anywhere on the box opens or closes the list, as on a drop-down list, and gives the box
// the keyboard.
void SoundNameBox::onFieldLeftDown(wxMouseEvent&)
{
    if (!GetTextCtrl()->HasFocus())
        GetTextCtrl()->SetFocus();
    if (IsPopupShown())
        Dismiss();
    else
        Popup();
}

void SoundNameBox::onButtonLeftDown(wxMouseEvent& event)
{
    if (!GetTextCtrl()->HasFocus())
        GetTextCtrl()->SetFocus();
    event.Skip(); // the combo control opens the list
}

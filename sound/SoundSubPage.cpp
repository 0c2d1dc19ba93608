#include "sound/SoundSubPage.h"

#include "app/MyPanel.h"
#include "instrument/InstrumentMemory.h"
#include "widgets/Look.h"

#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <memory>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

namespace {

// Menu positions of the eleven items (separators counted).
constexpr int kItemPositions[kSoundCommandCount] = { 0, 1, 3, 4, 6, 7, 9, 11, 12, 14, 16 };

#ifdef __WXGTK3__
// Buttons and spin arrows with the theme's padding make the loop editor's row of six address
// spins, each with four buttons, wider than the page: inside a marked container they get less.
constexpr const char* kTightCss
    = ".vestrik-tight button { min-width: 0; min-height: 0; padding: 1px 3px; }\n"
      ".vestrik-tight spinbutton { min-height: 0; }\n"
      ".vestrik-tight spinbutton entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }\n"
      ".vestrik-tight spinbutton button { min-height: 0; padding: 0 2px; }\n";

void addTightClass(wxWindow* window)
{
    static bool installed = false;
    GdkScreen* screen = gdk_screen_get_default();
    if (!installed && screen) {
        GtkCssProvider* provider = gtk_css_provider_new();
        if (gtk_css_provider_load_from_data(provider, kTightCss, -1, nullptr))
            gtk_style_context_add_provider_for_screen(
                screen, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        g_object_unref(provider);
        installed = true;
    }
    if (window->GetHandle())
        gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window->GetHandle())), "vestrik-tight");
}
#else
void addTightClass(wxWindow*) { }
#endif

// The least a sub-page asks of the notebook; what its controls need beyond that it scrolls.
constexpr int kSubPageMinWidth = 200;
constexpr int kSubPageMinHeight = 100;

// How a spin fitted by fitSpinToText measures itself again.
struct SpinFit : wxClientData {
    explicit SpinFit(std::function<bool()> f)
        : fit(std::move(f))
    {
    }
    std::function<bool()> fit; // true when the spin's least size changed
};

bool refitSpinsIn(wxWindow* window)
{
    bool changed = false;
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(window))
        if (auto* refit = dynamic_cast<SpinFit*>(spin->GetClientObject()))
            changed = refit->fit();
    for (wxWindow* child : window->GetChildren())
        changed = refitSpinsIn(child) || changed;
    return changed;
}

void forgetBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        forgetBestSizes(child);
}

void layOut(wxScrolledWindow* page, const std::function<void()>& arrange)
{
    if (arrange)
        arrange();
    page->SetScrollRate(10, 10);
    showScrollBars(page);
    page->SetMinSize(wxSize(kSubPageMinWidth, kSubPageMinHeight));
    page->FitInside();
    page->Layout();
}

} // namespace

void refitSpins(wxScrolledWindow* page)
{
    // Laid out again only when a spin's least size changed: this runs at every update of a page.
    if (refitSpinsIn(page))
        page->SendSizeEvent();
}

void fitSubPage(wxScrolledWindow* page, std::function<void()> arrange)
{
    layOut(page, arrange);
    auto fitted = std::make_shared<bool>(false);
    page->Bind(wxEVT_CREATE, [page, fitted, arrange](wxWindowCreateEvent& event) {
        event.Skip();
        if (event.GetWindow() != page || *fitted)
            return;
        *fitted = true;
        page->CallAfter([page, arrange] {
            forgetBestSizes(page);
            refitSpinsIn(page);
            layOut(page, arrange);
        });
    });
}

void useTightButtons(wxWindow* container) { addTightClass(container); }

void fitSpinToText(wxSpinCtrl* spin, const wxString& widest)
{
    const int asked = spin->GetMinSize().GetWidth();
    auto fit = [spin, widest, asked] {
        const wxSize size = spin->GetSizeFromTextSize(spin->GetTextExtent(widest));
        // Never below what the toolkit draws it in: given less, a spin loses part of its buttons.
        // The toolkit widens its text field to the digits of the range at every change of range.
        const wxSize least = spinLeastSize(spin, int(widest.length()));
        const wxSize wanted(std::max({ asked, size.GetWidth(), least.GetWidth() }), least.GetHeight());
        if (spin->GetMinSize() == wanted)
            return false;
        spin->SetMinSize(wanted);
        return true;
    };
    fit();
    spin->SetClientObject(new SpinFit(fit));
    // Measured before it is realized, a larger font's text comes out narrower than it is drawn,
    // and a spin narrower than its text loses its buttons: it is measured again once realized,
    // before its page is laid out again.
    spin->Bind(wxEVT_CREATE, [spin, fit](wxWindowCreateEvent& event) {
        event.Skip();
        if (event.GetWindow() == spin)
            fit();
    });
}

wxMenu* buildSoundCommandMenu()
{
    auto* menu = new wxMenu();
    menu->Append(wxID_ANY, "Load");
    menu->Append(wxID_ANY, "Save");
    menu->AppendSeparator();
    menu->Append(wxID_ANY, "Get Sound");
    menu->Append(wxID_ANY, "Get Sound Parameters");
    menu->AppendSeparator();
    menu->Append(wxID_ANY, "Copy");
    menu->Append(wxID_ANY, "Copy Parameters to all");
    menu->AppendSeparator();
    menu->Append(wxID_ANY, "Delete sample data");
    menu->AppendSeparator();
    menu->Append(wxID_ANY, "Import WAV");
    menu->Append(wxID_ANY, "Export WAV");
    menu->AppendSeparator();
    menu->Append(wxID_ANY, "Wave Generator");
    menu->AppendSeparator();
    menu->Append(wxID_ANY, "Purge");
    return menu;
}

int soundCommandId(const wxMenu* menu, SoundCommand command)
{
    return menu->FindItemByPosition(size_t(kItemPositions[int(command)]))->GetId();
}

void popUpAtPress(wxMouseEvent& event, wxWindow* fallback, wxMenu* menu)
{
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!window)
        window = fallback;
    window->PopupMenu(menu, event.GetPosition());
}

bool getSoundFromInstrument(InstrumentMemory& memory, MyPanel& panel, uint8_t sound, bool withSample)
{
    // The start functions take the image lock themselves and refuse while a procedure runs.
    const bool started = withSample ? memory.startGetSample(sound) : memory.startGetSound(sound);
    if (started)
        panel.beginTransfer();
    return started;
}

wxStaticText* soundHeading(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).Bold()));
    return label;
}

wxStaticText* soundBlank(wxWindow* parent) { return new wxStaticText(parent, wxID_ANY, ""); }

wxTextCtrl* soundReadOnlyField(wxWindow* parent, int width, const wxString& widest, long extraStyle)
{
    auto* field
        = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(width, -1), wxTE_READONLY | extraStyle);
    const wxSize fit = field->GetSizeFromTextSize(field->GetTextExtent(widest));
    field->SetMinSize(wxSize(std::max(width, fit.GetWidth()), -1));
    return field;
}

wxToggleButton* soundMapToggle(wxWindow* parent, const wxString& label, int width)
{
    auto* toggle = new wxToggleButton(parent, wxID_ANY, label, wxDefaultPosition, wxSize(width, -1));
    makeCompact(toggle);
    // Room for the widest label of either half and the toolkit's padding.
    const int needed = toggle->GetTextExtent("W").GetWidth() + 18;
    toggle->SetMinSize(wxSize(std::max(width, needed), -1));
    return toggle;
}

wxSizer* soundMapToggleColumn(wxWindow* parent, wxToggleButton* (&toggles)[8], int firstWidth, int otherWidth)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(parent, wxID_ANY, "Used "), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 3);
    column->Add(new wxStaticText(parent, wxID_ANY, "in Map"), 0, wxALIGN_CENTER_HORIZONTAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    for (int i = 0; i < 8; ++i) {
        toggles[i] = soundMapToggle(parent, wxString::Format("%d", i + 1), i < 2 ? firstWidth : otherWidth);
        grid->Add(toggles[i], 0, wxEXPAND | wxALL, 2);
    }
    column->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL);
    return column;
}

#pragma once
// What the three sound sub-pages (loop editor, sample configuration, analogue settings) share:
// their context menu of eleven sound commands, the commands each page carries out itself ("Get
// Sound", "Get Sound Parameters"), the bookkeeping of the event connections their bases make, and
// a few looks (bold headings, read-only fields, toggles that fit their text).
//
// Threads: GUI thread only.

#include <wx/event.h>

#include <cstdint>
#include <functional>
#include <vector>

class InstrumentMemory;
class MyPanel;
class wxMenu;
class wxMouseEvent;
class wxScrolledWindow;
class wxSizer;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxWindow;

// The items of every sub-page's context menu, in the menu's order.
enum class SoundCommand : uint8_t {
    Load,
    Save,
    GetSound,
    GetSoundParameters,
    Copy,
    CopyParametersToAll,
    DeleteSampleData,
    ImportWav,
    ExportWav,
    WaveGenerator,
    Purge,
};
constexpr int kSoundCommandCount = 11;

// "Load", "Save", -, "Get Sound", "Get Sound Parameters", -, "Copy", "Copy Parameters to all", -,
// "Delete sample data", -, "Import WAV", "Export WAV", -, "Wave Generator", -, "Purge".
wxMenu* buildSoundCommandMenu();
// The id of a command's item in a menu built by buildSoundCommandMenu.
int soundCommandId(const wxMenu* menu, SoundCommand command);

// Pops `menu` up at the mouse position of a right-button press, over the window it was pressed on.
void popUpAtPress(wxMouseEvent& event, wxWindow* fallback, wxMenu* menu);

// "Get Sound" (parameters and sample) and "Get Sound Parameters" of a sub-page: the receive starts
// only when no procedure runs (the start refuses and logs otherwise); the interface is locked only
// when it started. True when it started.
bool getSoundFromInstrument(InstrumentMemory& memory, MyPanel& panel, uint8_t sound, bool withSample);

// The connections a generated base makes on its controls, undone in one go by its destructor: the
// derived handlers are gone by then, and a dying control's last events must not reach them.
class Connections {
public:
    ~Connections() { disconnectAll(); }
    template <typename Event, typename Source, typename Class, typename Target>
    void bind(Source* source, const wxEventTypeTag<Event>& type, void (Class::*handler)(Event&), Target* target,
        int id = wxID_ANY)
    {
        source->Bind(type, handler, target, id);
        m_undo.push_back([source, type, handler, target, id] { source->Unbind(type, handler, target, id); });
    }
    void disconnectAll()
    {
        for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
            (*it)();
        m_undo.clear();
    }

private:
    std::vector<std::function<void()>> m_undo;
};

// A sub-page scrolls when the notebook gives it less room than its controls need (a larger font);
// its own minimum size is small, so that it never asks the notebook for more.
// Controls measured before the page was realized come out smaller than they are drawn: once it
// is, the page is laid out again from their real sizes.
// `arrange`, when given, is called before each layout, to choose among arrangements of the controls
// by the page's width.
void fitSubPage(wxScrolledWindow* page, std::function<void()> arrange = {});

// Bold 8-point text in the default sans family.
wxStaticText* soundHeading(wxWindow* parent, const wxString& text);
// An empty label that fills a grid cell.
wxStaticText* soundBlank(wxWindow* parent);
// A read-only text field `width` pixels wide (wider when the toolkit needs it for `widest`).
wxTextCtrl* soundReadOnlyField(wxWindow* parent, int width, const wxString& widest, long extraStyle = 0);
// Buttons and spin arrows created inside `container` afterwards get less padding than the theme
// gives them. Call before the children are created: they are measured when they are made.
void useTightButtons(wxWindow* container);
// A spin control as wide as `widest` needs, and no narrower than the width it was created with.
void fitSpinToText(wxSpinCtrl* spin, const wxString& widest);
// Measures the spins fitted by fitSpinToText on `page` again (a new range can widen them) and lays
// the page out again if one changed.
void refitSpins(wxScrolledWindow* page);
// A toggle at least `width` pixels wide, and as wide as its text needs on this toolkit.
wxToggleButton* soundMapToggle(wxWindow* parent, const wxString& label, int width);
// The "Used in Map" column: the heading "Used " over "in Map", then the toggles "1" to "8" two per
// row, the first two at least `firstWidth` pixels wide and the others `otherWidth`. The heading
// stands on two lines: side by side its two words would make the column wider than two toggles.
wxSizer* soundMapToggleColumn(wxWindow* parent, wxToggleButton* (&toggles)[8], int firstWidth, int otherWidth);

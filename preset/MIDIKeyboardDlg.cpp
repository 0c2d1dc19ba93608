#include "preset/MIDIKeyboardDlg.h"

#include "app/MyPanel.h"
#include "instrument/Records.h"
#include "widgets/Look.h"
#include "preset/PresetKeyboard.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace {
constexpr int kModulationSliderId = 8000;
constexpr int kRowWidth = 995;
constexpr int kMargin = 10;
// 36 white keys of 25 pixels: the panel is as wide as its keys, so the last one is drawn whole,
// and the dialog with the slider beside the keyboard and its frame fits a 1024-pixel screen.
constexpr int kKeyboardWidth = 900;
constexpr int kKeyboardHeight = 150;
} // namespace

// ---- the preset row ----

MIDIKeyboardPresetSelection::MIDIKeyboardPresetSelection(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL)
{
    // The row keeps its width; its height follows the themed buttons.
    SetMinSize(wxSize(kRowWidth, -1));
    SetMaxSize(wxSize(kRowWidth, -1));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const wxFont font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize(), wxFONTFAMILY_SWISS,
        wxFONTSTYLE_SLANT, wxFONTWEIGHT_BOLD);
    for (int k = 0; k < 12; ++k) {
        auto* button = new wxToggleButton(this, wxID_ANY, wxString::Format("%d", k + 1));
        button->SetFont(font);
        useDarkToggle(button);
        // Share the width equally, even when a theme's buttons are wider than a twelfth of it.
        button->SetMinSize(wxSize(1, -1));
        m_preset_buttons[size_t(k)] = button;
        sizer->Add(button, 1, wxALL, 5);
    }
    SetSizer(sizer);
    Layout();
    const decltype(&MIDIKeyboardPresetSelection::onPresetButton1) handlers[12]
        = { &MIDIKeyboardPresetSelection::onPresetButton1, &MIDIKeyboardPresetSelection::onPresetButton2,
              &MIDIKeyboardPresetSelection::onPresetButton3, &MIDIKeyboardPresetSelection::onPresetButton4,
              &MIDIKeyboardPresetSelection::onPresetButton5, &MIDIKeyboardPresetSelection::onPresetButton6,
              &MIDIKeyboardPresetSelection::onPresetButton7, &MIDIKeyboardPresetSelection::onPresetButton8,
              &MIDIKeyboardPresetSelection::onPresetButton9, &MIDIKeyboardPresetSelection::onPresetButton10,
              &MIDIKeyboardPresetSelection::onPresetButton11, &MIDIKeyboardPresetSelection::onPresetButton12 };
    for (size_t k = 0; k < 12; ++k)
        m_preset_buttons[k]->Bind(wxEVT_TOGGLEBUTTON, handlers[k], this);
}

MIDIKeyboardPresetSelection::~MIDIKeyboardPresetSelection() = default;

void MIDIKeyboardPresetSelection::onPresetButton1(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton2(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton3(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton4(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton5(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton6(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton7(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton8(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton9(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton10(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton11(wxCommandEvent& event) { event.Skip(); }
void MIDIKeyboardPresetSelection::onPresetButton12(wxCommandEvent& event) { event.Skip(); }

MIDIKeyPresetSelImpl::MIDIKeyPresetSelImpl(MIDIKeyboardDlg* dialog)
    : MIDIKeyboardPresetSelection(dialog, wxSize(kRowWidth, 39))
    , m_dialog(dialog)
{
    releaseAll();
    m_preset_buttons[0]->SetValue(true);
}

MIDIKeyPresetSelImpl::~MIDIKeyPresetSelImpl() = default;

void MIDIKeyPresetSelImpl::releaseAll()
{
    for (wxToggleButton* button : m_preset_buttons)
        button->SetValue(false);
}

void MIDIKeyPresetSelImpl::select(int button)
{
    // One radio group: the selection comes back through the panel to MIDIKeyboardDlg::setPreset.
    releaseAll();
    m_preset_buttons[size_t(button - 1)]->SetValue(true);
    m_dialog->m_main_panel->selectPreset(uint8_t(button - 1));
}

void MIDIKeyPresetSelImpl::onPresetButton1(wxCommandEvent&) { select(1); }
void MIDIKeyPresetSelImpl::onPresetButton2(wxCommandEvent&) { select(2); }
void MIDIKeyPresetSelImpl::onPresetButton3(wxCommandEvent&) { select(3); }
void MIDIKeyPresetSelImpl::onPresetButton4(wxCommandEvent&) { select(4); }
void MIDIKeyPresetSelImpl::onPresetButton5(wxCommandEvent&) { select(5); }
void MIDIKeyPresetSelImpl::onPresetButton6(wxCommandEvent&) { select(6); }
void MIDIKeyPresetSelImpl::onPresetButton7(wxCommandEvent&) { select(7); }
void MIDIKeyPresetSelImpl::onPresetButton8(wxCommandEvent&) { select(8); }
void MIDIKeyPresetSelImpl::onPresetButton9(wxCommandEvent&) { select(9); }
void MIDIKeyPresetSelImpl::onPresetButton10(wxCommandEvent&) { select(10); }
void MIDIKeyPresetSelImpl::onPresetButton11(wxCommandEvent&) { select(11); }
void MIDIKeyPresetSelImpl::onPresetButton12(wxCommandEvent&) { select(12); }

// ---- the dialog ----

// clang-format off
wxBEGIN_EVENT_TABLE(MIDIKeyboardDlg, wxDialog)
    EVT_COMMAND_SCROLL(kModulationSliderId, MIDIKeyboardDlg::onModulation)
    EVT_CLOSE(MIDIKeyboardDlg::onClose)
wxEND_EVENT_TABLE()
    // clang-format on

    MIDIKeyboardDlg::MIDIKeyboardDlg(
        const wxString& title, MyPanel* mainPanel, MidiInterface* midi, InstrumentMemory* memory)
    // No parent, and none given by the toolkit either: the dialog must not stay above the main window.
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 240),
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxCLIP_CHILDREN | wxDIALOG_NO_PARENT)
    , m_main_panel(mainPanel)
    , m_midi(midi)
    , m_keyboard(nullptr)
    , m_preset_row(nullptr)
    , m_modulation_slider(nullptr)
    , m_blocked_u8(0)
{
    // The preset row above, the modulation slider and the keyboard below, the keyboard's right
    // edge under the row's; a margin on every side.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddSpacer(kMargin);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->AddSpacer(kMargin);
    m_preset_row = new MIDIKeyPresetSelImpl(this);
    top->Add(m_preset_row, 0, 0, 0);
    top->AddSpacer(kMargin);
    sizer->Add(top, 0, 0, 0);
    sizer->AddSpacer(kMargin);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddSpacer(kMargin);
    m_modulation_slider = new wxSlider(this, kModulationSliderId, 0, 0, 127, wxDefaultPosition,
        wxSize(50, kKeyboardHeight), wxSL_VERTICAL | wxSL_LABELS | wxSL_INVERSE);
    bottom->Add(m_modulation_slider, 0, 0, 0);
    bottom->AddSpacer(5);
    bottom->AddStretchSpacer();
    m_keyboard = new PresetKeyboard(this, nullptr, memory, wxSize(kKeyboardWidth, kKeyboardHeight), midi);
    m_keyboard->SetMinSize(wxSize(kKeyboardWidth, kKeyboardHeight));
    bottom->Add(m_keyboard, 0, 0, 0);
    bottom->AddSpacer(kMargin);
    sizer->Add(bottom, 0, wxEXPAND, 0);
    sizer->AddSpacer(kMargin);
    SetSizer(sizer);
    fitToControls();
    Bind(wxEVT_CREATE, &MIDIKeyboardDlg::onCreated, this);
    m_keyboard->m_blocked_u8 = 0;
}

MIDIKeyboardDlg::~MIDIKeyboardDlg()
{
    delete m_keyboard;
    m_keyboard = nullptr;
    delete m_preset_row;
    m_preset_row = nullptr;
}

void MIDIKeyboardDlg::fitToControls()
{
    for (wxWindow* child : GetChildren())
        child->InvalidateBestSize();
    // At least 50 pixels wide; wider when the value, minimum and maximum labels need it.
    m_modulation_slider->SetMinSize(
        wxSize(std::max(50, m_modulation_slider->GetBestSize().GetWidth()), kKeyboardHeight));
    // The window is as large as its controls need and cannot be resized. (SetSize: a client size
    // set before the first show is lost on GTK.)
    SetSize(GetSizer()->GetMinSize() + (GetSize() - GetClientSize()));
    Layout();
}

void MIDIKeyboardDlg::onCreated(wxWindowCreateEvent& event)
{
    event.Skip();
    // Controls measured before the window was realized come out smaller than they are drawn.
    if (event.GetWindow() == this)
        CallAfter([this] { fitToControls(); });
}

void MIDIKeyboardDlg::setPreset(uint8_t preset)
{
    if (preset >= kPresetCount)
        return; // no record behind it
    m_keyboard->setPreset(preset);
    m_preset_row->releaseAll();
    m_preset_row->m_preset_buttons[preset]->SetValue(true);
}

void MIDIKeyboardDlg::setBlocked(bool blocked)
{
    m_blocked_u8 = blocked ? 1 : 0;
    m_keyboard->m_blocked_u8 = blocked ? 1 : 0;
}

void MIDIKeyboardDlg::onModulation(wxScrollEvent& event)
{
    if (!m_midi)
        return;
    const wxEventType type = event.GetEventType();
    const bool endsGesture = type == wxEVT_SCROLL_THUMBRELEASE || type == wxEVT_SCROLL_CHANGED;
    m_keyboard->player().modulation(uint8_t(m_modulation_slider->GetValue()), m_blocked_u8 != 0, endsGesture);
}

void MIDIKeyboardDlg::onClose(wxCloseEvent&)
{
    // The close box only hides the dialog; the panel deletes it at shutdown.
    Hide();
}

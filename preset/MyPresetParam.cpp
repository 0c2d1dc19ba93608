/*
 * The preset page: the preset editor panel, an "Edit:" box choosing which split point a key press
 * sets, and a preset keyboard. The page holds the current preset, and each load, save, copy and
 * split-point command passes it to `m_editor`. `m_editor` is built with the page itself. The
 * page's `updateAllViews`, `sendPresetOnline`, `showMessage` and `askYesNo` forward to the main
 * panel, its controller and the GUI hooks. Once the page is realized, a deferred `fitToControls`
 * lays it out again from its real control sizes.
 */
#include "preset/MyPresetParam.h"

#include "app/GuiSupport.h"
#include "app/MyPanel.h"
#include "widgets/Look.h"
#include "preset/PresetCopyDlg.h"
#include "preset/PresetKeyboard.h"
#include "preset/PresetPanelImpl.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
constexpr int ID_EDIT_COMBO = 3006;
// These menu ids reach their handlers through the event table below.
constexpr int ID_LOAD_PRESET = 3007;
constexpr int ID_SAVE_PRESET = 3008;
constexpr int ID_COPY_PRESET = 3009;
constexpr int kKeyboardRowHeight = 140; // the keyboard's 100 pixels and room below it

std::string toPath(const wxString& text) { return std::string(text.fn_str()); }
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MyPresetParam, wxPanel)
    EVT_RIGHT_DOWN(MyPresetParam::onRightDown)
    EVT_MENU(ID_LOAD_PRESET, MyPresetParam::onLoadMenu)
    EVT_MENU(ID_SAVE_PRESET, MyPresetParam::onSaveMenu)
    EVT_MENU(ID_COPY_PRESET, MyPresetParam::onCopyMenu)
wxEND_EVENT_TABLE()
    // clang-format on

    MyPresetParam::MyPresetParam(wxWindow* parent, MyPanel* mainPanel, InstrumentMemory* memory)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
    , m_main_panel(mainPanel)
    , m_memory(memory)
    , m_preset_u8(0)
    , m_keyboard(nullptr)
    , m_edit_combo(nullptr)
    , m_preset_panel(nullptr)
    , m_editor(memory, this)
{
    useCompactControls(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_preset_panel = new PresetPanelImpl(this, mainPanel, memory, this);
    sizer->Add(m_preset_panel, 0, 0, 0);
    sizer->AddSpacer(7);

    auto* editRow = new wxBoxSizer(wxHORIZONTAL);
    editRow->AddSpacer(6);
    editRow->Add(new wxStaticText(this, wxID_ANY, "Edit:"), 0, wxALIGN_CENTER_VERTICAL);
    editRow->AddSpacer(20);
    m_edit_combo = new wxComboBox(this, ID_EDIT_COMBO, wxEmptyString);
    editRow->Add(m_edit_combo);
    sizer->Add(editRow);
    sizer->AddSpacer(10);
    // Append order sets the indexes handed to the editor: 0 for the map split point, 1 for the arp
    // split point.
    m_edit_combo->Append("Map Split Point");
    m_edit_combo->Append("Arp Split Point");
    m_edit_combo->SetSelection(0);

    // The page is passed as the keyboard's owner, and null is passed for the MIDI link.
    m_keyboard = new PresetKeyboard(this, this, memory, wxSize(970, 100), nullptr);
    m_keyboard_row = new wxBoxSizer(wxHORIZONTAL);
    m_keyboard_row->SetMinSize(wxSize(-1, kKeyboardRowHeight));
    m_keyboard_row->AddSpacer(5);
    // The keyboard is the row's only stretching item, so it takes all width after the 5-pixel
    // spacer.
    m_keyboard_row->Add(m_keyboard, 1520, 0, 0);
    sizer->Add(m_keyboard_row, 0, 0, 0);
    SetSizer(sizer);

    m_keyboard->Refresh(true);
    Bind(wxEVT_CREATE, &MyPresetParam::onCreated, this);
}

MyPresetParam::~MyPresetParam()
{
    // Both children are deleted here and nulled, before the wxPanel base destroys the remaining
    // children.
    if (m_keyboard) {
        delete m_keyboard;
        m_keyboard = nullptr;
    }
    if (m_preset_panel) {
        delete m_preset_panel;
        m_preset_panel = nullptr;
    }
}

void MyPresetParam::setPreset(uint8_t preset)
{
    // Values of `kPresetCount` or more leave the page, its panel and keyboard unchanged.
    if (preset >= kPresetCount)
        return;
    // The field is set first, since every later command reads the preset from it.
    m_preset_u8 = preset;
    m_preset_panel->setPreset(preset);
    m_keyboard->setPreset(preset);
}

void MyPresetParam::setSplitPointFromKey(uint8_t key)
{
    // Decided from the selection only: text typed into the box selects nothing.
    m_editor.setSplitPointFromKey(m_preset_u8, m_edit_combo->GetSelection(), key);
}

void MyPresetParam::loadPresetFile()
{
    const wxString path = guiHooks().chooseOpenPath(this, "Load preset file", "Preset files (*.vrp)|*.vrp;*.VRP");
    if (!path.empty())
        m_editor.loadPresetFile(m_preset_u8, toPath(path));
}

void MyPresetParam::savePresetFile()
{
    const wxString path = guiHooks().chooseSavePath(this, "Save Preset File", "Preset Files (*.vrp)|*.vrp;*.VRP");
    if (!path.empty())
        m_editor.savePresetFile(m_preset_u8, toPath(path));
}

void MyPresetParam::copyPreset()
{
    PresetCopyDialog dialog(this);
    guiHooks().showModal(&dialog);
    // Only an explicit copy proceeds. The spin shows presets from 1, so a value of 5 copies onto
    // preset index 4.
    if (dialog.m_copy_u8 == 1)
        m_editor.copyPreset(m_preset_u8, uint8_t(dialog.m_destination_spin->GetValue() - 1));
    // The current preset stays current; the page does not switch to the destination.
}

void MyPresetParam::updateAllViews() { m_main_panel->updateAllViews(); }

void MyPresetParam::sendPresetOnline(uint8_t preset)
{
    m_main_panel->m_controller->sendEditOnline(ShellController::OnlineItem::Preset, preset);
}

void MyPresetParam::showMessage(const std::string& caption, const std::string& text)
{
    guiHooks().showMessage(this, wxString::FromUTF8(caption.c_str()), wxString::FromUTF8(text.c_str()));
}

bool MyPresetParam::askYesNo(const std::string& caption, const std::string& text)
{
    return guiHooks().askYesNo(this, wxString::FromUTF8(caption.c_str()), wxString(text.c_str(), *wxConvFileName));
}

namespace {
void forgetBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        forgetBestSizes(child);
}
} // namespace

void MyPresetParam::onCreated(wxWindowCreateEvent& event)
{
    event.Skip();
    // This runs at most once, and only for the page's own create event; `Skip` lets other handlers
    // still see it.
    if (event.GetWindow() != this || m_fitted)
        return;
    m_fitted = true;
    // Controls measured before the page was realized come out smaller than they are drawn; once
    // it is (when the page is first shown), the page is laid out again from their real sizes.
    CallAfter([this] { fitToControls(); });
}

void MyPresetParam::fitToControls()
{
    // Cached best sizes from before realization would otherwise be reused by the sizers.
    forgetBestSizes(this);
    m_preset_panel->fixHeight();
    // The room below the keyboard gives way first when the page is taller than its place.
    m_keyboard_row->SetMinSize(wxSize(-1, kKeyboardRowHeight));
    // Example: the sizer needs 600 pixels and the parent shows 560, so excess is 40. The row then
    // shrinks to max(keyboard height 100, 140 - 40) = 100, but never below the keyboard itself.
    const int excess = GetSizer()->GetMinSize().GetHeight() - GetParent()->GetClientSize().GetHeight();
    if (excess > 0) {
        const int keyboardHeight = m_keyboard->GetSize().GetHeight();
        m_keyboard_row->SetMinSize(wxSize(-1, std::max(keyboardHeight, kKeyboardRowHeight - excess)));
    }
    Layout();
    // After the page fits its sizer, the scrolled parent recomputes how far it can scroll.
    Fit();
    GetParent()->FitInside();
    GetParent()->Layout();
}

void MyPresetParam::onRightDown(wxMouseEvent&)
{
    // The page's own background has no menu; its sections have theirs.
}

void MyPresetParam::onLoadMenu(wxCommandEvent&) { loadPresetFile(); }
void MyPresetParam::onSaveMenu(wxCommandEvent&) { savePresetFile(); }
void MyPresetParam::onCopyMenu(wxCommandEvent&) { copyPreset(); }

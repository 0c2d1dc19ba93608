/*
 * Builds the configuration dialog and wires its controls to settings held in other objects.
 * ConfigDlg lays out label and control pairs in a two-column grid and binds each control to a
 * virtual handler through connectEvents. CfgDlg fills the controls from the MidiInterface, the
 * AudioPlayer and the main frame, and each handler writes its change straight back. Changes to the
 * channel, burst mode, COM port and divider are made under the InstrumentMemory image lock.
 * updateSpeedLabel keeps the enabled controls in step with the burst checkbox and shows the speed
 * for the stored divider.
 */
#include "app/ConfigDlg.h"

#include "app/AudioPlayer.h"
#include "app/GuiSupport.h"
#include "app/Log.h"
#include "app/MyFrame.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

void selectGuarded(wxChoice* choice, int index)
{
    // An index a damaged file or a vanished port leaves out of range selects nothing.
    if (index >= 0 && static_cast<unsigned>(index) < choice->GetCount())
        choice->SetSelection(index);
    else
        choice->SetSelection(wxNOT_FOUND);
}

// Every scroll event a slider sends, so dragging, clicks, keys and the final release all reach
// onDivider. Repeated events only store the same value again.
const wxEventType kDividerEvents[]
    = { wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED };

} // namespace

ConfigDlg::ConfigDlg(
    wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Column 0 holds the labels and column 1 the controls, which take all the extra width.
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    // Adds a label to the next grid cell and returns it, so the caller can keep the labels it
    // needs.
    auto label = [&](const char* text, const char* tip) {
        auto* l = new wxStaticText(this, wxID_ANY, text);
        if (tip)
            l->SetToolTip(tip);
        grid->Add(l, 0, wxALIGN_CENTER_VERTICAL);
        return l;
    };
    // Two lines fill both cells of a row, so the items after it stay in label and control pairs.
    auto line = [&] {
        grid->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
        grid->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
    };

    m_font_size_label = label("Font Size", "Compensate GUI issues caused by custom DPI settings");
    m_font_size_combo = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(220, -1));
    grid->Add(m_font_size_combo, 0, wxEXPAND);
    line();
    label("Audio Device", nullptr);
    m_audio_device_combo = new wxChoice(this, wxID_ANY);
    grid->Add(m_audio_device_combo, 0, wxEXPAND);
    line();
    label("MIDI Input Device", nullptr);
    m_midi_in_combo = new wxChoice(this, wxID_ANY);
    grid->Add(m_midi_in_combo, 0, wxEXPAND);
    label("MIDI Output Device", nullptr);
    m_midi_out_combo = new wxChoice(this, wxID_ANY);
    grid->Add(m_midi_out_combo, 0, wxEXPAND);
    label("MIDI Channel", nullptr);
    // MIDI channels 1 to 16, starting at 1.
    m_channel_spin = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 16, 1);
    grid->Add(m_channel_spin, 0, wxEXPAND);
    line();
    m_burst_label = label("Burst Interface",
        "Yes, there is a design to get to higher transmission speeds\nusing a custom build hardware. Please check the "
        "website for options");
    m_burst_check = new wxCheckBox(this, wxID_ANY, "");
    grid->Add(m_burst_check, 0);
    const char* onlineBurstTip = "If checked, Burst Mode will also be active in ONLINE Mode - This will lead to "
                                 "inconsistency when using the pass-through MIDI Interface of the Burst Interface!";
    m_online_burst_label = label("Online Mode Burst", onlineBurstTip);
    m_online_burst_check = new wxCheckBox(this, wxID_ANY, "");
    m_online_burst_check->SetToolTip(onlineBurstTip);
    grid->Add(m_online_burst_check, 0);
    m_com_port_label = label("COM Port", "Enter the COM Port emulation setting here\n");
    m_com_port_combo = new wxChoice(this, wxID_ANY);
    grid->Add(m_com_port_combo, 0, wxEXPAND);
    m_divider_label = label("Clock Divider", "The masterclock operates at 500.000 baud");
    // Divider range 4 to 16, starting at 16; CfgDlg replaces this value with the stored one.
    m_divider_slider = new wxSlider(this, wxID_ANY, 16, 4, 16, wxDefaultPosition, wxDefaultSize,
        wxSL_HORIZONTAL | wxSL_LABELS | wxSL_MIN_MAX_LABELS);
    grid->Add(m_divider_slider, 0, wxEXPAND);
    label("Transmission Speed", nullptr);
    m_speed_text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_speed_text->SetBackgroundColour(wxColour(208, 208, 208));
    grid->Add(m_speed_text, 0, wxEXPAND);

    top->Add(grid, 1, wxALL | wxEXPAND, 10);
    SetSizer(top);
    sizeAtLeast(this, size);
    // Placed when shown (ProgramWindowRules): here the main window is still being built.
    connectEvents(true);
}

// Unbinding uses the same event types and member pointers as binding, which wxWidgets needs in
// order to find each binding.
ConfigDlg::~ConfigDlg() { connectEvents(false); }

void ConfigDlg::onChannel(wxSpinEvent& event) { skipEvent(event); }

void ConfigDlg::onDivider(wxScrollEvent& event) { skipEvent(event); }

void ConfigDlg::connectEvents(bool connect)
{
    // Bind and Unbind share one lambda, so both directions name the same controls and handlers.
    auto bindChoice = [&](wxChoice* c, void (ConfigDlg::*handler)(wxCommandEvent&)) {
        if (connect)
            c->Bind(wxEVT_CHOICE, handler, this);
        else
            c->Unbind(wxEVT_CHOICE, handler, this);
    };
    auto bindCheck = [&](wxCheckBox* c, void (ConfigDlg::*handler)(wxCommandEvent&)) {
        if (connect)
            c->Bind(wxEVT_CHECKBOX, handler, this);
        else
            c->Unbind(wxEVT_CHECKBOX, handler, this);
    };
    // Member pointers to virtual functions dispatch through the object's slots, so CfgDlg's
    // overrides run.
    bindChoice(m_font_size_combo, &ConfigDlg::onFontSize);
    bindChoice(m_audio_device_combo, &ConfigDlg::onAudioDevice);
    bindChoice(m_midi_in_combo, &ConfigDlg::onMidiIn);
    bindChoice(m_midi_out_combo, &ConfigDlg::onMidiOut);
    // The spin control sends wxSpinEvent, which the wxCommandEvent lambdas cannot take.
    if (connect)
        m_channel_spin->Bind(wxEVT_SPINCTRL, &ConfigDlg::onChannel, this);
    else
        m_channel_spin->Unbind(wxEVT_SPINCTRL, &ConfigDlg::onChannel, this);
    bindCheck(m_burst_check, &ConfigDlg::onBurstInterface);
    bindCheck(m_online_burst_check, &ConfigDlg::onOnlineBurst);
    bindChoice(m_com_port_combo, &ConfigDlg::onComPort);
    for (wxEventType type : kDividerEvents) {
        if (connect)
            m_divider_slider->Bind(wxEventTypeTag<wxScrollEvent>(type), &ConfigDlg::onDivider, this);
        else
            m_divider_slider->Unbind(wxEventTypeTag<wxScrollEvent>(type), &ConfigDlg::onDivider, this);
    }
}

// Copies the current settings into the controls. The handlers use the stored pointers, so midi,
// frame and memory must outlive the dialog; a null player only leaves the audio list empty.
CfgDlg::CfgDlg(wxWindow* parent, MidiInterface* midi, AudioPlayer* player, MyFrame* frame, InstrumentMemory* memory)
    : ConfigDlg(parent)
    , m_midi_p(midi)
    , m_player_p(player)
    , m_frame_p(frame)
    , m_memory_p(memory)
{
    const std::vector<std::string> inputs = m_midi_p->inputPortNames();
    const std::vector<std::string> outputs = m_midi_p->outputPortNames();
    for (const std::string& name : inputs)
        m_midi_in_combo->Append(wxString::FromUTF8(name.c_str()));
    for (const std::string& name : outputs)
        m_midi_out_combo->Append(wxString::FromUTF8(name.c_str()));
    m_divider_slider->SetValue(m_midi_p->m_divider_u8);
    // The checkbox shows burst mode, the opposite of the use-MIDI flag: a flag of 0 means checked.
    m_burst_check->SetValue(m_midi_p->m_use_midi_u8 == 0);
    for (int port = 1; port <= 9; ++port)
        m_com_port_combo->Append(wxString::Format("COM%d", port));
    // The COM list starts at COM1, so stored port 3 selects index 2, and a stored 0 gives -1,
    // which selects nothing.
    selectGuarded(m_com_port_combo, m_midi_p->m_com_port_u8 - 1);
    // MIDI ports are stored as list indexes, unlike the COM port.
    selectGuarded(m_midi_in_combo, m_midi_p->m_input_port_u8);
    selectGuarded(m_midi_out_combo, m_midi_p->m_output_port_u8);
    m_channel_spin->SetValue(m_midi_p->m_channel_u8);
    fillAudioDevices();
    for (const char* size : { "4", "6", "8", "10", "12" })
        m_font_size_combo->Append(size);
    m_font_size_combo->SetSelection(fontIndex(m_frame_p->m_font_size_u8));
    // Sets the enabled controls and the speed text for the burst state just loaded.
    updateSpeedLabel();
}

// Burst mode enables the COM port, divider and online-burst controls and disables the MIDI port
// choices; plain MIDI does the reverse. The speed comes from the stored divider, not the slider,
// so callers must store the divider first.
void CfgDlg::updateSpeedLabel()
{
    const bool burst = m_burst_check->GetValue();
    m_midi_in_combo->Enable(!burst);
    m_midi_out_combo->Enable(!burst);
    m_com_port_combo->Enable(burst);
    m_divider_slider->Enable(burst);
    m_online_burst_check->Enable(burst);
    m_speed_text->ChangeValue(speedText(m_midi_p->m_divider_u8));
}

void CfgDlg::onFontSize(wxCommandEvent&)
{
    const uint8_t size = fontSizeOfIndex(m_font_size_combo->GetSelection());
    // A size of 0 from the lookup is not stored; the restart notice is shown either way.
    if (size)
        m_frame_p->m_font_size_u8 = size;
    guiHooks().showMessage(this, "Remark", "Please restart application to make settings active");
}

void CfgDlg::onMidiIn(wxCommandEvent&)
{
    // When nothing is selected, the stored port stays unchanged.
    const int selection = m_midi_in_combo->GetSelection();
    if (selection != wxNOT_FOUND)
        m_midi_p->m_input_port_u8 = static_cast<uint8_t>(selection);
}

void CfgDlg::onMidiOut(wxCommandEvent&)
{
    const int selection = m_midi_out_combo->GetSelection();
    if (selection != wxNOT_FOUND)
        m_midi_p->m_output_port_u8 = static_cast<uint8_t>(selection);
}

void CfgDlg::onChannel(wxSpinEvent&)
{
    // The lock is held for the write, so a running transfer step does not see the channel change
    // partway through.
    ImageLock lock(*m_memory_p);
    m_midi_p->m_channel_u8 = static_cast<uint8_t>(m_channel_spin->GetValue());
}

void CfgDlg::onBurstInterface(wxCommandEvent&)
{
    // An open link is closed before the mode changes, so it is not left open under the other mode.
    if (m_midi_p->isOpen())
        m_midi_p->close();
    {
        ImageLock lock(*m_memory_p);
        // Stored inverted: checked means burst, which is a use-MIDI value of 0.
        m_midi_p->m_use_midi_u8 = m_burst_check->GetValue() ? 0 : 1;
    }
    logMessage(m_burst_check->GetValue() ? "Use burst HW" : "Use MIDI");
    updateSpeedLabel();
}

void CfgDlg::onOnlineBurst(wxCommandEvent&)
{
    // Goes through setOnlineBurst rather than writing a field; the refresh keeps the enabled
    // controls current.
    m_midi_p->setOnlineBurst(m_online_burst_check->GetValue() ? 1 : 0);
    updateSpeedLabel();
}

void CfgDlg::onComPort(wxCommandEvent&)
{
    const int selection = m_com_port_combo->GetSelection();
    // The link is closed even when the new selection is empty.
    if (m_midi_p->isOpen())
        m_midi_p->close();
    if (selection != wxNOT_FOUND) {
        ImageLock lock(*m_memory_p);
        // Index 0 is COM1, so the stored port number is the index plus one.
        m_midi_p->m_com_port_u8 = static_cast<uint8_t>(selection + 1);
    }
}

void CfgDlg::onDivider(wxScrollEvent&)
{
    {
        // The divider is stored before updateSpeedLabel runs, because that reads the stored value
        // rather than the slider.
        ImageLock lock(*m_memory_p);
        m_midi_p->m_divider_u8 = static_cast<uint8_t>(m_divider_slider->GetValue());
    }
    updateSpeedLabel();
}

void CfgDlg::fillAudioDevices()
{
    // Without a player, the audio list stays empty.
    if (!m_player_p)
        return;
    // deviceNames lists the positions in order from 0, so combo index i is list position i.
    for (const std::string& name : m_player_p->deviceNames())
        m_audio_device_combo->Append(wxString::FromUTF8(name.c_str()));
    selectGuarded(m_audio_device_combo, m_player_p->m_device_i32);
}

void CfgDlg::onAudioDevice(wxCommandEvent&)
{
    const int selection = m_audio_device_combo->GetSelection();
    // The new position is only stored; play uses it the next time it opens a stream.
    if (m_player_p && selection != wxNOT_FOUND)
        m_player_p->m_device_i32 = selection;
}

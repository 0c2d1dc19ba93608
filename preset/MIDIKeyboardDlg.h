#pragma once
// The "MIDI Keyboard" dialog: a row of twelve preset buttons (one radio group, following the
// current preset everywhere), a modulation slider that sends controller 1, and a playable preset
// keyboard. A top-level window of its own; its close box only hides it. While a transfer runs it
// is blocked: slider and keys send nothing, the preset buttons still select.
//
// Threads: GUI thread only.

#include <wx/dialog.h>
#include <wx/panel.h>

#include <array>
#include <cstdint>

class InstrumentMemory;
class MidiInterface;
class MyPanel;
class PresetKeyboard;
class wxSlider;
class wxToggleButton;

// The row of preset buttons "1".."12", each connected to its own handler (skipping here).
class MIDIKeyboardPresetSelection : public wxPanel {
public:
    MIDIKeyboardPresetSelection(wxWindow* parent, const wxSize& size);
    ~MIDIKeyboardPresetSelection() override;

    std::array<wxToggleButton*, 12> m_preset_buttons {};

protected:
    virtual void onPresetButton1(wxCommandEvent& event);
    virtual void onPresetButton2(wxCommandEvent& event);
    virtual void onPresetButton3(wxCommandEvent& event);
    virtual void onPresetButton4(wxCommandEvent& event);
    virtual void onPresetButton5(wxCommandEvent& event);
    virtual void onPresetButton6(wxCommandEvent& event);
    virtual void onPresetButton7(wxCommandEvent& event);
    virtual void onPresetButton8(wxCommandEvent& event);
    virtual void onPresetButton9(wxCommandEvent& event);
    virtual void onPresetButton10(wxCommandEvent& event);
    virtual void onPresetButton11(wxCommandEvent& event);
    virtual void onPresetButton12(wxCommandEvent& event);
};

class MIDIKeyboardDlg;

class MIDIKeyPresetSelImpl : public MIDIKeyboardPresetSelection {
public:
    explicit MIDIKeyPresetSelImpl(MIDIKeyboardDlg* dialog);
    ~MIDIKeyPresetSelImpl() override;

    void releaseAll();

    MIDIKeyboardDlg* m_dialog;

protected:
    void onPresetButton1(wxCommandEvent& event) override;
    void onPresetButton2(wxCommandEvent& event) override;
    void onPresetButton3(wxCommandEvent& event) override;
    void onPresetButton4(wxCommandEvent& event) override;
    void onPresetButton5(wxCommandEvent& event) override;
    void onPresetButton6(wxCommandEvent& event) override;
    void onPresetButton7(wxCommandEvent& event) override;
    void onPresetButton8(wxCommandEvent& event) override;
    void onPresetButton9(wxCommandEvent& event) override;
    void onPresetButton10(wxCommandEvent& event) override;
    void onPresetButton11(wxCommandEvent& event) override;
    void onPresetButton12(wxCommandEvent& event) override;

private:
    void select(int button);
};

class MIDIKeyboardDlg : public wxDialog {
public:
    MIDIKeyboardDlg(const wxString& title, MyPanel* mainPanel, MidiInterface* midi, InstrumentMemory* memory);
    ~MIDIKeyboardDlg() override;

    // Makes preset 0..11 the keyboard's and presses its button alone; larger values are ignored.
    void setPreset(uint8_t preset);
    // Set around a transfer, for the dialog and its keyboard together.
    void setBlocked(bool blocked);
    void onModulation(wxScrollEvent& event);

    MyPanel* m_main_panel;
    MidiInterface* m_midi;
    PresetKeyboard* m_keyboard;
    MIDIKeyPresetSelImpl* m_preset_row;
    wxSlider* m_modulation_slider;
    uint8_t m_blocked_u8;

private:
    void fitToControls();
    void onCreated(wxWindowCreateEvent& event);
    void onClose(wxCloseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

#pragma once
// The "Configuration" dialog: a generated-style base that builds the controls and sends each
// control's event to a virtual handler that only skips it, and CfgDlg, which fills the controls
// and edits the link, the audio player and the font size at once. No OK or Cancel: closing keeps
// every change. GUI thread only.

#include <wx/dialog.h>

class wxChoice;
class wxCheckBox;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;
class wxScrollEvent;
class wxStaticText;
class AudioPlayer;
class InstrumentMemory;
class MidiInterface;
class MyFrame;

class ConfigDlg : public wxDialog {
public:
    ConfigDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Configuration",
        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(415, 394),
        long style = wxDEFAULT_DIALOG_STYLE);
    ~ConfigDlg() override;

    wxStaticText* m_font_size_label;
    wxChoice* m_font_size_combo;
    wxChoice* m_audio_device_combo;
    wxChoice* m_midi_in_combo;
    wxChoice* m_midi_out_combo;
    wxSpinCtrl* m_channel_spin;
    wxStaticText* m_burst_label;
    wxCheckBox* m_burst_check;
    wxStaticText* m_online_burst_label;
    wxCheckBox* m_online_burst_check;
    wxStaticText* m_com_port_label;
    wxChoice* m_com_port_combo;
    wxStaticText* m_divider_label;
    wxSlider* m_divider_slider;
    wxTextCtrl* m_speed_text;

protected:
    static void skipEvent(wxEvent& event) { event.Skip(); }
    virtual void onFontSize(wxCommandEvent& event) { skipEvent(event); }
    virtual void onAudioDevice(wxCommandEvent& event) { skipEvent(event); }
    virtual void onMidiIn(wxCommandEvent& event) { skipEvent(event); }
    virtual void onMidiOut(wxCommandEvent& event) { skipEvent(event); }
    virtual void onChannel(wxSpinEvent& event);
    virtual void onBurstInterface(wxCommandEvent& event) { skipEvent(event); }
    virtual void onOnlineBurst(wxCommandEvent& event) { skipEvent(event); }
    virtual void onComPort(wxCommandEvent& event) { skipEvent(event); }
    virtual void onDivider(wxScrollEvent& event);

private:
    // Binds (or, in the destructor, unbinds) every control to its virtual handler.
    void connectEvents(bool connect);
};

class CfgDlg : public ConfigDlg {
public:
    // memory: its image lock keeps link setting changes apart from a running transfer step.
    CfgDlg(wxWindow* parent, MidiInterface* midi, AudioPlayer* player, MyFrame* frame, InstrumentMemory* memory);
    void updateSpeedLabel();

    MidiInterface* m_midi_p;
    AudioPlayer* m_player_p;
    MyFrame* m_frame_p;
    InstrumentMemory* m_memory_p;

protected:
    void onFontSize(wxCommandEvent& event) override;
    void onAudioDevice(wxCommandEvent& event) override;
    void onMidiIn(wxCommandEvent& event) override;
    void onMidiOut(wxCommandEvent& event) override;
    void onChannel(wxSpinEvent& event) override;
    void onBurstInterface(wxCommandEvent& event) override;
    void onOnlineBurst(wxCommandEvent& event) override;
    void onComPort(wxCommandEvent& event) override;
    void onDivider(wxScrollEvent& event) override;

private:
    void fillAudioDevices();
};

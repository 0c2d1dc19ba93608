#pragma once
// The sample import dialog's controls: the waveform view, the target rate, the source rate and
// trimmed length, the start and end spins, the channel choice for WAV files, the SoundFont sample
// list with its root key, and Load, Play, Import, Cancel. Each event calls a virtual handler
// whose default only skips it; LoadSampleDlg overrides them all.
//
// Threads: GUI thread only.

#include <wx/dialog.h>

class SoundNameBox;
class WaveDisp;
class wxButton;
class wxRadioBox;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

class LoadSampleDialog : public wxDialog {
public:
    LoadSampleDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Import Sample",
        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 540),
        long style = wxDEFAULT_DIALOG_STYLE);
    ~LoadSampleDialog() override;

    WaveDisp* m_wave_view;
    wxRadioBox* m_sample_rate_box;
    wxTextCtrl* m_input_rate_text;
    wxTextCtrl* m_sample_words_text;
    wxSpinCtrl* m_start_spin;
    wxSpinCtrl* m_end_spin;
    wxRadioBox* m_channel_box;
    SoundNameBox* m_sound_combo;
    wxTextCtrl* m_root_key_text;
    wxButton* m_load_button;
    wxButton* m_play_button;
    wxButton* m_import_button;
    wxButton* m_cancel_button;

protected:
    static void skipEvent(wxEvent& event) { event.Skip(); }
    virtual void onSampleRate(wxCommandEvent& event) { skipEvent(event); }
    virtual void onStartPoint(wxSpinEvent& event);
    virtual void onEndPoint(wxSpinEvent& event);
    virtual void onChannel(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSound(wxCommandEvent& event) { skipEvent(event); }
    virtual void onLoad(wxCommandEvent& event) { skipEvent(event); }
    virtual void onPlay(wxCommandEvent& event) { skipEvent(event); }
    virtual void onImport(wxCommandEvent& event) { skipEvent(event); }
    virtual void onCancel(wxCommandEvent& event) { skipEvent(event); }

private:
    // Forwarders, so that the handlers stay virtual and are disconnected with the base.
    void sampleRateEvent(wxCommandEvent& event) { onSampleRate(event); }
    void startPointEvent(wxSpinEvent& event) { onStartPoint(event); }
    void endPointEvent(wxSpinEvent& event) { onEndPoint(event); }
    void channelEvent(wxCommandEvent& event) { onChannel(event); }
    void soundEvent(wxCommandEvent& event) { onSound(event); }
    void loadEvent(wxCommandEvent& event) { onLoad(event); }
    void playEvent(wxCommandEvent& event) { onPlay(event); }
    void importEvent(wxCommandEvent& event) { onImport(event); }
    void cancelEvent(wxCommandEvent& event) { onCancel(event); }
};

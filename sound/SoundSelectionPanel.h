#pragma once
// The row of sixteen sound toggles above the sound page, in the program's generated-base style:
// this base builds the buttons and the line between the two groups and sends each button's click
// to a virtual handler that only skips it; SoundSelectionPanelImpl gives the clicks their meaning.
// GUI thread only.

#include <wx/panel.h>

class wxStaticLine;
class wxToggleButton;

class SoundSelectionPanel : public wxPanel {
public:
    SoundSelectionPanel(wxWindow* parent, const wxSize& size);
    ~SoundSelectionPanel() override;

    // The button of sound 0..15; null for any other index.
    wxToggleButton* soundButton(int sound) const;

    wxToggleButton* m_sound_button1;
    wxToggleButton* m_sound_button2;
    wxToggleButton* m_sound_button3;
    wxToggleButton* m_sound_button4;
    wxToggleButton* m_sound_button5;
    wxToggleButton* m_sound_button6;
    wxToggleButton* m_sound_button7;
    wxToggleButton* m_sound_button8;
    wxStaticLine* m_separator_line;
    wxToggleButton* m_sound_button9;
    wxToggleButton* m_sound_button10;
    wxToggleButton* m_sound_button11;
    wxToggleButton* m_sound_button12;
    wxToggleButton* m_sound_button13;
    wxToggleButton* m_sound_button14;
    wxToggleButton* m_sound_button15;
    wxToggleButton* m_sound_button16;

protected:
    static void skipEvent(wxEvent& event) { event.Skip(); }
    virtual void onSoundButton1(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton2(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton3(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton4(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton5(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton6(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton7(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton8(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton9(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton10(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton11(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton12(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton13(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton14(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton15(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSoundButton16(wxCommandEvent& event) { skipEvent(event); }

private:
    using Handler = void (SoundSelectionPanel::*)(wxCommandEvent&);
    static const Handler kHandlers[16];
    // Binds (or, in the destructor, unbinds) each button's click to its handler.
    void connectEvents(bool connect);
};

#pragma once
// The " Loop Editor " page's controls: the waveform view, the six address rows (label, spin and
// the "<<", "<", ">", ">>" buttons), the loop flags, the read-only size and rate texts, the play
// mode, velocity start and tune, and the four context menus with the sound commands. It holds no
// data: every control event goes to a virtual handler whose default only skips the event;
// SoundLoopPanelImpl gives them meaning.
//
// The address rows stand two rows of three (all starts, then all ends) where the page is wide
// enough, else three rows of two (start and end of the sample, of the sustain loop, of the release
// loop). The page scrolls when its controls still need more room than the notebook gives it; at
// the main window's size they fit and the waveform view takes the height that is left.
//
// Threads: GUI thread only.

#include "sound/SoundSubPage.h"

#include <wx/scrolwin.h>

class WaveDisp;
class wxButton;
class wxCheckBox;
class wxMenu;
class wxOwnerDrawnComboBox;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;
class wxToggleButton;

class SoundLoopPanel : public wxScrolledWindow {
public:
    SoundLoopPanel(wxWindow* parent, const wxSize& size);
    ~SoundLoopPanel() override;

    wxPanel* m_wave_panel;
    WaveDisp* m_wave_disp;
    wxPanel* m_address_panel;
    // Address rows: the spin and its "<<", "<", ">", ">>" buttons.
    wxSpinCtrl* m_start_spin;
    wxSpinCtrl* m_sustain_start_spin;
    wxSpinCtrl* m_release_start_spin;
    wxSpinCtrl* m_end_spin;
    wxSpinCtrl* m_sustain_end_spin;
    wxSpinCtrl* m_release_end_spin;
    wxButton* m_start_buttons[4];
    wxButton* m_sustain_start_buttons[4];
    wxButton* m_release_start_buttons[4];
    wxButton* m_end_buttons[4];
    wxButton* m_sustain_end_buttons[4];
    wxButton* m_release_end_buttons[4];
    wxPanel* m_controls_panel;
    wxTextCtrl* m_size_text;
    wxCheckBox* m_sustain_loop_check;
    wxTextCtrl* m_rate_text;
    wxCheckBox* m_reverse_check;
    wxToggleButton* m_play_button; // "P L A Y", hidden
    wxCheckBox* m_back_forward_check;
    wxOwnerDrawnComboBox* m_play_mode_combo;
    wxCheckBox* m_release_loop_check;
    wxSlider* m_velocity_slider;
    wxSlider* m_tune_slider;
    wxMenu* m_wave_menu;
    wxMenu* m_address_menu;
    wxMenu* m_controls_menu;
    wxMenu* m_page_menu;

    // Index of a row button in the arrays above.
    enum RowButton { JumpBack = 0, StepBack = 1, StepForward = 2, JumpForward = 3 };

protected:
    virtual void onLoad(wxCommandEvent& event);
    virtual void onSave(wxCommandEvent& event);
    virtual void onGetSound(wxCommandEvent& event);
    virtual void onGetSoundParameters(wxCommandEvent& event);
    virtual void onCopy(wxCommandEvent& event);
    virtual void onCopyParametersToAll(wxCommandEvent& event);
    virtual void onDeleteSampleData(wxCommandEvent& event);
    virtual void onImportWav(wxCommandEvent& event);
    virtual void onExportWav(wxCommandEvent& event);
    virtual void onWaveGenerator(wxCommandEvent& event);
    virtual void onPurge(wxCommandEvent& event);
    virtual void onStartSpin(wxSpinEvent& event);
    virtual void onStartJumpBack(wxCommandEvent& event);
    virtual void onStartStepBack(wxCommandEvent& event);
    virtual void onStartStepForward(wxCommandEvent& event);
    virtual void onStartJumpForward(wxCommandEvent& event);
    virtual void onSustainStartSpin(wxSpinEvent& event);
    virtual void onSustainStartJumpBack(wxCommandEvent& event);
    virtual void onSustainStartStepBack(wxCommandEvent& event);
    virtual void onSustainStartStepForward(wxCommandEvent& event);
    virtual void onSustainStartJumpForward(wxCommandEvent& event);
    virtual void onReleaseStartSpin(wxSpinEvent& event);
    virtual void onReleaseStartJumpBack(wxCommandEvent& event);
    virtual void onReleaseStartStepBack(wxCommandEvent& event);
    virtual void onReleaseStartStepForward(wxCommandEvent& event);
    virtual void onReleaseStartJumpForward(wxCommandEvent& event);
    virtual void onEndSpin(wxSpinEvent& event);
    virtual void onEndJumpBack(wxCommandEvent& event);
    virtual void onEndStepBack(wxCommandEvent& event);
    virtual void onEndStepForward(wxCommandEvent& event);
    virtual void onEndJumpForward(wxCommandEvent& event);
    virtual void onSustainEndSpin(wxSpinEvent& event);
    virtual void onSustainEndJumpBack(wxCommandEvent& event);
    virtual void onSustainEndStepBack(wxCommandEvent& event);
    virtual void onSustainEndStepForward(wxCommandEvent& event);
    virtual void onSustainEndJumpForward(wxCommandEvent& event);
    virtual void onReleaseEndSpin(wxSpinEvent& event);
    virtual void onReleaseEndJumpBack(wxCommandEvent& event);
    virtual void onReleaseEndStepBack(wxCommandEvent& event);
    virtual void onReleaseEndStepForward(wxCommandEvent& event);
    virtual void onReleaseEndJumpForward(wxCommandEvent& event);
    virtual void onSustainLoopCheck(wxCommandEvent& event);
    virtual void onLoopCheck(wxCommandEvent& event);
    virtual void onPlayToggle(wxCommandEvent& event);
    virtual void onBackForwardCheck(wxCommandEvent& event);
    virtual void onPlayModeSelect(wxCommandEvent& event);
    virtual void onSliderScroll(wxCommandEvent& event);

    void onContextMenu1(wxMouseEvent& event);
    void onContextMenu2(wxMouseEvent& event);
    void onContextMenu3(wxMouseEvent& event);
    void onContextMenu4(wxMouseEvent& event);

private:
    void buildWavePanel();
    void buildAddressPanel();
    // Puts the address rows in the arrangement that fits the page's width. True when it changed.
    bool arrangeAddressRows();
    void onPageSize(wxSizeEvent& event);
    void buildControlsPanel();
    void connectEvents();
    void connectMenu(wxMenu* menu);

    Connections m_connections;
    // The address rows' label, spin and buttons, in the order start, sustain loop start, release
    // loop start, end, sustain loop end, release loop end.
    wxWindow* m_address_cells[6][6];
    bool m_address_rows_narrow = false;
};

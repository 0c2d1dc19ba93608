#pragma once
// The " Sample Configuration " page's controls: the memory box (the eight addresses), the sample
// box (velocity start, tune, root key, rate and the two status boxes), the map box (per map the
// high key, transpose and volume), the "Used in Map" toggles and the five context menus with the
// sound commands. It holds no data: every control event goes to a virtual handler whose default
// only skips the event; SoundSamplePanelImpl gives them meaning.
//
// Threads: GUI thread only.

#include "sound/SoundSubPage.h"

#include <wx/scrolwin.h>

class wxCheckBox;
class wxMenu;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

class SoundSamplePanel : public wxScrolledWindow {
public:
    static constexpr int kRows = 8;

    SoundSamplePanel(wxWindow* parent, const wxSize& size);
    ~SoundSamplePanel() override;

    wxPanel* m_memory_panel;
    wxTextCtrl* m_begin_text;
    wxTextCtrl* m_start_text;
    wxTextCtrl* m_sustain_start_text;
    wxTextCtrl* m_sustain_end_text;
    wxTextCtrl* m_release_start_text;
    wxTextCtrl* m_release_end_text;
    wxTextCtrl* m_end_text;
    wxTextCtrl* m_finish_text;
    wxPanel* m_sample_panel;
    wxSlider* m_velocity_slider;
    wxSlider* m_tune_slider;
    wxTextCtrl* m_root_key_text;
    wxTextCtrl* m_rate_text;
    wxCheckBox* m_deleted_check;
    wxCheckBox* m_sampled_check;
    wxPanel* m_map_panel;
    wxStaticText* m_map_labels[kRows];
    wxTextCtrl* m_high_key_texts[kRows];
    wxTextCtrl* m_transpose_texts[kRows];
    wxSpinCtrl* m_volume_spins[kRows];
    wxPanel* m_toggle_panel;
    wxToggleButton* m_map_toggles[kRows];
    wxMenu* m_memory_menu;
    wxMenu* m_sample_menu;
    wxMenu* m_map_menu;
    wxMenu* m_toggle_menu;
    wxMenu* m_page_menu;

    // The eight address fields in the order begin, start, sustain loop start and end, release
    // loop start and end, end, finish.
    wxTextCtrl* addressText(int index) const;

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
    virtual void onSliderScroll(wxCommandEvent& event);
    virtual void onRootKeyEnter(wxCommandEvent& event);
    virtual void onHighKey1(wxCommandEvent& event);
    virtual void onVolumeSpin(wxSpinEvent& event);
    virtual void onHighKey2(wxCommandEvent& event);
    virtual void onHighKey3(wxCommandEvent& event);
    virtual void onHighKey4(wxCommandEvent& event);
    virtual void onHighKey5(wxCommandEvent& event);
    virtual void onHighKey6(wxCommandEvent& event);
    virtual void onHighKey7(wxCommandEvent& event);
    virtual void onHighKey8(wxCommandEvent& event);
    virtual void onUsedInMap1(wxCommandEvent& event);
    virtual void onUsedInMap2(wxCommandEvent& event);
    virtual void onUsedInMap3(wxCommandEvent& event);
    virtual void onUsedInMap4(wxCommandEvent& event);
    virtual void onUsedInMap5(wxCommandEvent& event);
    virtual void onUsedInMap6(wxCommandEvent& event);
    virtual void onUsedInMap7(wxCommandEvent& event);
    virtual void onUsedInMap8(wxCommandEvent& event);

    void onContextMenu1(wxMouseEvent& event);
    void onContextMenu2(wxMouseEvent& event);
    void onContextMenu3(wxMouseEvent& event);
    void onContextMenu4(wxMouseEvent& event);
    void onContextMenu5(wxMouseEvent& event);

private:
    void buildMemoryBox();
    void buildSampleBox();
    void buildMapBox();
    void buildToggleColumn();
    void connectEvents();
    void connectMenu(wxMenu* menu);

    Connections m_connections;
};

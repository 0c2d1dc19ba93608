#pragma once
// The " Analogue Settings " page's controls: the VCA and VCF envelope graphs in their frames, the
// Velocity, VCA envelope, VCF envelope and Filter sections with one vertical slider (its range
// written above and below it), label and value text per field of the analogue table
// (sound/AnalogueTable.h, built in its order), the "Used in Map" toggles and the eight context
// menus with the sound commands. It holds no data: every control event goes to a virtual handler
// whose default only skips the event; SoundSynthPanelImpl gives them meaning.
//
// Threads: GUI thread only.

#include "sound/AnalogueTable.h"
#include "sound/SoundSubPage.h"

#include <wx/scrolwin.h>

class EnvDisp;
class wxMenu;
class wxSlider;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

class SoundSynthPanel : public wxScrolledWindow {
public:
    static constexpr int kToggles = 8;

    SoundSynthPanel(wxWindow* parent, const wxSize& size);
    ~SoundSynthPanel() override;

    wxPanel* m_vca_graph_panel;
    wxStaticBox* m_vca_graph_box;
    EnvDisp* m_vca_graph;
    wxMenu* m_vca_graph_menu;
    wxPanel* m_vcf_graph_panel;
    wxStaticBox* m_vcf_graph_box; // the VCF graph's frame, whose title follows the graph's view
    EnvDisp* m_vcf_graph;
    wxMenu* m_vcf_graph_menu;
    wxPanel* m_velocity_panel;
    wxMenu* m_velocity_menu;
    wxPanel* m_toggle_panel;
    wxToggleButton* m_map_toggles[kToggles];
    wxMenu* m_toggle_menu;
    wxPanel* m_vca_panel;
    wxMenu* m_vca_menu;
    wxPanel* m_vcf_panel;
    wxMenu* m_vcf_menu;
    wxPanel* m_filter_panel;
    wxMenu* m_filter_menu;
    wxMenu* m_page_menu;
    // One slider, its maximum above and minimum below it, and one value text per row of
    // kAnalogueFields, in the table's order.
    wxSlider* m_sliders[kAnalogueFieldCount];
    wxStaticText* m_max_labels[kAnalogueFieldCount];
    wxStaticText* m_min_labels[kAnalogueFieldCount];
    wxTextCtrl* m_value_texts[kAnalogueFieldCount];

    // The row of the table a slider belongs to, or -1.
    int fieldIndexOf(const wxObject* slider) const;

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
    virtual void onVcfGraphClick(wxMouseEvent& event);
    virtual void onAttackVelocity(wxCommandEvent& event);
    virtual void onReleaseVelocity(wxCommandEvent& event);
    virtual void onVcaPeak(wxCommandEvent& event);
    virtual void onVcfPeak(wxCommandEvent& event);
    virtual void onUsedInMap1(wxCommandEvent& event);
    virtual void onUsedInMap2(wxCommandEvent& event);
    virtual void onUsedInMap3(wxCommandEvent& event);
    virtual void onUsedInMap4(wxCommandEvent& event);
    virtual void onUsedInMap5(wxCommandEvent& event);
    virtual void onUsedInMap6(wxCommandEvent& event);
    virtual void onUsedInMap7(wxCommandEvent& event);
    virtual void onUsedInMap8(wxCommandEvent& event);
    virtual void onVcaAttack(wxCommandEvent& event);
    virtual void onVcaDecay(wxCommandEvent& event);
    virtual void onVcaSustain(wxCommandEvent& event);
    virtual void onVcaRelease(wxCommandEvent& event);
    virtual void onVcaRelease2(wxCommandEvent& event);
    virtual void onVcfAttack(wxCommandEvent& event);
    virtual void onVcfDecay(wxCommandEvent& event);
    virtual void onVcfSustain(wxCommandEvent& event);
    virtual void onVcfRelease(wxCommandEvent& event);
    virtual void onVcfRelease2(wxCommandEvent& event);
    virtual void onCutoff(wxCommandEvent& event);
    virtual void onResonance(wxCommandEvent& event);
    virtual void onEnvAmount(wxCommandEvent& event);
    virtual void onKbTrack(wxCommandEvent& event);

    void onContextMenu1(wxMouseEvent& event);
    void onContextMenu2(wxMouseEvent& event);
    void onContextMenu3(wxMouseEvent& event);
    void onContextMenu4(wxMouseEvent& event);
    void onContextMenu5(wxMouseEvent& event);
    void onContextMenu6(wxMouseEvent& event);
    void onContextMenu7(wxMouseEvent& event);
    void onContextMenu8(wxMouseEvent& event);

private:
    wxPanel* buildGraphSection(const wxString& title, EnvDisp*& graph, wxStaticBox*& box);
    wxPanel* buildSliderSection(AnalogueSection section, const wxString& heading);
    void buildToggleColumn();
    void connectEvents();
    void connectMenu(wxMenu* menu);
    void onGraphSize(wxSizeEvent& event);

    Connections m_connections;
};

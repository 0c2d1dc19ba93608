/*
 * Its private helpers build each section and wire every control to a handler. connect and
 * connectSlider take a pointer to a MapPanel member handler. Because the handlers are virtual, a
 * call made through such a pointer reaches the derived class's override rather than the skipping
 * default. mapButtons, usingSoundButtons and menuItems let the derived class and tests reach the
 * controls in number order without naming each field.
 */
#pragma once
// The map editor's controls, the upper part of the " Maps " page: the 16 map toggles, the two
// envelope graphs, the velocity, envelope and filter sections with their 19 scale sliders and
// percentage fields, the " Reverse" box, the eight "Using Sound" toggles and the seven context
// menus that offer Load, Save and Copy. It holds no data: every control event goes to one of
// its virtual handlers, whose default only skips the event; MapPanelImpl gives them meaning.
//
// Threads: GUI thread only.

#include <wx/panel.h>

#include <functional>
#include <vector>

class EnvDisp;
class wxCheckBox;
class wxMenu;
class wxSlider;
class wxStaticLine;
class wxTextCtrl;
class wxToggleButton;

class MapPanel : public wxPanel {
public:
    MapPanel(wxWindow* parent, const wxSize& size);
    ~MapPanel() override;

    // Map toggles "1".."8", "9", "A".."G".
    wxToggleButton* m_map_button1;
    // Indexed 0..15 through mapButtons by the derived class, which lights the toggle of the
    // current map and releases the others.
    wxToggleButton* m_map_button2;
    wxToggleButton* m_map_button3;
    wxToggleButton* m_map_button4;
    wxToggleButton* m_map_button5;
    wxToggleButton* m_map_button6;
    wxToggleButton* m_map_button7;
    wxToggleButton* m_map_button8;
    wxStaticLine* m_selector_line;
    wxToggleButton* m_map_button9;
    wxToggleButton* m_map_button10;
    wxToggleButton* m_map_button11;
    wxToggleButton* m_map_button12;
    wxToggleButton* m_map_button13;
    wxToggleButton* m_map_button14;
    wxToggleButton* m_map_button15;
    wxToggleButton* m_map_button16;

    wxPanel* m_vca_graph_panel;
    // Redrawn by the derived class only after a VCA scale byte changes or a map is loaded, so its
    // curves can lag behind the memory until then.
    EnvDisp* m_vca_graph;
    wxPanel* m_vcf_graph_panel; // its sizer is the titled box around the VCF graph
    // Clicking it flips between the envelope view and the envelope amount view, and the box title
    // follows once a curve is drawn.
    EnvDisp* m_vcf_graph;

    wxPanel* m_velocity_panel;
    // Shows the reverse bit of the current map's flags; the derived class reads its state when it
    // is clicked and writes the bit back to the map.
    wxCheckBox* m_reverse_check;
    // Each slider is paired with the text field of the same name below. The field shows its value
    // as a percentage and is rewritten without an event whenever the slider moves or a map loads.
    wxSlider* m_vel_attack_slider;
    wxSlider* m_vel_release_slider;
    wxSlider* m_vca_peak_slider;
    wxSlider* m_vcf_peak_slider;
    wxSlider* m_sample_start_slider;
    wxTextCtrl* m_vel_attack_text;
    wxTextCtrl* m_vel_release_text;
    wxTextCtrl* m_vca_peak_text;
    wxTextCtrl* m_vcf_peak_text;
    wxTextCtrl* m_sample_start_text;
    // One of the seven context menus, each offering Load, Save and Copy, whose items menuItems
    // reports.
    wxMenu* m_velocity_menu;

    wxPanel* m_vca_panel;
    wxSlider* m_vca_attack_slider;
    wxSlider* m_vca_decay_slider;
    wxSlider* m_vca_sustain_slider;
    wxSlider* m_vca_release_slider;
    wxSlider* m_vca_release2_slider;
    wxTextCtrl* m_vca_attack_text;
    wxTextCtrl* m_vca_decay_text;
    wxTextCtrl* m_vca_sustain_text;
    wxTextCtrl* m_vca_release_text;
    wxTextCtrl* m_vca_release2_text;
    wxMenu* m_vca_menu;

    wxPanel* m_vcf_panel;
    wxSlider* m_vcf_attack_slider;
    wxSlider* m_vcf_decay_slider;
    wxSlider* m_vcf_sustain_slider;
    wxSlider* m_vcf_release_slider;
    wxSlider* m_vcf_release2_slider;
    wxTextCtrl* m_vcf_attack_text;
    wxTextCtrl* m_vcf_decay_text;
    wxTextCtrl* m_vcf_sustain_text;
    wxTextCtrl* m_vcf_release_text;
    wxTextCtrl* m_vcf_release2_text;
    wxMenu* m_vcf_menu;

    wxPanel* m_right_panel;
    wxPanel* m_filter_outer_panel;
    wxMenu* m_filter_outer_menu;
    wxPanel* m_filter_panel;
    wxSlider* m_cutoff_slider;
    wxSlider* m_resonance_slider;
    wxSlider* m_env_amount_slider;
    wxSlider* m_kb_track_slider;
    wxTextCtrl* m_cutoff_text;
    wxTextCtrl* m_resonance_text;
    wxTextCtrl* m_env_amount_text;
    wxTextCtrl* m_kb_track_text;
    wxMenu* m_filter_menu;

    // Labelled by the derived class with the 1-based number of the sound they stand for, so the
    // same toggle reads 2 for the first map bank and 10 for the second.
    wxToggleButton* m_using_sound_button1;
    wxToggleButton* m_using_sound_button2;
    wxToggleButton* m_using_sound_button3;
    wxToggleButton* m_using_sound_button4;
    wxToggleButton* m_using_sound_button5;
    wxToggleButton* m_using_sound_button6;
    wxToggleButton* m_using_sound_button7;
    wxToggleButton* m_using_sound_button8;
    wxMenu* m_right_menu;
    wxMenu* m_page_menu;

    // The toggles in order, for the derived class's loops.
    std::vector<wxToggleButton*> mapButtons() const;
    // The derived class indexes this result with sound & 7, so it relies on all eight toggles
    // being returned in order.
    std::vector<wxToggleButton*> usingSoundButtons() const;

    // The three items of every context menu, for tests that choose them.
    struct MenuItems {
        int load;
        int save;
        int copy;
    };
    // Meant for one of the seven context menus above, so a test can choose an item without knowing
    // how the menu was built.
    MenuItems menuItems(const wxMenu* menu) const;

protected:
    // One handler per map toggle; the derived class sends handler N to map index N-1.
    virtual void onMapButton1(wxCommandEvent& event);
    virtual void onMapButton2(wxCommandEvent& event);
    virtual void onMapButton3(wxCommandEvent& event);
    virtual void onMapButton4(wxCommandEvent& event);
    virtual void onMapButton5(wxCommandEvent& event);
    virtual void onMapButton6(wxCommandEvent& event);
    virtual void onMapButton7(wxCommandEvent& event);
    virtual void onMapButton8(wxCommandEvent& event);
    virtual void onMapButton9(wxCommandEvent& event);
    virtual void onMapButton10(wxCommandEvent& event);
    virtual void onMapButton11(wxCommandEvent& event);
    virtual void onMapButton12(wxCommandEvent& event);
    virtual void onMapButton13(wxCommandEvent& event);
    virtual void onMapButton14(wxCommandEvent& event);
    virtual void onMapButton15(wxCommandEvent& event);
    virtual void onMapButton16(wxCommandEvent& event);
    virtual void onVcfGraphClick(wxMouseEvent& event);
    virtual void onReverse(wxCommandEvent& event);
    virtual void onVelocityAttack(wxScrollEvent& event);
    virtual void onVelocityRelease(wxScrollEvent& event);
    virtual void onVcaPeak(wxScrollEvent& event);
    virtual void onVcfPeak(wxScrollEvent& event);
    virtual void onSampleStart(wxScrollEvent& event);
    // The derived class passes these to the page object and ignores the event.
    virtual void onLoad(wxCommandEvent& event);
    virtual void onSave(wxCommandEvent& event);
    virtual void onCopy(wxCommandEvent& event);
    virtual void onVcaAttack(wxScrollEvent& event);
    virtual void onVcaDecay(wxScrollEvent& event);
    virtual void onVcaSustain(wxScrollEvent& event);
    virtual void onVcaRelease(wxScrollEvent& event);
    virtual void onVcaRelease2(wxScrollEvent& event);
    virtual void onVcfAttack(wxScrollEvent& event);
    virtual void onVcfDecay(wxScrollEvent& event);
    virtual void onVcfSustain(wxScrollEvent& event);
    virtual void onVcfRelease(wxScrollEvent& event);
    virtual void onVcfRelease2(wxScrollEvent& event);
    virtual void onCutoff(wxScrollEvent& event);
    virtual void onResonance(wxScrollEvent& event);
    virtual void onEnvAmount(wxScrollEvent& event);
    virtual void onKbTrack(wxScrollEvent& event);
    virtual void onUsingSound1(wxCommandEvent& event);
    virtual void onUsingSound2(wxCommandEvent& event);
    virtual void onUsingSound3(wxCommandEvent& event);
    virtual void onUsingSound4(wxCommandEvent& event);
    virtual void onUsingSound5(wxCommandEvent& event);
    virtual void onUsingSound6(wxCommandEvent& event);
    virtual void onUsingSound7(wxCommandEvent& event);
    virtual void onUsingSound8(wxCommandEvent& event);

    // Not virtual, unlike the handlers above, so a derived class cannot change how a context menu
    // opens.
    void onContextMenu1(wxMouseEvent& event);
    void onContextMenu2(wxMouseEvent& event);
    void onContextMenu3(wxMouseEvent& event);
    void onContextMenu4(wxMouseEvent& event);
    void onContextMenu5(wxMouseEvent& event);
    void onContextMenu6(wxMouseEvent& event);
    void onContextMenu7(wxMouseEvent& event);

private:
    void buildSelectorRow(wxSizer* row);
    // Returns the section's panel and sets graph through the reference to the EnvDisp it holds.
    wxPanel* buildGraphSection(const wxString& title, EnvDisp*& graph);
    void buildVelocitySection();
    // The array parameters decay to plain pointers, so the 5 is not checked; the caller must give
    // room for five of each.
    void buildEnvelopeSection(wxPanel*& panel, const wxString& heading, wxSlider* sliders[5], wxTextCtrl* texts[5]);
    void buildRightPanel();
    wxMenu* buildMenu();
    void popUp(wxMouseEvent& event, wxMenu* menu);
    void connectEvents();

    // Templated on the event type, so the tag and the handler's parameter must name the same
    // event; a handler for the wrong event type does not compile.
    template <typename Event, typename Source>
    void connect(Source* source, const wxEventTypeTag<Event>& type, void (MapPanel::*handler)(Event&));
    void connectSlider(wxSlider* slider, void (MapPanel::*handler)(wxScrollEvent&));

    std::vector<std::function<void()>> m_disconnects; // undoes each connection made on a control
};

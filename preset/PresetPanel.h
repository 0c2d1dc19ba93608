/*
 * Declares the preset editor's base panel. Every control and section menu is a public raw pointer,
 * so the derived PresetPanelImpl can fill and read them directly. Its protected virtual handlers
 * are the points the derived class overrides to give each event a meaning. The private helpers
 * build the menus and the section sub-panels and pop a menu up from a mouse event. The std::array
 * members are brace-initialised to null, so they hold no control until the base constructor
 * creates one.
 */
#pragma once
// The preset editor's controls: the row of twelve preset toggles, the sections Modulation,
// Controls, Stacking, Arpeggiator and MIDI, and the two map buttons with their sound toggles,
// each control connected to one virtual handler that only skips its event here. The page
// background and each section carry the context menu "Load", "Save", "Copy". The derived
// PresetPanelImpl fills the choices and gives the controls their meaning.
//
// Threads: GUI thread only.

#include <wx/panel.h>

#include <array>

class wxCheckBox;
class wxChoice;
class wxMenu;
class wxSlider;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

class PresetPanel : public wxPanel {
public:
    // The size is supplied by the caller. PresetPanelImpl passes wxSize(980, 450).
    PresetPanel(wxWindow* parent, const wxSize& size);
    ~PresetPanel() override;

    // Sets the page's one height from what its controls need now.
    void fixHeight();

    // One of the six menus, with m_modulation_menu, m_controls_menu, m_stacking_menu, m_arp_menu
    // and m_midi_menu. All of them are kept for popUp to show.
    wxMenu* m_page_menu;
    // Indexed by preset number 0 to 11. PresetPanelImpl::setPreset indexes it with the preset it
    // shows and resetToggles clears every slot, so all twelve must exist by then.
    std::array<wxToggleButton*, 12> m_preset_toggles {};

    wxPanel* m_modulation_panel;
    wxSlider* m_lfo_frequency_slider;
    wxSlider* m_initial_amount_slider;
    wxSlider* m_mod_velocity_slider;
    wxChoice* m_pitch_target_choice;
    wxChoice* m_vcf_target_choice;
    wxChoice* m_vca_target_choice;
    wxMenu* m_modulation_menu;

    wxPanel* m_controls_panel;
    wxChoice* m_left_map_choice;
    wxChoice* m_keyboard_mode_choice;
    wxChoice* m_right_map_choice;
    wxTextCtrl* m_map_split_text;
    wxSlider* m_key_transpose_slider;
    wxCheckBox* m_dynamic_allocation_check;
    wxSlider* m_velocity_threshold_slider;
    wxSlider* m_wheel_range_slider;
    wxMenu* m_controls_menu;

    wxPanel* m_stacking_panel;
    wxChoice* m_voices_choice;
    wxCheckBox* m_stacking_enable_check;
    wxSlider* m_stack_delay_slider;
    wxSlider* m_stack_detune_slider;
    wxMenu* m_stacking_menu;

    wxPanel* m_arp_panel;
    wxChoice* m_arp_mode_choice;
    wxChoice* m_arp_octaves_choice;
    wxChoice* m_arp_repeats_choice;
    wxChoice* m_arp_latch_choice;
    wxTextCtrl* m_arp_split_text;
    wxChoice* m_arp_split_type_choice;
    wxSlider* m_arp_rate_slider;
    wxCheckBox* m_arp_enable_check;
    wxMenu* m_arp_menu;

    wxPanel* m_midi_panel;
    wxChoice* m_left_channel_choice;
    wxCheckBox* m_rx_mod_wheel_check;
    wxCheckBox* m_tx_mod_wheel_check;
    wxChoice* m_right_channel_choice;
    wxCheckBox* m_rx_pitch_wheel_check;
    wxCheckBox* m_tx_pitch_wheel_check;
    wxChoice* m_midi_mode_choice;
    wxCheckBox* m_rx_prg_change_check;
    wxCheckBox* m_tx_prg_change_check;
    wxCheckBox* m_rx_pressure_check;
    wxCheckBox* m_tx_pressure_check;
    wxMenu* m_midi_menu;

    // The left and right map areas mirror each other. Each has a button showing the map's label
    // and eight sound toggles that PresetPanelImpl labels 1 to 8 or 9 to 16.
    wxPanel* m_left_map_panel;
    wxToggleButton* m_left_map_button;
    std::array<wxToggleButton*, 8> m_left_sound_toggles {};
    wxPanel* m_right_map_panel;
    wxToggleButton* m_right_map_button;
    std::array<wxToggleButton*, 8> m_right_sound_toggles {};

protected:
    // These three are the targets of the Load, Save and Copy items that every section menu offers.
    virtual void onLoad(wxCommandEvent& event);
    virtual void onSave(wxCommandEvent& event);
    virtual void onCopy(wxCommandEvent& event);
    // onPresetButtonN stands for preset N - 1: PresetPanelImpl maps button 1 to preset 0 and
    // button 12 to preset 11.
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
    // The slider handlers take scroll events, which can arrive many times during one drag.
    virtual void onLfoFrequency(wxScrollEvent& event);
    virtual void onInitialAmount(wxScrollEvent& event);
    virtual void onModVelocity(wxScrollEvent& event);
    // onChoice and onCheckBox are shared by several controls. PresetPanelImpl rereads every
    // control rather than asking which one fired.
    virtual void onChoice(wxCommandEvent& event);
    virtual void onLeftMap(wxCommandEvent& event);
    virtual void onRightMap(wxCommandEvent& event);
    virtual void onMapSplitPoint(wxCommandEvent& event);
    virtual void onKeyTranspose(wxScrollEvent& event);
    virtual void onCheckBox(wxCommandEvent& event);
    virtual void onVelocityThreshold(wxScrollEvent& event);
    virtual void onWheelRange(wxScrollEvent& event);
    virtual void onStackDelay(wxScrollEvent& event);
    virtual void onStackDetune(wxScrollEvent& event);
    virtual void onArpSplitPoint(wxCommandEvent& event);
    virtual void onArpRate(wxScrollEvent& event);
    virtual void onLeftMapButton(wxCommandEvent& event);
    virtual void onLeftSound1(wxCommandEvent& event);
    virtual void onLeftSound2(wxCommandEvent& event);
    virtual void onLeftSound3(wxCommandEvent& event);
    virtual void onLeftSound4(wxCommandEvent& event);
    virtual void onLeftSound5(wxCommandEvent& event);
    virtual void onLeftSound6(wxCommandEvent& event);
    virtual void onLeftSound7(wxCommandEvent& event);
    virtual void onLeftSound8(wxCommandEvent& event);
    virtual void onRightMapButton(wxCommandEvent& event);
    virtual void onRightSound1(wxCommandEvent& event);
    virtual void onRightSound2(wxCommandEvent& event);
    virtual void onRightSound3(wxCommandEvent& event);
    virtual void onRightSound4(wxCommandEvent& event);
    virtual void onRightSound5(wxCommandEvent& event);
    virtual void onRightSound6(wxCommandEvent& event);
    virtual void onRightSound7(wxCommandEvent& event);
    virtual void onRightSound8(wxCommandEvent& event);

    // These are not virtual, unlike the handlers above, so a derived class cannot replace them.
    void onContextMenu1(wxMouseEvent& event);
    void onContextMenu2(wxMouseEvent& event);
    void onContextMenu3(wxMouseEvent& event);
    void onContextMenu4(wxMouseEvent& event);
    void onContextMenu5(wxMouseEvent& event);
    void onContextMenu6(wxMouseEvent& event);

private:
    // buildMenu creates one menu and bindMenu connects its items. popUp shows a given menu at the
    // mouse event.
    wxMenu* buildMenu();
    void bindMenu(wxMenu* menu);
    void popUp(wxMouseEvent& event, wxMenu* menu);
    wxPanel* sectionPanel();
    void finishSection(wxPanel* panel, wxSizer* sizer);
    void buildModulation();
    void buildControls();
    void buildStacking();
    void buildArpeggiator();
    void buildMidi();
    // Unlike the section builders, which produce panels, this returns a sizer for the caller to
    // place.
    wxSizer* buildMapArea();
};

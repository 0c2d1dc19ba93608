/*
 * Declares the preset editor panel as a subclass of PresetPanel that overrides its event handlers.
 * It keeps pointers to the main panel, the instrument memory and the page, plus the number of the
 * preset it shows. The private lookups turn a PresetChoice, PresetCheck or PresetSlider value into
 * its widget, so code can walk the control enums of PresetRecord.h rather than name each widget.
 * gatherControls reads the widgets back into a PresetControls.
 */
#pragma once
// The preset editor: shows every byte of the current preset on the controls of PresetPanel and
// writes each edit back through the page's PresetEditor; labels the map buttons, lights the
// sound toggles of each map's sounds and jumps to the map or sound page when one is clicked.
//
// Threads: GUI thread only.

#include "instrument/Records.h"
#include "preset/PresetPanel.h"
#include "preset/PresetRecord.h"

#include <cstdint>

class InstrumentMemory;
class MyPanel;
class MyPresetParam;

class PresetPanelImpl : public PresetPanel {
public:
    PresetPanelImpl(wxWindow* parent, MyPanel* mainPanel, InstrumentMemory* memory, MyPresetParam* page);
    ~PresetPanelImpl() override;

    // Makes preset 0..11 the one shown (larger values are ignored); sends nothing.
    void setPreset(uint8_t preset);
    void updateSliders();
    void updateControls();
    void labelLeftSoundToggles(uint8_t upperHalf);
    void labelRightSoundToggles(uint8_t upperHalf);
    void resetToggles();
    // What the controls show now, as the edits read them.
    PresetControls gatherControls() const;

    // Panel, memory and page pointers are taken as given to the constructor; nothing shown here
    // creates or deletes their objects.
    MyPanel* m_main_panel;
    InstrumentMemory* m_memory;
    // Number of the preset on display; setPreset keeps it within 0..11.
    uint8_t m_preset_u8;
    MyPresetParam* m_page;

protected:
    void onLoad(wxCommandEvent& event) override;
    void onSave(wxCommandEvent& event) override;
    void onCopy(wxCommandEvent& event) override;
    // Twelve preset buttons, one handler each, matching the twelve presets setPreset accepts.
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
    void onLfoFrequency(wxScrollEvent& event) override;
    void onInitialAmount(wxScrollEvent& event) override;
    void onModVelocity(wxScrollEvent& event) override;
    void onChoice(wxCommandEvent& event) override;
    void onLeftMap(wxCommandEvent& event) override;
    void onRightMap(wxCommandEvent& event) override;
    void onMapSplitPoint(wxCommandEvent& event) override;
    void onKeyTranspose(wxScrollEvent& event) override;
    void onCheckBox(wxCommandEvent& event) override;
    void onVelocityThreshold(wxScrollEvent& event) override;
    void onWheelRange(wxScrollEvent& event) override;
    void onStackDelay(wxScrollEvent& event) override;
    void onStackDetune(wxScrollEvent& event) override;
    void onArpSplitPoint(wxCommandEvent& event) override;
    void onArpRate(wxScrollEvent& event) override;
    void onLeftMapButton(wxCommandEvent& event) override;
    void onLeftSound1(wxCommandEvent& event) override;
    void onLeftSound2(wxCommandEvent& event) override;
    void onLeftSound3(wxCommandEvent& event) override;
    void onLeftSound4(wxCommandEvent& event) override;
    void onLeftSound5(wxCommandEvent& event) override;
    void onLeftSound6(wxCommandEvent& event) override;
    void onLeftSound7(wxCommandEvent& event) override;
    void onLeftSound8(wxCommandEvent& event) override;
    void onRightMapButton(wxCommandEvent& event) override;
    void onRightSound1(wxCommandEvent& event) override;
    void onRightSound2(wxCommandEvent& event) override;
    void onRightSound3(wxCommandEvent& event) override;
    void onRightSound4(wxCommandEvent& event) override;
    void onRightSound5(wxCommandEvent& event) override;
    void onRightSound6(wxCommandEvent& event) override;
    void onRightSound7(wxCommandEvent& event) override;
    void onRightSound8(wxCommandEvent& event) override;

private:
    // Each lookup returns the widget for one enum value.
    wxChoice* choiceFor(PresetChoice choice) const;
    wxCheckBox* checkFor(PresetCheck check) const;
    wxSlider* sliderFor(PresetSlider slider) const;
    // The array-reference parameter makes the compiler demand exactly kSoundCount sounds, so a
    // shorter buffer cannot be passed.
    void updateMapButtons(const PresetParams& record, const SoundParams (&sounds)[kSoundCount]);
    void editSlider(PresetSlider slider);
    // `right` selects the right map button's map; false means the left one.
    void openMap(bool right);
    // `toggle` is a bar position 0..7, the range soundForToggle takes.
    void openSound(bool right, uint8_t toggle);
};

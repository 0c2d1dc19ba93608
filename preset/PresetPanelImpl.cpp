/*
 * Gives the preset editor's controls their meaning: it fills the choice lists, shows one preset at
 * a time, and forwards user edits to the page's editor. setPreset picks the preset index and
 * reloads sliders and then all other controls. Both reloads copy the record out of
 * InstrumentMemory under an ImageLock and release it before touching any widget.
 * controlsFromRecord turns the record into a PresetControls, and gatherControls builds the same
 * shape back from the widgets. The three lookups choiceFor, checkFor and sliderFor let both
 * directions loop over the enum indexes. Map and sound buttons only ask the main panel to show the
 * matching map or sound.
 */
#include "preset/PresetPanelImpl.h"

#include "app/MyPanel.h"
#include "instrument/InstrumentMemory.h"
#include "preset/MyPresetParam.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

// Items keep the given order, so an item's position is the selection index exchanged with
// PresetControls. Reordering a list changes what every stored value means.
void appendItems(wxChoice* choice, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        choice->Append(item);
}

// Sixteen labels at selections 0 to 15.
void appendMaps(wxChoice* choice)
{
    appendItems(choice,
        { "Map 1", "Map 2", "Map 3", "Map 4", "Map 5", "Map 6", "Map 7", "Map 8", "Map 9", "Map A", "Map B", "Map C",
            "Map D", "Map E", "Map F", "Map G" });
}

// Channel n sits at selection n - 1, so channel 1 is selection 0 and channel 16 is selection 15.
void appendChannels(wxChoice* choice)
{
    for (int channel = 1; channel <= 16; ++channel)
        choice->Append(wxString::Format("%d", channel));
}

// A stored value that names no item shows no selection rather than tripping an assertion.
void showSelection(wxChoice* choice, int selection)
{
    // The cast to unsigned comes only after the negative check. For example, the four-item voices
    // list given 4 or -1 shows wxNOT_FOUND, while 3 selects "8".
    choice->SetSelection(selection >= 0 && unsigned(selection) < choice->GetCount() ? selection : wxNOT_FOUND);
}

} // namespace

// The base constructor has finished by the time this body runs, so the control pointers used below
// are set. The lists must be filled before setPreset(0), because showSelection checks bounds
// against GetCount and would blank every choice if a list were still empty.
PresetPanelImpl::PresetPanelImpl(wxWindow* parent, MyPanel* mainPanel, InstrumentMemory* memory, MyPresetParam* page)
    : PresetPanel(parent, wxSize(980, 450))
    , m_main_panel(mainPanel)
    , m_memory(memory)
    , m_preset_u8(0)
    , m_page(page)
{
    appendMaps(m_left_map_choice);
    appendMaps(m_right_map_choice);
    // The pitch, VCF and VCA targets share one three-item list, so the same selection number means
    // the same target for all three.
    for (wxChoice* target : { m_pitch_target_choice, m_vcf_target_choice, m_vca_target_choice })
        appendItems(target, { "Off", "LFO", "Inverse LFO" });
    appendItems(m_keyboard_mode_choice,
        { "Merge", "Split", "Right only", "Left only", "Layer", "Positional Crossfade", "Velocity Switch",
            "Velocity Crossfade", "Mod Wheel Crossfade" });
    appendItems(m_voices_choice, { "1", "2", "4", "8" });
    appendItems(m_arp_mode_choice, { "Up/Down", "Up", "Down", "Assign", "Random" });
    appendItems(m_arp_repeats_choice, { "1", "2", "3", "4", "8", "16", "Random" });
    appendItems(m_arp_octaves_choice, { "1", "2", "3" });
    appendItems(m_arp_latch_choice, { "Normal", "Auto Latch", "Extend" });
    appendItems(m_arp_split_type_choice, { "Off", "Below Split", "Above Split" });
    appendItems(m_midi_mode_choice,
        { "Mode 0", "Mode 1", "Mode 3A", "Mode 3B", "Mode 4", "Mode 1.", "Mode 3.A", "Mode 3.B", "Mode 4." });
    appendChannels(m_left_channel_choice);
    appendChannels(m_right_channel_choice);
    // The sound toggles start released, because updateMapButtons changes their state only when a
    // pressed set is known.
    for (size_t i = 0; i < 8; ++i) {
        m_left_sound_toggles[i]->SetValue(false);
        m_right_sound_toggles[i]->SetValue(false);
    }
    // m_preset_u8 is already 0, but the call still does the first full load of every control.
    setPreset(0);
}

PresetPanelImpl::~PresetPanelImpl() = default;

wxChoice* PresetPanelImpl::choiceFor(PresetChoice choice) const
{
    // Each enum value below kPresetChoiceCount needs a case. updateControls and gatherControls
    // dereference the result without checking, and nullptr comes back only for a value outside the
    // listed cases.
    switch (choice) {
    case PresetChoice::LeftMap:
        return m_left_map_choice;
    case PresetChoice::RightMap:
        return m_right_map_choice;
    case PresetChoice::PitchTarget:
        return m_pitch_target_choice;
    case PresetChoice::VcfTarget:
        return m_vcf_target_choice;
    case PresetChoice::VcaTarget:
        return m_vca_target_choice;
    case PresetChoice::KeyboardMode:
        return m_keyboard_mode_choice;
    case PresetChoice::Voices:
        return m_voices_choice;
    case PresetChoice::ArpMode:
        return m_arp_mode_choice;
    case PresetChoice::ArpOctaves:
        return m_arp_octaves_choice;
    case PresetChoice::ArpRepeats:
        return m_arp_repeats_choice;
    case PresetChoice::ArpLatch:
        return m_arp_latch_choice;
    case PresetChoice::ArpSplitType:
        return m_arp_split_type_choice;
    case PresetChoice::MidiMode:
        return m_midi_mode_choice;
    case PresetChoice::LeftChannel:
        return m_left_channel_choice;
    case PresetChoice::RightChannel:
        return m_right_channel_choice;
    }
    return nullptr;
}

wxCheckBox* PresetPanelImpl::checkFor(PresetCheck check) const
{
    // Same rule as choiceFor: every PresetCheck below kPresetCheckCount must map to a checkbox.
    switch (check) {
    case PresetCheck::DynamicAllocation:
        return m_dynamic_allocation_check;
    case PresetCheck::StackingEnable:
        return m_stacking_enable_check;
    case PresetCheck::ArpEnable:
        return m_arp_enable_check;
    case PresetCheck::TxModWheel:
        return m_tx_mod_wheel_check;
    case PresetCheck::TxPitchWheel:
        return m_tx_pitch_wheel_check;
    case PresetCheck::TxPrgChange:
        return m_tx_prg_change_check;
    case PresetCheck::TxPressure:
        return m_tx_pressure_check;
    case PresetCheck::RxModWheel:
        return m_rx_mod_wheel_check;
    case PresetCheck::RxPitchWheel:
        return m_rx_pitch_wheel_check;
    case PresetCheck::RxPrgChange:
        return m_rx_prg_change_check;
    case PresetCheck::RxPressure:
        return m_rx_pressure_check;
    }
    return nullptr;
}

wxSlider* PresetPanelImpl::sliderFor(PresetSlider slider) const
{
    // Same rule: every PresetSlider below kPresetSliderCount must map to a slider.
    switch (slider) {
    case PresetSlider::LfoFrequency:
        return m_lfo_frequency_slider;
    case PresetSlider::InitialAmount:
        return m_initial_amount_slider;
    case PresetSlider::ModVelocity:
        return m_mod_velocity_slider;
    case PresetSlider::KeyTranspose:
        return m_key_transpose_slider;
    case PresetSlider::VelocityThreshold:
        return m_velocity_threshold_slider;
    case PresetSlider::StackDelay:
        return m_stack_delay_slider;
    case PresetSlider::StackDetune:
        return m_stack_detune_slider;
    case PresetSlider::ArpRate:
        return m_arp_rate_slider;
    case PresetSlider::WheelRange:
        return m_wheel_range_slider;
    }
    return nullptr;
}

void PresetPanelImpl::setPreset(uint8_t preset)
{
    // An out-of-range index changes nothing at all: the current preset, its toggles and the
    // controls stay as they were.
    if (preset >= kPresetCount)
        return; // no record behind it
    m_preset_u8 = preset;
    // resetToggles also releases both map buttons. updateControls sets them again only when the
    // keyboard mode gives button states, so otherwise they stay released.
    resetToggles();
    m_preset_toggles[preset]->SetValue(true);
    updateSliders();
    updateControls();
}

void PresetPanelImpl::updateSliders()
{
    PresetParams record;
    {
        // The braces bound the lock, so it is held only for the copy and not during the widget
        // calls below.
        ImageLock lock(*m_memory);
        record = m_memory->m_preset_ast[m_preset_u8];
    }
    const PresetControls shown = controlsFromRecord(record);
    for (int s = 0; s < kPresetSliderCount; ++s)
        sliderFor(PresetSlider(s))->SetValue(shown.sliders[size_t(s)]);
}

// Reloads choices, texts, checks and the map area, but not the sliders. That lets editSlider call
// it mid-drag without moving the slider being dragged.
void PresetPanelImpl::updateControls()
{
    PresetParams record;
    SoundParams sounds[kSoundCount];
    {
        ImageLock lock(*m_memory);
        record = m_memory->m_preset_ast[m_preset_u8];
        // Every sound is copied under the same lock as the record, because soundBarFor reads the
        // sounds selected by the record's maps.
        std::copy(m_memory->m_sound_ast, m_memory->m_sound_ast + kSoundCount, sounds);
    }
    // When the keyboard mode gives no button states, the map labels, sound toggles and map buttons
    // keep whatever they showed before.
    if (const std::optional<MapButtonStates> buttons = mapButtonStates(record.keyboard_mode)) {
        updateMapButtons(record, sounds);
        m_left_map_button->SetValue(buttons->left);
        m_right_map_button->SetValue(buttons->right);
    }
    const PresetControls shown = controlsFromRecord(record);
    for (int c = 0; c < kPresetChoiceCount; ++c) {
        // A choice with no value in the shown controls is left untouched rather than cleared.
        if (const std::optional<int>& selection = shown.choices[size_t(c)])
            showSelection(choiceFor(PresetChoice(c)), *selection);
    }
    // ChangeValue: setting the text raises no event.
    m_map_split_text->ChangeValue(shown.mapSplitText);
    m_arp_split_text->ChangeValue(shown.arpSplitText);
    // Every check is overwritten, unlike the choices, which can be skipped.
    for (int c = 0; c < kPresetCheckCount; ++c)
        checkFor(PresetCheck(c))->SetValue(shown.checks[size_t(c)]);
}

void PresetPanelImpl::updateMapButtons(const PresetParams& record, const SoundParams (&sounds)[kSoundCount])
{
    // Each side's label and sound bar come from that side's bank and map, so the two sides update
    // independently.
    m_left_map_button->SetLabel(presetMapLabel(record.left_map_bank, record.left_map));
    m_right_map_button->SetLabel(presetMapLabel(record.right_map_bank, record.right_map));
    const SoundBar left = soundBarFor(record.left_map_bank, record.left_map, sounds);
    const SoundBar right = soundBarFor(record.right_map_bank, record.right_map, sounds);
    // upperHalf chooses whether the eight toggles are numbered 1 to 8 or 9 to 16.
    labelLeftSoundToggles(left.upperHalf ? 1 : 0);
    labelRightSoundToggles(right.upperHalf ? 1 : 0);
    for (size_t i = 0; i < 8; ++i) {
        // Without a pressed set, a side's toggles keep their previous pressed states and only
        // their labels change.
        if (left.pressed)
            m_left_sound_toggles[i]->SetValue((*left.pressed)[i]);
        if (right.pressed)
            m_right_sound_toggles[i]->SetValue((*right.pressed)[i]);
    }
}

void PresetPanelImpl::labelLeftSoundToggles(uint8_t upperHalf)
{
    // The label is i + 1, plus 8 only when upperHalf is exactly 1. With upperHalf 1, toggle 0
    // reads "9" and toggle 7 reads "16"; any other value gives 1 to 8.
    for (size_t i = 0; i < 8; ++i)
        m_left_sound_toggles[i]->SetLabel(wxString::Format("%d", int(i) + 1 + (upperHalf == 1 ? 8 : 0)));
}

void PresetPanelImpl::labelRightSoundToggles(uint8_t upperHalf)
{
    for (size_t i = 0; i < 8; ++i)
        m_right_sound_toggles[i]->SetLabel(wxString::Format("%d", int(i) + 1 + (upperHalf == 1 ? 8 : 0)));
}

// The sound toggles are not reset here; only updateMapButtons changes them.
void PresetPanelImpl::resetToggles()
{
    for (wxToggleButton* toggle : m_preset_toggles)
        toggle->SetValue(false);
    m_right_map_button->SetValue(false);
    m_left_map_button->SetValue(false);
}

PresetControls PresetPanelImpl::gatherControls() const
{
    // Every choice, check and slider is read by enum index, so one call captures the whole visible
    // state.
    PresetControls c;
    for (int i = 0; i < kPresetChoiceCount; ++i)
        c.choices[size_t(i)] = choiceFor(PresetChoice(i))->GetSelection();
    for (int i = 0; i < kPresetCheckCount; ++i)
        c.checks[size_t(i)] = checkFor(PresetCheck(i))->GetValue();
    for (int i = 0; i < kPresetSliderCount; ++i)
        c.sliders[size_t(i)] = sliderFor(PresetSlider(i))->GetValue();
    c.mapSplitText = m_map_split_text->GetValue().ToStdString();
    c.arpSplitText = m_arp_split_text->GetValue().ToStdString();
    return c;
}

// ---- handlers ----

void PresetPanelImpl::onLoad(wxCommandEvent&) { m_page->loadPresetFile(); }
void PresetPanelImpl::onSave(wxCommandEvent&) { m_page->savePresetFile(); }
void PresetPanelImpl::onCopy(wxCommandEvent&) { m_page->copyPreset(); }

// Each preset button N selects preset N - 1 through the main panel rather than calling setPreset
// here.
void PresetPanelImpl::onPresetButton1(wxCommandEvent&) { m_main_panel->selectPreset(0); }
void PresetPanelImpl::onPresetButton2(wxCommandEvent&) { m_main_panel->selectPreset(1); }
void PresetPanelImpl::onPresetButton3(wxCommandEvent&) { m_main_panel->selectPreset(2); }
void PresetPanelImpl::onPresetButton4(wxCommandEvent&) { m_main_panel->selectPreset(3); }
void PresetPanelImpl::onPresetButton5(wxCommandEvent&) { m_main_panel->selectPreset(4); }
void PresetPanelImpl::onPresetButton6(wxCommandEvent&) { m_main_panel->selectPreset(5); }
void PresetPanelImpl::onPresetButton7(wxCommandEvent&) { m_main_panel->selectPreset(6); }
void PresetPanelImpl::onPresetButton8(wxCommandEvent&) { m_main_panel->selectPreset(7); }
void PresetPanelImpl::onPresetButton9(wxCommandEvent&) { m_main_panel->selectPreset(8); }
void PresetPanelImpl::onPresetButton10(wxCommandEvent&) { m_main_panel->selectPreset(9); }
void PresetPanelImpl::onPresetButton11(wxCommandEvent&) { m_main_panel->selectPreset(10); }
void PresetPanelImpl::onPresetButton12(wxCommandEvent&) { m_main_panel->selectPreset(11); }

void PresetPanelImpl::editSlider(PresetSlider slider)
{
    // Runs at every scroll event of a drag: each step is stored and (online) sent or queued. The
    // sliders themselves are not reloaded, so the one being dragged keeps its place.
    m_page->editor().editSlider(m_preset_u8, slider, sliderFor(slider)->GetValue());
    // After the store, the non-slider controls are redrawn from the updated record.
    updateControls();
}

void PresetPanelImpl::onLfoFrequency(wxScrollEvent&) { editSlider(PresetSlider::LfoFrequency); }
void PresetPanelImpl::onInitialAmount(wxScrollEvent&) { editSlider(PresetSlider::InitialAmount); }
void PresetPanelImpl::onModVelocity(wxScrollEvent&) { editSlider(PresetSlider::ModVelocity); }
void PresetPanelImpl::onKeyTranspose(wxScrollEvent&) { editSlider(PresetSlider::KeyTranspose); }
void PresetPanelImpl::onVelocityThreshold(wxScrollEvent&) { editSlider(PresetSlider::VelocityThreshold); }
void PresetPanelImpl::onWheelRange(wxScrollEvent&) { editSlider(PresetSlider::WheelRange); }
void PresetPanelImpl::onStackDelay(wxScrollEvent&) { editSlider(PresetSlider::StackDelay); }
void PresetPanelImpl::onStackDetune(wxScrollEvent&) { editSlider(PresetSlider::StackDetune); }
void PresetPanelImpl::onArpRate(wxScrollEvent&) { editSlider(PresetSlider::ArpRate); }

// The editor receives the full gathered set whichever choice changed, and this panel does no
// refresh of its own afterwards.
void PresetPanelImpl::onChoice(wxCommandEvent&) { m_page->editor().editChoices(m_preset_u8, gatherControls()); }

// Same pattern as onChoice: every check and every other control value is sent, not just the
// toggled box.
void PresetPanelImpl::onCheckBox(wxCommandEvent&) { m_page->editor().editChecks(m_preset_u8, gatherControls()); }

void PresetPanelImpl::onLeftMap(wxCommandEvent&)
{
    // The raw selection goes to the editor, including wxNOT_FOUND when nothing is selected.
    m_page->editor().editLeftMap(m_preset_u8, m_left_map_choice->GetSelection());
}

void PresetPanelImpl::onRightMap(wxCommandEvent&)
{
    m_page->editor().editRightMap(m_preset_u8, m_right_map_choice->GetSelection());
}

void PresetPanelImpl::onMapSplitPoint(wxCommandEvent&)
{
    // The text goes to the editor unparsed. Any interpretation of the split point happens there.
    m_page->editor().editSplitText(m_preset_u8, SplitTarget::Map, m_map_split_text->GetValue().ToStdString());
}

void PresetPanelImpl::onArpSplitPoint(wxCommandEvent&)
{
    // Same as the map split, but tagged SplitTarget::Arp so the editor applies it to the
    // arpeggiator split.
    m_page->editor().editSplitText(m_preset_u8, SplitTarget::Arp, m_arp_split_text->GetValue().ToStdString());
}

void PresetPanelImpl::openMap(bool right)
{
    // The button is an indicator: its click leaves the toggled state for the next refresh to set.
    const PresetParams record = m_page->editor().record(m_preset_u8);
    // The record comes from the editor's view of the preset, not from InstrumentMemory. When
    // presetMapIndex yields no index for the bank and map, the click does nothing.
    const std::optional<uint8_t> map = right ? presetMapIndex(record.right_map_bank, record.right_map)
                                             : presetMapIndex(record.left_map_bank, record.left_map);
    if (map)
        m_main_panel->showMap(*map);
}

void PresetPanelImpl::openSound(bool right, uint8_t toggle)
{
    const PresetParams record = m_page->editor().record(m_preset_u8);
    // The sound depends only on the side's bank and the toggle number 0 to 7, not on its map or on
    // the toggle's pressed state.
    m_main_panel->showSound(soundForToggle(right ? record.right_map_bank : record.left_map_bank, toggle));
}

// The left handlers pass false and the right pass true. Sound handler N passes toggle N - 1.
void PresetPanelImpl::onLeftMapButton(wxCommandEvent&) { openMap(false); }
void PresetPanelImpl::onRightMapButton(wxCommandEvent&) { openMap(true); }
void PresetPanelImpl::onLeftSound1(wxCommandEvent&) { openSound(false, 0); }
void PresetPanelImpl::onLeftSound2(wxCommandEvent&) { openSound(false, 1); }
void PresetPanelImpl::onLeftSound3(wxCommandEvent&) { openSound(false, 2); }
void PresetPanelImpl::onLeftSound4(wxCommandEvent&) { openSound(false, 3); }
void PresetPanelImpl::onLeftSound5(wxCommandEvent&) { openSound(false, 4); }
void PresetPanelImpl::onLeftSound6(wxCommandEvent&) { openSound(false, 5); }
void PresetPanelImpl::onLeftSound7(wxCommandEvent&) { openSound(false, 6); }
void PresetPanelImpl::onLeftSound8(wxCommandEvent&) { openSound(false, 7); }
void PresetPanelImpl::onRightSound1(wxCommandEvent&) { openSound(true, 0); }
void PresetPanelImpl::onRightSound2(wxCommandEvent&) { openSound(true, 1); }
void PresetPanelImpl::onRightSound3(wxCommandEvent&) { openSound(true, 2); }
void PresetPanelImpl::onRightSound4(wxCommandEvent&) { openSound(true, 3); }
void PresetPanelImpl::onRightSound5(wxCommandEvent&) { openSound(true, 4); }
void PresetPanelImpl::onRightSound6(wxCommandEvent&) { openSound(true, 5); }
void PresetPanelImpl::onRightSound7(wxCommandEvent&) { openSound(true, 6); }
void PresetPanelImpl::onRightSound8(wxCommandEvent&) { openSound(true, 7); }

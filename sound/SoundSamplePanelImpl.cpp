/*
 * Implements the sample configuration page over one sound's record. Each refresh reads a snapshot
 * of the record, turns it into a view with sampleConfigViewOf and writes that view into the
 * controls while m_updating_u8 is 1; the slider, high-key and volume handlers return early while
 * it is set. Each edit handler builds its write from the controls' current values, and afterEdit
 * refreshes every view before it forwards a written edit online. The map toggles only ask the
 * shell to show a map, and the menu commands pass straight to the owner or to
 * getSoundFromInstrument.
 */
#include "sound/SoundSamplePanelImpl.h"

#include "app/MyPanel.h"
#include "app/NoteNames.h"
#include "instrument/InstrumentMemory.h"
#include "sound/MySoundParam.h"
#include "sound/SampleConfig.h"
#include "sound/SoundTexts.h"

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

// A sound at or past kSoundCount becomes sound 0, so every later lookup of the record by
// m_sound_u8 stays in range.
SoundSamplePanelImpl::SoundSamplePanelImpl(
    wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, uint8_t sound, MySoundParam* owner)
    : SoundSamplePanel(parent, wxSize(970, 410))
    , m_panel_p(panel)
    , m_sound_u8(sound < kSoundCount ? sound : 0)
    , m_memory_p(memory)
    , m_owner_p(owner)
    , m_updating_u8(0)
{
    // The labels come first because updateControls sets only values and never relabels the map
    // rows or toggles.
    labelForHalf();
    updateControls();
}

void SoundSamplePanelImpl::setSound(uint8_t sound)
{
    // Unlike the constructor, an out-of-range sound here is ignored and the current sound stays as
    // it was.
    if (sound >= kSoundCount)
        return;
    m_sound_u8 = sound;
    labelForHalf();
    updateControls();
}

void SoundSamplePanelImpl::labelForHalf()
{
    for (int row = 0; row < kRows; ++row) {
        m_map_labels[row]->SetLabel(mapRowLabel(m_sound_u8, row));
        m_map_toggles[row]->SetLabel(mapToggleLabel(m_sound_u8, row));
    }
}

void SoundSamplePanelImpl::updateUsedInMapButtons()
{
    // The toggle states come only from the record, so a state the user pressed is overwritten at
    // each refresh.
    const std::array<bool, kMapRows> used = usedInMapOf(soundSnapshot(*m_memory_p, m_sound_u8));
    for (int row = 0; row < kRows; ++row)
        m_map_toggles[row]->SetValue(used[size_t(row)]);
}

void SoundSamplePanelImpl::updateControls()
{
    // The flag stays raised until every control is written; the root key handler does not check
    // it.
    m_updating_u8 = 1;
    updateUsedInMapButtons();
    const SampleConfigView view = sampleConfigViewOf(soundSnapshot(*m_memory_p, m_sound_u8), m_sound_u8);
    m_sampled_check->SetValue(view.sampled);
    // Deleted is the negation of sampled, so the two boxes always show opposite states.
    m_deleted_check->SetValue(!view.sampled);
    for (int k = 0; k < 8; ++k)
        addressText(k)->ChangeValue(view.addressTexts[size_t(k)]);
    m_velocity_slider->SetValue(view.velocitySlider);
    m_root_key_text->ChangeValue(view.rootKeyText);
    m_tune_slider->SetValue(view.tuneSlider);
    for (int row = 0; row < kRows; ++row) {
        const size_t i = size_t(row);
        m_transpose_texts[row]->ChangeValue(view.transposeTexts[i]);
        // A field the user is typing in keeps its text; every other row gets the page's own form
        // of the key.
        if (!typingStoredKey(row))
            m_high_key_texts[row]->ChangeValue(view.highKeyTexts[i]);
        m_volume_spins[row]->SetValue(view.volumes[i]);
    }
    m_rate_text->ChangeValue(view.rateText);
    m_updating_u8 = 0;
}

void SoundSamplePanelImpl::afterEdit(const SoundEdit& edit)
{
    // An edit that wrote nothing causes neither a refresh nor a send.
    if (!edit.written)
        return;
    // The refresh comes before the send.
    m_panel_p->updateAllViews();
    forwardEditOnline(*m_panel_p->m_controller, edit, m_sound_u8);
}

// ---- edits ----

void SoundSamplePanelImpl::onSliderScroll(wxCommandEvent& event)
{
    // Only the moved slider's byte takes the slider's value; the other keeps what the record holds.
    if (m_updating_u8)
        return;
    // The event's source picks the write: any source other than the tune slider is treated as the
    // velocity slider.
    afterEdit(event.GetEventObject() == m_tune_slider
            ? writeTune(*m_memory_p, m_sound_u8, m_tune_slider->GetValue(), EditRefresh::AllViews)
            : writeVelocityStart(*m_memory_p, m_sound_u8, m_velocity_slider->GetValue(), EditRefresh::AllViews));
}

void SoundSamplePanelImpl::onRootKeyEnter(wxCommandEvent&)
{
    // Whatever writeRootKey does with the text, only a written edit reaches the refresh and the
    // send.
    afterEdit(writeRootKey(*m_memory_p, m_sound_u8, m_root_key_text->GetValue().ToStdString()));
}

void SoundSamplePanelImpl::setMapHiKey(int row)
{
    // Rows outside 0..7 are ignored, and so are events raised while the refresh fills the fields.
    if (m_updating_u8 || row < 0 || row >= kRows)
        return;
    afterEdit(writeMapHighKey(*m_memory_p, m_sound_u8, row, m_high_key_texts[row]->GetValue().ToStdString()));
}

bool SoundSamplePanelImpl::typingStoredKey(int row) const
{
    // A row that applies while the user types keeps the text being typed through the refreshes
    // its edits bring (their own and the one at the end of the send): rewritten, the caret would
    // land in front of the new text ("A-" shown as "A0", then "1A0"). It keeps it only while it
    // has the focus and its text names the key the record holds; the next refresh after that
    // writes the page's own form.
    wxTextCtrl* field = m_high_key_texts[row];
    // parseNoteName fills typed, and the comparison with the stored key runs only when the parse
    // succeeds, because && stops at the first false.
    uint8_t typed = 0;
    return highKeyAppliesWhileTyping(row) && wxWindow::FindFocus() == field
        && parseNoteName(field->GetValue().ToStdString(), typed)
        && typed == soundSnapshot(*m_memory_p, m_sound_u8).hiKeyMap(row);
}

void SoundSamplePanelImpl::onHighKey1(wxCommandEvent&) { setMapHiKey(0); }
void SoundSamplePanelImpl::onHighKey2(wxCommandEvent&) { setMapHiKey(1); }
void SoundSamplePanelImpl::onHighKey3(wxCommandEvent&) { setMapHiKey(2); }
void SoundSamplePanelImpl::onHighKey4(wxCommandEvent&) { setMapHiKey(3); }
void SoundSamplePanelImpl::onHighKey5(wxCommandEvent&) { setMapHiKey(4); }
void SoundSamplePanelImpl::onHighKey6(wxCommandEvent&) { setMapHiKey(5); }
void SoundSamplePanelImpl::onHighKey7(wxCommandEvent&) { setMapHiKey(6); }
void SoundSamplePanelImpl::onHighKey8(wxCommandEvent&) { setMapHiKey(7); }

void SoundSamplePanelImpl::onVolumeSpin(wxSpinEvent&)
{
    if (m_updating_u8)
        return;
    // All eight volumes are read from the spins and written together, so one spin's event stores
    // every row's current value.
    std::array<int, kMapRows> volumes {};
    for (int row = 0; row < kRows; ++row)
        volumes[size_t(row)] = m_volume_spins[row]->GetValue();
    afterEdit(writeMapVolumes(*m_memory_p, m_sound_u8, volumes));
}

// ---- map toggles ----

void SoundSamplePanelImpl::showMap(int row)
{
    // The toggle's state follows the record again at the next refresh.
    m_panel_p->showMap(mapIndexOfRow(m_sound_u8, row));
}

// Each toggle only moves the shell to the map of its row, found through mapIndexOfRow for the
// current sound; the record is not written.
void SoundSamplePanelImpl::onUsedInMap1(wxCommandEvent&) { showMap(0); }
void SoundSamplePanelImpl::onUsedInMap2(wxCommandEvent&) { showMap(1); }
void SoundSamplePanelImpl::onUsedInMap3(wxCommandEvent&) { showMap(2); }
void SoundSamplePanelImpl::onUsedInMap4(wxCommandEvent&) { showMap(3); }
void SoundSamplePanelImpl::onUsedInMap5(wxCommandEvent&) { showMap(4); }
void SoundSamplePanelImpl::onUsedInMap6(wxCommandEvent&) { showMap(5); }
void SoundSamplePanelImpl::onUsedInMap7(wxCommandEvent&) { showMap(6); }
void SoundSamplePanelImpl::onUsedInMap8(wxCommandEvent&) { showMap(7); }

// ---- the sound commands ----

void SoundSamplePanelImpl::onLoad(wxCommandEvent&) { m_owner_p->loadSoundFile(); }
// This command and the file, copy, delete, wave and purge commands are delegated to the owner with
// no refresh of their own here.
void SoundSamplePanelImpl::onSave(wxCommandEvent&) { m_owner_p->saveSoundFile(); }
void SoundSamplePanelImpl::onGetSound(wxCommandEvent&)
{
    // true for the whole-sound command; the parameters-only command below passes false.
    getSoundFromInstrument(*m_memory_p, *m_panel_p, m_sound_u8, true);
}
void SoundSamplePanelImpl::onGetSoundParameters(wxCommandEvent&)
{
    getSoundFromInstrument(*m_memory_p, *m_panel_p, m_sound_u8, false);
}
void SoundSamplePanelImpl::onCopy(wxCommandEvent&) { m_owner_p->copySound(); }
void SoundSamplePanelImpl::onCopyParametersToAll(wxCommandEvent&) { m_owner_p->copyParametersToAll(); }
void SoundSamplePanelImpl::onDeleteSampleData(wxCommandEvent&) { m_owner_p->onDeleteSample(); }
void SoundSamplePanelImpl::onImportWav(wxCommandEvent&) { m_owner_p->importWav(); }
void SoundSamplePanelImpl::onExportWav(wxCommandEvent&) { m_owner_p->onExportWave(); }
void SoundSamplePanelImpl::onWaveGenerator(wxCommandEvent&) { m_owner_p->openWaveGenerator(); }
void SoundSamplePanelImpl::onPurge(wxCommandEvent&) { m_owner_p->onPurge(); }

/*
 * Binds the analogue page to one sound's record in InstrumentMemory. updateControls loads every
 * slider and value text from one snapshot and marks m_graphs, and updateEnvelopeGraphs asks
 * m_graphs for a GraphRefresh and applies it to the toggles, the two curves and the VCF frame
 * title; marks must therefore come before the refresh that draws them. Each slider handler finds
 * its table row from the sender and runs sliderEdit, which writes through writeAnalogueField,
 * updates that row and the graphs, and then hands the edit either to the owner's copy to all or to
 * forwardEditOnline. The sound commands go to the owner or to getSoundFromInstrument, and the ones
 * that change the record reload the controls.
 */
#include "sound/SoundSynthPanelImpl.h"

#include "app/MyPanel.h"
#include "instrument/InstrumentMemory.h"
#include "sound/MySoundParam.h"
#include "sound/SampleConfig.h"
#include "sound/SoundTexts.h"
#include "widgets/EnvDisp.h"

#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

// Clears the graph before adding, so after each call the graph shows exactly this one curve.
void drawCurve(EnvDisp* graph, const EnvelopeCurve& c)
{
    graph->clearEnvelopes();
    graph->addEnvelope(c.attack, c.decay, c.sustain, c.release, c.release2, c.peak, c.colour, c.xShift, c.yShift);
    graph->Refresh(true);
}

} // namespace

// A sound number at or past kSoundCount falls back to sound 0; the three calls that follow run in
// the same order as in setSound.
SoundSynthPanelImpl::SoundSynthPanelImpl(
    wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, uint8_t sound, MySoundParam* owner)
    : SoundSynthPanel(parent, wxSize(970, 410))
    , m_panel_p(panel)
    , m_sound_u8(sound < kSoundCount ? sound : 0)
    , m_memory_p(memory)
    , m_owner_p(owner)
    , m_apply_to_all_u8(0)
{
    labelForHalf();
    updateControls();
    updateEnvelopeGraphs();
}

void SoundSynthPanelImpl::setSound(uint8_t sound)
{
    // An out-of-range number is ignored: the current sound, its labels and its controls stay as
    // they were.
    if (sound >= kSoundCount)
        return;
    m_sound_u8 = sound;
    labelForHalf();
    updateControls();
    updateEnvelopeGraphs();
}

void SoundSynthPanelImpl::labelForHalf()
{
    // The labels depend only on which half the sound is in: sound 3 gives "1".."8", sound 12 gives
    // "9", "A".."G".
    for (int row = 0; row < kToggles; ++row)
        m_map_toggles[row]->SetLabel(mapToggleLabel(m_sound_u8, row));
}

void SoundSynthPanelImpl::updateUsedInMapButtons()
{
    // Sets only the toggles, from a fresh snapshot; unlike applyGraphRefresh it draws no curve and
    // leaves the title alone.
    const std::array<bool, kMapRows> used = usedInMapOf(soundSnapshot(*m_memory_p, m_sound_u8));
    for (int row = 0; row < kToggles; ++row)
        m_map_toggles[row]->SetValue(used[size_t(row)]);
}

void SoundSynthPanelImpl::updateControls()
{
    m_graphs.markAll();
    // All rows are read from this one snapshot, so the sliders and texts show the same state of
    // the record.
    const SoundParams record = soundSnapshot(*m_memory_p, m_sound_u8);
    for (int k = 0; k < kAnalogueFieldCount; ++k) {
        const AnalogueField& field = kAnalogueFields[size_t(k)];
        // A value outside the slider's range shows at the nearest end; the text shows it as stored.
        m_sliders[k]->SetValue(analogueSliderOf(field, record));
        // ChangeValue, unlike SetValue, raises no text event, so reloading is not taken for a user
        // edit.
        m_value_texts[k]->ChangeValue(analogueTextOf(field, record));
    }
}

void SoundSynthPanelImpl::applyGraphRefresh(const GraphRefresh& refresh)
{
    // The toggles are set on every refresh; a curve or the title is touched only when the refresh
    // carries it.
    for (int row = 0; row < kToggles; ++row)
        m_map_toggles[row]->SetValue(refresh.usedInMap[size_t(row)]);
    if (refresh.vca)
        drawCurve(m_vca_graph, *refresh.vca);
    if (refresh.vcfTitle) {
        m_vcf_graph_box->SetLabel(*refresh.vcfTitle);
        // The title's length can change the frame's size, so the panel is laid out again after it
        // is set.
        m_vcf_graph_panel->Layout();
    }
    if (refresh.vcf)
        drawCurve(m_vcf_graph, *refresh.vcf);
}

void SoundSynthPanelImpl::updateEnvelopeGraphs()
{
    // m_graphs compares its marks with the snapshot and returns only what needs drawing.
    applyGraphRefresh(m_graphs.refresh(soundSnapshot(*m_memory_p, m_sound_u8), m_sound_u8));
}

void SoundSynthPanelImpl::onVcfGraphClick(wxMouseEvent& event)
{
    event.Skip(); // the view also takes the focus
    // The view choice is kept in m_graphs, so it survives setSound and later refreshes.
    applyGraphRefresh(m_graphs.clickVcfGraph(soundSnapshot(*m_memory_p, m_sound_u8), m_sound_u8));
}

// ---- slider edits ----

void SoundSynthPanelImpl::sliderEdit(int index)
{
    // fieldIndexOf gives -1 for a sender that is not one of the sliders; such an event is dropped.
    if (index < 0 || index >= kAnalogueFieldCount)
        return;
    const AnalogueField& field = kAnalogueFields[size_t(index)];
    // The online state is read afresh on every edit.
    const bool online = m_panel_p->m_online_u8 != 0;
    const AnalogueEdit result = writeAnalogueField(
        *m_memory_p, m_sound_u8, field, m_sliders[index]->GetValue(), online, m_apply_to_all_u8 != 0);
    // When nothing was written, no text, graph or send follows.
    if (!result.edit.written)
        return;
    // Only the graph the field belongs to is marked, so the refresh below redraws just that one.
    m_graphs.mark(result.graph);
    const SoundParams record = soundSnapshot(*m_memory_p, m_sound_u8);
    // The text is rebuilt from the stored record, not from the slider position, so it shows what
    // was written.
    m_value_texts[index]->ChangeValue(analogueTextOf(field, record));
    // For these two forms the slider is also set back from the stored value, so it lands where
    // that value maps.
    if (field.form == AnalogueForm::Cutoff || field.form == AnalogueForm::Resonance)
        m_sliders[index]->SetValue(analogueSliderOf(field, record));
    updateEnvelopeGraphs();
    if (result.copiedToAll) {
        // The copy to every sound is made; the sound page sends all sounds' parameters and
        // refreshes every view.
        m_owner_p->copyParametersToAll();
    } else {
        // Only this sound's edit is forwarded; the copy-to-all path above sends through the owner
        // instead.
        forwardEditOnline(*m_panel_p->m_controller, result.edit, m_sound_u8);
    }
}

// All eighteen handlers are the same: the row comes from the sender, so a slider works whichever
// of them it is connected to.
void SoundSynthPanelImpl::onAttackVelocity(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onReleaseVelocity(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcaPeak(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcfPeak(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcaAttack(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcaDecay(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcaSustain(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcaRelease(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcaRelease2(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcfAttack(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcfDecay(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcfSustain(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcfRelease(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onVcfRelease2(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onCutoff(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onResonance(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onEnvAmount(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }
void SoundSynthPanelImpl::onKbTrack(wxCommandEvent& event) { sliderEdit(fieldIndexOf(event.GetEventObject())); }

// ---- map toggles ----

void SoundSynthPanelImpl::showMap(int row)
{
    // The toggle's state follows the record again at the next graph refresh.
    m_panel_p->showMap(mapIndexOfRow(m_sound_u8, row));
}

// The row goes through mapIndexOfRow: for sound 10, row 0 shows map 8.
void SoundSynthPanelImpl::onUsedInMap1(wxCommandEvent&) { showMap(0); }
void SoundSynthPanelImpl::onUsedInMap2(wxCommandEvent&) { showMap(1); }
void SoundSynthPanelImpl::onUsedInMap3(wxCommandEvent&) { showMap(2); }
void SoundSynthPanelImpl::onUsedInMap4(wxCommandEvent&) { showMap(3); }
void SoundSynthPanelImpl::onUsedInMap5(wxCommandEvent&) { showMap(4); }
void SoundSynthPanelImpl::onUsedInMap6(wxCommandEvent&) { showMap(5); }
void SoundSynthPanelImpl::onUsedInMap7(wxCommandEvent&) { showMap(6); }
void SoundSynthPanelImpl::onUsedInMap8(wxCommandEvent&) { showMap(7); }

// ---- the sound commands ----

void SoundSynthPanelImpl::onLoad(wxCommandEvent&)
{
    // Commands that can change the record reload the controls; updateControls only marks the
    // graphs, which are drawn at the next updateEnvelopeGraphs.
    m_owner_p->loadSoundFile();
    updateControls();
}
void SoundSynthPanelImpl::onSave(wxCommandEvent&) { m_owner_p->saveSoundFile(); }
void SoundSynthPanelImpl::onGetSound(wxCommandEvent&)
{
    // Differs from onGetSoundParameters only in the flag passed.
    getSoundFromInstrument(*m_memory_p, *m_panel_p, m_sound_u8, true);
    updateControls();
}
void SoundSynthPanelImpl::onGetSoundParameters(wxCommandEvent&)
{
    getSoundFromInstrument(*m_memory_p, *m_panel_p, m_sound_u8, false);
    updateControls();
}
void SoundSynthPanelImpl::onCopy(wxCommandEvent&) { m_owner_p->copySound(); }
// No reload here, unlike the commands that change the record.
void SoundSynthPanelImpl::onCopyParametersToAll(wxCommandEvent&) { m_owner_p->copyParametersToAll(); }
void SoundSynthPanelImpl::onDeleteSampleData(wxCommandEvent&)
{
    m_owner_p->onDeleteSample();
    updateControls();
}
void SoundSynthPanelImpl::onImportWav(wxCommandEvent&)
{
    m_owner_p->importWav();
    updateControls();
}
void SoundSynthPanelImpl::onExportWav(wxCommandEvent&) { m_owner_p->onExportWave(); }
void SoundSynthPanelImpl::onWaveGenerator(wxCommandEvent&) { m_owner_p->openWaveGenerator(); }
void SoundSynthPanelImpl::onPurge(wxCommandEvent&)
{
    m_owner_p->onPurge();
    updateControls();
}

#pragma once
// The " Analogue Settings " page of the current sound: shows record bytes 0..19 on the eighteen
// sliders of the analogue table and their display texts, draws the sound's VCA and VCF envelopes
// (the VCF graph switching between the envelope and its amount on a click), and forwards every
// slider edit through writeAnalogueField and the shell's online road. An edit refreshes only this
// page, unless "Apply parameter changes to all" copied it to every sound while online.
//
// Threads: GUI thread only. The edits take the image lock themselves; refreshes read snapshots;
// no lock is held across a refresh, a dialog or a start call.

#include "sound/SoundEdits.h"
#include "sound/SoundEnvelopes.h"
#include "sound/SoundSynthPanel.h"

#include <cstdint>

class InstrumentMemory;
class MyPanel;
class MySoundParam;

class SoundSynthPanelImpl : public SoundSynthPanel {
public:
    SoundSynthPanelImpl(wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, uint8_t sound, MySoundParam* owner);

    // Makes sound 0..15 current: toggles labelled for its half, controls and graphs reloaded. The
    // VCF graph keeps its view.
    void setSound(uint8_t sound);
    // Loads the sliders and their texts from the record and marks both graphs and the VCF title
    // for the next graph refresh; draws nothing, writes nothing.
    void updateControls();
    // Sets the map toggles from the record and redraws what the marks ask for.
    void updateEnvelopeGraphs();
    void updateUsedInMapButtons();
    const SynthGraphState& graphState() const { return m_graphs; }

    MyPanel* m_panel_p;
    uint8_t m_sound_u8;
    InstrumentMemory* m_memory_p;
    MySoundParam* m_owner_p;
    // "Apply parameter changes to all", written by the main window's menu item; 0 at start.
    uint8_t m_apply_to_all_u8;

protected:
    void onLoad(wxCommandEvent& event) override;
    void onSave(wxCommandEvent& event) override;
    void onGetSound(wxCommandEvent& event) override;
    void onGetSoundParameters(wxCommandEvent& event) override;
    void onCopy(wxCommandEvent& event) override;
    void onCopyParametersToAll(wxCommandEvent& event) override;
    void onDeleteSampleData(wxCommandEvent& event) override;
    void onImportWav(wxCommandEvent& event) override;
    void onExportWav(wxCommandEvent& event) override;
    void onWaveGenerator(wxCommandEvent& event) override;
    void onPurge(wxCommandEvent& event) override;
    void onVcfGraphClick(wxMouseEvent& event) override;
    void onAttackVelocity(wxCommandEvent& event) override;
    void onReleaseVelocity(wxCommandEvent& event) override;
    void onVcaPeak(wxCommandEvent& event) override;
    void onVcfPeak(wxCommandEvent& event) override;
    void onUsedInMap1(wxCommandEvent& event) override;
    void onUsedInMap2(wxCommandEvent& event) override;
    void onUsedInMap3(wxCommandEvent& event) override;
    void onUsedInMap4(wxCommandEvent& event) override;
    void onUsedInMap5(wxCommandEvent& event) override;
    void onUsedInMap6(wxCommandEvent& event) override;
    void onUsedInMap7(wxCommandEvent& event) override;
    void onUsedInMap8(wxCommandEvent& event) override;
    void onVcaAttack(wxCommandEvent& event) override;
    void onVcaDecay(wxCommandEvent& event) override;
    void onVcaSustain(wxCommandEvent& event) override;
    void onVcaRelease(wxCommandEvent& event) override;
    void onVcaRelease2(wxCommandEvent& event) override;
    void onVcfAttack(wxCommandEvent& event) override;
    void onVcfDecay(wxCommandEvent& event) override;
    void onVcfSustain(wxCommandEvent& event) override;
    void onVcfRelease(wxCommandEvent& event) override;
    void onVcfRelease2(wxCommandEvent& event) override;
    void onCutoff(wxCommandEvent& event) override;
    void onResonance(wxCommandEvent& event) override;
    void onEnvAmount(wxCommandEvent& event) override;
    void onKbTrack(wxCommandEvent& event) override;

private:
    void labelForHalf();
    // The road of one slider's edit (row `index` of the analogue table).
    void sliderEdit(int index);
    void applyGraphRefresh(const GraphRefresh& refresh);
    void showMap(int row);

    SynthGraphState m_graphs;
};

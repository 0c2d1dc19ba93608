#pragma once
// The " Sample Configuration " page of the current sound: shows the record's addresses, rate,
// status, velocity start, tune, root key and per map the transpose, high key and volume
// (sound/SampleConfig.h), and forwards its edits through the window-free edits and the shell's
// online road. Every edit here refreshes every view, then sends the sound.
//
// Threads: GUI thread only. The edits take the image lock themselves; the refresh reads a
// snapshot of the record; no lock is held across a refresh, a dialog or a start call.

#include "sound/SoundEdits.h"
#include "sound/SoundSamplePanel.h"

#include <cstdint>

class InstrumentMemory;
class MyPanel;
class MySoundParam;

class SoundSamplePanelImpl : public SoundSamplePanel {
public:
    SoundSamplePanelImpl(
        wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, uint8_t sound, MySoundParam* owner);

    // Makes sound 0..15 current: the map rows and toggles labelled for its half, then a refresh.
    void setSound(uint8_t sound);
    // Loads every control from the current sound's record; writes nothing and sends nothing.
    void updateControls();
    // Applies the text of high-key row 0..7.
    void setMapHiKey(int row);
    // Toggle i pressed exactly when the sound takes part in map i.
    void updateUsedInMapButtons();

    MyPanel* m_panel_p;
    uint8_t m_sound_u8;
    InstrumentMemory* m_memory_p;
    MySoundParam* m_owner_p;
    uint8_t m_updating_u8; // 1 while updateControls writes the controls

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
    void onSliderScroll(wxCommandEvent& event) override;
    void onRootKeyEnter(wxCommandEvent& event) override;
    void onHighKey1(wxCommandEvent& event) override;
    void onVolumeSpin(wxSpinEvent& event) override;
    void onHighKey2(wxCommandEvent& event) override;
    void onHighKey3(wxCommandEvent& event) override;
    void onHighKey4(wxCommandEvent& event) override;
    void onHighKey5(wxCommandEvent& event) override;
    void onHighKey6(wxCommandEvent& event) override;
    void onHighKey7(wxCommandEvent& event) override;
    void onHighKey8(wxCommandEvent& event) override;
    void onUsedInMap1(wxCommandEvent& event) override;
    void onUsedInMap2(wxCommandEvent& event) override;
    void onUsedInMap3(wxCommandEvent& event) override;
    void onUsedInMap4(wxCommandEvent& event) override;
    void onUsedInMap5(wxCommandEvent& event) override;
    void onUsedInMap6(wxCommandEvent& event) override;
    void onUsedInMap7(wxCommandEvent& event) override;
    void onUsedInMap8(wxCommandEvent& event) override;

private:
    void labelForHalf();
    // Every view refreshed, then the sound sent online.
    void afterEdit(const SoundEdit& edit);
    void showMap(int row);
    // True while the user is typing a note name into a row that applies as it is typed, and the
    // text already names the stored key: the refresh leaves that field alone.
    bool typingStoredKey(int row) const;
};

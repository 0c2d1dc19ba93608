#pragma once
// The " Sounds " page: the current sound, a notebook with the loop editor, sample configuration
// and analogue settings pages, the "Edit:" choice with "Play Sample", and the sound keyboard. It
// carries out the commands the three pages share (sound files, copy, copy to all, delete, WAV
// export, purge, import), the previews, and the keyboard's two key-mapping edits. The edits
// themselves are the window-free functions of sound/SoundPageEdits.h; this page takes the image lock
// around them, refreshes and then sends online through the shell's one road.
//
// Threads: GUI thread only. The image lock is held around each write, encode and remap and around
// the hand-over of a preview, never across a dialog, a file, a refresh or a start call.

#include "sound/SoundPageEdits.h"
#include "sound/SoundPreview.h"

#include <wx/panel.h>

#include <cstdint>

class AudioPlayer;
class InstrumentMemory;
class LoadSampleDlg;
class MyPanel;
class SoundCopyDialog;
class SoundKeyboard;
class SoundLoopPanelImpl;
class SoundSamplePanelImpl;
class SoundSynthPanelImpl;
class WaveGen;
class wxBookCtrlEvent;
class wxComboBox;
class wxNotebook;
class wxToggleButton;

class MySoundParam : public wxPanel {
public:
    MySoundParam(wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, AudioPlayer* player, WaveGen* waveGen);
    ~MySoundParam() override;

    // Makes sound 0..15 current: the pages, the "Edit:" entries of its half (the selected index
    // stays), the keyboard; the next online send selects it first. The selection bar is not touched.
    void setSound(uint8_t sound);
    // Reloads the pages' controls, enables the play toggles exactly when the sound has sample data
    // and repaints the keyboard. The loop editor's address spins are reloaded by updateLoopPoints.
    void updateAll();
    // The play toggles on when the current sound has sample data; never off.
    void enablePlayButtons();
    // Both play toggles off, while a transfer runs.
    void disablePlayButtons();

    // The preview of the current sound in the loop editor's play mode: whole sample once (both
    // toggles released at once), loops looped until stopPlayback. Replaces what plays.
    void playSample();
    // Stops a looped preview and releases the toggles; a one-shot plays on.
    void stopPlayback();
    // The loop editor's waveform view back to zoom 1.
    void resetWaveView();

    // The sound keyboard's left and right click on key 36..96.
    void setKeyMapping(uint8_t key);
    void setHiKey(uint8_t key);

    // The commands of the three pages' context menus.
    void copyParametersToAll();
    void onDeleteSample();
    void onExportWave();
    void onPurge();
    void purgeSample(uint8_t sound);
    void loadSoundFile();
    void saveSoundFile();
    void copySound();
    // "Import WAV": the page's import dialog for the current sound, then every view, the waveform
    // view and the loop points refreshed.
    void importWav();
    // "Wave Generator": the wave generator for the current sound, shown modally.
    void openWaveGenerator();

    // The loop editor's reload of its address spins and markers, and its reload guard.
    void updateLoopPoints();
    void setLoopEventsEnabled(bool enabled);

    MyPanel* m_panel_p;
    uint8_t m_sound_u8;
    InstrumentMemory* m_memory_p;
    // The three pages; null until they are built into the notebook.
    SoundSamplePanelImpl* m_sample_panel;
    SoundSynthPanelImpl* m_synth_panel;
    SoundLoopPanelImpl* m_loop_panel;
    SoundCopyDialog* m_copy_dialog;
    AudioPlayer* m_player_p; // null once the main panel has deleted the player at shutdown
    WaveGen* m_wave_gen_p;
    // 1: the loop editor's loop-end searches also match the slope at the loop start. Written by
    // the main window (menu and configuration file).
    uint8_t m_intelligent_loop_points_u8;
    wxToggleButton* m_play_button;
    uint16_t m_preview_au16[2][kPreviewWords]; // reversed and back-and-forth previews
    wxNotebook* m_notebook;
    LoadSampleDlg* m_import_dialog_p; // this page's own import dialog
    uint8_t m_playing_u8; // 1 while a looped preview started by playSample runs
    wxComboBox* m_edit_combo;
    SoundKeyboard* m_keyboard;

private:
    void onEditSelect(wxCommandEvent& event);
    void onPlayToggle(wxCommandEvent& event);
    void onPageChanged(wxBookCtrlEvent& event);
    void onRightDown(wxMouseEvent& event);

    // The edit mode: the "Edit:" selection, or a value outside 0..8 when nothing is selected.
    uint32_t editMode() const;
    bool currentHasSampleData();
    // The keyboard edits' road after the write: every view refreshed, then the send (which the
    // shell makes only while "Online" is checked).
    void afterEdit(const SoundEdit& edit, uint8_t sentSound);
    // Releases, enables or disables "Play Sample" and the loop editor's play toggle together.
    void releasePlayButtons();
    void setPlayButtonsEnabled(bool enabled);
    // Asks before a save replaces a file whose name the file dialog did not confirm (an extension
    // was appended). True to go on.
    bool confirmAppendedPath(const std::string& chosen, const std::string& path, const wxString& title);

    // ---- what the page uses of its three sub-pages ----
    void createPages();
    void pagesSetSound(uint8_t sound);
    void pagesUpdateControls();
    uint32_t playMode() const; // the loop editor's play-mode choice
    wxToggleButton* loopPlayButton() const; // the loop editor's hidden "P L A Y" toggle

    bool m_constructed = false;

    wxDECLARE_EVENT_TABLE();
};

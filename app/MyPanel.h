#pragma once
// The main panel: creates and owns the link, the audio player, the memory image, the dialogs,
// the notebook with its four pages and the worker thread; reads its part of the configuration
// file at start-up and writes the whole file at shutdown; carries out the worker's window
// requests; and offers the hub operations the pages call.
//
// Threads: GUI thread only. The worker reads m_busy_u8 (atomic) and posts its requests and log
// lines into the frame's queue.

#include "app/ConfigFile.h"
#include "app/GuiSupport.h"
#include "app/ShellController.h"

#include <wx/scrolwin.h>

#include <atomic>
#include <cstdint>
#include <memory>

class AudioPlayer;
class CfgDlg;
class InstrumentMemory;
class MIDIKeyboardDlg;
class MidiInterface;
class MyFrame;
class MyMapParam;
class MyPresetParam;
class MySoundParam;
class MyThread;
class Samples;
class SoundSelectionPanelImpl;
class WaveGen;
class wxBookCtrlEvent;
class wxNotebook;

struct PanelSize {
    int32_t width;
    int32_t height;
};

class MyPanel : public wxScrolledWindow, public ShellView {
public:
    MyPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, MyFrame* frame);
    ~MyPanel() override;

    // ---- hub operations ----
    void updateAllViews() override;
    void beginTransfer();
    void endTransfer(bool closeInterface);
    void showMap(uint8_t map);
    // Opens sound 0..15 on the " Sounds " page, as the map and preset pages' sound toggles do: the
    // page is selected, the sound made current and its button in the selection bar pressed.
    void showSound(uint8_t sound);
    // The samples page's "Generate" and the sound page's "Wave Generator": names sound 0..15 as the
    // wave generator's target and shows it modally.
    void openWaveGenerator(uint8_t sound);
    void selectPreset(uint8_t preset);
    void refreshLoopPage();
    void resetWaveView() override;
    void applyStereoMode();
    void loadDataFile();
    bool loadDataFileByPath(const std::string& path);
    void saveDataFile();
    void discardAll();
    void onNotebookChanged(wxBookCtrlEvent& event);
    void onFrameSize(int height, int width);
    void saveConfig();
    // Saves the configuration, stops and joins the worker, waits 150 ms and drops the requests
    // still queued. Runs once, when the main window closes.
    void shutdown();

    // ---- main window helpers ----
    void dropFile(const wxString& path);
    void showKeyboardDialog();
    void setIntelligentLoopPoints(bool on) override;
    // "Apply parameter changes to all": the analogue settings page's flag.
    void setApplyToAll(bool on);
    // Carries out one request of a transfer step (GUI thread, from the queue).
    void handleRequest(const UiRequest& request);

    wxWindow* createSamplesPage(wxNotebook* notebook);
    wxWindow* createSoundsPage(wxNotebook* notebook);
    wxWindow* createMapsPage(wxNotebook* notebook);
    wxWindow* createPresetsPage(wxNotebook* notebook);

    MyFrame* m_frame_p;
    MidiInterface* m_midi_p;
    AudioPlayer* m_player_p;
    Samples* m_samples_page;
    InstrumentMemory* m_memory_p;
    MyThread* m_thread_p;
    MySoundParam* m_sound_page;
    MyMapParam* m_map_page;
    MyPresetParam* m_preset_page;
    MIDIKeyboardDlg* m_keyboard_dialog;
    CfgDlg* m_config_dialog;
    WaveGen* m_wave_gen;
    SoundSelectionPanelImpl* m_selection_bar;
    wxNotebook* m_notebook;
    uint8_t m_online_u8;
    std::atomic<uint8_t> m_busy_u8;
    PanelSize m_initial_size;
    PanelSize m_max_size;

    std::unique_ptr<ShellController> m_controller;
    TransferProgress m_progress;
    uint8_t m_keyboard_shown_u8;

private:
    // ShellView
    void lockMenus() override;
    void unlockMenus() override;
    void setTitle(const std::string& title) override;
    void setStereoCheck(bool checked) override;
    void setOnlineCheck(bool checked) override;
    void setExtendedMemoryCheck(bool checked) override;
    void setKeyboardBlocked(bool blocked) override;
    void setEditsBlocked(bool blocked) override;
    // Every notebook page as the block wants it: a page built later starts out right too.
    void applyEditBlock();
    void disablePlayButtons() override;
    void enablePlayButtons() override;
    void updateSoundPage() override;
    void updateSamplesPage() override;
    void updateLoopPoints() override;
    void setLoopEventsEnabled(bool enabled) override;
    void showPresetOnPages(uint8_t preset) override;
    void showMessage(const std::string& caption, const std::string& text) override;
    bool askYesNo(const std::string& caption, const std::string& text) override;
    std::string chooseOpenPath() override;
    std::string chooseSavePath() override;

    void startWorker();
    void stopWorker();

    std::unique_ptr<GuiTransferUi> m_transfer_ui;
    bool m_shut_down = false;
    bool m_edits_blocked = false;

    wxDECLARE_EVENT_TABLE();
};

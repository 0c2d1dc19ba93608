#pragma once
// The main panel: creates and owns the link, the audio player, the memory image, the dialogs,
// the notebook with its four pages and the worker thread; reads its part of the configuration
// file at start-up and writes the whole file at shutdown; carries out the worker's window
// requests; and offers the hub operations the pages call.
//
// Only what the first paint shows is built at start-up: the notebook with its four tabs and the
// " Samples " page. The controls of the other pages are built into their tabs when a tab is first
// shown or when code first needs the page (ensurePage); the configuration dialog, the wave
// generator and the "MIDI Keyboard" dialog when they are first shown (or first needed). Until
// then their pointers below are null, every hub operation skips them, and the panel keeps what
// they would have been told (the flags, the current preset, the wave generator's settings block),
// so that a page or dialog built later shows the current state. Nothing of this changes what the
// configuration file holds or the order in which it is read and written.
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
#include <vector>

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
class WaveGenModel;
class wxBookCtrlEvent;
class wxNotebook;

// The notebook's tabs, in their order.
enum MainPage : int { kSamplesPage = 0, kSoundsPage = 1, kMapsPage = 2, kPresetsPage = 3, kMainPageCount = 4 };

struct PanelSize {
    int32_t width;
    int32_t height;
};

class MyPanel : public wxScrolledWindow, public ShellView {
public:
    MyPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, MyFrame* frame);
    ~MyPanel() override;

    // The main window is built: every view is refreshed, and from now on each refresh asked for.
    void finishStartUp();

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
    void onNotebookChanging(wxBookCtrlEvent& event);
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

    // ---- pages and dialogs built on first use ----
    // Builds the controls of a tab (MainPage) into it when they do not exist yet, showing the
    // current state; the notebook calls it before it shows a tab.
    void ensurePage(int page);
    // Every page and every dialog built on first use (tests of the windows reach them directly).
    void ensureAllWindows();
    // The dialogs, built at the first call.
    CfgDlg* configDialog();
    WaveGen* waveGenerator();
    MIDIKeyboardDlg* keyboardDialog();

    // Fill a tab's window with its page.
    void createSamplesPage(wxWindow* tab);
    void createSoundsPage(wxWindow* tab);
    void createMapsPage(wxWindow* tab);
    void createPresetsPage(wxWindow* tab);

    MyFrame* m_frame_p;
    MidiInterface* m_midi_p;
    AudioPlayer* m_player_p;
    Samples* m_samples_page;
    InstrumentMemory* m_memory_p;
    MyThread* m_thread_p;
    // Null until built (ensurePage, configDialog, waveGenerator, keyboardDialog). The pages keep
    // the wave generator's pointer as it was when they were built; they reach the dialog through
    // openWaveGenerator.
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

    // What updateAllViews does for one page, also run when the page is built later.
    void refreshSelectionBar();
    void refreshMapPage();
    void refreshPresetPage();
    void refreshKeyboardDialog();
    // The wave generator's block of the configuration file: kept as read at start-up, and read
    // again from there into the dialog (or, at shutdown when it was never built, into a model
    // without windows that writes it back).
    void keepWaveGenSettings();
    void loadKeptWaveGenSettings(WaveGenModel& model);

    std::unique_ptr<GuiTransferUi> m_transfer_ui;
    bool m_shut_down = false;
    bool m_edits_blocked = false;
    // False while the main window is being built: the refreshes asked for until then would all be
    // redone by finishStartUp's.
    bool m_views_ready = false;
    wxWindow* m_tabs[kMainPageCount] = {}; // the notebook's page windows; a page's controls go in
    bool m_page_built[kMainPageCount] = {};
    // What the hub operations told pages and dialogs that did not exist yet.
    uint8_t m_intelligent_loop_points_u8 = 1;
    uint8_t m_apply_to_all_u8 = 0;
    uint8_t m_keyboard_blocked_u8 = 0;
    bool m_loop_events_enabled = true;
    int m_shown_preset = -1; // the preset last shown on the pages; -1: none yet
    bool m_wave_settings_read = false; // a configuration file was open when the block was read
    std::vector<uint8_t> m_wave_settings; // the block's data as read then

    wxDECLARE_EVENT_TABLE();
};

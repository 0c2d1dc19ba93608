#pragma once
// The main panel's hub operations without their windows: around a transfer (begin, end with its
// result box and the remembered online sends), the data-file front ends, discard, stereo
// defaults, preset selection and the menu commands that reach the memory image or the link.
// The windows are reached only through ShellView, so every rule here runs in headless tests.
//
// Threads: GUI thread only. The worker reads busy (atomic). The image lock is taken around each
// change of the image and released before anything that can show a window or run an event loop.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class InstrumentMemory;
class MidiInterface;
struct OptionFlags;

// What the controller asks of the windows. Steps whose object does not exist yet do nothing.
class ShellView {
public:
    virtual ~ShellView() = default;
    virtual void lockMenus() = 0; // status "Transfer in Progress", the transfer items disabled
    virtual void unlockMenus() = 0; // status "", the items enabled again
    virtual void setTitle(const std::string& title) = 0;
    virtual void setStereoCheck(bool checked) = 0;
    virtual void setOnlineCheck(bool checked) = 0;
    virtual void setExtendedMemoryCheck(bool checked) = 0;
    virtual void setIntelligentLoopPoints(bool on) = 0; // the sound page's flag and its check mark
    virtual void setKeyboardBlocked(bool blocked) = 0; // the "MIDI Keyboard" dialog and its keyboard
    // While a procedure that the image must not change under runs: every control of the pages
    // (and so every dialog they open) and the menu commands that change the image refuse input.
    virtual void setEditsBlocked(bool blocked) = 0;
    virtual void disablePlayButtons() = 0;
    virtual void enablePlayButtons() = 0; // only when the current sound holds sample data
    virtual void updateAllViews() = 0;
    virtual void updateSoundPage() = 0; // MySoundParam::updateAll
    virtual void updateSamplesPage() = 0; // Samples::updatePage
    virtual void resetWaveView() = 0;
    virtual void updateLoopPoints() = 0;
    virtual void setLoopEventsEnabled(bool enabled) = 0;
    virtual void showPresetOnPages(uint8_t preset) = 0; // preset page and keyboard dialog
    virtual void showMessage(const std::string& caption, const std::string& text) = 0;
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
    // File choice; "" when cancelled.
    virtual std::string chooseOpenPath() = 0;
    virtual std::string chooseSavePath() = 0;
};

class ShellController {
public:
    ShellController(
        InstrumentMemory* memory, MidiInterface* midi, ShellView* view, std::atomic<uint8_t>* busy, uint8_t* online);

    void beginTransfer();
    void endTransfer(bool closeLink);

    // Menu "&Transfer to PC" and its three sisters: start, lock the interface when it started.
    enum class Transfer { ToPC, ToVestrik, ParametersToPC, ParametersToVestrik };
    void startTransfer(Transfer which);
    void sendPanic();
    void setOnline(bool on);
    void setExtendedMemory(bool on);
    void setStereoMode(bool on);
    void applyStereoMode();
    // Applies the option flags read from the end of the configuration file, as many as it held.
    void applyOptions(const OptionFlags& options);
    void selectPreset(uint8_t preset);

    // The road of an edit, for every page: call it after the page has written the record (and the
    // stereo partner's), re-encoded it and released the image lock. With "Online" checked it starts
    // the send of that item (or of every sound's parameters) and begins the transfer; a send asked
    // for while another procedure runs is remembered by the memory image and follows that one.
    // Offline it does nothing. True when a send started or was remembered.
    enum class OnlineItem { Sound, Map, Preset, AllSoundParameters };
    bool sendEditOnline(OnlineItem item, uint8_t index = 0);

    void loadDataFile();
    // True when the file was loaded. Shows nothing on failure.
    bool loadDataFileByPath(const std::string& path);
    void saveDataFile();
    void discardAll();
    // Loads the first dropped file; ignored while a transfer runs.
    void dropFiles(const std::vector<std::string>& paths);

    void setSelectFirst();
    bool busy() const { return m_busy->load() != 0; }
    // True from the start of a procedure that the image must not change under to its end.
    bool editsBlocked() const { return m_edits_blocked; }

private:
    void applyStereoModeLocked();
    bool readDataFileLocked(const std::string& path);
    void afterLoad(const std::string& title);

    InstrumentMemory* m_memory_p;
    MidiInterface* m_midi_p;
    ShellView* m_view;
    std::atomic<uint8_t>* m_busy;
    uint8_t* m_online;
    bool m_edits_blocked = false;
};

#pragma once
// The preset page's edits without their windows: every change a control, a keyboard click, a
// preset file or a copy makes to a preset, each ending as the page needs (re-encode, refresh,
// online send). The windows gather control values and call these; tests call them with a
// recording hub.
//
// Threads: GUI thread. The image lock is held around each store, encode, decode and remap, and
// never across the hub's calls (refreshes, sends and boxes).

#include "preset/PresetRecord.h"

#include <cstdint>
#include <string>

class InstrumentMemory;

// What the edits ask of the rest of the program.
class PresetHub {
public:
    virtual ~PresetHub() = default;
    virtual void updateAllViews() = 0;
    // The send step: with "Online" checked, sends the preset (or remembers it while a transfer runs).
    virtual void sendPresetOnline(uint8_t preset) = 0;
    virtual void showMessage(const std::string& caption, const std::string& text) = 0;
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
};

// Which split point a keyboard click sets: the "Edit:" combo box's selection index.
enum class SplitTarget { Map = 0, Arp = 1 };

class PresetEditor {
public:
    PresetEditor(InstrumentMemory* memory, PresetHub* hub)
        : m_memory(memory)
        , m_hub(hub)
    {
    }

    // Slider edits: store, re-encode, send. The caller reloads its other controls (not the sliders,
    // not the other views).
    void editSlider(uint8_t preset, PresetSlider slider, int value);
    // Choice, check box and map choice edits: store, re-encode, refresh every view, send.
    void editChoices(uint8_t preset, const PresetControls& controls);
    void editChecks(uint8_t preset, const PresetControls& controls);
    void editLeftMap(uint8_t preset, int selection);
    void editRightMap(uint8_t preset, int selection);
    // Enter in a split-point text. A text that names no note changes nothing and returns false.
    bool editSplitText(uint8_t preset, SplitTarget target, const std::string& text);
    // A click on the page keyboard; `comboSelection` is the "Edit:" index (any other index stores
    // nothing, but the encode, refresh and send still run).
    void setSplitPointFromKey(uint8_t preset, int comboSelection, uint8_t key);

    // The whole-preset operations, given what the user chose.
    void loadPresetFile(uint8_t preset, const std::string& path);
    void savePresetFile(uint8_t preset, const std::string& chosenPath);
    // `destination` 0..11.
    void copyPreset(uint8_t preset, uint8_t destination);

    // The current record and the sounds, read under the image lock.
    PresetParams record(uint8_t preset) const;

private:
    void endWithRefresh(uint8_t preset);

    InstrumentMemory* m_memory;
    PresetHub* m_hub;
};

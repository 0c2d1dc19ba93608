#pragma once
// The " Presets " page: the preset editor panel, the "Edit:" choice of what a keyboard click sets,
// and the page keyboard showing the current preset's zones; it carries the whole-preset commands
// load, save and copy. Its edits reach the rest of the program through its PresetHub side.
//
// Threads: GUI thread only.

#include "preset/PresetEditor.h"

#include <wx/panel.h>

#include <cstdint>

class InstrumentMemory;
class MyPanel;
class PresetKeyboard;
class PresetPanelImpl;
class wxBoxSizer;
class wxComboBox;

class MyPresetParam : public wxPanel, private PresetHub {
public:
    MyPresetParam(wxWindow* parent, MyPanel* mainPanel, InstrumentMemory* memory);
    ~MyPresetParam() override;

    // Makes preset 0..11 current on the page, the editor panel and the keyboard; sends nothing.
    void setPreset(uint8_t preset);
    // A click on the page keyboard: the key becomes the split point the "Edit:" choice names.
    void setSplitPointFromKey(uint8_t key);
    void loadPresetFile();
    void savePresetFile();
    void copyPreset();

    PresetEditor& editor() { return m_editor; }

    MyPanel* m_main_panel;
    InstrumentMemory* m_memory;
    uint8_t m_preset_u8;
    PresetKeyboard* m_keyboard;
    wxComboBox* m_edit_combo;
    PresetPanelImpl* m_preset_panel;

private:
    // PresetHub
    void updateAllViews() override;
    void sendPresetOnline(uint8_t preset) override;
    void showMessage(const std::string& caption, const std::string& text) override;
    bool askYesNo(const std::string& caption, const std::string& text) override;

    void onCreated(wxWindowCreateEvent& event);
    void fitToControls();
    void onRightDown(wxMouseEvent& event);
    void onLoadMenu(wxCommandEvent& event);
    void onSaveMenu(wxCommandEvent& event);
    void onCopyMenu(wxCommandEvent& event);

    PresetEditor m_editor;
    wxBoxSizer* m_keyboard_row = nullptr;
    bool m_fitted = false;

    wxDECLARE_EVENT_TABLE();
};

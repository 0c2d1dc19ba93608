#pragma once
// The " Maps " page: the map editor panel above the map keyboard, the current map, and the three
// map commands of the editor's context menus: load a ".vrm" map file into the current map, save
// the current map to one, and copy it onto another map through the "Copy Map" dialog.
//
// Threads: GUI thread only.

#include <wx/panel.h>

#include <cstdint>

class InstrumentMemory;
class MapKeyboard;
class MapPanelImpl;
class MyPanel;

class MyMapParam : public wxPanel {
public:
    MyMapParam(wxWindow* parent, MyPanel* mainPanel, InstrumentMemory* memory);
    ~MyMapParam() override;

    void loadMapFile();
    void saveMapFile();
    void copyMap();

    MyPanel* m_main_panel;
    InstrumentMemory* m_memory;
    uint8_t m_map_u8; // current map 0..15, always equal to the panel's and the keyboard's
    MapKeyboard* m_keyboard;
    MapPanelImpl* m_map_panel;

private:
    void onCreated(wxWindowCreateEvent& event);
    void fitToControls();
    void onRightDown(wxMouseEvent& event);
    void onLoadMenu(wxCommandEvent& event);
    void onSaveMenu(wxCommandEvent& event);
    void onCopyMenu(wxCommandEvent& event);

    bool m_fitted = false;

    wxDECLARE_EVENT_TABLE();
};

#pragma once
// The keyboard that shows one preset's key zones by its keyboard mode. On the " Presets " page
// (with a page, without a link) a click stores the key as a split point; in the "MIDI Keyboard"
// dialog (without a page, with a link) the keys play the instrument. While playing, the keyboard
// holds the mouse from press to release, so a release outside it still ends the note.
//
// Threads: GUI thread only.

#include "preset/KeyPlayer.h"
#include "widgets/Keyboard.h"

#include <cstdint>

class InstrumentMemory;
class MidiInterface;
class MyPresetParam;

class PresetKeyboard : public Keyboard {
public:
    PresetKeyboard(
        wxWindow* parent, MyPresetParam* page, InstrumentMemory* memory, const wxSize& size, MidiInterface* midi);
    ~PresetKeyboard() override;

    // Makes preset 0..11 the one shown and repaints; larger values are ignored.
    void setPreset(uint8_t preset);
    KeyPlayer& player() { return m_player; }

    MyPresetParam* m_page;
    uint8_t m_preset_u8;
    InstrumentMemory* m_memory;
    MidiInterface* m_midi;
    uint8_t m_blocked_u8;

    void updateKeyColours() override;
    void onKeyDown() override;
    void onKeyUp() override;

private:
    void onMouseDown(wxMouseEvent& event);
    void onMouseUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    KeyPlayer m_player;
    bool m_press_ended = true; // the last press was released, or its capture lost

    wxDECLARE_EVENT_TABLE();
};

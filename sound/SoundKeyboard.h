#pragma once
// The keyboard at the bottom of the sound page: shows the current sound's key mapping as labels
// for the page's edit mode, and turns clicks into the page's two key-mapping edits (left: root key
// or transpose, right: high key). It plays no notes. GUI thread only.

#include "widgets/Keyboard.h"

#include <cstdint>

class InstrumentMemory;
class MySoundParam;

class SoundKeyboard : public Keyboard {
public:
    SoundKeyboard(wxWindow* parent, const wxSize& size, MySoundParam* owner, InstrumentMemory* memory);

    MySoundParam* m_owner_p;
    InstrumentMemory* m_memory_p;
    uint8_t m_sound_u8 = 0; // the sound shown, 0..15
    uint32_t m_mode_u32 = 0; // 0 root key, 1..8 key mapping in map slot 1..8

    void updateKeyColours() override;
    void onKeyDown() override;
    void onKeyRightDown() override;
};

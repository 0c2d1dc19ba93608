#include "preset/PresetKeyboard.h"

#include "instrument/InstrumentMemory.h"
#include "preset/MyPresetParam.h"
#include "preset/PresetZones.h"

// Only the playable keyboard answers to these; the page keyboard leaves the mouse to Keyboard.
// clang-format off
wxBEGIN_EVENT_TABLE(PresetKeyboard, Keyboard)
    EVT_LEFT_DOWN(PresetKeyboard::onMouseDown)
    EVT_LEFT_DCLICK(PresetKeyboard::onMouseDown)
    EVT_LEFT_UP(PresetKeyboard::onMouseUp)
    EVT_MOUSE_CAPTURE_LOST(PresetKeyboard::onCaptureLost)
wxEND_EVENT_TABLE()
    // clang-format on

    PresetKeyboard::PresetKeyboard(
        wxWindow* parent, MyPresetParam* page, InstrumentMemory* memory, const wxSize& size, MidiInterface* midi)
    : Keyboard(parent, size)
    , m_page(page)
    , m_preset_u8(0)
    , m_memory(memory)
    , m_midi(midi)
    , m_blocked_u8(0)
    , m_player(midi)
{
}

PresetKeyboard::~PresetKeyboard()
{
    if (HasCapture())
        ReleaseMouse();
}

void PresetKeyboard::setPreset(uint8_t preset)
{
    if (preset >= kPresetCount)
        return;
    m_preset_u8 = preset;
    Refresh(true);
}

void PresetKeyboard::updateKeyColours()
{
    PresetParams preset;
    SoundParams sounds[kSoundCount];
    {
        ImageLock lock(*m_memory);
        preset = m_memory->m_preset_ast[m_preset_u8 % kPresetCount];
        std::copy(m_memory->m_sound_ast, m_memory->m_sound_ast + kSoundCount, sounds);
    }
    const PresetKeyPicture picture = presetKeyPicture(preset, sounds);
    for (int key = kLowestKey; key <= kHighestKey; ++key) {
        m_upper_colours[uint8_t(key)] = picture.upperAt(key);
        m_lower_colours[uint8_t(key)] = picture.lowerAt(key);
    }
    for (const PresetKeyLabel& label : picture.labels)
        addLabel(label.key, label.text, label.colour, label.middle);
}

void PresetKeyboard::onKeyDown()
{
    if (m_page)
        m_page->setSplitPointFromKey(m_key_u8);
    if (m_midi)
        m_player.keyDown(m_key_u8, m_velocity_u8, m_blocked_u8 != 0);
}

void PresetKeyboard::onKeyUp()
{
    if (m_midi)
        m_player.keyUp(m_key_u8, m_velocity_u8, m_blocked_u8 != 0);
}

void PresetKeyboard::onMouseDown(wxMouseEvent& event)
{
    // Holding the mouse makes the release reach this keyboard wherever the pointer is then.
    if (m_midi && !HasCapture())
        CaptureMouse();
    m_press_ended = false;
    event.Skip(); // Keyboard's own handler picks the key
}

void PresetKeyboard::onMouseUp(wxMouseEvent& event)
{
    if (!m_midi) {
        event.Skip();
        return;
    }
    if (HasCapture())
        ReleaseMouse();
    if (!m_press_ended)
        leftUp(); // calls onKeyUp with the key and velocity of the last press
    m_press_ended = true;
    m_player.endKeyGesture();
}

void PresetKeyboard::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse (an error box, say): the press ends here, so no note sticks;
    // the release that may still follow sends nothing more.
    if (!m_press_ended)
        leftUp();
    m_press_ended = true;
    m_player.endKeyGesture();
}

#include "preset/KeyPlayer.h"

#include "instrument/MidiInterface.h"

bool KeyPlayer::ensureOpen(bool& tried)
{
    if (m_midi->isOpen())
        return true;
    // The open's error box runs a nested event loop: events queued behind it must not open again.
    if (tried || m_opening)
        return false;
    tried = true;
    m_opening = true;
    m_midi->open();
    m_opening = false;
    return m_midi->isOpen();
}

void KeyPlayer::keyDown(uint8_t key, uint8_t velocity, bool blocked)
{
    if (!m_midi || blocked)
        return;
    if (ensureOpen(m_key_tried))
        m_midi->sendNoteOn(key, velocity);
}

void KeyPlayer::keyUp(uint8_t key, uint8_t velocity, bool blocked)
{
    if (!m_midi || blocked || !m_midi->isOpen())
        return;
    m_midi->sendNoteOff(key, velocity);
}

void KeyPlayer::modulation(uint8_t value, bool blocked, bool endsGesture)
{
    // A drag ends with the thumb release and the final change, both of the last value; any other
    // event after an end starts the next gesture.
    const bool sameEnd = m_slider_ended && endsGesture && value == m_slider_value;
    if (m_slider_ended && !sameEnd)
        m_slider_tried = false;
    m_slider_ended = endsGesture;
    m_slider_value = value;
    if (m_midi && !blocked && ensureOpen(m_slider_tried))
        m_midi->sendModulation(value);
}

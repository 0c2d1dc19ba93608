#pragma once
// Playing the instrument from the screen: note on and off from the keys and controller 1 from the
// modulation slider, on the link's configured channel. Playing opens the link when it is closed,
// but tries that at most once per gesture (a key press up to its release, drag included; slider
// events up to the thumb release or final change), so a failing link shows one error box per
// gesture instead of one per event, and never while an open is in progress.
//
// Threads: GUI thread only.

#include <cstdint>

class MidiInterface;

class KeyPlayer {
public:
    explicit KeyPlayer(MidiInterface* midi)
        : m_midi(midi)
    {
    }

    // A key went down (or the pointer was dragged onto it). Nothing while blocked.
    void keyDown(uint8_t key, uint8_t velocity, bool blocked);
    // A key went up (or the pointer was dragged off it): note off with the press's velocity, only
    // when the link is open; it never opens the link.
    void keyUp(uint8_t key, uint8_t velocity, bool blocked);
    // The mouse button was released (or the capture lost): the next press may try to open again.
    void endKeyGesture() { m_key_tried = false; }
    // A scroll event of the modulation slider with its value; `endsGesture` for the thumb release
    // and the final change.
    void modulation(uint8_t value, bool blocked, bool endsGesture);

private:
    // Opens a closed link, at most once per gesture; true when the link is open afterwards.
    bool ensureOpen(bool& tried);

    MidiInterface* m_midi;
    bool m_key_tried = false;
    bool m_slider_tried = false;
    bool m_slider_ended = false;
    uint8_t m_slider_value = 0;
    bool m_opening = false;
};

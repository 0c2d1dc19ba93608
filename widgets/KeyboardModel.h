#pragma once
// The on-screen keyboard without its window: 61 keys (notes 36..96), their hit areas, the two
// colour layers and the label stacks, the mouse rules and the picture a paint draws. Keyboard
// (widgets/Keyboard.h) is this model inside a panel; the page keyboards derive from Keyboard and
// override the four virtual operations below.
//
// Threads: GUI thread only.

#include "widgets/Colours.h"
#include "widgets/Picture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

constexpr int kLowestKey = 36; // C, the leftmost key
constexpr int kHighestKey = 96; // the top C

// True for C#, D#, F#, G# and A# counted from note 36, a C (any note number, also outside 36..96).
bool isBlackKey(int note);

// One key's hit area in pixels.
struct KeyRect {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t note = 0; // 36..96
    uint8_t clickPercent = 0; // 0..100, written by the hit test: height of the click on the key
};

struct KeyLabel {
    KeyLabel(std::string text_, Rgb colour_)
        : text(std::move(text_))
        , colour(colour_)
    {
    }
    std::string text;
    Rgb colour;
};

// White-key width: panel width / 35, kept in 8 bits.
uint8_t whiteKeyWidth(uint32_t panelWidth);
// Black-key width: ww / 5 + ww / 2.
uint16_t blackKeyWidth(uint8_t whiteWidth);
// The 25 black keys (ascending), then the 36 white keys (ascending).
std::vector<KeyRect> buildKeyRects(uint32_t panelWidth, uint32_t panelHeight);
// The first key of the list whose area holds (mx, my), edges included, so black keys win over
// the white keys below them and the left of two white keys wins on their border. Writes the hit
// key's clickPercent and returns its position in the list; -1 when no key is hit.
int hitKey(std::vector<KeyRect>& rects, uint16_t mx, uint16_t my);
// Velocity 0..127 of a click at `clickPercent` (0..100) of the key's height.
uint8_t velocityFromPercent(uint8_t clickPercent);

// Measures a label text in the window's font: width and height in pixels.
using TextMeasure = std::function<void(const std::string& text, int& width, int& height)>;

class KeyboardModel {
public:
    KeyboardModel(uint32_t width, uint32_t height);
    virtual ~KeyboardModel() = default;

    uint8_t m_key_u8 = 0; // note of the key last pressed, moved onto or right-clicked
    uint8_t m_velocity_u8 = 0; // velocity 0..127 of that event
    uint32_t m_width_u32 = 0; // panel size given at construction, pixels
    uint32_t m_height_u32 = 0;
    std::vector<KeyRect> m_key_rects;
    std::map<uint8_t, Rgb> m_upper_colours; // note -> colour of the key's upper part
    std::map<uint8_t, Rgb> m_lower_colours; // note -> colour of the key's lower part
    std::map<uint8_t, std::vector<KeyLabel>> m_bottom_labels; // stacked upwards from the key's bottom
    std::map<uint8_t, std::vector<KeyLabel>> m_middle_labels; // stacked upwards from the key's middle

    // Both parts of every note 36..96: white keys white, black keys black.
    void resetKeyColours();
    void addLabel(uint8_t note, const std::string& text, Rgb colour, bool middle);
    void clearLabels();
    // Left edge the labels of a key are placed from, pixels.
    uint16_t keyLeft(uint8_t note) const;

    // A paint: clears the labels, lets updateKeyColours colour the keys and add labels, then
    // returns the keys and the labels (each key's list sorted by text in place) to draw.
    Picture keyboardPicture(const TextMeasure& measure);

    // Mouse input in window pixels. Positions are taken as 16-bit values, as the hit areas are.
    void leftDown(int mx, int my);
    void leftUp();
    void motion(int mx, int my, bool leftButtonDown);
    void rightDown(int mx, int my);

    // The keyboard's own operations, empty here; a page keyboard gives the keys their meaning.
    // Called by every paint after the labels were cleared, before anything is drawn.
    virtual void updateKeyColours() { }
    // Left button went down on a key, or the pointer moved onto another key with it held.
    virtual void onKeyDown() { }
    // Left button went up anywhere, or the pointer left the current key for another with the
    // button held (m_key_u8 still holds the old key).
    virtual void onKeyUp() { }
    // Right button went down on a key.
    virtual void onKeyRightDown() { }

private:
    // Hit test that stores the key and its velocity; false when no key is under the pointer.
    bool pick(int mx, int my, uint8_t& note, uint8_t& velocity);
};

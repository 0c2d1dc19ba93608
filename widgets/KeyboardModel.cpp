/*
 * Lays out the 61 keys from note 36 to 96 (36 white, 25 black) across a panel, builds the picture
 * each paint draws and turns mouse positions into key events. Key rects are built once from the
 * construction size and serve only hit tests. The picture is rebuilt at each paint from the colour
 * maps and label lists, which updateKeyColours refills first. A hit stores the note and a velocity
 * taken from the click height, and the mouse handlers call the virtual key operations in the order
 * the buttons and moves imply.
 */
#include "widgets/KeyboardModel.h"

#include <algorithm>

namespace {
// Semitones of the seven white keys of an octave, from C.
constexpr int kWhiteSteps[7] = { 0, 2, 4, 5, 7, 9, 11 };
// Black keys follow these white-key steps of an octave (C, D, F, G, A), with these semitones.
constexpr int kBlackAfterStep[5] = { 0, 1, 3, 4, 5 };
// The two tables pair by index: i = 2 puts F#, semitone 6, after white step 3 (F).
constexpr int kBlackSemitone[5] = { 1, 3, 6, 8, 10 };

// Adding 12 again keeps notes below 36 in 0..11, e.g. note 35 gives -1 + 12 = 11.
int semitoneOf(int note) { return ((note - kLowestKey) % 12 + 12) % 12; }

// Number of the white key k (0 for note 36) that a white note is, or that a black note sits on.
int whiteIndexBelow(int note)
{
    const int offset = note - kLowestKey;
    // Floors the division, so note 35 (offset -1) falls in octave -1, not 0.
    const int octave = (offset >= 0 ? offset : offset - 11) / 12;
    const int semitone = semitoneOf(note);
    int step = 0;
    // Keeps the highest white step not above the semitone: C# (1) gives C, E (4) gives step 2;
    // note 96 gives 5 * 7 + 0 = 35.
    for (int i = 0; i < 7; ++i)
        if (kWhiteSteps[i] <= semitone)
            step = i;
    return octave * 7 + step;
}

// A note missing from the map is drawn black.
Rgb colourOf(const std::map<uint8_t, Rgb>& colours, int note)
{
    auto it = colours.find(static_cast<uint8_t>(note));
    return it == colours.end() ? kBlack : it->second;
}
} // namespace

bool isBlackKey(int note)
{
    switch (semitoneOf(note)) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

// Example: a 700-pixel panel gives 20-pixel white keys.
uint8_t whiteKeyWidth(uint32_t panelWidth) { return static_cast<uint8_t>(panelWidth / 35); }

// Example: white width 20 gives 4 + 10 = 14.
uint16_t blackKeyWidth(uint8_t whiteWidth) { return static_cast<uint16_t>(whiteWidth / 5 + whiteWidth / 2); }

// Black rects go first because hitKey takes the first match, so a black key wins over the white
// key it overlaps. Every rect keeps y = 0.
std::vector<KeyRect> buildKeyRects(uint32_t panelWidth, uint32_t panelHeight)
{
    const uint8_t ww = whiteKeyWidth(panelWidth);
    const uint16_t bw = blackKeyWidth(ww);
    std::vector<KeyRect> rects;
    rects.reserve(61);
    for (int d = 0; d < 35; ++d) {
        const int octave = d / 7;
        const int step = d % 7;
        for (int b = 0; b < 5; ++b) {
            if (kBlackAfterStep[b] != step)
                continue;
            KeyRect r;
            r.width = bw;
            r.height = static_cast<uint16_t>(panelHeight / 2);
            // Each black key starts bw into the white key it follows: with ww 20 and bw 14, C#
            // spans x 14..28 over C (0..20) and D (20..40).
            r.x = static_cast<uint16_t>(bw + d * ww);
            r.note = static_cast<uint16_t>(kLowestKey + 12 * octave + kBlackSemitone[b]);
            rects.push_back(r);
        }
    }
    for (int d = 0; d < 36; ++d) {
        KeyRect r;
        r.width = ww;
        r.height = static_cast<uint16_t>(panelHeight);
        r.x = static_cast<uint16_t>(d * ww);
        // d = 35 gives octave 5, step 0: 36 + 60 = 96, the top C.
        r.note = static_cast<uint16_t>(kLowestKey + 12 * (d / 7) + kWhiteSteps[d % 7]);
        rects.push_back(r);
    }
    return rects;
}

int hitKey(std::vector<KeyRect>& rects, uint16_t mx, uint16_t my)
{
    // Example: a click at my 90 on a white key 120 high stores 75 percent. Since y is 0 for every
    // rect, the percent is measured from the panel top.
    for (size_t i = 0; i < rects.size(); ++i) {
        KeyRect& r = rects[i];
        if (r.x <= mx && mx <= r.x + r.width && r.y <= my && my <= r.y + r.height) {
            // A key of height 0 (a panel 1 pixel high) can only be hit on its top edge.
            r.clickPercent = r.height == 0 ? 0 : static_cast<uint8_t>(my * 100 / r.height);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// 75 percent gives 9525 / 100 = 95 and 100 percent gives 127, so clicks lower on a key play
// louder.
uint8_t velocityFromPercent(uint8_t clickPercent) { return static_cast<uint8_t>(clickPercent * 127 / 100); }

KeyboardModel::KeyboardModel(uint32_t width, uint32_t height)
    : m_width_u32(width)
    , m_height_u32(height)
    , m_key_rects(buildKeyRects(width, height))
{
    // Fills the maps so a paint before any colouring shows every key in its plain colour.
    resetKeyColours();
}

void KeyboardModel::resetKeyColours()
{
    for (int note = kLowestKey; note <= kHighestKey; ++note) {
        const Rgb c = isBlackKey(note) ? kBlack : kWhite;
        m_upper_colours[static_cast<uint8_t>(note)] = c;
        m_lower_colours[static_cast<uint8_t>(note)] = c;
    }
}

void KeyboardModel::addLabel(uint8_t note, const std::string& text, Rgb colour, bool middle)
{
    (middle ? m_middle_labels : m_bottom_labels)[note].emplace_back(text, colour);
}

void KeyboardModel::clearLabels()
{
    m_bottom_labels.clear();
    m_middle_labels.clear();
}

uint16_t KeyboardModel::keyLeft(uint8_t note) const
{
    const uint8_t ww = whiteKeyWidth(m_width_u32);
    const uint16_t left = static_cast<uint16_t>(whiteIndexBelow(note) * ww);
    if (!isBlackKey(note))
        return left;
    return static_cast<uint16_t>(left + ww / 2 + ww / 10);
}

Picture KeyboardModel::keyboardPicture(const TextMeasure& measure)
{
    // Labels are cleared before updateKeyColours so labels added at each paint do not pile up. The
    // colour maps are not cleared, so a colour stays until it is set again.
    clearLabels();
    updateKeyColours();

    const uint8_t ww = whiteKeyWidth(m_width_u32);
    const int bw = blackKeyWidth(ww);
    const int height16 = static_cast<uint16_t>(m_height_u32);
    const int halfHeight = static_cast<int>(m_height_u32 / 2);
    const int quarterHeight = halfHeight / 2;
    Picture picture;

    int x = 0;
    for (int note = kLowestKey; note <= kHighestKey; ++note) {
        if (isBlackKey(note))
            continue;
        const Rgb upper = colourOf(m_upper_colours, note);
        const Rgb lower = colourOf(m_lower_colours, note);
        picture.push_back(PicRect { x, 0, ww - 1, height16 / 2, upper, upper });
        picture.push_back(PicRect { x, height16 / 2, ww - 1, height16 / 2, lower, lower });
        // The outline of a key that reaches the right edge is cut there (8-bit width, as drawn).
        int outlineWidth = ww - 1;
        // Example: at width 710 with ww 20, the 36th white key starts at 700 and 700 + 19 reaches
        // 710, so its outline is 10 wide; at width 700 it would be 0.
        if (static_cast<int64_t>(x) + ww - 1 >= static_cast<int64_t>(m_width_u32))
            outlineWidth = static_cast<uint8_t>(m_width_u32 - static_cast<uint32_t>(x));
        picture.push_back(PicRect { x, 0, outlineWidth, height16, kBlack, std::nullopt });
        x += ww;
    }

    // x advances by ww only at white notes, so each black key lands bw past the white key before
    // it, as in buildKeyRects.
    x = bw;
    for (int note = kLowestKey + 1; note <= kHighestKey; ++note) {
        if (!isBlackKey(note)) {
            x += ww;
            continue;
        }
        const Rgb upper = colourOf(m_upper_colours, note);
        const Rgb lower = colourOf(m_lower_colours, note);
        // Black keys are coloured in quarters of the panel height, inside a black outline half the
        // panel high.
        picture.push_back(PicRect { x, 0, bw, quarterHeight, upper, upper });
        picture.push_back(PicRect { x, quarterHeight, bw, quarterHeight, lower, lower });
        picture.push_back(PicRect { x, 0, bw, halfHeight, kBlack, std::nullopt });
    }

    // Labels: bottom stacks first, then middle stacks; the first label of a key sits lowest.
    for (int map = 0; map < 2; ++map) {
        const bool middle = map == 1;
        auto& labels = middle ? m_middle_labels : m_bottom_labels;
        for (int note = kLowestKey; note <= kHighestKey; ++note) {
            auto it = labels.find(static_cast<uint8_t>(note));
            if (it == labels.end())
                continue;
            std::vector<KeyLabel>& list = it->second;
            // Sorts the member list in place; stable_sort keeps equal texts in the order they were
            // added.
            std::stable_sort(
                list.begin(), list.end(), [](const KeyLabel& a, const KeyLabel& b) { return a.text < b.text; });
            const bool black = isBlackKey(note);
            const int left = keyLeft(static_cast<uint8_t>(note));
            uint8_t stacked = 0;
            for (const KeyLabel& label : list) {
                if (label.text.empty())
                    continue;
                int tw = 0;
                int th = 0;
                measure(label.text, tw, th);
                int lx = 0;
                int ly = 0;
                if (black) {
                    // Labels on black keys are centred on the black width from keyLeft, plus 2,
                    // and rest on the quarter line or the half line. Example: keyLeft 12, bw 14
                    // and text 10 wide give 12 + 2 + 2 = 16.
                    lx = left + (bw - tw) / 2 + 2;
                    ly = (middle ? quarterHeight : halfHeight) - th;
                } else if (middle) {
                    lx = left;
                    ly = height16 / 2 - th;
                } else {
                    lx = left + (ww - tw) / 2;
                    ly = static_cast<int>(m_height_u32) - th;
                }
                // Each further label sits th higher: two 12-pixel labels on a white key 120 high
                // rest at y 108 and 96. Skipped empty texts do not raise the stack.
                picture.push_back(
                    PicText { label.text, static_cast<int16_t>(lx), static_cast<int16_t>(ly - stacked), label.colour });
                stacked = static_cast<uint8_t>(stacked + th);
            }
        }
    }
    return picture;
}

bool KeyboardModel::pick(int mx, int my, uint8_t& note, uint8_t& velocity)
{
    // The casts to 16 bits turn a negative position into a large value.
    const int hit = hitKey(m_key_rects, static_cast<uint16_t>(mx), static_cast<uint16_t>(my));
    if (hit < 0)
        return false;
    note = static_cast<uint8_t>(m_key_rects[hit].note);
    velocity = velocityFromPercent(m_key_rects[hit].clickPercent);
    return true;
}

void KeyboardModel::leftDown(int mx, int my)
{
    // On a miss pick writes nothing, so the stored key and velocity stay and onKeyDown is not
    // called.
    if (!pick(mx, my, m_key_u8, m_velocity_u8))
        return;
    onKeyDown();
}

void KeyboardModel::leftUp() { onKeyUp(); }

void KeyboardModel::motion(int mx, int my, bool leftButtonDown)
{
    if (!leftButtonDown)
        return;
    uint8_t note = 0;
    uint8_t velocity = 0;
    // Moves within the held key, or off every key, change nothing; only reaching a different key
    // releases the old one and presses the new.
    if (!pick(mx, my, note, velocity) || note == m_key_u8)
        return;
    onKeyUp();
    m_key_u8 = note;
    m_velocity_u8 = velocity;
    onKeyDown();
}

void KeyboardModel::rightDown(int mx, int my)
{
    // A right-click also replaces the stored key, so a later left drag compares against the
    // right-clicked note.
    if (!pick(mx, my, m_key_u8, m_velocity_u8))
        return;
    onKeyRightDown();
}

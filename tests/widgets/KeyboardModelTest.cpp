#include "widgets/KeyboardModel.h"
#include "widgets/KeyZone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Keyboard, BlackKeysCountFromTheLowestC)
{
    const std::pair<int, bool> cases[] = {
        { 36, false },
        { 37, true },
        { 48, false },
        { 94, true },
        { 96, false },
        { 35, false },
        { 25, true },
    };
    for (const auto& [note, black] : cases)
        EXPECT_EQ(isBlackKey(note), black) << note;
}

TEST(Keyboard, KeyRectsOf970By100)
{
    EXPECT_EQ(whiteKeyWidth(970), 27);
    EXPECT_EQ(blackKeyWidth(27), 18);
    EXPECT_EQ(whiteKeyWidth(35 * 300), 300 % 256) << "white-key width is kept in 8 bits";

    const std::vector<KeyRect> rects = buildKeyRects(970, 100);
    ASSERT_EQ(rects.size(), 61u);
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(isBlackKey(rects[i].note), i < 25) << i;
        if (i != 0 && i != 25) {
            EXPECT_LT(rects[i - 1].note, rects[i].note) << "ascending within each group";
        }
    }
    struct Expect {
        size_t index;
        int note, x, width, height;
    };
    const Expect expected[] = {
        { 0, 37, 18, 18, 50 },
        { 1, 39, 45, 18, 50 },
        { 2, 42, 99, 18, 50 },
        { 24, 94, 18 + 33 * 27, 18, 50 },
        { 25, 36, 0, 27, 100 },
        { 26, 38, 27, 27, 100 },
        { 60, 96, 945, 27, 100 },
    };
    for (const Expect& e : expected) {
        const KeyRect& r = rects[e.index];
        EXPECT_EQ(r.note, e.note) << e.index;
        EXPECT_EQ(r.x, e.x) << e.index;
        EXPECT_EQ(r.y, 0) << e.index;
        EXPECT_EQ(r.width, e.width) << e.index;
        EXPECT_EQ(r.height, e.height) << e.index;
    }
}

struct HitCase {
    int x, y;
    int note; // -1: no key
    int percent, velocity;
};

std::ostream& operator<<(std::ostream& os, const HitCase& c) { return os << "(" << c.x << ", " << c.y << ")"; }

class KeyboardHit : public ::testing::TestWithParam<HitCase> { };

TEST_P(KeyboardHit, NoteAndVelocityOfAClick)
{
    const HitCase& c = GetParam();
    std::vector<KeyRect> rects = buildKeyRects(970, 100);
    const int hit = hitKey(rects, static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
    if (c.note < 0) {
        EXPECT_EQ(hit, -1);
        return;
    }
    ASSERT_GE(hit, 0);
    EXPECT_EQ(rects[hit].note, c.note);
    EXPECT_EQ(rects[hit].clickPercent, c.percent);
    EXPECT_EQ(velocityFromPercent(rects[hit].clickPercent), c.velocity);
}

const HitCase kHitCases[] = {
    { 5, 25, 36, 25, 31 }, // percent, then velocity, both truncated
    { 5, 100, 36, 100, 127 }, // bottom edge
    { 5, 0, 36, 0, 0 }, // top edge
    { 18, 10, 37, 20, 25 }, // black key over the white one
    { 36, 50, 37, 100, 127 }, // black key's right and bottom edges
    { 37, 50, 38, 50, 63 }, // just right of the black key
    { 27, 80, 36, 80, 101 }, // border of two white keys: the left one
    { 972, 60, 96, 60, 76 }, // last key's right edge
    { 973, 60, -1, 0, 0 }, // right of the keys
    { 5, 101, -1, 0, 0 }, // below the keys
    { -1, 10, -1, 0, 0 }, // left of the panel wraps to 65535
};

INSTANTIATE_TEST_SUITE_P(Clicks, KeyboardHit, ::testing::ValuesIn(kHitCases));

struct Call {
    char what; // 'd' key down, 'u' key up, 'r' right down
    int key;
    int velocity;
    bool operator==(const Call& o) const { return what == o.what && key == o.key && velocity == o.velocity; }
};

std::ostream& operator<<(std::ostream& os, const Call& c) { return os << c.what << " " << c.key << "/" << c.velocity; }

class RecordingKeyboard : public KeyboardModel {
public:
    RecordingKeyboard()
        : KeyboardModel(970, 100)
    {
    }
    void onKeyDown() override { calls.push_back({ 'd', m_key_u8, m_velocity_u8 }); }
    void onKeyUp() override { calls.push_back({ 'u', m_key_u8, m_velocity_u8 }); }
    void onKeyRightDown() override { calls.push_back({ 'r', m_key_u8, m_velocity_u8 }); }
    void updateKeyColours() override
    {
        if (colour)
            colour(*this);
    }
    std::vector<Call> calls;
    std::function<void(KeyboardModel&)> colour;
};

TEST(Keyboard, PressDragAndRelease)
{
    RecordingKeyboard k;
    k.leftDown(5, 80); // C
    k.motion(10, 90, true); // within C: nothing
    k.motion(40, 60, true); // onto D: up for C (old key still set), down for D
    k.motion(45, 60, false); // button not held: nothing
    k.motion(2000, 60, true); // no key: nothing
    k.leftUp(); // up with the last press
    k.leftDown(2000, 10); // no key: nothing
    k.rightDown(20, 10); // C#
    const std::vector<Call> expected = {
        { 'd', 36, 101 },
        { 'u', 36, 101 },
        { 'd', 38, 76 },
        { 'u', 38, 76 },
        { 'r', 37, 25 },
    };
    EXPECT_EQ(k.calls, expected);
}

// Text measure of the tests: 6 pixels per character, 10 pixels high.
void measure(const std::string& text, int& w, int& h)
{
    w = 6 * static_cast<int>(text.size());
    h = 10;
}

std::vector<PicText> textsOf(const Picture& picture)
{
    std::vector<PicText> texts;
    for (const PicItem& item : picture)
        if (const auto* t = std::get_if<PicText>(&item))
            texts.push_back(*t);
    return texts;
}

TEST(Keyboard, LabelsStackSortedAndPlacedByKind)
{
    RecordingKeyboard k;
    const Rgb red { 255, 0, 0 };
    k.addLabel(40, "gone", red, false); // added outside a paint: cleared by it
    k.colour = [&](KeyboardModel& m) {
        m.addLabel(36, "2", red, false);
        m.addLabel(36, "", red, false);
        m.addLabel(36, "1", red, false);
        m.addLabel(36, "ab", red, true);
        m.addLabel(37, "3", red, false);
        m.addLabel(37, "4", red, true);
        m.addLabel(30, "x", red, false); // not a key on screen
    };
    const std::vector<PicText> texts = textsOf(k.keyboardPicture(measure));
    struct Expect {
        std::string text;
        int x, y;
    };
    // keyLeft(36) = 0, keyLeft(37) = 0 + 27/2 + 27/10 = 15; ww 27, bw 18.
    const Expect expected[] = {
        { "1", 10, 90 }, // bottom, white: first label lowest
        { "2", 10, 80 }, // stacked above it
        { "3", 23, 40 }, // bottom, black: from the black key's bottom
        { "ab", 0, 40 }, // middle, white: not centred
        { "4", 23, 15 }, // middle, black
    };
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text) << i;
        EXPECT_EQ(texts[i].x, expected[i].x) << i;
        EXPECT_EQ(texts[i].y, expected[i].y) << i;
        EXPECT_EQ(texts[i].colour, red) << i;
    }
    // The list is sorted where it is kept.
    ASSERT_EQ(k.m_bottom_labels[36].size(), 3u);
    EXPECT_EQ(k.m_bottom_labels[36][1].text, "1");
    EXPECT_EQ(k.m_bottom_labels.count(40), 0u);
}

TEST(Keyboard, KeysInTheirColoursWithTheLastOutlineCut)
{
    RecordingKeyboard k;
    const Rgb red { 255, 0, 0 };
    const Rgb blue { 0, 0, 255 };
    k.colour = [&](KeyboardModel& m) {
        m.m_upper_colours[36] = red;
        m.m_lower_colours[37] = blue;
    };
    const Picture picture = k.keyboardPicture(measure);
    std::vector<PicRect> rects;
    for (const PicItem& item : picture)
        rects.push_back(std::get<PicRect>(item));
    ASSERT_EQ(rects.size(), 36u * 3 + 25u * 3);

    auto check = [](const PicRect& r, int x, int y, int w, int h, std::optional<Rgb> fill) {
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.y, y);
        EXPECT_EQ(r.width, w);
        EXPECT_EQ(r.height, h);
        EXPECT_EQ(r.brush.has_value(), fill.has_value());
        if (fill && r.brush) {
            EXPECT_EQ(*r.brush, *fill);
            EXPECT_EQ(r.pen, *fill);
        } else {
            EXPECT_EQ(r.pen, kBlack);
        }
    };
    check(rects[0], 0, 0, 26, 50, red); // C upper
    check(rects[1], 0, 50, 26, 50, kWhite); // C lower
    check(rects[2], 0, 0, 26, 100, std::nullopt); // C outline
    check(rects[35 * 3 + 2], 945, 0, 25, 100, std::nullopt); // top C's outline cut at the panel edge
    check(rects[108], 18, 0, 18, 25, kBlack); // C# upper
    check(rects[109], 18, 25, 18, 25, blue); // C# lower
    check(rects[110], 18, 0, 18, 50, std::nullopt);
}

TEST(KeyZones, SortedAndWalked)
{
    std::vector<KeyZone> zones = { { 40, 2 }, { 40, 1 }, { 30, 0 }, { 100, 3 }, { 255, 4 }, { 20, 5 } };
    sortKeyZones(zones);
    struct Expect {
        int hiKey, sound, first, last;
    };
    // Equal hi keys: the second gets an empty zone; after a hi key above 96 the next starts at 97.
    const Expect expected[] = {
        { 20, 5, 0, 20 },
        { 30, 0, 21, 30 },
        { 40, 1, 31, 40 },
        { 40, 2, 41, 40 },
        { 100, 3, 41, 100 },
        { 255, 4, 97, 255 },
    };
    const std::vector<KeyZoneSpan> spans = walkKeyZones(zones);
    ASSERT_EQ(spans.size(), std::size(expected));
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].zone.hiKey, expected[i].hiKey) << i;
        EXPECT_EQ(spans[i].zone.sound, expected[i].sound) << i;
        EXPECT_EQ(spans[i].firstKey, expected[i].first) << i;
        EXPECT_EQ(spans[i].lastKey, expected[i].last) << i;
    }
    EXPECT_TRUE(spans[3].empty());
    EXPECT_FALSE(spans[0].empty());
}

} // namespace

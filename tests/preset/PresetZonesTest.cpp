// The preset keyboard's picture for every keyboard mode.

#include "preset/PresetZones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Lets gtest print a mismatched Rgb as three numbers. The int casts keep byte-sized channels from
// printing as characters.
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

namespace {

// Sixteen sounds in no map, without samples; `put` adds one to a map slot.
struct Sounds {
    SoundParams s[kSoundCount];
    Sounds()
    {
        // Zeroing first, then marking every slot NotInMap, leaves no sound in any map and none
        // with a sample.
        std::memset(s, 0, sizeof s);
        for (SoundParams& sound : s)
            for (int k = 0; k < 8; ++k)
                sound.transposeMap(k) = NotInMap;
    }
    Sounds& put(int sound, int slot, uint8_t hiKey, bool sample = true)
    {
        // A transpose of 0 puts the sound in that map slot, and hiKey is the top key of its zone.
        // Returning *this lets calls chain.
        s[sound].transposeMap(slot) = 0;
        s[sound].hiKeyMap(slot) = hiKey;
        s[sound].sample_status = sample ? (SamplePresent | Sampled) : 0;
        return *this;
    }
};

PresetParams preset(uint8_t mode, uint8_t leftBank, uint8_t left, uint8_t rightBank, uint8_t right, uint8_t split = 60)
{
    PresetParams p;
    std::memset(&p, 0, sizeof p);
    p.keyboard_mode = mode;
    p.left_map_bank = leftBank;
    p.left_map = left;
    p.right_map_bank = rightBank;
    p.right_map = right;
    p.map_split_point = split;
    return p;
}

// The expected colour of a key that no zone covers.
Rgb plain(int key) { return isBlackKey(key) ? kBlack : kWhite; }
// Black keys show their sound's colour darkened by 50. For sound 0, key 37 gives (205, 0, 0).
Rgb of(int sound, int key) { return isBlackKey(key) ? darkened(soundColours[sound], 50) : soundColours[sound]; }

// Keys first..last in one layer carry `sound`'s colour (-1: plain).
void expectKeys(const PresetKeyPicture& p, bool upper, int first, int last, int sound)
{
    // Both ends are included, and the visible keyboard runs from 36 to 96.
    for (int key = first; key <= last; ++key) {
        const Rgb want = sound < 0 ? plain(key) : of(sound, key);
        EXPECT_EQ(upper ? p.upperAt(key) : p.lowerAt(key), want) << (upper ? "upper" : "lower") << " key " << key;
    }
}
void expectBoth(const PresetKeyPicture& p, int first, int last, int sound)
{
    expectKeys(p, true, first, last, sound);
    expectKeys(p, false, first, last, sound);
}

// Labels as "text@key" (with "^" for the middle stack), in the order added.
std::vector<std::string> labels(const PresetKeyPicture& p)
{
    std::vector<std::string> out;
    for (const PresetKeyLabel& l : p.labels)
        out.push_back(l.text + "@" + std::to_string(l.key) + (l.middle ? "^" : ""));
    return out;
}
using Labels = std::vector<std::string>;

TEST(PresetZones, MergeInterleavesBothMaps)
{
    Sounds s;
    // Sound 9 is in slot 0 of bank 1, the right map. Merged zones are ordered by top key, so sound
    // 9 covers 49 to 60, directly above sound 0's zone ending at 48.
    s.put(0, 0, 48).put(9, 0, 60);
    const PresetKeyPicture p = presetKeyPicture(preset(Merge, 0, 0, 1, 0), s.s);
    expectBoth(p, 36, 48, 0);
    expectBoth(p, 49, 60, 9);
    expectBoth(p, 61, 96, -1);
    // A label is the sound number plus one, placed at the zone's top key.
    EXPECT_EQ(labels(p), (Labels { "1@48", "10@60" }));
    EXPECT_EQ(p.lowerAt(37), Rgb(205, 0, 0)) << "black keys 50 darker";
}

TEST(PresetZones, MergeCountsAMapChosenTwiceOnce)
{
    Sounds s;
    s.put(0, 2, 50).put(1, 2, 70).put(2, 5, 80);
    // Choosing slot 2 for both sides lists its sounds once.
    EXPECT_EQ(labels(presetKeyPicture(preset(Merge, 0, 2, 0, 2), s.s)), (Labels { "1@50", "2@70" }));
    // Two maps of one half sharing sound 1: it shows twice.
    s.put(0, 5, 40);
    // Sound 0 sits in slots 2 and 5 of the same half, so it gets a zone and a label in each,
    // ordered by key.
    EXPECT_EQ(labels(presetKeyPicture(preset(Merge, 0, 2, 0, 5), s.s)), (Labels { "1@40", "1@50", "2@70", "3@80" }));
}

TEST(PresetZones, SplitCutsTheLeftMapAndBoundsTheRight)
{
    Sounds s;
    s.put(0, 0, 50).put(1, 0, 72).put(8, 0, 55).put(9, 0, 84);
    // Sound 1 (72) is cut to 59 below split 60. Sound 8 tops out at 55, below the split, so it
    // drops out with no label, and sound 9 covers 60 to 84.
    const PresetKeyPicture p = presetKeyPicture(preset(Split, 0, 0, 1, 0, 60), s.s);
    expectBoth(p, 36, 50, 0);
    expectBoth(p, 51, 59, 1);
    expectBoth(p, 60, 84, 9);
    expectBoth(p, 85, 96, -1);
    // The split label comes after the zone labels, and it is red.
    EXPECT_EQ(labels(p), (Labels { "1@50", "2@59", "10@84", "S@60" }));
    EXPECT_EQ(p.labels.back().colour, Rgb(255, 0, 0));
}

TEST(PresetZones, SplitLeavesTheGapBelowTheSplitPointPlain)
{
    // Whichever halves the two maps lie in.
    for (auto [leftBank, rightBank] : { std::pair<int, int> { 0, 1 }, { 1, 0 }, { 0, 0 } }) {
        Sounds t;
        t.put(leftBank ? 8 : 0, 1, 50).put(rightBank ? 9 : 1, 2, 84);
        const PresetKeyPicture p = presetKeyPicture(preset(Split, uint8_t(leftBank), 1, uint8_t(rightBank), 2), t.s);
        const int left = leftBank ? 8 : 0;
        const int right = rightBank ? 9 : 1;
        expectBoth(p, 36, 50, left);
        // Keys between the left map's top (50) and the split point (60) belong to neither side.
        expectBoth(p, 51, 59, -1);
        expectBoth(p, 60, 84, right);
    }
}

TEST(PresetZones, SplitCutTable)
{
    struct Case {
        uint8_t split;
        std::vector<KeyZone> left;
        std::vector<KeyZone> kept;
    };
    const Case cases[] = {
        // A zone ending on P - 1 stays whole; the next one, cut to P - 1, equals it and is dropped.
        { 61, { { 50, 0 }, { 60, 1 }, { 72, 2 } }, { { 50, 0 }, { 60, 1 } } },
        { 60, { { 50, 0 }, { 72, 1 }, { 90, 2 } }, { { 50, 0 }, { 59, 1 } } },
        { 60, { { 70, 0 } }, { { 59, 0 } } },
        { 0, { { 10, 0 }, { 70, 1 } }, {} }, // no key lies below 0
        { 1, { { 0, 0 }, { 70, 1 } }, { { 0, 0 } } },
        { 255, { { 100, 0 }, { 126, 1 } }, { { 100, 0 }, { 126, 1 } } },
    };
    for (const Case& c : cases) {
        // In the 60 case, 72 is cut to 59, and 90 would also become 59, so it is dropped. With
        // 255, no zone reaches the split and all are kept.
        const std::vector<KeyZone> kept = cutAtSplitPoint(c.left, c.split);
        ASSERT_EQ(kept.size(), c.kept.size()) << "split " << int(c.split);
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].hiKey, c.kept[i].hiKey) << "split " << int(c.split) << " entry " << i;
            EXPECT_EQ(kept[i].sound, c.kept[i].sound) << "split " << int(c.split) << " entry " << i;
        }
    }
}

TEST(PresetZones, SplitPointsOutsideTheKeyboard)
{
    Sounds s;
    s.put(0, 0, 50).put(9, 0, 84);
    // 0: the right map alone from key 0, no visible "S".
    PresetKeyPicture p = presetKeyPicture(preset(Split, 0, 0, 1, 0, 0), s.s);
    expectBoth(p, 36, 84, 9);
    EXPECT_EQ(labels(p), (Labels { "10@84", "S@0" }));
    // 20: the left map is cut below 20, off the keyboard; the right map starts at 20.
    p = presetKeyPicture(preset(Split, 0, 0, 1, 0, 20), s.s);
    expectBoth(p, 36, 84, 9);
    // The cut zone still gets a label at 19, even though that key lies off the keyboard.
    EXPECT_EQ(labels(p), (Labels { "1@19", "10@84", "S@20" }));
    // 255: every zone lies below it; the right map has none.
    p = presetKeyPicture(preset(Split, 0, 0, 1, 0, 255), s.s);
    expectBoth(p, 36, 50, 0);
    expectBoth(p, 51, 96, -1);
    EXPECT_EQ(labels(p), (Labels { "1@50", "S@255" }));
}

TEST(PresetZones, OneMapModesAndLayers)
{
    Sounds s;
    s.put(0, 0, 50).put(9, 0, 84);
    PresetKeyPicture p = presetKeyPicture(preset(RightOnly, 0, 0, 1, 0), s.s);
    expectBoth(p, 36, 84, 9);
    EXPECT_EQ(labels(p), (Labels { "10@84" }));
    p = presetKeyPicture(preset(LeftOnly, 0, 0, 1, 0), s.s);
    expectBoth(p, 36, 50, 0);
    expectBoth(p, 51, 96, -1);

    // In every layered mode the left map fills the lower layer and the right map the upper. Labels
    // from the right map carry the "^" mark.
    for (uint8_t mode = Layer; mode <= ModWheelCrossfade; ++mode) {
        p = presetKeyPicture(preset(mode, 0, 0, 1, 0), s.s);
        expectKeys(p, false, 36, 50, 0);
        expectKeys(p, false, 51, 84, -1);
        expectKeys(p, true, 36, 84, 9);
        EXPECT_EQ(labels(p), (Labels { "1@50", "10@84^" })) << int(mode);
    }
    // The same map on both sides colours both parts and labels each sound twice.
    p = presetKeyPicture(preset(Layer, 0, 0, 0, 0), s.s);
    expectBoth(p, 36, 50, 0);
    EXPECT_EQ(labels(p), (Labels { "1@50", "1@50^" }));
}

TEST(PresetZones, OnlySoundsThatCanPlayTakePart)
{
    Sounds s;
    // Sound 0 has no sample. Sounds 1 and 2, whose top keys are 127 and 255, take no part either.
    s.put(0, 0, 40, false).put(1, 0, 127).put(2, 0, 255).put(3, 0, 126).put(4, 0, 30);
    s.s[5].hiKeyMap(0) = 60; // transpose stays NotInMap
    s.s[5].sample_status = SamplePresent;
    const PresetKeyPicture p = presetKeyPicture(preset(LeftOnly, 0, 0, 1, 0), s.s);
    // Sound 3's zone runs to 126, yet it is labelled at 96, the top visible key, and it covers 36
    // to 96 above sound 4's zone.
    EXPECT_EQ(labels(p), (Labels { "5@30", "4@96" }));
    expectBoth(p, 36, 96, 3);

    // A map byte above 7 names no map slot.
    EXPECT_TRUE(collectMapZones(8, 0, s.s).empty());
    // Of the two playable zones, sounds 4 and 3, only one remains with a fourth argument of 100.
    EXPECT_EQ(collectMapZones(0, 0, s.s, uint8_t(100)).size(), 1u);
}

TEST(PresetZones, UnknownKeyboardModesShowPlainKeys)
{
    Sounds s;
    s.put(0, 0, 50);
    for (uint8_t mode : { 9, 100, 255 }) {
        // Modes above 8 draw neither map, whatever the map bytes hold.
        const PresetKeyPicture p = presetKeyPicture(preset(mode, 0, 0, 0, 0), s.s);
        expectBoth(p, 36, 96, -1);
        EXPECT_TRUE(p.labels.empty()) << int(mode);
    }
}

} // namespace

// Key zones of a map on the map keyboard: colours, labels and the sound a press opens.

#include "map/MapZones.h"
#include "widgets/Colours.h"
#include "widgets/KeyboardModel.h"

#include <gtest/gtest.h>

#include <cstring>

// Prints an Rgb as "(r, g, b)" so that gtest failure messages show colours readably; the int casts
// make each component print as a number even if it is a char-sized type.
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

namespace {

// Fixture with all sound records and one keyboard model; each case places sounds in map slots with
// use() and then checks labels, key colours and which sound each key opens.
struct ZoneFixture : ::testing::Test {
    SoundParams sounds[kSoundCount];
    KeyboardModel keyboard { 970, 100 };

    void SetUp() override
    {
        // Zeroes every record, then marks all eight transpose slots of every sound NotInMap, so no
        // sound is in any map until use() puts it there; a hi key on its own does not count.
        std::memset(sounds, 0, sizeof sounds);
        for (SoundParams& s : sounds)
            for (int k = 0; k < 8; ++k)
                s.transposeMap(k) = NotInMap;
    }
    // Puts the sound into map slot `slot`: a transpose of 0 makes it count as in the map, and
    // hiKey is the top key of its zone.
    void use(int sound, int slot, uint8_t hiKey)
    {
        sounds[sound].transposeMap(slot) = 0;
        sounds[sound].hiKeyMap(slot) = hiKey;
    }
    // Paints map `map` and returns the labels of every key as "key:text" in order.
    std::vector<std::string> paint(uint8_t map)
    {
        // Labels are cleared first so that an earlier paint in the same case cannot add to this
        // one.
        keyboard.clearLabels();
        paintKeyZones(keyboard, buildMapKeyZones(sounds, map));
        std::vector<std::string> labels;
        // Labels come out ordered by key, then in each key's list order; every paint also checks
        // that all labels are black and that no middle label is drawn.
        for (const auto& [key, list] : keyboard.m_bottom_labels)
            for (const KeyLabel& l : list) {
                labels.push_back(std::to_string(key) + ":" + l.text);
                EXPECT_EQ(l.colour, kBlack);
            }
        EXPECT_TRUE(keyboard.m_middle_labels.empty());
        return labels;
    }
    Rgb colour(int key) const
    {
        // Upper and lower parts of a key must share a colour, so the cases compare a single value
        // per key.
        EXPECT_EQ(keyboard.m_upper_colours.at(uint8_t(key)), keyboard.m_lower_colours.at(uint8_t(key)));
        return keyboard.m_upper_colours.at(uint8_t(key));
    }
    Rgb plain(int key) const { return isBlackKey(key) ? kBlack : kWhite; }
    Rgb zoneColour(int sound, int key) const
    {
        // Inside a zone a white key takes the sound's colour and a black key takes that colour
        // darkened by 50.
        return isBlackKey(key) ? darkened(soundColours[sound], 50) : soundColours[sound];
    }
    // Zones are rebuilt from the records for each query; -1 means the key opens no sound.
    int pressed(uint8_t map, int key) { return soundAtKey(buildMapKeyZones(sounds, map), key); }
};

} // namespace

TEST_F(ZoneFixture, NoSoundInTheMapLeavesPlainKeys)
{
    sounds[2].hiKeyMap(0) = 70; // a hi key without a transpose counts for nothing
    EXPECT_TRUE(paint(0).empty());
    // Keys 36 to 96 are the keys the cases check for colour; hi keys above 96 get their label at
    // 96.
    for (int key = 36; key <= 96; ++key) {
        EXPECT_EQ(colour(key), plain(key)) << key;
        EXPECT_EQ(pressed(0, key), -1);
    }
}

TEST_F(ZoneFixture, OneSoundUpToItsHiKey)
{
    use(4, 0, 60); // a sound without a sample still has its zone
    // A label is the sound number counted from 1 ("5" for sound index 4), placed on the zone's hi
    // key.
    EXPECT_EQ(paint(0), std::vector<std::string> { "60:5" });
    for (int key = 36; key <= 96; ++key) {
        EXPECT_EQ(colour(key), key <= 60 ? zoneColour(4, key) : plain(key)) << key;
        EXPECT_EQ(pressed(0, key), key <= 60 ? 4 : -1) << key;
    }
}

TEST_F(ZoneFixture, EqualHiKeysGiveTheSecondAnEmptyZone)
{
    use(1, 0, 60);
    use(4, 0, 60);
    // Both labels sit on key 60, but sound 1 takes every key up to 60, so sound 4's zone holds no
    // key.
    EXPECT_EQ(paint(0), (std::vector<std::string> { "60:2", "60:5" }));
    EXPECT_EQ(colour(60), zoneColour(1, 60));
    EXPECT_EQ(colour(36), zoneColour(1, 36));
    EXPECT_EQ(pressed(0, 60), 1);
}

TEST_F(ZoneFixture, HiKeysAboveTheKeyboard)
{
    use(3, 2, 127);
    use(6, 2, 100);
    // The zones are ordered by hi key: sound 6 (hi 100, label "7") comes before sound 3 (hi 127,
    // label "4"). Because sound 6 already reaches beyond key 96, it colours every key from 36 to
    // 96.
    EXPECT_EQ(paint(2), (std::vector<std::string> { "96:7", "96:4" })) << "in zone order; a paint sorts them";
    for (int key = 36; key <= 96; ++key)
        EXPECT_EQ(colour(key), zoneColour(6, key)) << key;
    EXPECT_EQ(pressed(2, 96), 6);
}

TEST_F(ZoneFixture, AZoneBelowTheKeyboardShowsNothing)
{
    // Sound 0 ends at key 20, below the drawn keys; key 21 and everything above it up to 255
    // belong to sound 2.
    use(0, 5, 20);
    use(2, 5, 255); // the walk ends at the top of the byte range
    const std::vector<std::string> labels = paint(5);
    EXPECT_EQ(labels, (std::vector<std::string> { "20:1", "96:3" })) << "the label at 20 is never drawn";
    EXPECT_EQ(pressed(5, 21), 2) << "the next zone begins just above the low hi key";
    for (int key = 36; key <= 96; ++key)
        EXPECT_EQ(colour(key), zoneColour(2, key)) << key;
}

TEST_F(ZoneFixture, UpperMapsUseTheUpperSounds)
{
    // Map 15 takes slot 7 of sounds 8 to 15, so sound 3's slot-7 entry is ignored. Key 36 is at or
    // below 50 and goes to sound 8; key 89 is above 50 and at or below 90, so it goes to sound 15.
    use(8, 7, 50);
    use(15, 7, 90);
    use(3, 7, 40); // sound 4 belongs to maps 1-8
    EXPECT_EQ(paint(15), (std::vector<std::string> { "50:9", "90:16" }));
    EXPECT_EQ(colour(36), soundColours[8]);
    EXPECT_EQ(colour(89), soundColours[15]);
    EXPECT_EQ(pressed(15, 40), 8);
}

TEST(KeyZoneColours, BlackKeysAreDarker)
{
    // Pins the darkened colours of four palette entries, so a change to darkened() or to
    // soundColours shows up here.
    EXPECT_EQ(darkened(soundColours[0], 50), Rgb(205, 0, 0));
    EXPECT_EQ(darkened(soundColours[7], 50), Rgb(78, 78, 78));
    EXPECT_EQ(darkened(soundColours[8], 50), Rgb(0, 0, 205));
    EXPECT_EQ(darkened(soundColours[15], 50), Rgb(185, 198, 200));
}

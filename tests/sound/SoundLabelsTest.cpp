/*
 * Checks the labels the sound keyboard draws for a sound in root-key and map edit modes, and the
 * edit choices each half of the sounds lists. Labels come out as key and text pairs, the root
 * first, and are compared as whole vectors.
 */
#include "sound/SoundLabels.h"

#include "instrument/MemoryImageOps.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a label as key:"text" when a comparison fails.
void PrintTo(const SoundKeyLabel& label, std::ostream* os) { *os << int(label.key) << ":\"" << label.text << "\""; }

namespace {

SoundParams notInAnyMap(uint8_t root)
{
    SoundParams s;
    writeDefaultSound(s);
    s.root_key = root;
    for (int k = 0; k < 8; ++k)
        s.hiKeyMap(k) = uint8_t(40 + k);
    return s;
}

using Labels = std::vector<SoundKeyLabel>;

TEST(SoundKeyLabels, RootKeyModeShowsTheDigitOfEveryMapAtItsHighKey)
{
    SoundParams s = notInAnyMap(60);
    s.transpose_map1 = 0;
    s.hi_key_map1 = 72;
    s.transpose_map2 = 12;
    s.hi_key_map2 = 84;
    // Maps 1 and 2 show their digit at their high keys; maps 3 to 8 label 42 to 47 with empty
    // text.
    const Labels expected { { 60, "R" }, { 72, "1" }, { 84, "2" }, { 42, "" }, { 43, "" }, { 44, "" }, { 45, "" },
        { 46, "" }, { 47, "" } };
    EXPECT_EQ(soundKeyLabels(s, 2, 0), expected);

    // The second half's map slot 2 is map "A"; two maps on one key both show.
    s.hi_key_map1 = 84;
    const Labels second = soundKeyLabels(s, 11, 0);
    EXPECT_EQ(second[1], (SoundKeyLabel { 84, "9" }));
    EXPECT_EQ(second[2], (SoundKeyLabel { 84, "A" }));
}

TEST(SoundKeyLabels, MapModeShowsHighKeyAndTransposedRoot)
{
    SoundParams s = notInAnyMap(60);
    s.transpose_map2 = 4;
    s.hi_key_map2 = 76;
    EXPECT_EQ(soundKeyLabels(s, 2, 2), (Labels { { 60, "R" }, { 76, "H" }, { 64, "O" } }));
    s.transpose_map2 = NotInMap; // "O" lands on 148, off the keyboard
    EXPECT_EQ(soundKeyLabels(s, 2, 2), (Labels { { 60, "R" }, { 76, "H" }, { 148, "O" } }));
    // 60 + 251 wraps to 55.
    s.transpose_map2 = 251; // below the root, modulo 256
    EXPECT_EQ(soundKeyLabels(s, 2, 2)[2], (SoundKeyLabel { 55, "O" }));
    EXPECT_EQ(soundKeyLabels(s, 2, 9), (Labels { { 60, "R" } })) << "any other mode: only the root";
}

TEST(SoundKeyLabels, EditChoicesFollowTheSoundsHalf)
{
    const std::vector<std::string> first = editChoices(2);
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first[0], "Root Key");
    EXPECT_EQ(first[1], "Key mapping in Map 1");
    EXPECT_EQ(first[8], "Key mapping in Map 8");
    const std::vector<std::string> second = editChoices(11);
    EXPECT_EQ(second[1], "Key mapping in Map 9");
    EXPECT_EQ(second[2], "Key mapping in Map A");
    EXPECT_EQ(second[8], "Key mapping in Map G");
}

} // namespace

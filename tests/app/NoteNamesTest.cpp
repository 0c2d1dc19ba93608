#include "app/NoteNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NoteNames, NamesOfKeys)
{
    struct Case {
        int key;
        const char* name;
    };
    for (const Case& c : { Case { 0, "C-2" }, Case { 11, "B-2" }, Case { 12, "C-1" }, Case { 13, "C#-1" },
             Case { 23, "B-1" }, Case { 24, "C0" }, Case { 60, "C3" }, Case { 61, "C#3" }, Case { 127, "G8" },
             Case { 131, "B8" }, Case { 255, "D#19" } })
        EXPECT_EQ(getNoteName(uint8_t(c.key)), c.name) << c.key;
}

TEST(NoteNames, EveryNameReadsBackAsItsKey)
{
    for (int key = 0; key <= 131; ++key) {
        uint8_t parsed = 0xEE;
        ASSERT_TRUE(parseNoteName(getNoteName(uint8_t(key)), parsed)) << key;
        EXPECT_EQ(parsed, key);
    }
}

TEST(NoteNames, ParsingTable)
{
    struct Case {
        std::string text;
        bool ok;
        int key; // when ok
    };
    const Case cases[] = {
        { "c#3", true, 61 },
        { "C3", true, 60 },
        { " C3", false, 0 }, // the text must begin with the letter
        { "C 3", true, 60 }, // a blank before the octave is skipped
        { "C\t+3", true, 60 },
        { "C3x", true, 60 },
        { "Cx", true, 24 }, // no number reads as octave 0
        { "C-", true, 24 },
        { "C", false, 0 },
        { "C#", false, 0 },
        { "", false, 0 },
        { "H3", false, 0 },
        { "C-3", false, 0 },
        { "C-2", true, 0 },
        { "C9", false, 0 },
        { "B8", true, 131 },
        { "E#3", true, 28 }, // E, remainder "#3" reads as octave 0
        { "Db3", true, 26 }, // D, remainder "B3" reads as octave 0
        { "C99999999999999999999999", false, 0 }, // an overflowing octave is not a note
        { "C-99999999999999999999999", false, 0 },
        { "C0000000000000000000003", true, 60 },
        { std::string("C\0"
                      "3",
              3),
            true, 24 },
    };
    for (const Case& c : cases) {
        uint8_t key = 0xEE;
        EXPECT_EQ(parseNoteName(c.text, key), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_EQ(key, c.key) << '"' << c.text << '"';
        else
            EXPECT_EQ(key, 0xEE) << "the output is not written on failure";
    }
}

} // namespace

/*
 * Tests the main window's shell rules with plain values, so no window is needed: which
 * command-line argument opens a data file, titles and save paths, which menu items a transfer
 * locks, when the frame scrolls, and the texts for link speeds and font sizes.
 */
#include "app/ShellRules.h"

#include <gtest/gtest.h>

TEST(ShellRules, CommandLineKeepsOneDataFileArgument)
{
    using Args = std::vector<std::string>;
    // A single argument containing ".vrk" is kept as it stands. Two arguments, no argument, or no
    // ".vrk" give an empty string.
    EXPECT_EQ(commandLineFile(Args { "C:\\banks\\demo.vrk" }), "C:\\banks\\demo.vrk");
    EXPECT_EQ(commandLineFile(Args { "/banks/a.vrk.bak" }), "/banks/a.vrk.bak"); // ".vrk" anywhere
    EXPECT_EQ(commandLineFile(Args { "/banks/demo.wav" }), "");
    EXPECT_EQ(commandLineFile(Args { "/banks/DEMO.VRK" }), ""); // case-sensitive
    EXPECT_EQ(commandLineFile(Args { "a.vrk", "b.vrk" }), "");
    EXPECT_EQ(commandLineFile(Args {}), "");
}

TEST(ShellRules, TitlesAndSavePath)
{
    EXPECT_EQ(titleWithFile(""), "Vestrik 2012");
    EXPECT_EQ(titleWithFile("demo.vrk"), "Vestrik 2012 - demo.vrk");
    EXPECT_EQ(fileNameOnly("/banks/x/demo.vrk"), "demo.vrk");
    EXPECT_EQ(fileNameOnly("demo"), "demo");
    EXPECT_EQ(savePathFor("/b/demo"), "/b/demo.vrk");
    EXPECT_EQ(savePathFor("/b/demo.vrk"), "/b/demo.vrk");
    EXPECT_EQ(savePathFor("/b.vrk/demo"), "/b.vrk/demo"); // ".vrk" anywhere in the path counts
}

TEST(ShellRules, TransferLocksSevenItemsAndSendBlockKeepsTransferToVestrikOff)
{
    // transferMenuStates(true, false) disables all seven items it returns, and with both flags
    // false all are enabled. The second flag on its own disables only ID_TRANSFER_TO_VESTRIK.
    for (const MenuState& s : transferMenuStates(true, false))
        EXPECT_FALSE(s.enabled) << s.id;
    for (const MenuState& s : transferMenuStates(false, false))
        EXPECT_TRUE(s.enabled) << s.id;
    for (const MenuState& s : transferMenuStates(false, true))
        EXPECT_EQ(s.enabled, s.id != ID_TRANSFER_TO_VESTRIK) << s.id;
    EXPECT_EQ(transferMenuStates(true, false).size(), 7u);
    for (int id : { ID_SEND_PANIC, ID_ONLINE, ID_EXTENDED_MEMORY, ID_STEREO_MODE, ID_CONFIG, ID_MIDI_KEYBOARD,
             ID_SHOW_LOG, ID_ABOUT, ID_INTELLIGENT_LOOP_POINTS, ID_APPLY_TO_ALL })
        EXPECT_TRUE(usableDuringTransfer(id)) << id;
    for (int id : { ID_LOAD, ID_SAVE, ID_DISCARD, ID_TRANSFER_TO_PC, ID_SEND_ALL_PARAMETER })
        EXPECT_FALSE(usableDuringTransfer(id)) << id;
}

struct LayoutCase {
    int w, h;
    int unitsX, unitsY;
    Size2 panel;
};

class FrameLayoutRule : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(FrameLayoutRule, ScrollBarsAndPanelSize)
{
    const LayoutCase c = GetParam();
    // The page and the minimum size are both 1015x625. An axis too small for the page gets scroll
    // units of 50, and one that fits gets 0.
    const FrameLayout layout = frameLayout(c.w, c.h, { 1015, 625 }, { 1015, 625 });
    EXPECT_EQ(layout.unitsX, c.unitsX);
    EXPECT_EQ(layout.unitsY, c.unitsY);
    EXPECT_EQ(layout.panel, c.panel);
}

// At 1015x705 nothing scrolls and the panel equals the page. At 1015x650 only the vertical axis
// scrolls, and the panel loses 10 pixels of width. A 1x1 frame gives a 0x0 panel.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameLayoutRule,
    ::testing::Values(LayoutCase { 800, 600, 50, 50, { 790, 524 } }, //
        LayoutCase { 1015, 705, 0, 0, { 1015, 625 } },
        LayoutCase { 1015, 650, 0, 50, { 1005, 574 } }, // pages taller than the frame can show scroll
        LayoutCase { 900, 705, 50, 0, { 890, 629 } },
        LayoutCase { 1, 1, 50, 50, { 0, 0 } })); // a frame not yet framed by the window manager

TEST(ShellRules, SpeedTextAndFontList)
{
    const std::pair<int, const char*> speeds[] = { { 16, "31250 baud (100%)" }, { 7, "71428 baud (228%)" },
        { 4, "125000 baud (400%)" }, { 6, "83333 baud (266%)" }, { 0, "31250 baud (100%)" } };
    // The expected texts are 500000 / d baud, with the percentage of 31250 cut to a whole number:
    // 71428 is 228.57%, shown as 228. A divider of 0 gives the 31250 text.
    for (auto [d, text] : speeds)
        EXPECT_EQ(speedText(uint8_t(d)), text) << d;

    const std::pair<int, int> fonts[] = { { 4, 0 }, { 6, 1 }, { 8, 2 }, { 10, 3 }, { 12, 4 }, { 7, 2 }, { 0, 2 } };
    // Sizes 4 to 12 in steps of 2 map to indexes 0 to 4. Any other size, such as 7 or 0, gets
    // index 2, the index for size 8.
    for (auto [size, index] : fonts)
        EXPECT_EQ(fontIndex(uint8_t(size)), index) << size;
    EXPECT_EQ(fontSizeOfIndex(3), 10);
    EXPECT_EQ(fontSizeOfIndex(-1), 0);
    EXPECT_EQ(fontSizeOfIndex(5), 0);
}

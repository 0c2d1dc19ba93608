// Playing from the screen: the messages the keys and the modulation slider send through the real
// link (fake ports in memory), and at most one open attempt per gesture on a failing link.

#include "preset/KeyPlayer.h"

#include "instrument/MidiInterface.h"
#include "support/FakeClock.h"
#include "support/InMemoryLink.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

class KeyPlayerTest : public ::testing::Test {
protected:
    KeyPlayerTest()
        : link(sim, clock)
        , midi(link.makeMidiPorts(), link.makeSerial(),
              [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); })
        , player(&midi)
    {
    }

    InstrumentSimulator sim;
    FakeClock clock;
    InMemoryLink link;
    std::vector<std::string> boxes;
    MidiInterface midi;
    KeyPlayer player;
};

TEST_F(KeyPlayerTest, KeysPlayOnTheConfiguredChannel)
{
    midi.m_channel_u8 = 3;
    player.keyDown(60, 127, false);
    EXPECT_TRUE(midi.isOpen()) << "playing opens the link";
    player.keyUp(60, 127, false);
    // A drag: note off for the key left with its press's velocity, note on for the key entered.
    player.keyDown(62, 0, false);
    player.keyUp(62, 0, false);
    player.keyDown(64, 90, false);
    player.keyUp(64, 90, false);
    player.endKeyGesture();
    EXPECT_EQ(link.sent(),
        (Messages { { 0x92, 60, 127 }, { 0x82, 60, 127 }, { 0x92, 62, 0 }, { 0x82, 62, 0 }, { 0x92, 64, 90 },
            { 0x82, 64, 90 } }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyPlayerTest, NothingGoesOutWhileBlockedOrAfterTheLinkClosed)
{
    player.keyDown(60, 100, true);
    player.modulation(64, true, true);
    EXPECT_FALSE(midi.isOpen()) << "blocked: not even opened";

    player.keyDown(60, 100, false);
    player.keyUp(60, 100, true);
    midi.close();
    player.keyUp(60, 100, false);
    EXPECT_FALSE(midi.isOpen()) << "a release never opens the link";
    EXPECT_EQ(link.sent(), (Messages { { 0x90, 60, 100 } }));
}

TEST_F(KeyPlayerTest, ModulationSendsControllerOne)
{
    for (uint8_t value : { 0, 64, 127 })
        player.modulation(value, false, false);
    player.modulation(127, false, true);
    EXPECT_EQ(link.sent(), (Messages { { 0xB0, 1, 0 }, { 0xB0, 1, 64 }, { 0xB0, 1, 127 }, { 0xB0, 1, 127 } }));
}

TEST_F(KeyPlayerTest, AFailingLinkShowsOneBoxPerGesture)
{
    link.setMidiOpenFails(true);
    // A press dragged over three keys, then released.
    for (uint8_t key : { 60, 61, 62 }) {
        player.keyDown(key, 100, false);
        player.keyUp(key, 100, false);
    }
    player.endKeyGesture();
    EXPECT_EQ(boxes.size(), 1u);
    // A slider drag: many tracking events, then the release and the final change of one value.
    for (int i = 0; i < 20; ++i)
        player.modulation(uint8_t(i), false, false);
    player.modulation(20, false, true);
    player.modulation(20, false, true);
    EXPECT_EQ(boxes.size(), 2u);
    // A change on its own (a wheel step) is a gesture of its own.
    player.modulation(21, false, true);
    EXPECT_EQ(boxes.size(), 3u);
    // The next press tries again, and plays once the link opens.
    link.setMidiOpenFails(false);
    player.keyDown(70, 1, false);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(link.sent(), (Messages { { 0x90, 70, 1 } }));
    EXPECT_EQ(boxes.front(), "Error: Could not open MIDI device");
}

} // namespace

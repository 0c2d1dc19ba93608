// The MIDI ports and PortAudio that the program prepares on a helper thread at start-up, against
// what the link and the player get when they make them on the spot, on the private JACK server the
// test runs beside, with the instrument simulator's ports on it.

#include "app/AudioPlayer.h"
#include "app/DevicePrefetch.h"
#include "app/PortAudioBackend.h"
#include "instrument/MidiInterface.h"
#include "support/JackSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DevicePrefetchJack, PreparedDevicesListAndOpenWhatDevicesMadeOnTheSpotDo)
{
    InstrumentSimulator sim;
    JackSimulator jack(sim);
    ASSERT_TRUE(jack.ok()) << jack.error();

    startDevicePrefetch();
    std::unique_ptr<MidiPorts> prepared = takeMidiPorts();
    std::unique_ptr<MidiPorts> onTheSpot = createRtMidiPorts();
    ASSERT_NE(prepared, nullptr);
    for (const char* list : { "the list taken beforehand", "a list taken now" }) {
        EXPECT_EQ(prepared->inputNames(), onTheSpot->inputNames()) << list;
        EXPECT_EQ(prepared->outputNames(), onTheSpot->outputNames()) << list;
    }

    std::vector<std::string> boxes;
    MidiInterface midi(std::move(prepared), nullptr,
        [&](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
    ASSERT_FALSE(midi.inputPortNames().empty()) << "the simulator's ports are listed";
    midi.m_input_port_u8 = jack.programInputIndex(midi.inputPortNames());
    midi.m_output_port_u8 = jack.programOutputIndex(midi.outputPortNames());
    EXPECT_TRUE(midi.open());
    midi.close();
    EXPECT_TRUE(boxes.empty());

    AudioPlayer player(takeAudioBackend());
    AudioPlayer fresh(createPortAudioBackend());
    EXPECT_FALSE(player.deviceNames().empty()) << "the JACK server's device is listed";
    EXPECT_EQ(player.deviceNames(), fresh.deviceNames());

    // Taken a second time, the devices are made on the spot.
    EXPECT_NE(takeMidiPorts(), nullptr);
    EXPECT_NE(takeAudioBackend(), nullptr);
    jack.stop();
}

} // namespace

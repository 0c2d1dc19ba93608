// The preview through real PortAudio, on the private JACK server the test runs beside (started
// before this process, so PortAudio lists it when it initialises).

#include "app/AudioPlayer.h"
#include "app/PortAudioBackend.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

TEST(AudioPlayerJack, OneShotPlaysAndEnds)
{
    Recorder log;
    AudioPlayer player(createPortAudioBackend());
    ASSERT_FALSE(player.m_devices.empty()) << "the JACK server's device is listed";
    const std::vector<std::string> names = player.deviceNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == "system")
            player.setSelectedDevice(static_cast<int32_t>(i));

    // 0.1 s of a 500 Hz tone at 15625 Hz; the server runs at 48000 Hz only.
    std::vector<uint16_t> words(1563);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(2048 + std::lround(1000 * std::sin(2 * M_PI * 500 * i / 15625.0)));
    player.setMonoData(words.data(), static_cast<uint32_t>(words.size()));

    ASSERT_TRUE(player.play(false, 15625));
    EXPECT_EQ(player.m_rate_u32, 48000u);
    EXPECT_EQ(player.m_channels_u8, 2);
    EXPECT_TRUE(player.m_running_u8);

    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::seconds(60); // a bound for a stream that never ends
    while (player.m_active_u8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(player.m_active_u8) << "the one-shot reached its end";
    EXPECT_EQ(player.m_position_u32, words.size());
    EXPECT_TRUE(player.stop());
    EXPECT_FALSE(log.hasLine("Pa_OpenDefaultStream() error"));
    EXPECT_FALSE(log.hasLine("Pa_StartStream() error"));
    EXPECT_FALSE(log.hasLine("Pa_StopStream() error"));
}

} // namespace

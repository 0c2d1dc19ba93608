/*
 * Tests AudioPlayer against RecordingBackend, a fake AudioBackend that logs each call's name,
 * serves a set device list, fails initialise, start or open on demand, and keeps the render
 * callback so a test can pull frames as the audio thread would. Fixture hands the backend to the
 * player and keeps a raw pointer to it, and a Recorder captures the player's log lines. The tests
 * cover word-to-float conversion, which devices are listed and opened, mono and stereo frame
 * layout, looping against one-shot play, resampling at the device's own rate, failure reports and
 * the order of teardown calls.
 */
#include "app/AudioPlayer.h"

#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A sound output that records what is asked of it and lets the test pull samples.
class RecordingBackend : public AudioBackend {
public:
    // channels is the maximum number of outputs reported; rate is reported as the device's default
    // sample rate.
    struct Device {
        std::string name;
        int channels;
        double rate = 48000;
    };

    bool initOk = true;
    bool startOk = true;
    int reportedCount = -1; // device count to report; -1: the size of the list
    std::vector<Device> devices;
    // openStream fails for any sample rate in this set.
    std::set<double> refusedRates;
    // Shared so that it outlives the backend, which the player owns.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    std::vector<AudioStreamRequest> opened;
    bool streamOpen = false;
    bool streamRunning = false;
    RenderFn render = nullptr;
    void* user = nullptr;

    bool initialize() override
    {
        calls->push_back("initialize");
        return initOk;
    }
    void terminate() override { calls->push_back("terminate"); }
    int deviceCount() override { return reportedCount >= 0 ? reportedCount : static_cast<int>(devices.size()); }
    bool deviceInfo(int device, AudioDeviceInfo& info) override
    {
        if (device < 0 || device >= static_cast<int>(devices.size()))
            return false;
        info.name = devices[device].name;
        info.maxOutputChannels = devices[device].channels;
        info.defaultSampleRate = devices[device].rate;
        info.defaultLowOutputLatency = 0.01;
        return true;
    }
    bool openStream(const AudioStreamRequest& request, RenderFn fn, void* u) override
    {
        calls->push_back("open");
        // A second open while one is open, a refused rate and zero channels all fail; the call is
        // logged either way.
        if (streamOpen || refusedRates.count(request.sampleRate) || request.channels < 1)
            return false;
        opened.push_back(request);
        streamOpen = true;
        render = fn;
        user = u;
        return true;
    }
    bool startStream() override
    {
        calls->push_back("start");
        // Start succeeds only on an open stream and when startOk is set.
        streamRunning = streamOpen && startOk;
        return streamRunning;
    }
    bool stopStream() override
    {
        calls->push_back("stop");
        // Reports whether a stream was running, so a second stop returns false.
        const bool ok = streamRunning;
        streamRunning = false;
        return ok;
    }
    bool closeStream() override
    {
        calls->push_back("close");
        // Reports whether a stream was open; closing also ends running.
        const bool ok = streamOpen;
        streamOpen = false;
        streamRunning = false;
        return ok;
    }

    // Pulls frames from the running stream as the audio thread would.
    std::vector<float> pull(unsigned long frames)
    {
        // Uses the channel count of the last open, so it needs at least one open to have
        // succeeded.
        const unsigned channels = static_cast<unsigned>(opened.back().channels);
        // Filled with -9 so any sample the render callback leaves unwritten shows in the
        // comparison.
        std::vector<float> out(frames * channels, -9.0f);
        EXPECT_TRUE(render(user, out.data(), frames, channels)) << "the stream always continues";
        return out;
    }
};

struct Fixture {
    explicit Fixture(std::vector<RecordingBackend::Device> devices)
    {
        auto b = std::make_unique<RecordingBackend>();
        b->devices = std::move(devices);
        // The pointer is kept before the move; it stays valid while the player that owns the
        // backend lives.
        backend = b.get();
        player = std::make_unique<AudioPlayer>(std::move(b));
    }
    // Declared before player, so the player is destroyed first and its teardown lines still land
    // in this log.
    Recorder log;
    RecordingBackend* backend = nullptr;
    std::unique_ptr<AudioPlayer> player;
};

std::vector<uint16_t> words(std::initializer_list<int> values)
{
    return std::vector<uint16_t>(values.begin(), values.end());
}

TEST(AudioPlayer, WordsBecomeFloats)
{
    EXPECT_EQ(wordToSample(0), -1.0f);
    EXPECT_EQ(wordToSample(2048), 0.0f);
    // All three values fit (word - 2048) / 2048: 4095 gives 2047 / 2048.
    EXPECT_EQ(wordToSample(4095), 0.99951171875f);
}

TEST(AudioPlayer, ListsDevicesWithTwoOutputsAtLeast)
{
    Fixture f({ { "in only", 0 }, { "mono", 1 }, { "stereo", 2 }, { "server", 64 } });
    // Devices with fewer than two outputs are skipped; the map goes from list position to device
    // index, so position 0 is device 2.
    EXPECT_EQ(f.player->m_devices, (std::map<int32_t, int> { { 0, 2 }, { 1, 3 } }));
    EXPECT_EQ(f.player->deviceNames(), (std::vector<std::string> { "stereo", "server" }));
    EXPECT_TRUE(f.log.lines().empty());
}

TEST(AudioPlayer, LooksAtTheFirst255DevicesOnly)
{
    std::vector<RecordingBackend::Device> devices(300, { "d", 2 });
    Fixture f(devices);
    // 300 counted in 8 bits would be 300 - 256 = 44 devices; the player stops at 255.
    EXPECT_EQ(f.player->m_devices.size(), 255u) << "a count of 300 must not wrap to 44";
}

TEST(AudioPlayer, NoDeviceIsANormalCase)
{
    Fixture f({});
    EXPECT_TRUE(f.player->m_devices.empty());
    const auto w = words({ 1, 2, 3 });
    f.player->setMonoData(w.data(), 3);
    EXPECT_FALSE(f.player->play(false, 31250));
    // With no device only the open error is logged; no channel count line comes before it.
    EXPECT_EQ(f.log.lines(), (std::vector<std::string> { "Pa_OpenDefaultStream() error" }));
    EXPECT_FALSE(f.player->m_running_u8);
    EXPECT_FALSE(f.player->m_active_u8);
    EXPECT_FALSE(f.player->m_open_u8);
}

TEST(AudioPlayer, FailedInitialisationLeavesTheListEmpty)
{
    Recorder log;
    auto b = std::make_unique<RecordingBackend>();
    b->initOk = false;
    b->devices = { { "stereo", 2 } };
    auto calls = b->calls;
    {
        AudioPlayer player(std::move(b));
        EXPECT_TRUE(player.m_devices.empty());
        EXPECT_FALSE(player.play(true, 31250));
    }
    // After a failed initialise, play still reports the open error.
    EXPECT_EQ(log.lines(), (std::vector<std::string> { "Pa_Initialize() error", "Pa_OpenDefaultStream() error" }));
    EXPECT_EQ(std::count(calls->begin(), calls->end(), "terminate"), 0)
        << "nothing to terminate after a failed initialisation";

    // No backend at all behaves the same.
    log.clear();
    // A null backend logs both errors like a failed initialise.
    AudioPlayer none(nullptr);
    EXPECT_FALSE(none.play(false, 31250));
    EXPECT_EQ(log.lines(), (std::vector<std::string> { "Pa_Initialize() error", "Pa_OpenDefaultStream() error" }));
}

TEST(AudioPlayer, PlayOpensTheSelectedDevice)
{
    Fixture f({ { "mono", 1 }, { "a", 2 }, { "b", 4 } });
    const auto w = words({ 0 });
    f.player->setMonoData(w.data(), 1);

    struct Case {
        int32_t position;
        int device;
        int channels;
    };
    // Position 1 is device 2 (4 outputs, opened with 2); beyond the list: device 0, which has
    // one output.
    const Case cases[] = { { 0, 1, 2 }, { 1, 2, 2 }, { 7, 0, 1 }, { -1, 0, 1 } };
    for (const Case& c : cases) {
        f.player->setSelectedDevice(c.position);
        f.log.clear();
        ASSERT_TRUE(f.player->play(false, 31250)) << c.position;
        const AudioStreamRequest& r = f.backend->opened.back();
        EXPECT_EQ(r.device, c.device);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_EQ(r.sampleRate, 31250);
        EXPECT_EQ(r.framesPerBuffer, 256u);
        EXPECT_EQ(r.suggestedLatency, 0.01);
        EXPECT_EQ(f.player->m_channels_u8, c.channels);
        // A play that opens logs one line: the channel count it opened with.
        EXPECT_EQ(f.log.lines(), (std::vector<std::string> { std::to_string(c.channels) }));
        EXPECT_TRUE(f.player->m_running_u8);
        EXPECT_TRUE(f.player->m_open_u8);
        EXPECT_TRUE(f.player->m_active_u8);
    }
    // Every play stopped and closed the stream before opening the next.
    const std::vector<std::string> tail(f.backend->calls->end() - 4, f.backend->calls->end());
    EXPECT_EQ(tail, (std::vector<std::string> { "stop", "close", "open", "start" }));
}

TEST(AudioPlayer, MonoLoopsOnEveryChannel)
{
    Fixture f({ { "a", 2 } });
    const auto w = words({ 0, 1024, 2048, 3072 });
    f.player->setMonoData(w.data(), 4);
    ASSERT_TRUE(f.player->play(true, 31250));
    // Words 0, 1024, 2048 and 3072 convert to these values; 10 frames are two full loops and two
    // more, which leaves the position at 2.
    const std::vector<float> v = { -1.0f, -0.5f, 0.0f, 0.5f };
    std::vector<float> expected;
    for (int i = 0; i < 10; ++i)
        expected.insert(expected.end(), { v[i % 4], v[i % 4] });
    EXPECT_EQ(f.backend->pull(10), expected);
    EXPECT_EQ(f.player->m_position_u32, 2u);
    EXPECT_TRUE(f.player->m_active_u8) << "a looped preview stays active";
}

TEST(AudioPlayer, OneShotEndsInSilenceAndClearsActive)
{
    Fixture f({ { "a", 2 } });
    const auto w = words({ 4095, 0, 1024 });
    f.player->setMonoData(w.data(), 3);
    ASSERT_TRUE(f.player->play(false, 31250));
    // The first two frames are words 4095 and 0, copied to both channels.
    EXPECT_EQ(f.backend->pull(2), (std::vector<float> { 0.99951171875f, 0.99951171875f, -1.0f, -1.0f }));
    EXPECT_TRUE(f.player->m_active_u8);
    // Word 1024 ends the data; the two frames past the end are silent and active clears.
    EXPECT_EQ(f.backend->pull(3), (std::vector<float> { -0.5f, -0.5f, 0, 0, 0, 0 }));
    EXPECT_FALSE(f.player->m_active_u8);
    EXPECT_EQ(f.backend->pull(2), std::vector<float>(4, 0.0f)) << "still running, silent";
    EXPECT_TRUE(f.player->m_running_u8);

    // Played again: from the start, active again.
    ASSERT_TRUE(f.player->play(false, 31250));
    // A second play starts again from the first word and sets active again.
    EXPECT_TRUE(f.player->m_active_u8);
    EXPECT_EQ(f.backend->pull(1), (std::vector<float> { 0.99951171875f, 0.99951171875f }));
}

TEST(AudioPlayer, StereoPairOnTwoChannels)
{
    Fixture f({ { "a", 2 } });
    const auto l = words({ 0, 4095 });
    const auto r = words({ 2048, 1024 });
    f.player->setStereoData(l.data(), r.data(), 2);
    ASSERT_TRUE(f.player->play(true, 31250));
    // Frames are interleaved left then right: (0, 2048), (4095, 1024), then the loop's first frame
    // again.
    EXPECT_EQ(f.backend->pull(3), (std::vector<float> { -1.0f, 0.0f, 0.99951171875f, -0.5f, -1.0f, 0.0f }));
}

TEST(AudioPlayer, StereoPairOnOneChannelSoundsLeft)
{
    Fixture f({ { "mono", 1 } });
    f.player->setSelectedDevice(5); // not listed: device 0
    const auto l = words({ 0, 4095 });
    const auto r = words({ 2048, 1024 });
    f.player->setStereoData(l.data(), r.data(), 2);
    ASSERT_TRUE(f.player->play(false, 31250));
    // A device with one output gets the left words only, then silence after the one-shot's end.
    EXPECT_EQ(f.backend->pull(3), (std::vector<float> { -1.0f, 0.99951171875f, 0.0f }));
}

TEST(AudioPlayer, MonoDataKeepsTheRightBuffer)
{
    Fixture f({ { "a", 2 } });
    const auto l = words({ 0, 0 });
    const auto r = words({ 1024, 1024 });
    f.player->setStereoData(l.data(), r.data(), 2);
    const auto m = words({ 4095 });
    f.player->setMonoData(m.data(), 1);
    // Mono data clears the stereo flag and sets the frame count, but the converted right buffer of
    // the earlier stereo data stays.
    EXPECT_EQ(f.player->m_stereo_u8, 0);
    EXPECT_EQ(f.player->m_frames_u32, 1u);
    EXPECT_EQ(f.player->m_right_af32, (std::vector<float> { -0.5f, -0.5f }));
}

TEST(AudioPlayer, NewBufferStopsARunningPreview)
{
    Fixture f({ { "a", 2 } });
    const auto w = words({ 1, 2, 3 });
    f.player->setMonoData(w.data(), 3);
    ASSERT_TRUE(f.player->play(true, 31250));
    f.backend->calls->clear();
    f.player->setMonoData(w.data(), 2);
    // New data on a running stream only stops it; nothing is closed.
    EXPECT_EQ(*f.backend->calls, (std::vector<std::string> { "stop" }));
    EXPECT_FALSE(f.player->m_running_u8);
    EXPECT_FALSE(f.player->m_active_u8);
    EXPECT_TRUE(f.player->m_open_u8) << "stopped but open";

    // Not running: no stop.
    f.backend->calls->clear();
    // On a stream that is not running, new data calls nothing.
    f.player->setStereoData(w.data(), w.data(), 3);
    EXPECT_TRUE(f.backend->calls->empty());
}

TEST(AudioPlayer, StopFailuresAreLogged)
{
    Fixture f({ { "a", 2 } });
    // A stop with no stream ever opened fails and logs the stop error.
    EXPECT_FALSE(f.player->stop()) << "never opened";
    EXPECT_EQ(f.log.lines(), (std::vector<std::string> { "Pa_StopStream() error" }));

    const auto w = words({ 1 });
    f.player->setMonoData(w.data(), 1);
    ASSERT_TRUE(f.player->play(false, 31250));
    f.log.clear();
    EXPECT_TRUE(f.player->stop());
    EXPECT_FALSE(f.player->stop()) << "already stopped";
    EXPECT_EQ(f.log.lines(), (std::vector<std::string> { "Pa_StopStream() error" }));
    EXPECT_FALSE(f.player->m_running_u8);
}

TEST(AudioPlayer, StartFailure)
{
    Fixture f({ { "a", 2 } });
    f.backend->startOk = false;
    EXPECT_FALSE(f.player->play(false, 31250));
    // The channel count line comes before the start error, and the stream stays open after the
    // failed start.
    EXPECT_EQ(f.log.lines(), (std::vector<std::string> { "2", "Pa_StartStream() error" }));
    EXPECT_FALSE(f.player->m_running_u8);
    EXPECT_FALSE(f.player->m_active_u8);
    EXPECT_TRUE(f.player->m_open_u8);
}

// Each failed play tells its one handler why, once; a play that sounds tells nothing.
TEST(AudioPlayer, AFailedPlaySaysWhyOnce)
{
    struct Case {
        const char* what;
        std::vector<RecordingBackend::Device> devices;
        bool initOk, startOk;
        std::set<double> refusedRates;
        const char* reason; // "" when it plays
    };
    const Case cases[] = {
        { "a device", { { "a", 2 } }, true, true, {}, "" },
        { "no device", {}, true, true, {}, "there is no audio output device" },
        { "no audio system", { { "a", 2 } }, false, true, {}, "the audio system could not be started" },
        { "the device refuses", { { "a", 2, 31250 } }, true, true, { 31250 },
            "the audio output device could not be opened" },
        { "the stream does not start", { { "a", 2 } }, true, false, {}, "the audio output could not be started" },
    };
    for (const Case& c : cases) {
        Recorder log;
        auto b = std::make_unique<RecordingBackend>();
        b->devices = c.devices;
        b->initOk = c.initOk;
        b->startOk = c.startOk;
        b->refusedRates = c.refusedRates;
        AudioPlayer player(std::move(b));
        std::vector<std::string> heard;
        player.setFailureHandler([&](const std::string& reason) { heard.push_back(reason); });
        const auto w = words({ 1, 2, 3 });
        player.setMonoData(w.data(), 3);
        for (int press = 1; press <= 2; ++press) {
            // Play returns true only in the case with an empty reason.
            EXPECT_EQ(player.play(false, 31250), *c.reason == 0) << c.what;
            const std::vector<std::string> expected
                = *c.reason ? std::vector<std::string>(size_t(press), c.reason) : std::vector<std::string>();
            EXPECT_EQ(heard, expected) << c.what << ", press " << press;
        }
        // A case with a reason must also have left a log line.
        EXPECT_FALSE(log.lines().empty() && *c.reason) << c.what << ": the failure is logged too";
    }
}

TEST(AudioPlayer, DeviceAtItsOwnRateResamples)
{
    // The device refuses the preview's rate and runs at twice it: each word is followed by the
    // point halfway to the next (to the first again when looping, to silence after a one-shot).
    Fixture f({ { "server", 2, 62500 } });
    f.backend->refusedRates = { 31250 };
    const auto w = words({ 0, 1024, 2048 });
    f.player->setMonoData(w.data(), 3);
    ASSERT_TRUE(f.player->play(true, 31250));
    // The stream is opened at the device's 62500 while the preview's own rate stays 31250.
    EXPECT_EQ(f.backend->opened.back().sampleRate, 62500);
    EXPECT_EQ(f.player->m_rate_u32, 62500u);
    EXPECT_EQ(f.player->m_preview_rate_u32, 31250u);
    // Words 0, 1024 and 2048 become -1, -0.5 and 0 with midpoints -0.75 and -0.25; the next -0.5
    // is halfway from 0 back to -1, where the loop starts again.
    const std::vector<float> mono = { -1.0f, -0.75f, -0.5f, -0.25f, 0.0f, -0.5f, -1.0f };
    std::vector<float> expected;
    for (float v : mono)
        expected.insert(expected.end(), { v, v });
    EXPECT_EQ(f.backend->pull(7), expected);

    ASSERT_TRUE(f.player->play(false, 31250));
    std::vector<float> once;
    // After the last word the halfway point toward silence is 0, and every later frame is 0.
    for (float v : { -1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.0f, 0.0f })
        once.insert(once.end(), { v, v });
    EXPECT_EQ(f.backend->pull(7), once);
    EXPECT_FALSE(f.player->m_active_u8);

    // A device that refuses its own rate too: the open fails as usual.
    f.backend->refusedRates = { 31250, 62500 };
    f.log.clear();
    EXPECT_FALSE(f.player->play(false, 31250));
    // The channel count line still comes first, then the open error.
    EXPECT_EQ(f.log.lines(), (std::vector<std::string> { "2", "Pa_OpenDefaultStream() error" }));
}

TEST(AudioPlayer, EmptyBufferPlaysSilence)
{
    Fixture f({ { "a", 2 } });
    // With no data set, play still opens and runs, and the stream is silent.
    ASSERT_TRUE(f.player->play(true, 31250));
    EXPECT_EQ(f.backend->pull(3), std::vector<float>(6, 0.0f));
    ASSERT_TRUE(f.player->play(false, 31250));
    EXPECT_EQ(f.backend->pull(1), std::vector<float>(2, 0.0f));
    // A one-shot of zero frames is finished at once, so active clears after one pull.
    EXPECT_FALSE(f.player->m_active_u8);
}

TEST(AudioPlayer, DestructionStopsClosesAndTerminates)
{
    Recorder log;
    struct Case {
        bool play, stop;
        std::vector<std::string> calls;
    };
    // Played but not stopped: stop, close, terminate; stopped first: close, terminate; never
    // played: terminate only.
    const Case cases[] = {
        { true, false, { "stop", "close", "terminate" } },
        { true, true, { "close", "terminate" } },
        { false, false, { "terminate" } },
    };
    for (const Case& c : cases) {
        auto b = std::make_unique<RecordingBackend>();
        b->devices = { { "a", 2 } };
        auto calls = b->calls;
        {
            AudioPlayer player(std::move(b));
            if (c.play) {
                ASSERT_TRUE(player.play(false, 31250));
            }
            if (c.stop)
                player.stop();
            // Cleared inside the scope, so only the calls made by the destructor remain.
            calls->clear();
        }
        EXPECT_EQ(*calls, c.calls);
    }
    // Each of the two played cases logged its channel count once.
    EXPECT_EQ(log.lines(), (std::vector<std::string> { "2", "2" }));
}

} // namespace

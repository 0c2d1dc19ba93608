/*
 * Tests how buildPreview turns a sound's points, status flags and rate code into a Preview (words
 * for each channel, count, rate, loop, stereo), and how startPreview hands it to an AudioPlayer.
 * In-order regions are expected to point straight into the sound's slot, while reversed or
 * back-and-forth ones are built in the fixture's scratch buffer. Regions that reach past the slot
 * are expected to be cut at its end or to play nothing. The player is driven through a backend
 * that opens streams but never renders, so the player's fields can be read right after each start.
 */
#include "sound/SoundPreview.h"

#include "app/AudioPlayer.h"

#include "SoundPageFixture.h"
#include "sound/SoundPageEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct PreviewFixture : SoundPageFixture {
    // Scratch rows for buildPreview, which writes a preview there when the preview cannot point
    // into the slot. There are two rows so that a stereo preview has room for both channels.
    std::unique_ptr<uint16_t[][kPreviewWords]> buffer { new uint16_t[2][kPreviewWords] };
    Preview build(uint8_t sound, uint32_t mode, bool stereo)
    {
        return buildPreview(m, sound, mode, stereo, buffer.get());
    }
};

// A null channel becomes an empty vector, so a preview that plays nothing compares equal to an
// expected {}.
std::vector<uint16_t> words(const uint16_t* p, uint32_t count)
{
    return p ? std::vector<uint16_t>(p, p + count) : std::vector<uint16_t>();
}

// a, a+1, ..., b (or down when b < a), each word being 100 + its index in the slot.
std::vector<uint16_t> run(int a, int b)
{
    std::vector<uint16_t> out;
    // The step's sign is chosen from a and b, which never change, so the walk runs one way and
    // stops on b inclusive. For example, run(3, 1) gives 103, 102, 101, and run(5, 5) gives just
    // 105.
    for (int i = a;; i += a <= b ? 1 : -1) {
        out.push_back(uint16_t(100 + i));
        if (i == b)
            break;
    }
    return out;
}

// Joins the two passes of a back-and-forth expectation.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ModeCase {
    const char* what;
    uint32_t mode;
    // Reverse and ReleaseLoopBackAndForth, ORed with 0x30 when the sound is stored.
    uint8_t flags; // status bits besides 0x30
    std::vector<uint16_t> expected;
    bool loop;
};

TEST(SoundPreview, RegionAndOrderByPlayModeAndFlags)
{
    // Start 10, end 250, sustain loop 20..29, release loop 100..199.
    const ModeCase cases[] = {
        { "whole sample, end excluded", PlayWholeSample, 0, run(10, 249), false },
        { "whole sample reversed", PlayWholeSample, Reverse, run(249, 10), false },
        { "sustain loop, both ends included", PlaySustainLoop, 0, run(20, 29), true },
        { "sustain loop reversed", PlaySustainLoop, Reverse, run(29, 20), true },
        { "release loop", PlayReleaseLoop, 0, run(100, 199), true },
        { "release loop reversed", PlayReleaseLoop, Reverse, run(199, 100), true },
        { "back and forth: 2n - 2 words a pass", PlayReleaseLoop, ReleaseLoopBackAndForth,
            run(100, 199) + run(198, 101), true },
        { "back and forth reversed", PlayReleaseLoop, ReleaseLoopBackAndForth | Reverse, run(199, 100) + run(101, 198),
            true },
        { "back and forth only matters for the release loop", PlaySustainLoop, ReleaseLoopBackAndForth, run(20, 29),
            true },
        { "an unknown mode plays nothing", 3, 0, {}, false },
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewFixture f;
        // The points give start 10 and end 250, so the whole-sample case is 240 words (10..249).
        // The release loop 100..199 has n = 100, so one back-and-forth pass is 100 + 98 = 198
        // words.
        f.putSound(5, ramp(300), { 10, 250, 20, 29, 100, 199, 1023 }, 0x30 | c.flags, Rate15625, 0x2000);
        const Preview p = f.build(5, c.mode, false);
        EXPECT_EQ(words(p.left, p.count), c.expected);
        EXPECT_EQ(p.right, nullptr);
        EXPECT_FALSE(p.stereo);
        if (p.count) {
            EXPECT_EQ(p.loop, c.loop);
            EXPECT_EQ(p.rateHz, 15625u);
        }
        // Back and forth only counts for the release loop, matching the sustain-loop case above
        // that ignores the flag.
        const bool backAndForth = c.mode == PlayReleaseLoop && (c.flags & ReleaseLoopBackAndForth);
        const bool inOrder = !(c.flags & Reverse) && !backAndForth;
        if (p.count && inOrder) {
            // Only in-order previews are required to alias the slot; reversed and back-and-forth
            // ones may live in the scratch buffer.
            EXPECT_TRUE(p.left >= f.m.m_sample_au16[5] && p.left < f.m.m_sample_au16[5] + kSlotWords)
                << "in-order previews are not copied";
        }
    }
}

TEST(SoundPreview, RateByCode)
{
    const std::pair<uint8_t, uint32_t> rates[]
        = { { Rate15625, 15625 }, { Rate31250, 31250 }, { Rate41667, 41667 }, { 7, 41667 } };
    for (auto [code, hz] : rates) {
        PreviewFixture f;
        f.putSound(0, ramp(50), { 0, 40, 1, 2, 1, 2, 1023 }, 0x30, code);
        EXPECT_EQ(f.build(0, PlayWholeSample, false).rateHz, hz) << int(code);
    }
}

TEST(SoundPreview, StereoChannelsStartAtTheirOwnPointsWithTheLengthOfTheSound)
{
    PreviewFixture f;
    f.setStereo(true);
    // Sound 12 (index 11) and its partner sound 4 (index 3), with different loops and rates.
    f.putSound(11, ramp(400, 1000), { 0, 400, 0, 1, 150, 159, 1023 }, 0x30 | ReleaseLoopOn, Rate31250);
    f.putSound(3, ramp(400, 3000), { 0, 400, 0, 1, 40, 300, 1023 }, 0x30 | ReleaseLoopOn, Rate41667);
    // Building from either sound of the pair gives the same channels, slot 3 on the left and slot
    // 11 on the right, each from its own loop start. Only the count and rate come from the sound
    // asked for: 150..159 gives 10 words, and 40..300 gives 261.
    for (uint8_t sound : { 11, 3 }) {
        const Preview p = f.build(sound, PlayReleaseLoop, true);
        const uint32_t n = sound == 11 ? 10 : 261;
        ASSERT_EQ(p.count, n);
        EXPECT_TRUE(p.stereo);
        EXPECT_EQ(p.rateHz, sound == 11 ? 31250u : 41667u);
        EXPECT_EQ(words(p.left, n), words(f.m.m_sample_au16[3] + 40, n)) << "left: sound 4 from its own point";
        EXPECT_EQ(words(p.right, n), words(f.m.m_sample_au16[11] + 150, n)) << "right: sound 12 from its own point";
    }
    // Back and forth in stereo: each channel through the buffer.
    f.m.m_sound_ast[11].sample_status |= ReleaseLoopBackAndForth;
    const Preview p = f.build(11, PlayReleaseLoop, true);
    // Back and forth over sound 11's 10-word loop gives 2 * 10 - 2 = 18 words. The left channel
    // turns at that length too: index 9 is slot 3's word 49 and index 10 is word 48. On the right,
    // index 17 is word 151, the last step back.
    ASSERT_EQ(p.count, 18u);
    EXPECT_EQ(p.left[9], f.m.m_sample_au16[3][49]);
    EXPECT_EQ(p.left[10], f.m.m_sample_au16[3][48]);
    EXPECT_EQ(p.right[17], f.m.m_sample_au16[11][151]);
}

TEST(SoundPreview, RegionsOutsideTheSlotAreHeldInsideOrPlayNothing)
{
    struct Case {
        const char* what;
        SoundPoints points;
        uint32_t mode;
        uint8_t flags;
        uint32_t count;
    };
    // Counts come from the part of the region inside the slot. A start 5 words before the slot's
    // end leaves 5 words. A loop 3 words before the end leaves 3 words, and back and forth over
    // them gives 2 * 3 - 2 = 4. A one-word loop gives 1 played once, or 0 back and forth; a
    // two-word loop gives 2.
    const Case cases[] = {
        { "end beyond the slot", { kSlotWords - 5, kSlotWords + 100, 0, 1, 0, 1, 0xFFFFF }, PlayWholeSample, 0, 5 },
        { "end beyond the slot, reversed", { kSlotWords - 5, 0xFFFFF0, 0, 1, 0, 1, 0xFFFFF }, PlayWholeSample, Reverse,
            5 },
        { "loop beyond the slot, back and forth", { 0, 1, 0, 1, kSlotWords - 3, 0xFFFFF0, 0xFFFFF }, PlayReleaseLoop,
            ReleaseLoopBackAndForth, 4 },
        { "start beyond the slot", { kSlotWords + 10, kSlotWords + 20, 0, 1, 0, 1, 0xFFFFF }, PlayWholeSample, 0, 0 },
        { "inverted whole sample", { 50, 10, 0, 1, 0, 1, 1023 }, PlayWholeSample, 0, 0 },
        { "empty whole sample", { 10, 10, 0, 1, 0, 1, 1023 }, PlayWholeSample, 0, 0 },
        { "inverted loop", { 0, 100, 0, 1, 60, 40, 1023 }, PlayReleaseLoop, 0, 0 },
        { "one-word loop plays once per pass", { 0, 100, 0, 1, 60, 60, 1023 }, PlayReleaseLoop, 0, 1 },
        { "one-word back and forth plays nothing", { 0, 100, 0, 1, 60, 60, 1023 }, PlayReleaseLoop,
            ReleaseLoopBackAndForth, 0 },
        { "two-word back and forth", { 0, 100, 0, 1, 60, 61, 1023 }, PlayReleaseLoop, ReleaseLoopBackAndForth, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewFixture f;
        f.putSound(2, ramp(100), c.points, 0x30 | c.flags);
        const Preview p = f.build(2, c.mode, false);
        EXPECT_EQ(p.count, c.count);
        // A preview that aliases the slot must end within it; a copied preview is not bounded by
        // this check.
        if (p.count && p.left >= f.m.m_sample_au16[2] && p.left < f.m.m_sample_au16[2] + kSlotWords) {
            EXPECT_LE(p.left + p.count, f.m.m_sample_au16[2] + kSlotWords);
        }
    }
}

TEST(SoundPreview, NegativeStartInStereoCountsAsZero)
{
    PreviewFixture f;
    f.setStereo(true);
    f.putSound(1, ramp(100), { 0, 50, 0, 1, 0, 1, 1023 }, 0x30, Rate31250, 0x1000);
    f.putSound(9, ramp(100, 500), { 0, 50, 0, 1, 0, 1, 1023 }, 0x30, Rate31250, 0x1000);
    // Sound 1 is built, so the count is its 50 words. The partner's start before its begin is
    // expected to be read as the slot's first word.
    set24(f.m.m_sound_ast[9].start_point, 0x0FF0); // 16 words before its begin
    const Preview p = f.build(1, PlayWholeSample, true);
    ASSERT_EQ(p.count, 50u);
    EXPECT_EQ(p.right, f.m.m_sample_au16[9]);
}

} // namespace

namespace {

// A sound output with one stereo device that opens every stream asked for (unless told not to)
// and never pulls a sample.
class SilentBackend : public AudioBackend {
public:
    bool refuse = false;
    bool initialize() override { return true; }
    void terminate() override { }
    int deviceCount() override { return 1; }
    bool deviceInfo(int device, AudioDeviceInfo& info) override
    {
        if (device != 0)
            return false;
        info.name = "out";
        info.maxOutputChannels = 2;
        info.defaultSampleRate = 48000;
        return true;
    }
    // Tests set refuse to make startPreview report Nothing.
    bool openStream(const AudioStreamRequest&, RenderFn, void*) override { return !refuse; }
    bool startStream() override { return true; }
    bool stopStream() override { return true; }
    bool closeStream() override { return true; }
};

struct PlayerFixture : PreviewFixture {
    // Declared before player so it exists when player is built. The player takes ownership, and
    // this pointer stays only to set refuse.
    SilentBackend* backend = new SilentBackend;
    AudioPlayer player { std::unique_ptr<AudioBackend>(backend) };
    PreviewStart start(uint8_t sound, uint32_t mode) { return startPreview(player, m, sound, mode, buffer.get()); }
};

TEST(SoundPreviewStart, HandsThePreviewToThePlayerOnceOrLooped)
{
    PlayerFixture f;
    f.putSound(4, ramp(300), { 10, 250, 20, 29, 100, 199, 1023 }, 0x30 | ReleaseLoopBackAndForth, Rate41667);

    EXPECT_EQ(f.start(4, PlayWholeSample), PreviewStart::OneShot);
    // The whole sample 10..249 is 240 frames, and the first frame is word 110.
    EXPECT_EQ(f.player.m_frames_u32.load(), 240u);
    EXPECT_EQ(f.player.m_loop_u8.load(), 0);
    EXPECT_EQ(f.player.m_preview_rate_u32, 41667u);
    EXPECT_EQ(f.player.m_left_af32[0], wordToSample(110));

    EXPECT_EQ(f.start(4, PlayReleaseLoop), PreviewStart::Looped);
    // 198 frames is one back-and-forth pass over 100..199. Frame 100 is the first step back, word
    // 198, whose value is 100 + 198.
    EXPECT_EQ(f.player.m_frames_u32.load(), 198u);
    EXPECT_EQ(f.player.m_loop_u8.load(), 1);
    EXPECT_EQ(f.player.m_left_af32[100], wordToSample(100 + 198));
    ASSERT_TRUE(f.player.m_running_u8);

    // Nothing to play: the loop that ran does not go on unseen.
    EXPECT_EQ(f.start(4, 7), PreviewStart::Nothing);
    EXPECT_FALSE(f.player.m_running_u8);

    // Stereo: both channels.
    f.setStereo(true);
    f.putSound(12, ramp(300, 2000), { 10, 250, 20, 29, 100, 199, 1023 }, 0x30, Rate41667);
    EXPECT_EQ(f.start(4, PlaySustainLoop), PreviewStart::Looped);
    EXPECT_EQ(f.player.m_stereo_u8.load(), 1);
    // With stereo on, slot 12 is the right channel and starts at its sustain loop start, word 20
    // of ramp(300, 2000).
    EXPECT_EQ(f.player.m_right_af32[0], wordToSample(2000 + 20));

    // A stream that does not open plays nothing.
    f.backend->refuse = true;
    EXPECT_EQ(f.start(4, PlayWholeSample), PreviewStart::Nothing);
}

} // namespace

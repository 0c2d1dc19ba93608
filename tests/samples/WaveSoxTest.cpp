// The reader against real files written by sox, generated into a temporary folder.

#include "WaveBytes.h"
#include "samples/Wave.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tests share one temporary folder for the whole suite; an empty s_folder means sox could not be
// run or no folder was made, and SetUp then skips every test.
class SoxFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A nonzero status from the shell, as when sox is absent, returns before a folder is made,
        // so s_folder stays empty.
        if (std::system("sox --version >/dev/null 2>&1") != 0)
            return;
        char pattern[] = "/tmp/vestrik-wave-XXXXXX";
        // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a writable
        // array rather than a string literal.
        if (const char* made = mkdtemp(pattern))
            s_folder = made;
    }
    static void TearDownTestSuite()
    {
        if (!s_folder.empty())
            fs::remove_all(s_folder);
        // Cleared so the static holds no path to a folder that has been removed.
        s_folder.clear();
    }
    void SetUp() override
    {
        if (s_folder.empty())
            GTEST_SKIP() << "sox is not installed";
    }

    // Writes a file at 31250 Hz, 0.05 s, without dither, so that depths compare closely.
    // `channels` lists one synth per channel.
    static std::string make(const std::string& name, const std::string& format, const std::string& channels, int count)
    {
        const std::string path = s_folder + "/" + name;
        // -n gives sox no input file, so the synth effect makes the signal; `count` must equal the
        // number of synths listed in `channels`, one per channel.
        const std::string command = "sox -D -n -r 31250 " + format + " -c " + std::to_string(count) + " " + path
            + " synth 0.05 " + channels + " gain -1 2>/dev/null";
        // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions
        // returning void.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    static std::vector<int> words(const std::string& path, int mode)
    {
        Wave wave;
        // Non-fatal for the same reason; a failed load still returns whatever words the Wave
        // holds, so the caller's comparisons report it as well.
        EXPECT_TRUE(wave.load(path, mode)) << path;
        EXPECT_EQ(wave.m_rate_u32, 31250u) << path;
        return std::vector<int>(wave.m_samples_ai16.begin(), wave.m_samples_ai16.end());
    }

    static std::string s_folder;
};

std::string SoxFiles::s_folder;

const char* const kSine = "sine 440";
const char* const kSquare = "square 220";

// Sizes are checked first so that indexing b stays in range; the first frame off by more than the
// tolerance ends the test.
void expectClose(const std::vector<int>& a, const std::vector<int>& b, int tolerance, const std::string& what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], tolerance) << what << " frame " << i;
}

TEST_F(SoxFiles, MonoFilesOfEveryDepthGiveTheSameWave)
{
    const std::vector<int> w16 = words(make("m16.wav", "-b 16", kSine, 1), 0);
    // 0.05 s × 31250 Hz is 1562.5 frames, so sox may write either 1562 or 1563.
    ASSERT_GE(w16.size(), 1562u); // 0.05 s at 31250 Hz
    ASSERT_LE(w16.size(), 1563u);
    // Starting low at 4095 and high at 0, the two ends of the 12-bit range, lets any word lower or
    // raise them.
    int low = 4095, high = 0;
    for (int w : w16) {
        low = std::min(low, w);
        high = std::max(high, w);
    }
    // At -1 dB the peak is about 0.891 of full scale, roughly 2048 ± 1825, i.e. 223 to 3873, which
    // the bounds of 300 and 3800 bracket.
    EXPECT_LT(low, 300) << "a sine at -1 dB swings nearly over the whole range";
    EXPECT_GT(high, 3800);
    // A 24-bit file only adds precision below the 12 bits, so its words match within 1; an 8-bit
    // file has 256 levels, 16 words apart.
    expectClose(words(make("m24.wav", "-b 24", kSine, 1), 0), w16, 1, "24 bit");
    expectClose(words(make("m8.wav", "-b 8", kSine, 1), 0), w16, 16, "8 bit");
}

TEST_F(SoxFiles, ChannelModesPickOrMergeTheChannels)
{
    for (const char* format : { "-b 8", "-b 16", "-b 24" }) {
        // substr(3) turns "-b 16" into "16", so the files of each depth get names of their own.
        const std::string tag = std::string(format).substr(3);
        const std::vector<int> left = words(make("l" + tag + ".wav", format, kSine, 1), 0);
        const std::vector<int> right = words(make("r" + tag + ".wav", format, kSquare, 1), 0);
        const std::string stereo = make("s" + tag + ".wav", format, std::string(kSine) + " " + kSquare, 2);
        // Mode 1 yields the first channel alone and mode 2 the second, each equal word for word to
        // the matching mono file.
        EXPECT_EQ(words(stereo, 1), left) << format;
        EXPECT_EQ(words(stereo, 2), right) << format;
        // The average of the samples, within one step of the words (16 for 8-bit files).
        const std::vector<int> merged = words(stereo, 0);
        const int step = tag == "8" ? 16 : 1;
        ASSERT_EQ(merged.size(), left.size());
        for (size_t i = 0; i < merged.size(); ++i)
            ASSERT_NEAR(merged[i], (left[i] + right[i]) / 2, step) << format << " frame " << i;
        // Three channels are written with the extensible format; the first two are read.
        const std::string three
            = make("t" + tag + ".wav", format, std::string(kSine) + " " + kSquare + " sine 1000", 3);
        // The third synth must not change either of the two channels picked.
        EXPECT_EQ(words(three, 1), left) << format;
        EXPECT_EQ(words(three, 2), right) << format;
    }
}

TEST_F(SoxFiles, FloatFilesGiveNoWordsAndALogLine)
{
    Recorder recorder;
    const std::string path = make("f32.wav", "-e floating-point -b 32", kSine, 1);
    Wave wave;
    ASSERT_TRUE(wave.load(path, 0));
    EXPECT_EQ(wave.m_count_u32, 0u);
    // The Recorder catches the line the reader logs when it refuses the depth.
    EXPECT_TRUE(recorder.hasLine("Wave::load(" + path + "): 32 bits per sample cannot be read"));
}

TEST_F(SoxFiles, ALoopAppendedToARealFileIsRead)
{
    const std::string path = make("loop.wav", "-b 16", kSine, 1);
    {
        // File type 1 is read back as Alternating, with the loop points 100 and 1200 taken as
        // written.
        const Bytes smpl = chunk("smpl", smplBody(1, 100, 1200));
        // Appending leaves sox's RIFF size unchanged, so the smpl chunk lies past the end the RIFF
        // header declares.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(smpl.data()), std::streamsize(smpl.size()));
    }
    Wave wave;
    ASSERT_TRUE(wave.load(path, 0));
    EXPECT_GE(wave.m_count_u32, 1562u);
    EXPECT_EQ(wave.m_loop_type_u32, uint32_t(WaveLoopType::Alternating));
    EXPECT_EQ(wave.m_loop_start_u32, 100u);
    EXPECT_EQ(wave.m_loop_end_u32, 1200u);
}

TEST_F(SoxFiles, OurOwnImageIsAWaveThatSoxReads)
{
    // 3125 frames is 0.1 s at 31250 Hz; (i × 37) mod 4096 keeps each word inside 12 bits while
    // varying it.
    std::vector<uint16_t> in(3125);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint16_t((i * 37) % 4096);
    Wave writer(31250, uint32_t(in.size()), in.data());
    writer.setLoopType(WaveLoopType::Forward);
    const std::string path = s_folder + "/ours.wav";
    {
        std::ofstream out(path, std::ios::binary);
        // Only the first m_image_length_u32 bytes form the file; the buffer may hold more.
        out.write(reinterpret_cast<const char*>(writer.m_image_au8.data()), writer.m_image_length_u32);
    }
    // sox converts it to 8-bit mono; its length and rate must come out unchanged.
    const std::string copy = s_folder + "/ours8.wav";
    // Converting to 8 bits makes sox parse the whole image; the reader then checks that the frame
    // count and rate came through.
    ASSERT_EQ(std::system(("sox -D " + path + " -b 8 " + copy + " 2>/dev/null").c_str()), 0);
    Wave reader;
    ASSERT_TRUE(reader.load(copy, 0));
    EXPECT_EQ(reader.m_count_u32, in.size());
    EXPECT_EQ(reader.m_rate_u32, 31250u);
}

} // namespace

/*
 * Checks the wave reader and writer on byte images built with the helpers of WaveBytes.h. Two
 * parameterized tables feed loadBytes: one maps frames of each depth, channel count and mode to
 * 12-bit words, the other walks chunk layouts, loops and damaged sizes, comparing counts, loop
 * fields and the log lines a Recorder catches. Further tests cover the error strings, truncation
 * at every byte, the frame cap, files on disk followed by sparse zero tails, and reloads over an
 * earlier load. The writer tests compare the built image byte for byte and read it back through
 * loadBytes.
 */
#include "samples/Wave.h"
#include "WaveBytes.h"
#include "instrument/TempFolder.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes only the first m_count_u32 words, so a table compares against exactly the frames that were
// read.
std::vector<int> wordsOf(const Wave& wave)
{
    return std::vector<int>(wave.m_samples_ai16.begin(), wave.m_samples_ai16.begin() + wave.m_count_u32);
}

// Every load is named "t.wav", the name the expected log lines quote; it also checks that the
// words vector holds exactly m_count_u32 entries.
Wave loaded(const Bytes& file, int mode = 0)
{
    Wave wave;
    EXPECT_TRUE(wave.loadBytes(file.data(), file.size(), mode, "t.wav"));
    EXPECT_EQ(wave.m_samples_ai16.size(), wave.m_count_u32);
    return wave;
}

// ---- conversion of frames to 12-bit words ----

struct Conversion {
    const char* name;
    unsigned bits, channels;
    // 0 merges the first two channels, 1 takes the first and 2 the second, as the table's rows
    // show.
    int mode;
    Bytes data;
    // The expected 12-bit words, one per frame.
    std::vector<int> words;
};

// Gives gtest the row's name whenever a failing parameter is printed.
void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

class WaveConversion : public ::testing::TestWithParam<Conversion> { };

TEST_P(WaveConversion, FramesBecomeWords)
{
    const Conversion& c = GetParam();
    const Wave wave = loaded(simpleWav(c.channels, c.bits, c.data), c.mode);
    EXPECT_EQ(wordsOf(wave), c.words);
    EXPECT_EQ(wave.m_rate_u32, 31250u);
    EXPECT_EQ(wave.m_loop_end_u32, c.words.size()) << "no smpl: the loop ends at the last frame";
    EXPECT_EQ(wave.m_loop_type_u32, uint32_t(WaveLoopType::None));
}

// The words follow from the rows: 8-bit bytes become byte × 16 (128 → 2048, 255 → 4080); 16-bit
// samples become (s + 32768) >> 4, so 32767 → 4095, -1 → 2047 and 100 → 2054; a merge halves the
// sum first, so 0 and 255 give 127 → 2032. For Mono24 the bytes FF 12 34 keep 0x3412 = 13330, and
// 46098 >> 4 = 2881. In Three16Merge the third channel is skipped: (160 + 320) / 2 = 240 → 2063.
const Conversion kConversions[] = {
    { "Mono8", 8, 1, 2, samples(8, { 0, 128, 255 }), { 0, 2048, 4080 } },
    { "Stereo8Merge", 8, 2, 0, samples(8, { 0, 255, 10, 11 }), { 127 * 16, 10 * 16 } },
    { "Stereo8Left", 8, 2, 1, samples(8, { 0, 255, 10, 11 }), { 0, 160 } },
    { "Stereo8Right", 8, 2, 2, samples(8, { 0, 255, 10, 11 }), { 4080, 176 } },
    { "Mono16", 16, 1, 1, samples(16, { -32768, 0, 32767, -1 }), { 0, 2048, 4095, 2047 } },
    // Halving rounds down: -1.5 becomes -2.
    { "Stereo16Merge", 16, 2, 0, samples(16, { -1, -2, 1, 2, -32768, -32767 }), { 2047, 2048, 0 } },
    { "Stereo16Left", 16, 2, 1, samples(16, { 100, -100 }), { 2054 } },
    { "Stereo16Right", 16, 2, 2, samples(16, { 100, -100 }), { 2041 } },
    // 24 bit: the low byte is dropped, the upper two bytes are a signed 16-bit sample.
    { "Mono24", 24, 1, 0, Bytes { 0xFF, 0x12, 0x34, 0x00, 0x00, 0x80 }, { 2881, 0 } },
    { "Stereo24Merge", 24, 2, 0, samples(24, { -256, -512 }), { 2047 } },
    { "Stereo24Left", 24, 2, 1, samples(24, { 0x7FFFFF, -0x800000 }), { 4095 } },
    { "Stereo24Right", 24, 2, 2, samples(24, { 0x7FFFFF, -0x800000 }), { 0 } },
    // More than two channels step by whole frames and use the first two.
    { "Three16Merge", 16, 3, 0, samples(16, { 160, 320, 32767, -160, -320, 32767 }), { 2063, 2033 } },
    { "Three16Right", 16, 3, 2, samples(16, { 160, 320, 32767, -160, -320, 32767 }), { 2068, 2028 } },
    { "Four8Left", 8, 4, 1, samples(8, { 1, 2, 3, 4, 5, 6, 7, 8 }), { 16, 80 } },
};

// The fourth argument names each instantiated test after its row, e.g.
// Table/WaveConversion.FramesBecomeWords/Mono8.
INSTANTIATE_TEST_SUITE_P(Table, WaveConversion, ::testing::ValuesIn(kConversions),
    [](const ::testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

// ---- chunk walk, loops and damaged files ----

struct Layout {
    const char* name;
    Bytes file;
    // The frames expected; for rows with 0 the loop points are not checked.
    uint32_t count;
    uint32_t loopStart, loopEnd;
    WaveLoopType loopType;
    const char* logLine = nullptr; // nullptr: nothing logged
};

void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

class WaveLayout : public ::testing::TestWithParam<Layout> { };

TEST_P(WaveLayout, IsReadAsExpected)
{
    const Layout& c = GetParam();
    Recorder recorder;
    // The Recorder exists before the load, so it catches whatever loadBytes logs.
    const Wave wave = loaded(c.file);
    EXPECT_EQ(wave.m_count_u32, c.count);
    EXPECT_EQ(wave.m_loop_type_u32, uint32_t(c.loopType));
    if (c.count) {
        EXPECT_EQ(wave.m_loop_start_u32, c.loopStart);
        EXPECT_EQ(wave.m_loop_end_u32, c.loopEnd);
    }
    const std::vector<std::string> expected
        = c.logLine ? std::vector<std::string> { c.logLine } : std::vector<std::string> {};
    // Comparing the whole list checks both that the expected line appears and that nothing else
    // was logged.
    EXPECT_EQ(recorder.lines(), expected);
}

// A 16-bit mono format chunk at 31250 Hz; kData4 below holds four silent frames in 8 bytes.
const Bytes kFmt = chunk("fmt ", fmtBody(1, 31250, 16));
const Bytes kData4 = chunk("data", samples(16, { 0, 0, 0, 0 }));

// The bytes are appended after the RIFF chunk, outside the size its header declares.
Bytes withTail(Bytes file, const Bytes& tail)
{
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
}

// Reading the rows: smplBody's file types 0, 1 and 2 come back as Forward, Alternating and
// Backward, 7 as None; a smpl with no loops leaves the loop from 0 to the frame count.
// OddChunkPadded writes 4 body bytes but declares 3. DataLongerThanFile declares 2000 bytes, so
// the loop ends at 1000 frames though only 3 are present; DataHalfAFrameShort declares 12 bytes, 3
// stereo frames of 4, but holds 10, so 2 whole frames are read; DataSizeHuge's 0xFFFFFFFF halves
// to 0x7FFFFFFF.
const Layout kLayouts[] = {
    { "SmplForward", riff({ kFmt, kData4, chunk("smpl", smplBody(0, 1, 3)) }), 4, 1, 3, WaveLoopType::Forward },
    { "SmplAlternating", riff({ kFmt, kData4, chunk("smpl", smplBody(1, 0, 2)) }), 4, 0, 2, WaveLoopType::Alternating },
    { "SmplBackward", riff({ kFmt, kData4, chunk("smpl", smplBody(2, 2, 4)) }), 4, 2, 4, WaveLoopType::Backward },
    { "SmplUnknownType", riff({ kFmt, kData4, chunk("smpl", smplBody(7, 2, 3)) }), 4, 2, 3, WaveLoopType::None },
    { "SmplNoLoops", riff({ kFmt, kData4, chunk("smpl", smplBody(0, 1, 2, 0)) }), 4, 0, 4, WaveLoopType::None },
    // Loop points are taken as they stand, even past the frames.
    { "SmplPastEnd", riff({ kFmt, kData4, chunk("smpl", smplBody(0, 9, 99)) }), 4, 9, 99, WaveLoopType::Forward },
    { "ChunkBeforeSmpl", riff({ kFmt, kData4, chunk("cue ", Bytes(6, 1)), chunk("smpl", smplBody(0, 1, 2)) }), 4, 1, 2,
        WaveLoopType::Forward },
    { "ListBeforeFmtAndData", riff({ chunk("LIST", Bytes(10, 'x')), kFmt, chunk("LIST", Bytes(30, 'y')), kData4 }), 4,
        0, 4, WaveLoopType::None },
    // No pad byte is skipped after an odd chunk: without one the walk finds "data"...
    { "OddChunkUnpadded", riff({ kFmt, chunk("junk", Bytes(3, 0)), kData4 }), 4, 0, 4, WaveLoopType::None },
    // ...with one it reads out of step and finds no "data".
    { "OddChunkPadded", riff({ kFmt, chunk("junk", Bytes(4, 0), 3), kData4 }), 0, 0, 0, WaveLoopType::None },
    { "Fmt18", riff({ chunk("fmt ", fmtBody(1, 31250, 16, 2)), kData4 }), 4, 0, 4, WaveLoopType::None },
    { "Fmt40", riff({ chunk("fmt ", fmtBody(1, 31250, 16, 24)), kData4 }), 4, 0, 4, WaveLoopType::None },
    // A "fmt " that claims 14 bytes is still read as 16 and nothing is skipped after it.
    { "FmtClaims14", riff({ chunk("fmt ", fmtBody(1, 31250, 16), 14), kData4 }), 4, 0, 4, WaveLoopType::None },
    { "NotRiff", Bytes { 'R', 'I', 'F', 'X', 0, 0, 0, 0 }, 0, 0, 0, WaveLoopType::None,
        "Wave::load(t.wav) is no wave file" },
    { "Empty", Bytes {}, 0, 0, 0, WaveLoopType::None, "Wave::load(t.wav) is no wave file" },
    { "RiffButNotWave", withTail(Bytes { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' ' }, kFmt), 0, 0, 0,
        WaveLoopType::None },
    { "NoFmt", riff({ kData4 }), 0, 0, 0, WaveLoopType::None },
    { "NoData", riff({ kFmt, chunk("smpl", smplBody(0, 1, 2)) }), 0, 0, 0, WaveLoopType::None },
    { "DataBeforeFmt", riff({ kData4, kFmt }), 0, 0, 0, WaveLoopType::None },
    { "NoChannels", riff({ chunk("fmt ", fmtBody(0, 31250, 16)), kData4 }), 0, 0, 0, WaveLoopType::None },
    { "FourBits", riff({ chunk("fmt ", fmtBody(1, 31250, 4)), kData4 }), 0, 0, 0, WaveLoopType::None },
    { "TwelveBits", riff({ chunk("fmt ", fmtBody(1, 31250, 12)), kData4 }), 0, 0, 0, WaveLoopType::None,
        "Wave::load(t.wav): 12 bits per sample cannot be read" },
    { "ThirtyTwoBits", riff({ chunk("fmt ", fmtBody(1, 31250, 32)), kData4 }), 0, 0, 0, WaveLoopType::None,
        "Wave::load(t.wav): 32 bits per sample cannot be read" },
    // Sizes that lie.
    { "DataLongerThanFile", riff({ kFmt, chunk("data", samples(16, { 1, 2, 3 }), 2000) }), 3, 0, 1000,
        WaveLoopType::None },
    { "DataHalfAFrameShort", riff({ chunk("fmt ", fmtBody(2, 31250, 16)), chunk("data", Bytes(10, 0), 12) }), 2, 0, 3,
        WaveLoopType::None },
    { "DataSizeHuge", riff({ kFmt, chunk("data", samples(16, { 1, 2 }), 0xFFFFFFFF) }), 2, 0, 0x7FFFFFFF,
        WaveLoopType::None },
    { "ChunkPastEndBeforeData", riff({ kFmt, chunk("LIST", Bytes(8, 0), 0xFFFFFFF0), kData4 }), 0, 0, 0,
        WaveLoopType::None },
    { "ChunkPastEndBeforeFmt", riff({ chunk("LIST", Bytes(8, 0), 0x7FFFFFFF), kFmt, kData4 }), 0, 0, 0,
        WaveLoopType::None },
    { "FmtSizeHuge", riff({ chunk("fmt ", fmtBody(1, 31250, 16), 0xFFFFFFFF), kData4 }), 0, 0, 0, WaveLoopType::None },
    { "ChunkPastEndBeforeSmpl",
        riff({ kFmt, kData4, chunk("junk", Bytes(2, 0), 0xFFFFFF00), chunk("smpl", smplBody(0, 1, 2)) }), 4, 0, 4,
        WaveLoopType::None },
    { "SmplCutInsideLoop", withTail(riff({ kFmt, kData4 }), Bytes { 's', 'm', 'p', 'l', 60, 0, 0, 0 }), 4, 0, 4,
        WaveLoopType::None },
};

// Named after each row, as the conversion table is.
INSTANTIATE_TEST_SUITE_P(Table, WaveLayout, ::testing::ValuesIn(kLayouts),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// A file that gives no frames says why, in words a message box can show after the file's name.
TEST(WaveReader, SaysWhyAFileGaveNoFrames)
{
    // An empty reason marks the one file that reads well.
    const struct {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        { "a wave", riff({ kFmt, kData4 }), "" },
        { "an empty file", Bytes {}, "the file is empty" },
        { "a text", Bytes { 'h', 'e', 'l', 'l', 'o', '\n' }, "it is no WAV file" },
        { "a RIFF file of another form", withTail(Bytes { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' ' }, kFmt),
            "it is no WAV file" },
        { "no format chunk", riff({ kData4 }), "it has no format chunk" },
        { "a format chunk cut short", withTail(riff({}), Bytes { 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0 }),
            "its format chunk is cut short" },
        { "no data chunk", riff({ kFmt }), "it holds no sample data" },
        { "no channel", riff({ chunk("fmt ", fmtBody(0, 31250, 16)), kData4 }), "its format names no channel" },
        { "12 bits", riff({ chunk("fmt ", fmtBody(1, 31250, 12)), kData4 }), "its 12 bits per sample cannot be read" },
        { "an empty data chunk", riff({ kFmt, chunk("data", Bytes {}) }), "it holds no sample frames" },
    };
    // Each case gets its own Recorder, so whatever its load logs stays with that case.
    for (const auto& c : cases) {
        Recorder recorder;
        const Wave wave = loaded(c.file);
        EXPECT_EQ(wave.m_error_str, c.reason) << c.what;
        // Frames come back exactly when no reason is given; a reason and a nonzero count never go
        // together.
        EXPECT_EQ(wave.m_count_u32 == 0, *c.reason != 0) << c.what;
    }
    Wave wave;
    // Unlike loadBytes in these tests, load returns false, here because the file cannot be opened.
    EXPECT_FALSE(wave.load("/nonexistent/t.wav", 0));
    EXPECT_EQ(wave.m_error_str, "it cannot be opened");
    // A good read after a bad one says nothing.
    EXPECT_TRUE(wave.loadBytes(riff({ kFmt, kData4 }).data(), riff({ kFmt, kData4 }).size(), 0, "t.wav"));
    // The good load clears m_error_str rather than keeping the failed one's reason.
    EXPECT_EQ(wave.m_error_str, "");
}

TEST(WaveReader, TruncationAtEveryByteNeverReadsPastTheEnd)
{
    // Fifty stereo frames, the left channel rising from -25000 by 1000 and the right falling from
    // 25000, so every frame differs from its neighbours.
    Bytes data;
    for (int i = 0; i < 50; ++i) {
        put16(data, uint32_t(i * 1000 - 25000));
        put16(data, uint32_t(25000 - i * 1000));
    }
    // An odd 7-byte LIST before a 40-byte fmt, and a one-loop smpl after the data, put chunk edges
    // at many offsets that the cuts below pass through.
    const Bytes full = riff({ chunk("LIST", Bytes(7, 'l')), chunk("fmt ", fmtBody(2, 41667, 16, 24)),
        chunk("data", data), chunk("smpl", smplBody(1, 5, 40)) });
    const Wave whole = loaded(full);
    ASSERT_EQ(whole.m_count_u32, 50u);
    ASSERT_EQ(whole.m_loop_type_u32, uint32_t(WaveLoopType::Alternating));
    // Each prefix, from empty up to one byte short, must load without failing, give no more frames
    // than the whole and the same words for the frames it gives.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        // A copy of exactly `cut` bytes, so that a read past the end is caught by the sanitizer.
        const Bytes part(full.begin(), full.begin() + cut);
        Wave wave;
        ASSERT_TRUE(wave.loadBytes(part.data(), part.size(), 0, "cut"));
        ASSERT_LE(wave.m_count_u32, 50u) << cut;
        ASSERT_EQ(wave.m_samples_ai16.size(), wave.m_count_u32);
        for (uint32_t i = 0; i < wave.m_count_u32; ++i)
            ASSERT_EQ(wave.m_samples_ai16[i], whole.m_samples_ai16[i]) << cut;
        // The last 24 bytes are the smpl chunk's single loop record, six 32-bit fields; a cut
        // before it leaves no loop to read.
        if (cut < full.size() - 24) { // the loop's end is not there yet
            ASSERT_EQ(wave.m_loop_type_u32, uint32_t(WaveLoopType::None)) << cut;
        }
    }
}

TEST(WaveReader, ReadsAtMostTheFrameCapAndSearchesSmplFromThere)
{
    // 3,000,000 bytes of 16-bit mono: 1,500,000 frames declared, 1,052,672 read. A "smpl" chunk
    // laid right where the reading stops, inside the data, is the one found.
    Bytes data(3000000, 0);
    Bytes inside = chunk("smpl", smplBody(2, 7, 8));
    // The 68-byte chunk (8 of header, 28 fixed, 8 of counts, 24 of loop) is copied to byte 2 ×
    // kMaxFrames of the data, the first byte after the frames read.
    std::memcpy(data.data() + 2 * size_t(Wave::kMaxFrames), inside.data(), inside.size());
    const Wave wave = loaded(riff({ kFmt, chunk("data", data) }));
    EXPECT_EQ(wave.m_count_u32, 1052672u);
    EXPECT_EQ(wave.m_loop_type_u32, uint32_t(WaveLoopType::Backward));
    EXPECT_EQ(wave.m_loop_start_u32, 7u);

    // Spoiling the first byte of the tag leaves no smpl chunk at that spot.
    data[2 * size_t(Wave::kMaxFrames)] = 'x'; // no smpl there any more
    const Wave plain = loaded(riff({ kFmt, chunk("data", data) }));
    EXPECT_EQ(plain.m_count_u32, 1052672u);
    // The loop end still comes from the declared data size, 3,000,000 bytes / 2 per frame =
    // 1,500,000, not from the frames read.
    EXPECT_EQ(plain.m_loop_end_u32, 1500000u);
    EXPECT_EQ(plain.m_loop_type_u32, uint32_t(WaveLoopType::None));
}

// A file followed by a long tail of zero bytes is decided from its chunks: the walks end with the
// RIFF chunk (a 3 GiB tail is never walked), go on past it only over named chunks (a loop chunk
// appended without mending the RIFF size), and where the RIFF size cannot be right they end at the
// zeros.
TEST(WaveReader, AFileWithATailOfZerosIsDecidedFromItsChunks)
{
    const Bytes data = chunk("data", samples(16, { 100, -200, 300, -400, 500, -600 }));
    const Bytes loop = chunk("smpl", smplBody(0, 1, 5));
    Bytes unsized = riff({ kFmt, data });
    // Bytes 4 to 7 hold the RIFF size.
    unsized[4] = unsized[5] = unsized[6] = unsized[7] = 0xFF; // the size of a file never finished
    // 3 GiB for the tails of files whose RIFF size is right, 64 MiB for the unsized one;
    // writeWithZeroTail leaves each as a hole, not as written data.
    const uint64_t kHuge = uint64_t(3) << 30, kLarge = uint64_t(64) << 20;
    const struct {
        const char* what;
        Bytes file;
        uint64_t tail;
        WaveLoopType loopType;
    } cases[] = {
        { "a wave with a loop", riff({ kFmt, data, loop }), kHuge, WaveLoopType::Forward },
        { "a wave without a loop", riff({ kFmt, data }), kHuge, WaveLoopType::None },
        { "a loop appended after the RIFF chunk", withTail(riff({ kFmt, data }), loop), kHuge, WaveLoopType::Forward },
        { "a RIFF size past the end of the file", unsized, kLarge, WaveLoopType::None },
    };
    // The words the same chunks give from memory, with no tail.
    const Wave expected = loaded(riff({ kFmt, data, loop }));
    TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.path("tail.wav");
        // Each case rewrites the file at the same path.
        ASSERT_TRUE(writeWithZeroTail(path, c.file, c.tail)) << c.what;
        Wave wave;
        ASSERT_TRUE(wave.load(path, 0)) << c.what;
        EXPECT_EQ(wave.m_error_str, "") << c.what;
        EXPECT_EQ(wordsOf(wave), wordsOf(expected)) << c.what;
        EXPECT_EQ(wave.m_loop_type_u32, uint32_t(c.loopType)) << c.what;
        if (c.loopType != WaveLoopType::None) {
            EXPECT_EQ(wave.m_loop_start_u32, 1u) << c.what;
            EXPECT_EQ(wave.m_loop_end_u32, 5u) << c.what;
        }
    }
    // Zeros before the format chunk, inside an unsized RIFF chunk: no format chunk, said at once.
    const std::string path = folder.path("zeros.wav");
    // Only the 12-byte RIFF header with size 0xFFFFFFFF, then 64 MiB of zeros.
    ASSERT_TRUE(writeWithZeroTail(path, { 'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E' }, kLarge));
    Wave wave;
    ASSERT_TRUE(wave.load(path, 0));
    EXPECT_EQ(wave.m_error_str, "it has no format chunk");
}

// A file whose RIFF size gives no end (0 or 0xFFFFFFFF, as an unfinished recording leaves it) and
// that is followed by zeros: its chunks are read up to the zeros and no further, so the load reads
// about what the chunks hold, not the tail.
TEST(WaveReader, AnUnsizedFileIsReadUpToTheZerosAfterItsChunks)
{
    const Bytes data = chunk("data", samples(16, { 100, -200, 300, -400, 500, -600 }));
    const Wave expected = loaded(riff({ kFmt, data }));
    const struct {
        const char* what;
        Bytes file;
        WaveLoopType loopType;
        const char* error;
    } cases[] = {
        // The search for a loop chunk ends at the zeros.
        { "no loop", riff({ kFmt, data }), WaveLoopType::None, "" },
        { "a loop before the zeros", riff({ kFmt, data, chunk("smpl", smplBody(2, 1, 5)) }), WaveLoopType::Backward,
            "" },
        { "a chunk after the loop",
            riff({ kFmt, data, chunk("smpl", smplBody(2, 1, 5)), chunk("LIST", Bytes(9, 'x')) }),
            WaveLoopType::Backward, "" },
        // Zeros where the format chunk should be: none, said at once.
        { "no format chunk", riff({}), WaveLoopType::None, "it has no format chunk" },
    };
    TempFolder folder;
    for (const auto& c : cases) {
        // Both sizes that give no end are tried for every case.
        for (const uint32_t size : { 0u, 0xFFFFFFFFu }) {
            SCOPED_TRACE(std::string(c.what) + ", RIFF size " + std::to_string(size));
            const std::string path = folder.path("unsized.wav");
            // A 256 MiB hole follows the chunks.
            ASSERT_TRUE(writeWithZeroTail(path, withRiffSize(c.file, size), uint64_t(256) << 20));
            Wave wave;
            const uint64_t before = bytesReadSoFar();
            ASSERT_TRUE(wave.load(path, 0));
            // Less than 1 MiB of rchar growth against a 256 MiB tail shows the load stopped at the
            // zeros rather than reading through them.
            EXPECT_LT(bytesReadSoFar() - before, uint64_t(1) << 20) << "the zeros after the chunks are not read";
            EXPECT_EQ(wave.m_loop_type_u32, uint32_t(c.loopType));
            EXPECT_EQ(wave.m_error_str, c.error);
            // Words are compared only when the case expects a good read.
            if (*c.error == 0) {
                EXPECT_EQ(wordsOf(wave), wordsOf(expected));
            }
        }
    }
}

TEST(WaveReader, ALoadReplacesTheWordsOfTheLastOne)
{
    Wave wave;
    // Three frames with a forward loop from 1 to 2, so the next load has words and loop fields to
    // clear.
    const Bytes first = simpleWav(1, 16, samples(16, { 1, 2, 3 }), smplBody(0, 1, 2));
    ASSERT_TRUE(wave.loadBytes(first.data(), first.size(), 0, "a"));
    ASSERT_EQ(wave.m_count_u32, 3u);
    // A format chunk with no data gives no frames.
    const Bytes second = riff({ kFmt });
    ASSERT_TRUE(wave.loadBytes(second.data(), second.size(), 0, "b"));
    EXPECT_EQ(wave.m_count_u32, 0u);
    EXPECT_TRUE(wave.m_samples_ai16.empty());
    // The loop start of the first file does not survive the second load.
    EXPECT_EQ(wave.m_loop_start_u32, 0u);
    EXPECT_EQ(wave.m_loop_type_u32, uint32_t(WaveLoopType::None));
}

TEST(WaveReader, AFileThatCannotBeOpenedChangesNothing)
{
    Wave wave;
    const Bytes file = simpleWav(1, 8, samples(8, { 9 }));
    ASSERT_TRUE(wave.loadBytes(file.data(), file.size(), 0, "a"));
    EXPECT_FALSE(wave.load("/nonexistent/folder/x.wav", 0));
    // The 8-bit byte 9 became 9 × 16 = 144 in the first load and is still there after the failed
    // open.
    EXPECT_EQ(wordsOf(wave), std::vector<int> { 144 });
}

// ---- writer ----

TEST(WaveWriter, BuildsA16BitMonoImage)
{
    const uint16_t words[] = { 0, 2048, 4095 };
    // Words map to samples as (w - 2048) × 16: 0 → -32768, 2048 → 0, 4095 → 2047 × 16 = 32752.
    const Wave wave(15625, 3, words);
    EXPECT_EQ(std::vector<int>(wave.m_samples_ai16.begin(), wave.m_samples_ai16.end()),
        (std::vector<int> { -32768, 0, 32752 }));
    Bytes expected;
    putTag(expected, "RIFF");
    // RIFF size 42: 4 for "WAVE", 24 for the fmt chunk and 8 + 6 for the data chunk; the whole
    // image is 8 bytes more, 50.
    put32(expected, 42);
    putTag(expected, "WAVE");
    putTag(expected, "fmt ");
    put32(expected, 16);
    put16(expected, 1);
    put16(expected, 1);
    put32(expected, 15625);
    // Byte rate: 15625 Hz × 2 bytes per frame.
    put32(expected, 31250);
    put16(expected, 2);
    put16(expected, 16);
    putTag(expected, "data");
    put32(expected, 6);
    for (int s : { -32768, 0, 32752 })
        put16(expected, uint32_t(s));
    ASSERT_EQ(wave.m_image_length_u32, expected.size());
    // Only the first m_image_length_u32 bytes are compared; the buffer may be longer.
    EXPECT_EQ(Bytes(wave.m_image_au8.begin(), wave.m_image_au8.begin() + wave.m_image_length_u32), expected);
}

TEST(WaveWriter, ImageLengthsAndRiffSizes)
{
    std::vector<uint16_t> words(1000, 0x800);
    Wave wave(31250, 1000, words.data());
    auto riffSize = [&] {
        const uint8_t* p = wave.m_image_au8.data() + 4;
        return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
    };
    // 44 header bytes + 1000 × 2 = 2044; the RIFF size leaves out its own 8-byte header, giving
    // 2036.
    EXPECT_EQ(wave.m_image_length_u32, 2044u);
    EXPECT_EQ(riffSize(), 2036u);
    // setLoopType rebuilds the image: with a loop a 68-byte smpl chunk follows the data, 2044 + 68
    // = 2112.
    wave.setLoopType(WaveLoopType::Forward);
    EXPECT_EQ(wave.m_image_length_u32, 2112u);
    EXPECT_EQ(riffSize(), 2104u);
    // The buffer has room for the header and smpl chunk together, 44 + 68 = 112 bytes beyond the
    // samples.
    EXPECT_GE(wave.m_image_au8.size(), 2u * 1000 + 112);
    wave.setLoopType(WaveLoopType::None);
    // Turning the loop off drops the smpl chunk again.
    EXPECT_EQ(wave.m_image_length_u32, 2044u);
}

TEST(WaveWriter, LoopsAreWrittenInFileCodingAndReadBack)
{
    struct Case {
        WaveLoopType type;
        uint8_t fileCode;
    };
    std::vector<uint16_t> words(4096);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(i);
    for (const Case& c : { Case { WaveLoopType::Forward, 0 }, Case { WaveLoopType::Alternating, 1 },
             Case { WaveLoopType::Backward, 2 } }) {
        Wave writer(41667, 4096, words.data());
        writer.setLoopStart(100);
        writer.setLoopEnd(4000);
        writer.setLoopType(c.type);
        // p is where the smpl chunk starts, right after 44 header bytes and 8192 data bytes.
        const size_t p = 44 + 2 * 4096;
        // Offset 48 is the loop's type field: 8 of chunk header, 28 fixed bytes, 8 of loop count
        // and sampler data, then 4 of cue id.
        EXPECT_EQ(writer.m_image_au8[p + 48], c.fileCode);
        EXPECT_EQ(0, std::memcmp(writer.m_image_au8.data() + p, "smpl", 4));

        Wave reader;
        ASSERT_TRUE(reader.loadBytes(writer.m_image_au8.data(), writer.m_image_length_u32, 0, "w"));
        EXPECT_EQ(reader.m_rate_u32, 41667u);
        EXPECT_EQ(reader.m_loop_type_u32, uint32_t(c.type));
        EXPECT_EQ(reader.m_loop_start_u32, 100u);
        EXPECT_EQ(reader.m_loop_end_u32, 4000u);
        // Every 12-bit word survives writing and reading.
        EXPECT_EQ(std::vector<int>(reader.m_samples_ai16.begin(), reader.m_samples_ai16.end()),
            std::vector<int>(words.begin(), words.end()));
    }
}

} // namespace

// The import core: roads from WAV and SoundFont files, channel choice, normalising, trim point
// snapping, the store into one slot or a pair, and the loads that clear instead of keeping stale
// audio.

#include "samples/SampleImporter.h"
#include "SoundFontBytes.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MemoryImageOps.h"
#include "instrument/TempFolder.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// A 16-bit WAV whose frames hold exactly the given 12-bit words, optionally with a loop.
Bytes wav16(uint32_t rate, const std::vector<std::vector<uint16_t>>& channels, const Bytes& smpl = {})
{
    // Frames interleave one word per channel. Each 12-bit word becomes signed 16-bit as (word -
    // 2048) × 16, so 4095 gives 32752, 0 gives -32768 and 2048 gives 0. This is what lets the
    // importer read back the same words.
    Bytes data;
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (const auto& c : channels)
            put16(data, uint16_t(int16_t((int32_t(c[i]) - 2048) * 16)));
    // The fmt chunk takes its channel count from the number of word lists given, so a list of one
    // makes a mono file.
    const Bytes fmt = chunk("fmt ", fmtBody(unsigned(channels.size()), rate, 16));
    // When a loop body is given, its smpl chunk is placed after the data chunk.
    return smpl.empty() ? riff({ fmt, chunk("data", data) }) : riff({ fmt, chunk("data", data), chunk("smpl", smpl) });
}

// The period is counted in words, so a period of 40 puts the positive peak at word 10 and the
// trough at word 30.
std::vector<uint16_t> sineWords(size_t count, double period, double amplitude)
{
    std::vector<uint16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint16_t(2048 + std::lround(amplitude * std::sin(2 * M_PI * double(i) / period)));
    return out;
}

// Returns the largest distance from 2048 among the first n words. The tests use it to check the
// gain normalising applied.
int peakOf(const uint16_t* w, uint32_t n)
{
    int peak = 0;
    for (uint32_t i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(int(w[i]) - 2048));
    return peak;
}

// Each test gets its own temp folder for the files it writes, a Recorder whose lines the log
// checks read, and a new importer.
class Importer : public ::testing::Test {
protected:
    std::string file(const std::string& name, const Bytes& bytes)
    {
        const std::string path = m_folder.path(name);
        writeBytes(path, bytes);
        return path;
    }
    // Each call builds a new memory, so a store in one case cannot show up in the next.
    std::unique_ptr<InstrumentMemory> memory() { return std::make_unique<InstrumentMemory>(nullptr, nullptr); }

    TempFolder m_folder;
    Recorder m_log;
    SampleImporter m_importer;
};

TEST_F(Importer, ChannelChoiceOfAStereoFileOutsideStereoMode)
{
    const std::vector<uint16_t> up = sineWords(400, 40, 1000);
    std::vector<uint16_t> down(up.size());
    for (size_t i = 0; i < up.size(); ++i)
        down[i] = uint16_t(4096 - up[i]);
    // The first channel in the file, down, is the left one, and up is the right.
    const std::string path = file("pair.wav", wav16(31250, { down, up }));
    m_importer.setTargetRate(31250);
    // Word 10 is a positive peak of `up` (quarter period).
    const struct {
        ImportChannel channel;
        int atPeak;
    } cases[] = { { ImportChannel::Right, 2048 + 2047 }, { ImportChannel::Left, 2048 - 2047 },
        { ImportChannel::Merge, 2048 } };
    for (const auto& c : cases) {
        // With stereo off, only the chosen channel is converted into left().
        ASSERT_TRUE(m_importer.loadWaveFile(path, c.channel, false));
        EXPECT_EQ(m_importer.convertedLength(), 400u);
        EXPECT_NEAR(m_importer.left()[10], c.atPeak, 1) << int(c.channel);
        EXPECT_EQ(m_importer.name(), "pair.wav");
        EXPECT_EQ(m_importer.rootKey(), SampleImporter::kNoRootKey);
    }
    // The "Channel" box reads the same file again.
    ASSERT_TRUE(m_importer.reloadChannel(ImportChannel::Right, false));
    // Right again after Merge: reloadChannel brings back up's peak from the stored path without a
    // new loadWaveFile call.
    EXPECT_NEAR(m_importer.left()[10], 2048 + 2047, 1);
}

TEST_F(Importer, NormalisesBothChannelsTogetherInStereoMode)
{
    // Left peaks at 500, right at 1000: the right reaches full scale, the left half of it. The last
    // four words (a spike) do not count towards the peak but are scaled and clamped.
    std::vector<uint16_t> left = sineWords(1000, 50, 500), right = sineWords(1000, 50, 1000);
    // The spike sits in the last four words, so it does not set the gain. Scaled by the same gain
    // of about 2.047, it is clamped at 4095.
    right[998] = 4095;
    const std::string path = file("st.wav", wav16(31250, { left, right }));
    m_importer.setTargetRate(31250);
    ASSERT_TRUE(m_importer.loadWaveFile(path, ImportChannel::Right, true));
    // Both channels share the gain set by the right's peak of 1000, so the left's 500 lands near
    // 1023.
    EXPECT_EQ(peakOf(m_importer.right(), 996), 2047);
    EXPECT_NEAR(peakOf(m_importer.left(), 996), 1023, 1);
    EXPECT_EQ(m_importer.right()[998], 4095);

    // A one-channel file in stereo mode gives both channels the same words.
    const std::string mono = file("mono.wav", wav16(31250, { left }));
    // A mono file in stereo mode copies its one channel into both, normalised alone to full scale.
    ASSERT_TRUE(m_importer.loadWaveFile(mono, ImportChannel::Right, true));
    EXPECT_TRUE(std::equal(m_importer.left(), m_importer.left() + 1000, m_importer.right()));
    EXPECT_EQ(peakOf(m_importer.left(), 996), 2047);
}

TEST_F(Importer, TrimPointsSnapToWordsNearSilenceOnlyOnSmallSteps)
{
    // Every word sits 152 above the centre, which is not near silence.
    std::vector<uint16_t> words(100, 2200);
    words[5] = 4095; // peak 2047: normalising keeps every other word as it is
    // Words 10 and 11 lie 48 and 52 from the centre, while words 12 and 60 lie only 2 from it. The
    // snapping steps below pass over 10 and 11 and land on 12 and 60.
    words[10] = 2000;
    words[11] = 2100;
    words[12] = 2050;
    words[60] = 2050;
    m_importer.setTargetRate(31250);
    ASSERT_TRUE(m_importer.loadWaveFile(file("trim.wav", wav16(31250, { words })), ImportChannel::Right, false));
    ASSERT_EQ(m_importer.left()[12], 2050);
    m_importer.setLastEnd(100);
    const struct {
        const char* what;
        bool start;
        int32_t value, expected;
    } steps[] = {
        { "a jump is taken as typed", true, 80, 80 },
        { "typed 9", true, 9, 9 },
        { "arrow up from 9 snaps to 12", true, 10, 12 },
        { "typed 99", true, 99, 99 },
        { "typed from 99 to 10 stays", true, 10, 10 },
        { "arrow down from 10 searches down to 0", true, 9, 0 },
        { "end typed onto a word near silence", false, 60, 60 },
        { "end nudged up stays on it", false, 61, 60 },
        { "end nudged down searches down from the word before", false, 59, 12 },
        { "end typed 60", false, 60, 60 },
        { "start typed past the end stops one before it", true, 70, 59 },
        { "end typed below the start stops one after it", false, 30, 60 },
        { "end typed to the full length", false, 100, 100 },
    };
    // The steps run in order, each against the point left by the one before. A change of one is a
    // nudge that searches for a word near silence; any other change is kept as typed. From 10 down
    // to 9, no word from 9 down reaches silence, so the start goes to 0. From 60 down to 59, the
    // search passes 59..13 and stops at word 12.
    for (const auto& s : steps) {
        const int32_t got = s.start ? m_importer.snapStart(s.value) : m_importer.snapEnd(s.value);
        EXPECT_EQ(got, s.expected) << s.what;
    }
    // The start stays at 59 from the step that tried 70 while the end was 60. Moving the end to
    // 100 afterwards does not move it.
    EXPECT_EQ(m_importer.startPoint(), 59);
    EXPECT_EQ(m_importer.endPoint(), 100);
}

TEST_F(Importer, StereoStoreFillsThePairWhicheverRowWasChosen)
{
    // The right channel's period of 60 against the left's 30 makes the two slots' words tell
    // apart.
    const std::vector<uint16_t> left = sineWords(3000, 30, 800), right = sineWords(3000, 60, 800);
    m_importer.setTargetRate(41667);
    ASSERT_TRUE(m_importer.loadWaveFile(file("pair.wav", wav16(41667, { left, right })), ImportChannel::Right, true));
    for (uint8_t k : { uint8_t(10), uint8_t(2) }) {
        auto mem = memory();
        mem->m_options_au8[0] = 1;
        // Both rows 10 and 2 store the same pair. In these tests the pairs are 2 with 10, 3 with
        // 11 and 1 with 9, with the left channel in the lower slot.
        m_importer.store(*mem, k, true);
        // The stored length is the end of the last block the 3000 words reach, not 3000 itself.
        EXPECT_EQ(mem->getSampleLength(2), int32_t(blockEnd(3000))) << int(k);
        EXPECT_TRUE(std::equal(m_importer.left(), m_importer.left() + 3000, mem->m_sample_au16[2])) << int(k);
        EXPECT_TRUE(std::equal(m_importer.right(), m_importer.right() + 3000, mem->m_sample_au16[10])) << int(k);
        EXPECT_STREQ(mem->m_sound_name_au8[2], "pair.wav");
        EXPECT_STREQ(mem->m_sound_name_au8[10], "pair.wav");
        EXPECT_EQ(mem->m_sound_ast[10].sample_rate, Rate41667);
        // No slot outside the pair gets any status bit.
        for (int other = 0; other < kSoundCount; ++other)
            if (other != 2 && other != 10) {
                EXPECT_EQ(mem->m_sound_ast[other].sample_status, 0) << other;
            }
    }
}

TEST_F(Importer, StoreSetsTheReleaseLoopByLoopType)
{
    const std::vector<uint16_t> words = sineWords(2000, 40, 1000);
    // File codes: 0 forward, 1 alternating, 2 backward, other none.
    const struct {
        uint32_t fileType;
        uint8_t status;
    } cases[] = {
        { 0, SamplePresent | Sampled | ReleaseLoopOn },
        { 1, SamplePresent | Sampled | ReleaseLoopOn | ReleaseLoopBackAndForth },
        { 2, SamplePresent | Sampled | ReleaseLoopOn | Reverse },
        { 7, SamplePresent | Sampled },
    };
    m_importer.setTargetRate(31250);
    for (const auto& c : cases) {
        // The same file name is rewritten for each case, with the loop from word 1000 to 1500 and
        // only the type changed.
        const std::string path = file("loop.wav", wav16(31250, { words }, smplBody(c.fileType, 1000, 1500)));
        ASSERT_TRUE(m_importer.loadWaveFile(path, ImportChannel::Right, false));
        auto mem = memory();
        m_importer.store(*mem, 4, false);
        // Type codes 0, 1 and 2 turn the release loop on and add their direction bit. Code 7
        // leaves only present and sampled.
        EXPECT_EQ(mem->m_sound_ast[4].sample_status, c.status) << c.fileType;
        EXPECT_EQ(mem->getReleaseLoopStart(4), 1000) << c.fileType;
        EXPECT_EQ(mem->getReleaseLoopEnd(4), 1500) << c.fileType;
        EXPECT_EQ(mem->m_sound_ast[4].root_key, 60) << "a WAV sets no root key";
    }
}

TEST_F(Importer, StoreKeepsTheReleaseLoopInsideTheStoredPart)
{
    // The loop counts from the first converted word; the stored part runs from the start point to
    // the end point. A loop with nothing left inside it keeps the whole-sample addresses the
    // import set (0 .. the end of the last 1024-word block) and stays off.
    const std::vector<uint16_t> words = sineWords(2000, 40, 1000);
    // Loop addresses are moved back by the start point and cut at the end point. Across the start:
    // 500..700 with start 600 gives -100..100, clamped to 0..100 and on. Across the end: 900..1500
    // with 600..1000 gives 300..400. For type none, 1000..1500 with start 1200 gives 0..300 but
    // stays off because of its type. A loop left empty falls back to 0 and the block end of the
    // stored length, with the loop off. blockEnd(1000) is 1023.
    const struct {
        const char* what;
        uint32_t fileType, loopStart, loopEnd;
        int32_t start, end;
        int32_t expectStart, expectEnd;
        bool on;
    } cases[] = {
        { "moved with the start point, type none", 7, 1000, 1500, 1200, 2000, 0, 300, false },
        { "wholly before the start point", 0, 100, 200, 1200, 2000, 0, int32_t(blockEnd(800)), false },
        { "wholly before, with an end point", 0, 100, 500, 600, 1000, 0, 1023, false },
        { "wholly after the end point", 0, 1500, 1800, 0, 1000, 0, 1023, false },
        { "empty in the file", 0, 1000, 1000, 0, 2000, 0, int32_t(blockEnd(2000)), false },
        { "across the start point", 0, 500, 700, 600, 1000, 0, 100, true },
        { "across the end point", 2, 900, 1500, 600, 1000, 300, 400, true },
    };
    for (const auto& c : cases) {
        const std::string path
            = file("loop.wav", wav16(31250, { words }, smplBody(c.fileType, c.loopStart, c.loopEnd)));
        SampleImporter importer; // last points 0, so each trim below is a jump, taken as typed
        importer.setTargetRate(31250);
        ASSERT_TRUE(importer.loadWaveFile(path, ImportChannel::Right, false));
        // The start and end are set one after the other through the snapping calls. Because both
        // are jumps, they are kept exactly, as the asserts below require.
        importer.snapStart(c.start);
        importer.snapEnd(c.end);
        ASSERT_EQ(importer.startPoint(), c.start) << c.what;
        ASSERT_EQ(importer.endPoint(), c.end) << c.what;
        auto mem = memory();
        importer.store(*mem, 4, false);
        // The stored length is the block end of the trimmed span. For example, 2000 - 1200 = 800
        // words stores blockEnd(800).
        EXPECT_EQ(mem->getSampleLength(4), int32_t(blockEnd(uint32_t(c.end - c.start)))) << c.what;
        EXPECT_EQ(mem->getReleaseLoopStart(4), c.expectStart) << c.what;
        EXPECT_EQ(mem->getReleaseLoopEnd(4), c.expectEnd) << c.what;
        EXPECT_EQ((mem->m_sound_ast[4].sample_status & ReleaseLoopOn) != 0, c.on) << c.what;
    }
}

TEST_F(Importer, LoadsThatYieldNothingClearTheConversion)
{
    // Each case starts from this good load, so a refused load must visibly clear a 500-word
    // conversion.
    const std::string good = file("good.wav", wav16(31250, { sineWords(500, 25, 900) }));
    const std::string missing = m_folder.path("missing.wav");
    const std::string text = file("text.wav", { 'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e' });
    const std::string emptySf = file("empty.sf2", soundFontFile({}, {}));
    m_importer.setTargetRate(31250);
    // The header states a rate of 0 Hz, which the converter refuses, as shown in the rate tests.
    const std::string zeroRate = file("zero.wav", wav16(0, { sineWords(500, 25, 900) }));
    const struct {
        std::string path;
        bool wave;
        const char* name;
        const char* reason;
    } cases[] = { { missing, true, "missing.wav", "it cannot be opened" },
        { text, true, "text.wav", "it is no WAV file" }, { emptySf, false, "good.wav", "it holds no usable sample" },
        { m_folder.path(""), false, "good.wav", "it cannot be opened" },
        { zeroRate, true, "zero.wav", "its sample rate of 0 Hz cannot be converted" } };
    for (const auto& c : cases) {
        ASSERT_TRUE(m_importer.loadWaveFile(good, ImportChannel::Right, false));
        ASSERT_EQ(m_importer.convertedLength(), 500u);
        EXPECT_EQ(m_importer.loadError(), "");
        EXPECT_FALSE(c.wave ? m_importer.loadWaveFile(c.path, ImportChannel::Right, false)
                            : m_importer.loadSoundFontFile(c.path, false))
            << c.path;
        EXPECT_EQ(m_importer.convertedLength(), 0u) << c.path;
        EXPECT_EQ(m_importer.endPoint(), 0) << c.path;
        // A refused WAV still takes its own file name, while a refused SoundFont leaves the name
        // of good.wav in place.
        EXPECT_EQ(m_importer.name(), c.name) << "the name of the new file stays";
        EXPECT_EQ(m_importer.loadError(), c.reason) << c.path;
        // The buffer is reset to silence, not just shortened, so the first word reads 2048.
        EXPECT_EQ(m_importer.left()[0], 2048);
        auto mem = memory();
        // Storing after a refused load must leave the slot's status at 0.
        m_importer.store(*mem, 0, false);
        EXPECT_EQ(mem->m_sound_ast[0].sample_status, 0) << "nothing is stored";
    }
    // The WAV reader logs its refusal through the Recorder with the full path.
    EXPECT_TRUE(m_log.hasLine("Wave::load(" + text + ") is no wave file"));
    // A path that cannot be opened is forgotten, so the "Channel" box then does nothing.
    m_importer.loadWaveFile(missing, ImportChannel::Right, false);
    // Only an open failure drops the stored path. After that, reloadChannel has nothing to read
    // and returns false.
    EXPECT_TRUE(m_importer.path().empty());
    EXPECT_FALSE(m_importer.reloadChannel(ImportChannel::Left, false));
}

TEST_F(Importer, ShorterConversionsLeaveSilenceAfterTheirEnd)
{
    // Each conversion replaces the one before; past its end both channels hold silence again,
    // whether a shorter file, a refused one or a lower target rate came next.
    const std::string longFile = file("long.wav", wav16(31250, { sineWords(3000, 30, 900), sineWords(3000, 40, 900) }));
    const std::string shortFile = file("short.wav", wav16(31250, { sineWords(500, 30, 900), sineWords(500, 40, 900) }));
    const std::string text = file("text.wav", { 'n', 'o', 'p', 'e' });
    // Checks both channels for 2048 over the half-open range [from, to).
    auto silentFrom = [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i)
            if (m_importer.left()[i] != 2048 || m_importer.right()[i] != 2048)
                return false;
        return true;
    };
    const struct {
        const char* what;
        std::string next;
        uint32_t rate;
        uint32_t length;
    } cases[] = {
        { "a shorter file", shortFile, 31250, 500 },
        { "a file that yields nothing", text, 31250, 0 },
        { "a lower target rate", longFile, 15625, 1500 },
    };
    for (const auto& c : cases) {
        m_importer.setTargetRate(31250);
        ASSERT_TRUE(m_importer.loadWaveFile(longFile, ImportChannel::Right, true));
        // The long stereo conversion fills words well past 400, so silence after a later end
        // proves that those words were reset.
        ASSERT_FALSE(silentFrom(400, 3000));
        m_importer.setTargetRate(c.rate);
        // The lower-rate case converts the same source again at 15625, giving 3000 × 15625 / 31250
        // = 1500 words.
        if (c.next == longFile)
            m_importer.convert();
        else
            m_importer.loadWaveFile(c.next, ImportChannel::Right, true);
        EXPECT_NEAR(m_importer.convertedLength(), c.length, 2) << c.what;
        // The check runs to 3100, past the 3000 words the long conversion filled.
        EXPECT_TRUE(silentFrom(m_importer.convertedLength(), 3100)) << c.what;
    }
}

TEST_F(Importer, SoundFontSamplesCarryNameRootKeyAndNoLoopMode)
{
    std::vector<int16_t> words(3000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(std::lround(16000 * std::sin(2 * M_PI * double(i) / 100)));
    // Two samples share one word block: 0..2000 with the loop at 500..1500, and 2000..3000 with
    // the loop at 2100..2900.
    const std::string path = file("font.sf2",
        soundFontFile(words,
            { { "Piano C4", 0, 2000, 500, 1500, 31250, 60, 1 }, { "Weird", 2000, 3000, 2100, 2900, 31250, 243, 1 } }));
    m_importer.setTargetRate(31250);
    // Loading selects the first listed sample, which is converted at once.
    ASSERT_TRUE(m_importer.loadSoundFontFile(path, true));
    ASSERT_EQ(m_importer.soundFontSamples().size(), 2u);
    EXPECT_EQ(m_importer.name(), "Piano C4");
    // The font's key of 60 is reported here as root key 72.
    EXPECT_EQ(m_importer.rootKey(), 72);
    EXPECT_EQ(m_importer.convertedLength(), 2000u);
    // SoundFont samples carry no loop mode, so the importer reports None.
    EXPECT_EQ(m_importer.loopType(), uint32_t(WaveLoopType::None));

    auto mem = memory();
    mem->m_options_au8[0] = 1;
    // A stereo store at 11 fills the pair 3 and 11 with the same mono words, name, root key and
    // loop.
    m_importer.store(*mem, 11, true);
    for (int slot : { 3, 11 }) {
        EXPECT_STREQ(mem->m_sound_name_au8[slot], "Piano C4");
        EXPECT_EQ(mem->m_sound_ast[slot].root_key, 72);
        // The font's loop addresses are stored even though the loop stays off.
        EXPECT_EQ(mem->getReleaseLoopStart(slot), 500);
        EXPECT_EQ(mem->getReleaseLoopEnd(slot), 1500);
        EXPECT_EQ(mem->m_sound_ast[slot].sample_status, SamplePresent | Sampled) << "SoundFont loops stay off";
    }
    EXPECT_TRUE(std::equal(mem->m_sample_au16[3], mem->m_sample_au16[3] + 2000, mem->m_sample_au16[11]));

    ASSERT_TRUE(m_importer.selectSoundFontSample(1, true));
    // Key 243 gives no root key.
    EXPECT_EQ(m_importer.rootKey(), SampleImporter::kNoRootKey);
    EXPECT_EQ(m_importer.name(), "Weird");
    // The list holds two samples, so index 2 fails and the selection stays on Weird.
    EXPECT_FALSE(m_importer.selectSoundFontSample(2, true)) << "an index outside the list changes nothing";
    EXPECT_EQ(m_importer.name(), "Weird");
    mem->m_sound_ast[5].root_key = 50;
    m_importer.store(*mem, 5, false);
    // With no root key, the store leaves the slot's root_key as it was.
    EXPECT_EQ(mem->m_sound_ast[5].root_key, 50) << "no root key: the sound keeps its own";
}

// The import dialog keeps a copy of the importer while a load runs, to put it back when the load
// fails for want of memory. The copy keeps the SoundFont list shown, but not the words of the
// last file, which the next one needs the room for; put back, a sample chosen from the list is
// read from its file again.
TEST_F(Importer, ACopyKeptWhileAnotherFileLoadsHoldsTheListButNotTheWords)
{
    std::vector<int16_t> words(3000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(std::lround(16000 * std::sin(2 * M_PI * double(i) / (i < 1000 ? 50 : 70))));
    const Bytes fontBytes = soundFontFile(
        words, { { "First", 0, 1000, 0, 1000, 31250, 60, 1 }, { "Second", 1000, 3000, 0, 0, 22050, 62, 1 } });
    const std::string font = file("a.sf2", fontBytes);
    // The other font has a single sample, B, of ten words, and names no rate, key or last field.
    const std::string other = file("b.sf2", soundFontFile(std::vector<int16_t>(10, 99), { { "B", 0, 10, 0, 10 } }));
    const std::string wave = file("c.wav", wav16(31250, { sineWords(500, 25, 900) }));
    m_importer.setTargetRate(31250);
    // A separate importer gives the reference words of sample 0, used to compare after the copy is
    // put back.
    SampleImporter fresh;
    fresh.setTargetRate(31250);
    ASSERT_TRUE(fresh.loadSoundFontFile(font, false));
    const std::vector<uint16_t> first(fresh.left(), fresh.left() + fresh.convertedLength());

    for (const std::string& next : { other, wave }) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(m_importer.loadSoundFontFile(font, false));
        ASSERT_TRUE(m_importer.selectSoundFontSample(1, false));
        const uint32_t length = m_importer.convertedLength();
        // The copy is taken while the font's words are still there, as the assert that follows
        // checks.
        SampleImporter kept(m_importer);
        ASSERT_FALSE(kept.soundFontSamples()[0].m_data_au16.empty());
        if (next == wave)
            ASSERT_TRUE(m_importer.loadWaveFile(next, ImportChannel::Left, false));
        else
            ASSERT_TRUE(m_importer.loadSoundFontFile(next, false));
        // After the next load on the original, the copy's word lists are empty. Its names and
        // lengths are kept.
        for (const SoundFontSample& s : kept.soundFontSamples())
            EXPECT_TRUE(s.m_data_au16.empty()) << s.m_name_str << ": the copy holds none of the last file's words";
        ASSERT_EQ(kept.soundFontSamples().size(), 2u);
        EXPECT_EQ(kept.soundFontSamples()[1].m_name_str, "Second");
        // The length of Second comes from the font's range: 3000 - 1000 = 2000.
        EXPECT_EQ(kept.soundFontSamples()[1].m_length_u32, 2000u);

        // Put back: the conversion as it was, and the words of another sample read again.
        m_importer = kept;
        EXPECT_EQ(m_importer.name(), "Second");
        EXPECT_EQ(m_importer.convertedLength(), length);
        // Selecting sample 0 reads it from the file again, and the words must equal the reference
        // conversion.
        ASSERT_TRUE(m_importer.selectSoundFontSample(0, false));
        EXPECT_EQ(m_importer.name(), "First");
        EXPECT_EQ(std::vector<uint16_t>(m_importer.left(), m_importer.left() + m_importer.convertedLength()), first);
        ASSERT_TRUE(m_importer.selectSoundFontSample(1, false));
        EXPECT_EQ(m_importer.convertedLength(), length);
    }

    // A file that no longer lists the same samples when it is read again, or is gone: the
    // conversion is cleared, and the reason is there for the box.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* reason;
    } changes[] = {
        { "rewritten",
            [&] {
                // The rewritten font lists one sample, so index 1 no longer matches what the list
                // shows.
                writeBytes(font, soundFontFile(words, { { "Only", 0, 10, 0, 10 } }));
            },
            "it has changed since it was read" },
        { "removed", [&] { std::remove(font.c_str()); }, "it cannot be opened" },
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // Each round restores the original font bytes before loading, so the earlier change does
        // not carry over.
        writeBytes(font, fontBytes);
        ASSERT_TRUE(m_importer.loadSoundFontFile(font, false));
        SampleImporter kept(m_importer);
        ASSERT_TRUE(m_importer.loadSoundFontFile(other, false));
        m_importer = kept;
        c.change();
        // The select fails, the conversion is cleared, and loadError holds the reason shown in the
        // box.
        EXPECT_FALSE(m_importer.selectSoundFontSample(1, false));
        EXPECT_EQ(m_importer.convertedLength(), 0u);
        EXPECT_EQ(m_importer.loadError(), c.reason);
    }
}

TEST_F(Importer, StereoModeChangedBetweenOpeningsReadsTheSourceAgain)
{
    const std::vector<uint16_t> left = sineWords(800, 40, 700), right = sineWords(800, 20, 700);
    m_importer.setTargetRate(31250);
    // Loaded with stereo off and the Left channel, so only the file's first channel is converted.
    ASSERT_TRUE(m_importer.loadWaveFile(file("s.wav", wav16(31250, { left, right })), ImportChannel::Left, false));
    EXPECT_FALSE(m_importer.stereoSource());
    // Switching to stereo reads the source again, with both channels and a shared gain.
    ASSERT_TRUE(m_importer.matchStereo(true));
    EXPECT_TRUE(m_importer.stereoSource());
    // Now both channels, normalised together: the right one is the file's second channel.
    EXPECT_GT(m_importer.right()[5], 2048 + 2000);
    EXPECT_LT(m_importer.right()[15], 2048 - 2000);
    auto mem = memory();
    mem->m_options_au8[0] = 1;
    m_importer.store(*mem, 1, true);
    // Stored at 1 in stereo, the pair slot 9 takes the right channel's block-end length.
    EXPECT_EQ(mem->getSampleLength(9), int32_t(blockEnd(800)));
}

TEST(ImportRoad, PathsHoldingWavAnywhereTakeTheWaveRoad)
{
    // The test is case-insensitive and finds .wav anywhere in the path. That includes a directory
    // name such as x.wav.d, which sends a .sf2 file down the WAV road.
    EXPECT_TRUE(SampleImporter::isWavePath("/x/kick.wav"));
    EXPECT_TRUE(SampleImporter::isWavePath("/x/KICK.WAV"));
    EXPECT_TRUE(SampleImporter::isWavePath("/x/x.wav.d/font.sf2"));
    EXPECT_FALSE(SampleImporter::isWavePath("/x/font.sf2"));
}

} // namespace

// The wave generator dialog without windows: rendering at its note, rate and length mode, the
// normalisation, the preview, the export into a sound, the edits of its pages and the renders
// they request.

#include "ModelFixture.h"

#include "instrument/MemoryImageOps.h"
#include "support/MemoryConfigStream.h"
#include "wavegen/WaveExport.h"
#include "widgets/KeyboardModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace synth;

namespace {

TEST_F(ModelTest, FreshDialogRendersTheDefaults)
{
    EXPECT_EQ(model->title(), "Wave Generator (Sound 1)");
    EXPECT_EQ(model->m_note_u8, 36);
    EXPECT_EQ(g_synthRate_u16, 41667);
    EXPECT_EQ(g_fmFeedback_u8, 127);
    ASSERT_EQ(model->m_length_u32, 1000u);
    const std::vector<uint16_t> words = wave();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(words[k], 2048) << "closed gates and the first cycle's start, " << k;
    const auto [low, high] = std::minmax_element(words.begin(), words.end());
    EXPECT_TRUE(*low == 1 || *high == 4095) << "normalised: " << *low << ".." << *high;

    // The keys around the note at 41667 Hz: 23 below, 7 above, the note red.
    model->setNote(36);
    EXPECT_EQ(model->hooks, (std::vector<std::string> { "keys 36", "wave" }));
    EXPECT_EQ(model->below, 23);
    EXPECT_EQ(model->above, 7);
    const auto keys = playableRangeColours(36, 23, 7);
    ASSERT_EQ(keys.size(), 31u);
    EXPECT_EQ(keys[0], std::make_pair(uint8_t(36), Rgb(255, 0, 0)));
    std::vector<int> marked;
    for (const auto& [key, colour] : keys) {
        marked.push_back(key);
        if (key != 36) {
            EXPECT_EQ(colour, isBlackKey(key) ? Rgb(205, 160, 160) : Rgb(255, 210, 210)) << int(key);
        }
    }
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked.front(), 13);
    EXPECT_EQ(marked.back(), 43);
    // Keys at 0 and below are skipped; so are keys beyond 255.
    EXPECT_EQ(playableRangeColours(5, 23, 0).size(), 5u);
    EXPECT_EQ(playableRangeColours(250, 0, 24).size(), 6u);
}

TEST_F(ModelTest, RateChoiceSetsTheRateMarksAndRenders)
{
    const std::pair<uint32_t, uint32_t> rates[] = { { 0, 15625 }, { 1, 31250 }, { 2, 41667 } };
    const std::pair<int, int> ranges[] = { { 18, 24 }, { 18, 12 }, { 23, 7 } };
    for (int i = 0; i < 3; ++i) {
        model->hooks.clear();
        model->setSampleRate(rates[i].first);
        EXPECT_EQ(g_synthRate_u16, rates[i].second);
        EXPECT_EQ(std::make_pair(model->below, model->above), ranges[i]);
        EXPECT_EQ(model->hooks, (std::vector<std::string> { "keys 36", "wave" }));
    }
    // Another index plays at 41667 Hz and leaves the keys as they were.
    model->hooks.clear();
    model->setSampleRate(7);
    EXPECT_EQ(g_synthRate_u16, 41667);
    EXPECT_EQ(model->hooks, (std::vector<std::string> { "wave" }));
}

TEST_F(ModelTest, LengthModesTakeTheDcoPeriods)
{
    // 440 Hz at 41667 Hz: 94.697 samples; DCO 3 an octave up: 47.35.
    g_dcoTuning[2].transpose = 12;
    model->setNote(69);
    const std::pair<int, uint32_t> modes[] = { { 1, 96 }, { 2, 376 }, { 3, 188 }, { 4, 376 } };
    for (auto [mode, length] : modes) {
        model->editLengthMode(mode);
        EXPECT_EQ(model->m_length_u32, length) << mode;
    }
    // Back to "fixed length": the interval length stays until the slider moves.
    model->editLengthMode(0);
    EXPECT_EQ(model->m_length_u32, 376u);
    model->editLengthMode(-1); // text typed into the field
    EXPECT_EQ(model->m_length_mode_u32, 0u);
    model->editSampleLength(5000);
    EXPECT_EQ(model->m_length_u32, 5000u);

    // A period of millions of samples is bounded by the buffer.
    g_dcoParams[3].frequencyMode = -128;
    model->editLengthMode(4);
    EXPECT_EQ(model->m_length_u32, kWaveBufferWords);
}

struct NormaliseCase {
    std::vector<uint16_t> in;
    std::vector<uint16_t> out;
};

void PrintTo(const NormaliseCase& c, std::ostream* os)
{
    *os << "words";
    for (uint16_t w : c.in)
        *os << " " << w;
}

class Normalise : public ::testing::TestWithParam<NormaliseCase> { };

TEST_P(Normalise, PeakBecomes2047)
{
    std::vector<uint16_t> words = GetParam().in;
    normalizeWave(words.data(), static_cast<uint32_t>(words.size()));
    EXPECT_EQ(words, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Normalise,
    ::testing::Values(NormaliseCase { { 2048, 2048, 2048 }, { 2048, 2048, 2048 } }, // silence stays
        NormaliseCase { {}, {} }, NormaliseCase { { 2048 - 100, 2048, 2048 + 50 }, { 1, 2048, 3071 } },
        NormaliseCase { { 2048 + 10, 2048 + 20 }, { 2048 + 1023, 2048 + 2047 } }, // measured from 0
        NormaliseCase { { 34816, 2048 + 4000 }, { 1, 2048 + 249 } }, // 34816 is 2048 - 32768: it counts
        NormaliseCase { { 0, 4095 }, { 1, 4094 } }));

TEST_F(ModelTest, NormalisedRendersStayIn12Bits)
{
    // Four "Sine" DCOs with full-depth "Sine" volume modulation in "1234 Ring mod" wrap in 16 bits.
    g_synthModel_u32 = ModelRing1234;
    for (int k = 0; k < 4; ++k) {
        g_dcoParams[k].wave = WaveSine;
        g_dcoParams[k].level = 127;
        g_volLfoParams[k].wave = WaveSine;
        g_volLfoParams[k].level = 127;
    }
    model->m_length_u32 = 20000;
    model->regenerate();
    for (uint16_t w : wave())
        ASSERT_TRUE(w >= 1 && w <= 4095) << w;
}

TEST_F(ModelTest, PreviewRestartsOnlyWhileSounding)
{
    model->regenerate();
    EXPECT_TRUE(preview.calls.empty()) << "nothing plays unless a preview sounds";

    model->startPreview();
    EXPECT_EQ(preview.calls, (std::vector<std::string> { "data 1000", "loop 41667" }));
    preview.calls.clear();
    model->setSampleRate(0);
    EXPECT_EQ(preview.calls, (std::vector<std::string> { "data 1000", "loop 15625" }));

    // A one-shot that ended elsewhere is running but not sounding: no restart.
    preview.calls.clear();
    preview.isActive = false;
    model->regenerate();
    EXPECT_TRUE(preview.calls.empty());
    model->stopPreview();
    model->stopPreview(); // not running any more: no second stop
    EXPECT_EQ(preview.calls, (std::vector<std::string> { "stop" }));
}

// ---- export ----

class ExportTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Samples in sounds 0 and 1 put sound 2's sample further into the bank.
        const std::vector<uint16_t> words(3000, 1000);
        ImageLock lock(*memory);
        memory->importSample(0, words.data(), 3000, 41667);
        memory->importSample(1, words.data(), 1500, 41667);
    }
    SoundParams sound(int n)
    {
        ImageLock lock(*memory);
        return memory->m_sound_ast[n];
    }
};

TEST_F(ExportTest, StoresTheWaveWithNameRootKeyAndReleaseLoop)
{
    memory->m_options_au8[0] = 1; // stereo mode: the partner is still left alone
    const SoundParams partner = sound(10);
    const std::vector<uint8_t> partnerRow(memory->m_soundparam_au8[10], memory->m_soundparam_au8[10] + kSoundRawBytes);
    model->setSound(2);
    model->setNote(60);
    model->startPreview();
    preview.calls.clear();
    model->hooks.clear();

    ASSERT_TRUE(model->exportToSound());
    EXPECT_EQ(preview.calls, (std::vector<std::string> { "stop" }));
    EXPECT_EQ(model->hooks, (std::vector<std::string> { "views" }));

    ImageLock lock(*memory);
    const SoundParams& s = memory->m_sound_ast[2];
    EXPECT_STREQ(memory->m_sound_name_au8[2], "WaveGen C3");
    EXPECT_EQ(s.sample_status, 0x32);
    EXPECT_EQ(s.root_key, 60);
    EXPECT_EQ(s.sample_rate, Rate41667);
    const uint32_t begin = get24(s.begin_addr);
    EXPECT_EQ(begin, get24(memory->m_sound_ast[1].finish_addr) + 1) << "absolute, after the samples of sounds 1 and 2";
    EXPECT_EQ(get24(s.release_loop_start), begin + 1);
    EXPECT_EQ(get24(s.release_loop_end), begin + 999);
    EXPECT_EQ(memory->getSampleLength(2), 1023);
    EXPECT_TRUE(std::equal(model->m_wave_au16.get(), model->m_wave_au16.get() + 1000, memory->m_sample_au16[2]));
    EXPECT_EQ(memory->m_sample_au16[2][1000], kSilence);
    // The raw row carries the record.
    SoundParams decoded {};
    decodeRecord(memory->m_soundparam_au8[2], sizeof decoded, decoded.bytes());
    EXPECT_EQ(std::memcmp(&decoded, &s, sizeof s), 0);
    EXPECT_EQ(std::memcmp(&partner, &memory->m_sound_ast[10], sizeof partner), 0);
    EXPECT_TRUE(std::equal(partnerRow.begin(), partnerRow.end(), memory->m_soundparam_au8[10]));
}

TEST_F(ExportTest, ReleaseLoopStaysInsideTheStoredSample)
{
    struct Case {
        uint32_t length;
        uint8_t extended;
        uint32_t loopStart, loopEnd; // relative to begin
    };
    const Case cases[]
        = { { 262144, 0, 1, 131071 }, { 262144, 1, 1, 262143 }, { 2, 0, 1, 1 }, { 1, 0, 0, 0 }, { 0, 0, 0, 0 } };
    for (const Case& c : cases) {
        memory->m_extended_memory_u8 = c.extended;
        exportWave(*memory, 5, model->m_wave_au16.get(), c.length, 36, 15625);
        const SoundParams s = sound(5);
        const uint32_t begin = get24(s.begin_addr);
        EXPECT_EQ(get24(s.release_loop_start) - begin, c.loopStart) << c.length;
        EXPECT_EQ(get24(s.release_loop_end) - begin, c.loopEnd) << c.length;
        EXPECT_EQ(s.sample_rate, Rate15625);
        EXPECT_STREQ(memory->m_sound_name_au8[5], "WaveGen C1");
    }
}

TEST_F(ExportTest, RefusedWhileATransferRuns)
{
    std::atomic<uint8_t> busy { 1 };
    model->m_busy_p = &busy;
    model->setSound(3);
    const SoundParams before = sound(3);
    EXPECT_FALSE(model->exportAllowed());
    EXPECT_FALSE(model->exportToSound());
    EXPECT_EQ(std::memcmp(&before, &memory->m_sound_ast[3], sizeof before), 0);
    EXPECT_EQ(std::count(model->hooks.begin(), model->hooks.end(), "views"), 0);
    busy = 0;
    EXPECT_TRUE(model->exportToSound());
}

// ---- page edits ----

TEST_F(ModelTest, EditsWriteTheEngineAndRender)
{
    model->editEnvelope(1, 5, 6, 20000, 99);
    EXPECT_EQ(g_ampEnvParams[1].attack, 5u);
    EXPECT_EQ(g_ampEnvParams[1].decay, 6u);
    EXPECT_EQ(g_ampEnvParams[1].sustain, 20000);
    EXPECT_EQ(g_ampEnvParams[1].amount, 99);

    g_volLfoParams[2].frequencyMode = 2;
    model->editModFrequency(2, 3000);
    EXPECT_EQ(g_volLfoParams[2].frequency, 6000u) << "through the frequency mode";
    EXPECT_FLOAT_EQ(g_volLfoState[2].nextPeriod, 41667000.0f / 6000.0f);

    model->hooks.clear();
    model->editTranspose(3, -30);
    model->editTune(3, 50);
    EXPECT_EQ(g_dcoTuning[3].transpose, -30);
    EXPECT_EQ(g_dcoTuning[3].tune, 50);
    EXPECT_EQ(model->hooks, (std::vector<std::string> { "wave", "wave" }));

    const DcoPageValues v = model->dcoPageValues(1);
    EXPECT_EQ(v.attack, 5);
    EXPECT_EQ(v.sustain, 20000);
    EXPECT_EQ(v.modWave, 0);
    g_ampEnvParams[1].attack = 0x100000005ull;
    EXPECT_EQ(model->dcoPageValues(1).attack, 5) << "the low 32 bits";
}

// ---- renders requested by edits ----

// Every DCO with its sub-oscillator and hard sync, every LFO and envelope at work, FM algorithm
// 12: one of the slowest renders.
void heavySettings()
{
    const uint32_t waves[4] = { WaveSine, WaveSaw, WaveSine, WaveTriangle };
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = waves[k];
        g_dcoParams[k].level = 127;
        g_dcoParams[k].subLevel = 64;
        g_dcoParams[k].syncSource = static_cast<uint32_t>(k); // DCO 2..4 follow the one before
        g_dcoParams[k].pwEnvMode = 2;
        g_dcoParams[k].pitchEnvMode = 1;
        g_dcoTuning[k].transpose = static_cast<int8_t>(7 * k);
        g_volLfoParams[k].wave = WaveSine;
        g_volLfoParams[k].level = 64;
        oscSetFrequency(g_volLfoParams[k], g_volLfoState[k], 3000 + 1000 * k, g_synthRate_u16);
        g_pwLfoParams[k].wave = WaveTriangle;
        g_pwLfoParams[k].level = 90;
        oscSetFrequency(g_pwLfoParams[k], g_pwLfoState[k], 5000, g_synthRate_u16);
        g_pitchLfoParams[k].wave = WaveSine;
        g_pitchLfoParams[k].level = 40;
        oscSetFrequency(g_pitchLfoParams[k], g_pitchLfoState[k], 6000, g_synthRate_u16);
        g_ampEnvParams[k].attack = 20;
        g_ampEnvParams[k].decay = 60;
        g_ampEnvParams[k].sustain = 20000;
        g_pwEnvParams[k].attack = 10;
        g_pwEnvParams[k].sustain = 9000;
        g_pwEnvParams[k].amount = 100;
        g_pitchEnvParams[k].decay = 20;
        g_pitchEnvParams[k].amount = 30;
    }
    g_synthModel_u32 = ModelFm;
    g_fmAlgorithm_u8 = 12;
}

// A drag across the FM Feedback slider with its thumb moves, its release and its last change,
// all before the dialog's event loop comes round: one render, of the last value, bit for bit the
// wave a render of those settings gives.
TEST_F(ModelTest, ADragRendersOnceAndEndsWithItsLastValue)
{
    synthZeroAllForTests();
    TestModel dragged(memory.get()); // the engine at its defaults
    dragged.deferRenders = true;
    heavySettings();
    dragged.editSampleLength(static_cast<int>(kWaveBufferWords));
    dragged.setNote(60);
    for (int value = 0; value <= 127; ++value)
        dragged.editFmFeedback(value);
    dragged.editFmFeedback(127);
    dragged.editFmFeedback(127);
    EXPECT_EQ(dragged.scheduled, 1) << "one render waits, whatever the number of edits";
    EXPECT_TRUE(dragged.renderPending());
    EXPECT_EQ(std::count(dragged.hooks.begin(), dragged.hooks.end(), "wave"), 0);

    dragged.runScheduled();
    EXPECT_EQ(std::count(dragged.hooks.begin(), dragged.hooks.end(), "wave"), 1);
    EXPECT_FALSE(dragged.renderPending());
    ASSERT_EQ(dragged.m_length_u32, kWaveBufferWords);
    const std::vector<uint16_t> shown(dragged.m_wave_au16.get(), dragged.m_wave_au16.get() + kWaveBufferWords);

    // The same engine again, the final settings written directly, rendered at once.
    synthZeroAllForTests();
    TestModel direct(memory.get());
    heavySettings();
    g_fmFeedback_u8 = 127;
    std::vector<uint16_t> expected(kWaveBufferWords);
    renderWave(60, kWaveBufferWords, expected.data());
    normalizeWave(expected.data(), kWaveBufferWords);
    EXPECT_TRUE(shown == expected) << "the wave of the drag's last value";

    // A request made after the render schedules the next one.
    dragged.editFmFeedback(5);
    EXPECT_EQ(dragged.scheduled, 1);
}

// What takes the wave from the dialog runs a pending render first, so it gets the wave and
// length of the settings as they are: here "DCO1 interval" chosen a moment before, whose length
// (one period at note 69 plus two words) differs from the 1000 words shown.
TEST_F(ModelTest, ExportPreviewAndSettingsTakeTheWaveOfTheCurrentSettings)
{
    struct Case {
        const char* what;
        std::function<uint32_t(TestModel&)> lengthTaken;
    };
    const Case cases[] = {
        { "export",
            [&](TestModel& m) {
                EXPECT_TRUE(m.exportToSound());
                ImageLock lock(*memory);
                EXPECT_TRUE(
                    std::equal(m.m_wave_au16.get(), m.m_wave_au16.get() + m.m_length_u32, memory->m_sample_au16[0]));
                return static_cast<uint32_t>(memory->getReleaseLoopEnd(0) + 1);
            } },
        { "preview",
            [&](TestModel& m) {
                m.startPreview();
                EXPECT_EQ(preview.calls.size(), 2u) << "the render does not start the preview a second time";
                return preview.calls.empty() ? 0u : static_cast<uint32_t>(std::stoul(preview.calls[0].substr(5)));
            } },
        { "settings block",
            [&](TestModel& m) {
                MemoryConfigStream stream;
                EXPECT_TRUE(m.saveSettings());
                WaveSettingsBlock block {};
                std::copy(stream.bytes().begin(), stream.bytes().end(), block.begin());
                WaveDialogSettings d;
                applyWaveSettings(block, kWaveSettingsItems, d);
                return d.length_u32;
            } },
    };
    for (const Case& c : cases) {
        SetUp();
        model->deferRenders = true;
        model->setNote(69);
        model->runScheduled();
        ASSERT_EQ(model->m_length_u32, 1000u);
        preview.calls.clear();
        model->editLengthMode(1);
        ASSERT_TRUE(model->renderPending());
        EXPECT_EQ(c.lengthTaken(*model), 96u) << c.what;
        EXPECT_FALSE(model->renderPending()) << c.what;
        EXPECT_EQ(model->m_length_u32, 96u) << c.what;
    }
}

} // namespace

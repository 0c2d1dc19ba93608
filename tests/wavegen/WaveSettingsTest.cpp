// The wave generator's 3034-byte block in the configuration file: its layout, the round trip
// through the file's line-end translation, and loading blocks that no run of the program wrote.

#include "ModelFixture.h"

#include "app/ConfigFile.h"
#include "support/MemoryConfigStream.h"

#include <random>

using namespace synth;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes toBytes(const WaveSettingsBlock& block) { return Bytes(block.begin(), block.end()); }

uint32_t le32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

constexpr size_t kDcos = 0, kPwLfos = 304, kPitchLfos = 608, kPwEnvs = 912, kPitchEnvs = 1296, kGlobalEnv2 = 1776,
                 kOutEnv = 1872, kGlobalLfos = 1968, kModel = 2120, kAlgorithm = 2124, kAmpEnvs = 2125, kVolLfos = 2509,
                 kTunings = 2813, kNote = 3021, kLength = 3022, kLengthMode = 3026, kRate = 3030;

TEST(WaveSettingsLayout, EveryFieldAtItsOffsetLittleEndian)
{
    synthZeroAllForTests();
    g_dcoParams[0].frequency = 0x11223344;
    g_dcoParams[1].level = 0x5A;
    g_dcoParams[3].frequencyMode = -3;
    g_pwLfoParams[2].fixedFrequency = 0x01020304;
    g_pitchLfoParams[0].reserved36[9] = 0xAABBCCDD;
    g_pwEnvParams[1].decay = 0x0102030405060708ull;
    g_pitchEnvParams[3].sustain = 0xBEEF;
    g_globalEnvParams[1].amount = 77;
    g_outEnvParams.release = 30;
    g_globalLfoParams[1].wave = 3;
    g_synthModel_u32 = 5;
    g_fmAlgorithm_u8 = 13;
    g_ampEnvParams[0].attack = 0x1234;
    g_ampEnvParams[0].amount = 127;
    g_volLfoParams[3].level = 99;
    g_dcoTuning[0].tune = 26;
    g_dcoTuning[1].tune = -10;
    g_dcoTuning[3].transpose = -30;
    g_dcoTuning[3].reserved4[11] = 0xCAFEBABE;
    WaveDialogSettings dialog;
    dialog.note_u8 = 0x55;
    dialog.length_u32 = 0x40000;
    dialog.lengthMode_u32 = 3;
    dialog.rateIndex_u32 = 1;
    const Bytes b = toBytes(encodeWaveSettings(dialog));

    EXPECT_EQ(le32(b, kDcos + 4), 0x11223344u);
    EXPECT_EQ(b[kDcos + 76 + 10], 0x5A);
    EXPECT_EQ(b[kDcos + 3 * 76 + 26], 0xFD);
    EXPECT_EQ(le32(b, kPwLfos + 2 * 76 + 32), 0x01020304u);
    EXPECT_EQ(le32(b, kPitchLfos + 72), 0xAABBCCDDu);
    EXPECT_EQ(Bytes(b.begin() + kPwEnvs + 96 + 16, b.begin() + kPwEnvs + 96 + 24), (Bytes { 8, 7, 6, 5, 4, 3, 2, 1 }));
    EXPECT_EQ(b[kPitchEnvs + 3 * 96 + 24], 0xEF);
    EXPECT_EQ(b[kPitchEnvs + 3 * 96 + 25], 0xBE);
    EXPECT_EQ(b[kGlobalEnv2 + 40], 77);
    EXPECT_EQ(b[kOutEnv + 32], 30);
    EXPECT_EQ(b[kGlobalLfos + 76], 3);
    EXPECT_EQ(le32(b, kModel), 5u);
    EXPECT_EQ(b[kAlgorithm], 13);
    EXPECT_EQ(b[kAmpEnvs + 8], 0x34);
    EXPECT_EQ(b[kAmpEnvs + 9], 0x12);
    EXPECT_EQ(b[kAmpEnvs + 40], 127);
    EXPECT_EQ(b[kVolLfos + 3 * 76 + 10], 99);
    EXPECT_EQ(b[kTunings], 0x1A) << "tune +26";
    EXPECT_EQ(b[kTunings + 52], 0xF6) << "tune -10";
    EXPECT_EQ(b[kTunings + 3 * 52 + 1], 0xE2) << "transpose -30";
    EXPECT_EQ(le32(b, kTunings + 3 * 52 + 48), 0xCAFEBABEu);
    EXPECT_EQ(b[kNote], 0x55);
    EXPECT_EQ(le32(b, kLength), 0x40000u);
    EXPECT_EQ(le32(b, kLengthMode), 3u);
    EXPECT_EQ(le32(b, kRate), 1u);

    // Back into a zeroed engine and out again: the same bytes.
    synthZeroAllForTests();
    WaveDialogSettings back;
    applyWaveSettings(encodeWaveSettings(WaveDialogSettings {}), 0, back); // no items: nothing moves
    EXPECT_EQ(back.note_u8, 36);
    WaveSettingsBlock block {};
    std::copy(b.begin(), b.end(), block.begin());
    applyWaveSettings(block, kWaveSettingsItems, back);
    EXPECT_EQ(toBytes(encodeWaveSettings(back)), b);
    synthZeroAllForTests();
}

// A block as a damaged or foreign file may hold, with the values the load check replaces kept
// in range, so that everything else must survive.
Bytes randomBlock(uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(kWaveSettingsBytes);
    for (uint8_t& byte : b)
        byte = uint8_t(rng());
    for (int k = 0; k < 4; ++k) {
        put32(b, kDcos + 76 * k, k);
        put32(b, kVolLfos + 76 * k, 4 - k);
    }
    put32(b, kModel, 3);
    put32(b, kLength, 3000 + seed);
    put32(b, kLengthMode, 0);
    put32(b, kRate, seed % 3);
    b[kTunings + 52] = 10; // 0x0A: stored on disk as 0x0D 0x0A
    b[kTunings + 53] = 0x0D;
    return b;
}

TEST_F(ModelTest, SavedRightAfterLoadingEveryByteComesBackButWhatLoadingNormalises)
{
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        const Bytes block = randomBlock(seed);
        ConfigWriter file;
        file.write(block.data(), block.size());
        ConfigReader reader(file.fileBytes());
        g_fmFeedback_u8 = 33;
        {
            ScopedConfigFile scope(&reader);
            model->hooks.clear();
            model->loadSettings();
        }
        EXPECT_EQ(model->hooks.front(), "pages");
        EXPECT_EQ(model->hooks.back(), "wave");
        EXPECT_EQ(g_fmFeedback_u8, 33) << "the feedback amount is not in the block";
        EXPECT_EQ(model->m_rate_index_u32, seed % 3);
        EXPECT_EQ(g_synthRate_u16, waveRateHz(seed % 3));

        ConfigWriter out;
        {
            ScopedConfigFile scope(&out);
            EXPECT_TRUE(model->saveSettings());
        }
        const Bytes saved = decodeConfigBytes(out.fileBytes());
        ASSERT_EQ(saved.size(), kWaveSettingsBytes);
        Bytes expected = block;
        // Oscillator records: a frequency below 5 becomes 5, a pulse width of 0 or 32767 and more
        // is clamped; each DCO's frequency is what the note-on left.
        const size_t records[] = { kDcos, kPwLfos, kPitchLfos, kGlobalLfos, kVolLfos };
        for (size_t item = 0; item < 5; ++item) {
            for (size_t r = 0; r < (records[item] == kGlobalLfos ? 2u : 4u); ++r) {
                const size_t at = records[item] + 76 * r;
                if (records[item] == kDcos)
                    put32(expected, at + 4, g_dcoParams[r].frequency);
                else if (le32(expected, at + 4) < 5)
                    put32(expected, at + 4, 5);
                const uint16_t width = uint16_t(expected[at + 8] | expected[at + 9] << 8);
                const uint16_t used = width == 0 ? 344 : (width >= 32767 ? 32423 : width);
                expected[at + 8] = uint8_t(used);
                expected[at + 9] = uint8_t(used >> 8);
            }
        }
        EXPECT_EQ(saved, expected);
    }
}

TEST_F(ModelTest, LoadRestoresRateLengthModeAndPeriods)
{
    g_volLfoParams[1].frequencyMode = 2;
    g_volLfoParams[1].frequency = 3000;
    WaveDialogSettings dialog;
    dialog.note_u8 = 69;
    dialog.rateIndex_u32 = 0;
    dialog.lengthMode_u32 = 2;
    MemoryConfigStream stream(toBytes(encodeWaveSettings(dialog)));
    model->loadSettings();

    EXPECT_EQ(g_synthRate_u16, 15625);
    EXPECT_EQ(model->m_note_u8, 69);
    // Four periods of DCO 2 at 440 Hz and 15625 Hz: 35.51 samples each.
    EXPECT_EQ(model->m_length_u32, 4u * 35u);
    // A stored LFO frequency is not multiplied again by its mode; the pulse-width and pitch LFOs
    // restart at a tenth of the rate.
    EXPECT_EQ(g_volLfoParams[1].frequency, 3000u);
    EXPECT_FLOAT_EQ(g_pwLfoState[0].nextPeriod, 1562.0f); // 1 Hz at 1562 Hz
    EXPECT_EQ(g_pwLfoState[0].period, g_pwLfoState[0].nextPeriod);
}

TEST_F(ModelTest, HostileValuesAreReplacedOrHandledByTheEngine)
{
    // Every byte 0xFF: lengths above the buffer, indices outside their choices, periods below
    // one sample, a sustain above full level.
    MemoryConfigStream stream(Bytes(kWaveSettingsBytes, 0xFF));
    model->loadSettings();
    EXPECT_EQ(model->m_rate_index_u32, 2u);
    EXPECT_EQ(model->m_length_mode_u32, 0u);
    EXPECT_EQ(model->m_length_u32, 1000u);
    EXPECT_EQ(g_synthModel_u32, static_cast<uint32_t>(ModelAdditive));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_dcoParams[k].wave, 0u);
        EXPECT_EQ(g_volLfoParams[k].wave, 0u);
        EXPECT_EQ(g_pwLfoParams[k].wave, 0xFFFFFFFFu) << "outputs 0; no page shows it";
    }
    EXPECT_EQ(model->m_note_u8, 255) << "plays note 126";
    const ModelPageValues m = model->modelPageValues();
    EXPECT_EQ(m.fmAlgorithm, 255);
    // The render ran over the stored length and stays in 12 bits.
    for (uint32_t i = 0; i < model->m_length_u32; ++i)
        ASSERT_TRUE(model->m_wave_au16[i] <= 4095) << i;

    // Random blocks in every model and length mode load and render.
    for (uint32_t seed = 10; seed < 16; ++seed) {
        Bytes b = randomBlock(seed);
        put32(b, kModel, seed % 7);
        put32(b, kLengthMode, seed % 6);
        put32(b, kLength, seed % 2 ? 0 : 0xFFFFFFFF);
        MemoryConfigStream random(b);
        model->loadSettings();
        EXPECT_LE(model->m_length_u32, kWaveBufferWords);
        EXPECT_LE(g_synthModel_u32, static_cast<uint32_t>(ModelFm));
    }
}

TEST_F(ModelTest, ShortBlockAppliesOnlyTheItemsReadWhole)
{
    g_dcoParams[2].level = 55;
    g_pwEnvParams[0].amount = 66;
    WaveDialogSettings dialog;
    dialog.note_u8 = 50;
    Bytes b = toBytes(encodeWaveSettings(dialog));
    b.resize(kPwEnvs + 100); // inside the pulse-width envelopes
    g_dcoParams[2].level = 1;
    g_pwEnvParams[0].amount = 2;
    MemoryConfigStream stream(b);
    model->loadSettings();
    EXPECT_EQ(g_dcoParams[2].level, 55);
    EXPECT_EQ(g_pwEnvParams[0].amount, 2) << "a partly read item keeps its value";
    EXPECT_EQ(model->m_note_u8, 36);
    EXPECT_EQ(model->hooks.front(), "pages") << "the steps after the reads run as usual";
}

TEST_F(ModelTest, NoConfigurationFileNoBlock)
{
    ASSERT_EQ(g_configFile, nullptr);
    g_dcoParams[0].level = 12;
    model->loadSettings();
    EXPECT_TRUE(model->hooks.empty());
    EXPECT_EQ(g_dcoParams[0].level, 12);
    EXPECT_FALSE(model->saveSettings());

    // A stream that refuses the writes reports it.
    class Refusing : public ConfigStream {
    public:
        bool read(void*, size_t) override { return false; }
        bool write(const void*, size_t) override { return false; }
    } refusing;
    ScopedConfigFile scope(&refusing);
    EXPECT_FALSE(model->saveSettings());
}

} // namespace

// Whole renders of the engine through the dialog's render path: the lead-in, the waveforms, the
// six models, the FM algorithms, hard sync and the cycle-end modulation. Periods are chosen to
// be exact in single precision (rate 15625 Hz), so that every phase is known.

#include "EngineFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

using namespace synth;

namespace {

constexpr double kPi = 3.14159265358979323846;

double sawAt(double x, double t) { return x * 65534.0 / t - 32768.0; }
double triangleAt(double x, double t)
{
    return x < t / 2 ? x * 131068.0 / t - 32768.0 : 32767.0 - (x - t / 2) * 131068.0 / t;
}
double pwmAt(double x, double t) { return x < t * 16383.0 / 32767.0 ? 32767.0 : -32768.0; }
double sineAt(double x, double t) { return std::sin(x * 2.0 * kPi / t) * 65534.0; }

// Words within one step of the expected ones.
void expectWords(const std::vector<uint16_t>& words, size_t from, const std::function<int(size_t)>& expected)
{
    for (size_t k = from; k < words.size(); ++k)
        ASSERT_NEAR(words[k], expected(k), 1) << "word " << k;
}

class RateTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        g_synthRate_u16 = 15625;
    }
};

struct WaveCase {
    uint32_t wave;
    double (*at)(double x, double t);
};

void PrintTo(const WaveCase& c, std::ostream* os) { *os << "wave " << c.wave; }

class WaveformRender : public RateTest, public ::testing::WithParamInterface<WaveCase> { };

// DCO 1 alone at 125 Hz (125 samples) in "Additive": 127/128 of its output. The first render
// after the engine's initialisation drops its tick and three words behind the closed gates, and
// the word after them is 0 too: the reset period of 0 ends the first cycle at once, so the first
// real sample is taken at phase 1. A second render has only that one silent sample, in the
// dropped tick.
TEST_P(WaveformRender, LeadInThenTheWaveformAtEveryPhase)
{
    fixFrequency(0, 125, GetParam().wave, 127);
    auto word = [&](double x) { return wordOf(127.0 * GetParam().at(x, 125.0) / 128.0); };

    const std::vector<uint16_t> first = render(60, 300);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(first[k], 2048) << k;
    expectWords(first, 4, [&](size_t k) { return word(static_cast<double>((k - 3) % 125)); });

    const std::vector<uint16_t> second = render(60, 300);
    expectWords(second, 0, [&](size_t k) { return word(static_cast<double>((k + 1) % 125)); });
}

INSTANTIATE_TEST_SUITE_P(Waves, WaveformRender,
    ::testing::Values(WaveCase { WaveSaw, sawAt }, WaveCase { WaveTriangle, triangleAt }, WaveCase { WavePwm, pwmAt },
        WaveCase { WaveSine, sineAt }));

TEST_F(RateTest, NoiseChangesEverySecondSampleAndOtherWavesAreSilent)
{
    fixFrequency(0, 125, WaveNoise, 127);
    uint32_t seed = kInitialNoiseSeed;
    const std::vector<uint16_t> words = render(60, 41);
    EXPECT_EQ(words[4], 2048) << "held since the start";
    for (size_t k = 5; k + 1 < words.size(); k += 2) {
        seed = seed * 196314165u + 907633515u;
        const int expected = wordOf(127.0 * static_cast<int16_t>(seed & 0xFFFF) / 128.0);
        EXPECT_EQ(words[k], expected) << k;
        EXPECT_EQ(words[k + 1], expected) << k;
    }

    g_dcoParams[0].wave = 5; // no such waveform: silence, sub-oscillator off
    for (uint16_t w : render(60, 50))
        ASSERT_EQ(w, 2048);
}

// ---- models ----

// Four "PWM" DCOs at 125, 250, 625 and 500 Hz (125, 62.5, 25 and 31.25 samples) and levels 127,
// 100, 64 and 90: their outputs and scaled levels are exact, so every model's mix is known.
class ModelRender : public RateTest {
protected:
    static constexpr std::array<double, 4> kPeriods { 125.0, 62.5, 25.0, 31.25 };
    static constexpr std::array<uint8_t, 4> kLevels { 127, 100, 64, 90 };
    void SetUp() override
    {
        RateTest::SetUp();
        const uint32_t hz[4] = { 125, 250, 625, 500 };
        for (int k = 0; k < 4; ++k)
            fixFrequency(k, hz[k], WavePwm, kLevels[k]);
    }
    // The scaled output t_k of DCO k at sample n of a render (n = 1 is the first real one).
    static double t(int k, size_t n)
    {
        return kLevels[k] * pwmAt(std::fmod(static_cast<double>(n), kPeriods[k]), kPeriods[k]) / 128.0;
    }
    static double xor16(double a, double b)
    {
        const int32_t x = static_cast<int32_t>(std::trunc(a)) ^ static_cast<int32_t>(std::trunc(b));
        return static_cast<int16_t>(x & 0xFFFF);
    }
    // The second render of a model (its gates open), each word taken at sample k + 1.
    void expectModel(uint32_t model, const std::function<double(size_t)>& mix)
    {
        g_synthModel_u32 = model;
        render(60, 10);
        expectWords(render(60, 260), 0, [&](size_t k) { return wordOf(mix(k + 1)); });
    }
};

TEST_F(ModelRender, EachModelMixesAsItsFormula)
{
    expectModel(ModelRing12, [](size_t n) { return t(1, n) * t(0, n) / 16384.0 + t(2, n) + t(3, n); });
    expectModel(ModelRing1234,
        [](size_t n) { return 4.0 * t(0, n) * t(1, n) / 32768.0 * t(2, n) / 32768.0 * t(3, n) / 32768.0; });
    expectModel(ModelXor12, [](size_t n) { return xor16(t(1, n), 2.0 * t(0, n)) + t(2, n) + t(3, n); });
    expectModel(ModelXor1234, [](size_t n) { return xor16(t(3, n), xor16(t(2, n), xor16(t(1, n), 4.0 * t(0, n)))); });
    expectModel(ModelAdditive, [](size_t n) { return t(0, n) + t(1, n) + t(2, n) + t(3, n); });
    expectModel(6, [](size_t) { return 0.0; }); // no such model: silence
}

TEST_F(ModelRender, DcosAtLevelZeroAreNotSteppedWhereTheModelSkipsThem)
{
    g_dcoParams[1].level = 0;
    expectModel(ModelRing12, [](size_t n) { return t(0, n) + t(2, n) + t(3, n); });
    EXPECT_EQ(g_dcoState[1].phase, 0.0f) << "DCO 2 does not advance";
    EXPECT_NE(g_dcoState[2].phase, 0.0f) << "DCO 3 is stepped at any level";

    g_dcoParams[2].level = 0;
    g_dcoParams[3].level = 0;
    expectModel(ModelRing1234, [](size_t n) { return 4.0 * t(0, n); });
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(g_dcoState[k].phase, 0.0f) << k;

    // "12 XOR" of DCO 1 and 2 alone stays within 16 bits.
    g_dcoParams[1].level = 127;
    g_synthModel_u32 = ModelXor12;
    for (uint16_t w : render(60, 300))
        ASSERT_TRUE(w >= 1536 && w < 2560) << w;
}

// An amplitude envelope with amount 0 silences the waveform in every model; the sub-oscillator
// still sounds.
TEST_F(RateTest, AmountZeroLeavesOnlyTheSubOscillator)
{
    fixFrequency(0, 125, WaveSine, 127);
    g_ampEnvParams[0].amount = 0;
    g_dcoParams[0].subLevel = 64;
    g_dcoState[0].subPeriod = 1000.0f; // the square's first half throughout
    for (uint32_t model : { ModelRing12, ModelAdditive, ModelFm }) {
        g_synthModel_u32 = model;
        g_dcoState[0].subPhase = 0.0f;
        const double sub = 127.0 * (64.0 * 32767.0 / 256.0) / 128.0;
        const double fmSub = (model == ModelFm ? 2.0 * 127.0 * (64 * 32767 / 256) / 128.0 : sub);
        const std::vector<uint16_t> words = render(60, 100);
        EXPECT_EQ(words[50], wordOf(fmSub)) << model;
    }
}

// ---- FM ----

// Sine DCOs at 125, 250, 625 and 500 Hz; DCO 1 at level 127.
class FmRender : public RateTest {
protected:
    void SetUp() override
    {
        RateTest::SetUp();
        const uint32_t hz[4] = { 125, 250, 625, 500 };
        for (int k = 0; k < 4; ++k)
            fixFrequency(k, hz[k], WaveSine, k == 0 ? 127 : 0);
        g_synthModel_u32 = ModelFm;
        g_fmFeedback_u8 = 0;
    }
    std::vector<uint16_t> renderAlgorithm(uint8_t algorithm)
    {
        g_fmAlgorithm_u8 = algorithm;
        render(60, 10);
        return render(60, 300);
    }
};

// With every modulator at level 0 and no feedback each algorithm plays its carrier DCO 1
// unmodulated: weight 4 for one carrier, 2 for two (the free DCOs of algorithm 4 count once).
TEST_F(FmRender, CarrierWeightsWithSilentModulators)
{
    const int weights[kFmAlgorithmCount] = { 2, 4, 2, 2, 2, 4, 2, 2, 2, 4, 4, 2, 4, 4 };
    for (uint8_t a = 0; a < kFmAlgorithmCount; ++a) {
        SCOPED_TRACE(a);
        expectWords(renderAlgorithm(a), 0, [&](size_t k) {
            return wordOf(weights[a] * 127.0 * sineAt(static_cast<double>((k + 1) % 125), 125.0) / 128.0);
        });
    }
}

// Which parameter reaches the output of each algorithm, from its table: the level of DCO 2, 3
// or 4 raised alone (modulating a silent chain does nothing), and the feedback amount with every
// level at 127.
TEST_F(FmRender, RoutingOfEachAlgorithm)
{
    struct Route {
        bool l2, l3, l4, feedback;
    };
    const Route routes[kFmAlgorithmCount] = {
        { true, true, false, false }, // 0: 2>1, 4>3
        { true, false, false, false }, // 1: 4>3>2>1
        { true, true, false, true }, // 2: 2(fb)>1, 4>3
        { true, false, true, false }, // 3: 3>2>1, 4
        { true, true, true, true }, // 4: 2(fb)>1, 3, 4
        { true, false, false, true }, // 5: 4(fb)>3>2>1
        { true, false, true, true }, // 6: 3(fb)>2>1, 4
        { true, true, false, true }, // 7: 2(fb)>1, 4(fb)>3
        { true, true, false, true }, // 8: (2>1)(fb into 2), 4>3
        { true, false, false, false }, // 9: 3+4>2>1
        { true, true, true, false }, // 10: 2+3+4>1
        { true, true, true, true }, // 11: 2+4>1 and 3, fed back
        { true, false, false, true }, // 12: 4>3>2>1, 2's modulation fed back into 4
        { true, false, true, false }, // 13: 3>2>1, 4>1
    };
    for (uint8_t a = 0; a < kFmAlgorithmCount; ++a) {
        SCOPED_TRACE(a);
        const std::vector<uint16_t> base = renderAlgorithm(a);
        const bool* expected = &routes[a].l2;
        for (int k = 1; k < 4; ++k) {
            g_dcoParams[k].level = 127;
            EXPECT_EQ(renderAlgorithm(a) != base, expected[k - 1]) << "level of DCO " << k + 1;
            g_dcoParams[k].level = 0;
        }
        for (int k = 1; k < 4; ++k)
            g_dcoParams[k].level = 127;
        const std::vector<uint16_t> noFeedback = renderAlgorithm(a);
        g_fmFeedback_u8 = 127;
        EXPECT_EQ(renderAlgorithm(a) != noFeedback, routes[a].feedback) << "feedback";
        g_fmFeedback_u8 = 0;
        for (int k = 1; k < 4; ++k)
            g_dcoParams[k].level = 0;
    }
}

// Short renders of every algorithm with all four DCOs sounding and a little feedback, checked
// against values worked out independently from the algorithm table (registers cleared first, the
// previous render having opened the gates). Strong feedback makes the operators chaotic: two
// correct implementations part after a few samples, so it is not pinned here.
TEST_F(FmRender, PinnedRendersPerAlgorithm)
{
    const uint16_t expected[kFmAlgorithmCount][24] = {
        { 3516, 4417, 4540, 4063, 3303, 2496, 1749, 1090, 526, 60, 65234, 64974, 64826, 64795, 64882, 65064, 65297,
            65530, 189, 340, 457, 563, 675, 799 },
        { 64316, 3649, 63643, 5747, 456, 3642, 65185, 1508, 5400, 6072, 6106, 5569, 4838, 6106, 63772, 1718, 6031,
            63541, 6090, 63521, 65291, 65033, 64057, 1547 },
        { 3140, 3906, 4111, 3920, 3607, 3347, 3169, 3032, 2894, 2734, 2558, 2390, 2268, 2231, 2306, 2490, 2751, 3036,
            3302, 3518, 3673, 3761, 3765, 3671 },
        { 813, 3831, 341, 3421, 2713, 1221, 1072, 2199, 3175, 805, 4448, 429, 2256, 711, 2022, 685, 595, 2614, 2457,
            190, 342, 333, 3222, 65096 },
        { 2692, 3395, 3996, 4418, 4643, 4690, 4598, 4411, 4168, 3901, 3630, 3372, 3138, 2936, 2773, 2653, 2580, 2556,
            2581, 2653, 2767, 2919, 3101, 3304 },
        { 3207, 5479, 63754, 64408, 3095, 972, 2526, 3350, 422, 3990, 64375, 63620, 63560, 63561, 63567, 63581, 63638,
            63890, 64938, 2573, 6093, 2012, 63546, 64225 },
        { 325, 4258, 2318, 1876, 4466, 4518, 3986, 1116, 1501, 4304, 4239, 4248, 3761, 347, 2776, 3119, 21, 368, 988,
            247, 14, 3527, 572, 2679 },
        { 2960, 3841, 4374, 4532, 4434, 4199, 3906, 3602, 3315, 3063, 2855, 2691, 2572, 2493, 2451, 2439, 2452, 2484,
            2531, 2586, 2645, 2708, 2773, 2849 },
        { 3516, 3820, 2589, 4050, 65395, 64962, 64936, 112, 3309, 116, 3064, 117, 1533, 64784, 3155, 2391, 179, 572,
            279, 721, 373, 399, 252, 91 },
        { 64058, 1403, 1542, 6108, 1343, 225, 63611, 5304, 63752, 63736, 3954, 5240, 5552, 39, 5285, 3436, 63531, 63679,
            64005, 470, 63521, 65349, 64876, 3628 },
        { 5201, 63715, 2311, 6066, 2561, 64799, 63803, 63811, 64788, 2277, 5827, 4226, 64231, 65375, 5433, 4740, 94,
            63548, 64055, 64778, 64609, 63780, 63733, 749 },
        { 3636, 4697, 4642, 3733, 2565, 1593, 980, 696, 645, 746, 954, 1245, 1604, 2012, 2434, 2831, 3162, 3398, 3532,
            3574, 3553, 3508, 3478, 3497 },
        { 3207, 64833, 63521, 3069, 4218, 4735, 2944, 63920, 63895, 64261, 63632, 63596, 63703, 64622, 337, 2572, 2740,
            4417, 743, 65278, 63658, 509, 147, 64107 },
        { 842, 63562, 1453, 4935, 94, 4307, 2483, 64136, 2218, 6056, 6011, 4926, 64731, 65407, 63722, 6106, 4554, 4188,
            526, 65150, 4297, 64984, 64100, 6107 },
    };
    const uint8_t levels[4] = { 127, 40, 50, 30 };
    for (int k = 0; k < 4; ++k)
        g_dcoParams[k].level = levels[k];
    g_fmFeedback_u8 = 6;
    render(60, 4);
    for (uint8_t a = 0; a < kFmAlgorithmCount; ++a) {
        g_fmAlgorithm_u8 = a;
        for (OscillatorState& s : g_dcoState)
            s.lastOutput = 0.0f;
        g_fmFeedback_f32 = 0.0f;
        const std::vector<uint16_t> words = render(60, 24);
        for (size_t k = 0; k < 24; ++k) {
            // Within one step, counted around the 16-bit wrap.
            const int d = static_cast<int16_t>(static_cast<uint16_t>(words[k] - expected[a][k]));
            EXPECT_LE(std::abs(d), 1) << "algorithm " << int(a) << " word " << k << ": " << words[k];
        }
    }
}

// Algorithm 1 with a "PWM" DCO 2 modulating a "Saw" DCO 1: the saw's phase moves by
// L2 * y2 / 128 * T / 65536, about half a period either way.
TEST_F(FmRender, PhaseModulationShiftsTheSaw)
{
    g_dcoParams[0].wave = WaveSaw;
    g_dcoParams[1].wave = WavePwm;
    g_dcoParams[1].level = 127;
    expectWords(renderAlgorithm(1), 0, [](size_t k) {
        const double n = static_cast<double>(k + 1);
        const double m = 127.0 * pwmAt(std::fmod(n, 62.5), 62.5) / 128.0;
        double q = std::fmod(n, 125.0) + m * 125.0 / 65536.0;
        q = q < 0 ? q + 125.0 : (q >= 125.0 ? q - 125.0 : q);
        return wordOf(4.0 * 127.0 * sawAt(q, 125.0) / 128.0);
    });
}

TEST_F(FmRender, NoAlgorithmStopsTheDcosButNotTheLfos)
{
    const float lfoPhase = g_pwLfoState[0].phase;
    for (uint16_t w : renderAlgorithm(14))
        ASSERT_EQ(w, 2048);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_dcoState[k].phase, 0.0f) << k;
        EXPECT_EQ(g_dcoState[k].period, 0.0f) << k;
    }
    EXPECT_NE(g_pwLfoState[0].phase, lfoPhase);
    EXPECT_EQ(g_ampEnvState[0].stage, static_cast<uint32_t>(StageSustain));
}

// ---- hard sync and the cycle-end update ----

// DCO 1 (125 samples) synced to DCO 2 (31.25 samples): in "Additive" DCO 1 restarts whenever
// DCO 2's saw falls through 0; "12 Ring mod" and "FM" never sync.
TEST_F(RateTest, HardSyncActsInTheMixingModelsOnly)
{
    fixFrequency(0, 125, WaveSaw, 127);
    fixFrequency(1, 500, WaveSaw, 127);
    g_dcoParams[0].syncSource = 2;
    const std::pair<uint32_t, bool> models[]
        = { { ModelAdditive, true }, { ModelXor1234, true }, { ModelRing12, false }, { ModelFm, false } };
    for (auto [model, syncs] : models) {
        g_synthModel_u32 = model;
        render(60, 200);
        // 201 samples into a 125-sample cycle, unless a sync restarted it within DCO 2's last cycle.
        if (syncs)
            EXPECT_LT(g_dcoState[0].phase, 33.0f) << model;
        else
            EXPECT_EQ(g_dcoState[0].phase, 76.0f) << model;
    }
}

TEST_F(EngineTest, PitchEnvelopeBoundsAndPulseWidthModulation)
{
    // Mode 1 at full output takes the frequency to about 0, which plays at 10 Hz.
    g_pitchEnvParams[0].amount = 127;
    g_dcoParams[0].pitchEnvMode = 1;
    render(60, 400);
    EXPECT_FLOAT_EQ(g_dcoState[0].nextPeriod, 4166.7f);

    // Mode 2 at note 126 passes 20 kHz: the period stays.
    g_dcoParams[0].pitchEnvMode = 2;
    render(126, 400);
    EXPECT_FLOAT_EQ(g_dcoState[0].nextPeriod, static_cast<float>(41667000.0 / 11839822.0));

    // A pulse width of 343 is kept by the note-on; the cycle end computes with 344.
    g_dcoParams[0].pitchEnvMode = 0;
    g_dcoParams[0].pulseWidth = 343;
    render(60, 400);
    EXPECT_EQ(g_dcoParams[0].pulseWidth, 343);
    EXPECT_FLOAT_EQ(g_dcoState[0].nextThreshold, 344.0f * g_dcoState[0].nextPeriod / 32767.0f);

    // A "Saw" pulse-width LFO at depth 127 swings the width between 344 and about 32637.
    g_dcoParams[0].pulseWidth = 16383;
    g_pwLfoParams[0].level = 127;
    synthNoteOn(60);
    g_pwLfoState[0].phase = 0.0f;
    float lowest = 1e9f, highest = 0.0f;
    for (int n = 0; n < 42000; ++n) {
        synthRenderSample();
        const float w = g_dcoState[0].nextThreshold * 32767.0f / g_dcoState[0].nextPeriod;
        lowest = std::min(lowest, w);
        highest = std::max(highest, w);
    }
    // The width is taken at the DCO's cycle ends (every 159 samples), so the top lies within
    // one cycle's swing of the LFO's peak.
    EXPECT_NEAR(lowest, 344.0f, 0.1f);
    EXPECT_GT(highest, 32500.0f);
    EXPECT_LT(highest, 32638.0f);
}

// Settings no control produces: a period below one sample (frequency mode 127 at note 126) and
// one of millions of samples (mode -128) render without a runaway phase, in every model.
TEST_F(EngineTest, ExtremePeriodsStayBounded)
{
    for (int k = 0; k < 4; ++k) {
        g_dcoParams[k].level = 127;
        g_dcoParams[k].wave = static_cast<uint32_t>(k + 1);
        g_dcoParams[k].subLevel = 255;
        g_dcoParams[k].frequencyMode = k % 2 ? -128 : 127;
    }
    g_fmFeedback_u8 = 127;
    for (uint32_t model = 0; model <= ModelFm; ++model) {
        for (uint8_t algorithm = 0; algorithm < (model == ModelFm ? kFmAlgorithmCount : 1); ++algorithm) {
            g_synthModel_u32 = model;
            g_fmAlgorithm_u8 = algorithm;
            render(126, 2000);
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(std::isfinite(g_dcoState[k].phase));
                ASSERT_LE(g_dcoState[k].phase, std::max(g_dcoState[k].period, 1.0f) + 1.0f)
                    << "model " << model << " algorithm " << int(algorithm) << " DCO " << k;
            }
        }
    }
    EXPECT_LT(g_dcoState[0].nextPeriod, 1.0f);
}

// The render of a wave against the same ticks one by one through the public tick, for envelopes
// that reach their sustain on different ticks (attack 4 reaches it on the 257th step, with a level
// still that of the attack's end): the words and every envelope's state agree.
TEST_F(EngineTest, RenderAgreesWithSingleTicksWhereverEnvelopesSettle)
{
    auto ticks = [](uint8_t note, uint32_t length) {
        std::vector<uint16_t> words(length);
        renderByTicks(note, length, words.data());
        return words;
    };
    auto setEnvelope = [](EnvelopeParams& p, uint64_t attack, uint64_t decay, uint16_t sustain, uint8_t amount) {
        p.attack = attack;
        p.decay = decay;
        p.sustain = sustain;
        p.amount = amount;
    };
    // Words, then the envelopes' states and DCO 2's next period and threshold.
    auto run = [&](uint64_t attack, uint64_t decay, bool tickByTick) {
        SetUp();
        g_synthModel_u32 = ModelAdditive;
        g_dcoParams[0].wave = WaveSaw;
        g_dcoParams[1].wave = WavePwm;
        g_dcoParams[1].level = 90;
        g_dcoParams[1].pitchEnvMode = 2;
        g_dcoParams[1].pwEnvMode = 1;
        setEnvelope(g_ampEnvParams[0], attack, decay, 10000, 127);
        setEnvelope(g_pitchEnvParams[1], attack, decay, 5000, 100);
        setEnvelope(g_pwEnvParams[1], attack, decay, 20000, 60);
        const std::vector<uint16_t> words = tickByTick ? ticks(60, 2000) : render(60, 2000);
        std::vector<float> state;
        for (const EnvelopeState* e : { &g_ampEnvState[0], &g_pitchEnvState[1], &g_pwEnvState[1] }) {
            state.push_back(static_cast<float>(e->stage));
            state.push_back(static_cast<float>(e->counter));
            state.push_back(e->level);
            state.push_back(e->output);
        }
        state.push_back(g_dcoState[1].nextPeriod);
        state.push_back(g_dcoState[1].nextThreshold);
        return std::make_pair(words, state);
    };
    const std::pair<uint64_t, uint64_t> envelopes[] = { { 4, 0 }, { 3, 2 }, { 1, 4 }, { 0, 4 }, { 5, 3 }, { 2, 0 } };
    for (const auto& [attack, decay] : envelopes) {
        const auto whole = run(attack, decay, false);
        const auto single = run(attack, decay, true);
        EXPECT_EQ(whole.first, single.first) << "attack " << attack << ", decay " << decay;
        EXPECT_EQ(whole.second, single.second) << "attack " << attack << ", decay " << decay;
    }
}

} // namespace

// Oscillators, envelopes and the tick of the synthesis engine, stepped directly.

#include "EngineFixture.h"

#include <cmath>
#include <limits>

using namespace synth;

namespace {

struct TuningCase {
    uint8_t note;
    int8_t transpose;
    int8_t tune;
    uint32_t milliHz;
};

void PrintTo(const TuningCase& c, std::ostream* os)
{
    *os << "note " << int(c.note) << " transpose " << int(c.transpose) << " tune " << int(c.tune);
}

class DcoTuningTest : public EngineTest, public ::testing::WithParamInterface<TuningCase> { };

TEST_P(DcoTuningTest, NoteTransposeAndTuneGiveTheFrequency)
{
    const TuningCase c = GetParam();
    g_dcoTuning[1].transpose = c.transpose;
    g_dcoTuning[1].tune = c.tune;
    setDcoNote(1, c.note);
    EXPECT_EQ(g_dcoParams[1].frequency, c.milliHz);
}

INSTANTIATE_TEST_SUITE_P(Cases, DcoTuningTest,
    ::testing::Values(TuningCase { 69, 0, 0, 440000 }, TuningCase { 60, 0, 0, 261626 }, TuningCase { 0, 0, 0, 8176 },
        TuningCase { 126, 0, 0, 11839822 }, TuningCase { 127, 0, 0, 11839822 }, // above 126 plays 126
        TuningCase { 69, 0, 50, 453082 }, // half way to 466164
        TuningCase { 69, 0, -50, 427653 }, // toward 415305, truncated toward zero
        TuningCase { 0, 0, -50, 8176 }, // nothing below note 0
        TuningCase { 126, 0, 50, 11839822 }, // nothing above note 126
        TuningCase { 30, -30, 0, 8176 }, // note 0
        TuningCase { 100, 30, 0, 8176 }, // 130 is outside 0..127: note 0
        TuningCase { 10, -20, 0, 8176 })); // wraps below 0: note 0

struct FrequencyModeCase {
    int8_t mode;
    uint32_t base;
    uint32_t milliHz;
};

void PrintTo(const FrequencyModeCase& c, std::ostream* os) { *os << "mode " << int(c.mode) << " base " << c.base; }

class FrequencyModeTest : public EngineTest, public ::testing::WithParamInterface<FrequencyModeCase> { };

TEST_P(FrequencyModeTest, ModeFormsTheStoredFrequency)
{
    const FrequencyModeCase c = GetParam();
    OscillatorParams p {};
    OscillatorState s {};
    p.frequencyMode = c.mode;
    p.fixedFrequency = 440;
    oscSetFrequency(p, s, c.base, 41667);
    EXPECT_EQ(p.frequency, c.milliHz);
    EXPECT_FLOAT_EQ(s.nextPeriod, static_cast<float>(41667000.0 / c.milliHz));
    EXPECT_FLOAT_EQ(s.nextSubPeriod, 2.0f * s.nextPeriod);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrequencyModeTest,
    ::testing::Values(FrequencyModeCase { 1, 261626, 261626 }, FrequencyModeCase { 0, 261626, 440000 },
        FrequencyModeCase { 2, 261626, 523252 }, FrequencyModeCase { -2, 261626, 130813 },
        FrequencyModeCase { -128, 261626, 5 }, // 0, floored at 5
        FrequencyModeCase { 1, 3, 5 },
        FrequencyModeCase { 127, 40000000, 40000000u * 127u })); // the product wraps at 32 bits

TEST(Oscillator, PulseWidthClampsAndZeroRate)
{
    const std::pair<uint16_t, uint16_t> widths[]
        = { { 0, 344 }, { 343, 343 }, { 16383, 16383 }, { 32766, 32766 }, { 32767, 32423 }, { 65535, 32423 } };
    for (auto [stored, used] : widths) {
        OscillatorParams p {};
        OscillatorState s {};
        p.frequencyMode = 1;
        p.pulseWidth = stored;
        oscSetFrequency(p, s, 440000, 41667);
        EXPECT_EQ(p.pulseWidth, used);
        EXPECT_FLOAT_EQ(s.nextThreshold, s.nextPeriod * used / 32767.0f);
    }
    // Rate 0: a period of 0 becomes one sample; the sub-oscillator's stays 0.
    OscillatorParams p {};
    OscillatorState s {};
    p.frequencyMode = 1;
    oscSetFrequency(p, s, 440000, 0);
    EXPECT_EQ(s.nextPeriod, 1.0f);
    EXPECT_EQ(s.nextSubPeriod, 0.0f);
}

// 440 Hz at 41667 Hz is 94.697 samples: an LFO rounds each cycle up to 95, a DCO carries the
// fraction so that its cycles average the period.
TEST(Oscillator, CycleLengthsOfLfoAndDco)
{
    OscillatorParams p {};
    p.frequencyMode = 1;
    OscillatorState lfo {};
    oscSetFrequency(p, lfo, 440000, 41667);
    lfo.period = lfo.nextPeriod;
    OscillatorState dco = lfo;
    std::vector<int> lfoEnds, dcoEnds;
    for (int n = 0; n < 94697; ++n) {
        oscStep(lfo, p);
        oscStepDco(dco, p, nullptr, nullptr);
        if (lfo.cycleEnded) {
            lfoEnds.push_back(n);
            lfo.cycleEnded = 0;
        }
        if (dco.cycleEnded) {
            dcoEnds.push_back(n);
            dco.cycleEnded = 0;
        }
    }
    for (size_t i = 1; i < lfoEnds.size(); ++i)
        ASSERT_EQ(lfoEnds[i] - lfoEnds[i - 1], 95);
    for (size_t i = 1; i < dcoEnds.size(); ++i)
        ASSERT_TRUE(dcoEnds[i] - dcoEnds[i - 1] == 94 || dcoEnds[i] - dcoEnds[i - 1] == 95);
    EXPECT_NEAR(static_cast<double>(dcoEnds.size()), 1000.0, 1.0);
}

// A period of 0 outputs 0 without envelope or LFO and ends the cycle at once; a DCO then starts
// its first real cycle at phase 1, an LFO at phase 0.
TEST(Oscillator, PeriodZeroStartsTheNextCycle)
{
    OscillatorParams p {};
    p.frequencyMode = 1;
    p.wave = WaveSaw;
    OscillatorState dco {};
    oscSetFrequency(p, dco, 100000, 41667);
    OscillatorState lfo = dco;
    EnvelopeState env {};
    env.output = 32767.0f;
    EXPECT_EQ(oscStepDco(dco, p, &env, nullptr), 0.0f);
    EXPECT_EQ(dco.phase, 1.0f);
    EXPECT_EQ(dco.period, dco.nextPeriod);
    const float t = dco.period;
    EXPECT_FLOAT_EQ(oscStepDco(dco, p, &env, nullptr), 32767.0f * (65534.0f / t - 32768.0f) / 32767.0f);

    EXPECT_EQ(oscStep(lfo, p), 0.0f);
    EXPECT_EQ(lfo.phase, 0.0f);
    EXPECT_FLOAT_EQ(oscStep(lfo, p), -32768.0f); // "Saw" starts its cycle at -32768
}

// One generator for every oscillator; a value is held for the period / 512 rounded up plus one.
TEST_F(EngineTest, NoiseSequenceAndHold)
{
    uint32_t seed = 22222;
    auto next = [&seed] {
        seed = seed * 196314165u + 907633515u;
        return static_cast<float>(static_cast<int16_t>(seed & 0xFFFF));
    };
    OscillatorParams p {};
    p.frequencyMode = 1;
    p.wave = WaveNoise;
    OscillatorState fast {}, slow {};
    oscSetFrequency(p, fast, 440000, 41667); // below 512 samples: every second sample
    fast.period = fast.nextPeriod;
    oscSetFrequency(p, slow, 10000, 41667); // 4166.7 samples: every tenth
    slow.period = slow.nextPeriod;

    EXPECT_EQ(oscStep(fast, p), 0.0f); // held since the start
    const float v1 = next();
    EXPECT_EQ(oscStep(fast, p), v1);
    EXPECT_EQ(oscStep(fast, p), v1);
    // The slow one draws from the same generator.
    EXPECT_EQ(oscStep(slow, p), 0.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(oscStep(slow, p), 0.0f);
    const float v2 = next();
    EXPECT_EQ(oscStep(slow, p), v2);
    EXPECT_EQ(oscStep(fast, p), next());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(oscStep(slow, p), v2);
    EXPECT_EQ(oscStep(slow, p), next());
}

// The sub-oscillator: the waveform scaled by (255 - d) / 256 plus a square of d * 32767 / 256 and
// -d * 32768 / 256; the FM step divides in integers. Its phase wraps at a fractional period.
TEST(Oscillator, SubOscillatorAlone)
{
    OscillatorParams p {};
    p.frequencyMode = 1;
    p.wave = 5; // no waveform: only the sub-oscillator sounds
    p.subLevel = 127;
    OscillatorState s {};
    oscSetFrequency(p, s, 440000, 41667);
    s.period = s.nextPeriod;
    s.subPeriod = 189.5f;
    OscillatorState pm = s;
    const float high = 127.0f * 32767.0f / 256.0f, low = -127.0f * 32768.0f / 256.0f;
    int highs = 0;
    for (int n = 0; n < 190; ++n) {
        const float y = oscStepDco(s, p, nullptr, nullptr);
        const float z = oscStepDcoPm(pm, p, nullptr, nullptr, 12345.0f);
        ASSERT_TRUE(y == high || y == low) << n;
        ASSERT_EQ(z, y == high ? 16255.0f : -16256.0f) << n;
        highs += y == high;
    }
    EXPECT_EQ(highs, 95); // subPhase 0..94 below 94.75
    EXPECT_EQ(s.subPhase, 0.0f); // wrapped at 190 >= 189.5
    EXPECT_EQ(s.subPeriod, s.nextSubPeriod);

    p.subLevel = 0;
    s.subPhase = 7.0f;
    EXPECT_EQ(oscStepDco(s, p, nullptr, nullptr), 0.0f);
    EXPECT_EQ(s.subPhase, 7.0f); // stands still
}

// ---- envelopes ----

std::vector<float> envelopeOutputs(EnvelopeParams p, int steps)
{
    EnvelopeState s {};
    envelopeStart(p, s);
    std::vector<float> out;
    for (int i = 0; i < steps; ++i) {
        envelopeStep(s, p);
        out.push_back(s.output);
    }
    return out;
}

EnvelopeParams envelope(uint64_t delay, uint64_t attack, uint64_t decay, uint16_t sustain, uint8_t amount)
{
    EnvelopeParams p {};
    p.delay = delay;
    p.attack = attack;
    p.decay = decay;
    p.sustain = sustain;
    p.amount = amount;
    return p;
}

TEST(Envelope, StagesFollowTheSquareLaw)
{
    // Attack 1: 16 steps rising as k^2, then full level.
    const std::vector<float> attack = envelopeOutputs(envelope(0, 1, 0, 32767, 127), 20);
    for (int k = 1; k <= 15; ++k)
        EXPECT_FLOAT_EQ(attack[k - 1], 32767.0f * k * k / 256.0f) << k;
    for (int k = 16; k <= 20; ++k)
        EXPECT_EQ(attack[k - 1], 32767.0f) << k;

    // Delay 1 alone: 16 silent steps, then through an attack of length 0 to full level.
    const std::vector<float> delay = envelopeOutputs(envelope(1, 0, 0, 32767, 127), 20);
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(delay[k - 1], 0.0f) << k;
    for (int k = 17; k <= 20; ++k)
        EXPECT_EQ(delay[k - 1], 32767.0f) << k;

    // Decay 10 to sustain 16000: 1600 steps falling steeply first, then 16000 holds.
    const std::vector<float> decay = envelopeOutputs(envelope(0, 0, 10, 16000, 127), 1700);
    EXPECT_NEAR(decay[0], 16000.0 + 16767.0 * 1599.0 * 1599.0 / (1600.0 * 1600.0), 0.01);
    EXPECT_NEAR(decay[799], 16000.0 + 16767.0 / 4.0, 0.01);
    EXPECT_EQ(decay[1599], 16000.0f);
    EXPECT_EQ(decay[1699], 16000.0f);

    // All times 0: 32767 at the first step, the sustain from the second; amount scales.
    const std::vector<float> none = envelopeOutputs(envelope(0, 0, 0, 1000, 64), 3);
    EXPECT_FLOAT_EQ(none[0], 32767.0f * 64 / 127);
    EXPECT_FLOAT_EQ(none[2], 1000.0f * 64 / 127);
}

TEST(Envelope, SustainAboveFullLevelAndAmountZero)
{
    // A stored sustain of 40000: the decay outputs 0 throughout, the sustain stage 40000 scaled.
    const std::vector<float> high = envelopeOutputs(envelope(0, 0, 2, 40000, 100), 70);
    for (int k = 1; k <= 64; ++k)
        ASSERT_EQ(high[k - 1], 0.0f) << k;
    EXPECT_FLOAT_EQ(high[65], 40000.0f * 100 / 127);

    // Amount 0: output 0 and the envelope frozen in its stage.
    EnvelopeParams p = envelope(0, 3, 0, 32767, 0);
    EnvelopeState s {};
    envelopeStart(p, s);
    for (int i = 0; i < 10; ++i)
        envelopeStep(s, p);
    EXPECT_EQ(s.output, 0.0f);
    EXPECT_EQ(s.counter, 0u);
    EXPECT_EQ(s.stage, static_cast<uint32_t>(StageAttack));
}

// ---- tick, gates and ring ----

TEST_F(EngineTest, GatesSilenceTheFirstFourTicksOnlyAndTheRingWraps)
{
    fixFrequency(0, 125, WaveSaw, 127);
    synthNoteOn(60);
    for (int i = 0; i < 4; ++i) {
        synthTick();
        EXPECT_EQ(g_sampleRing_as32[i], kRingCentre) << i;
        EXPECT_EQ(g_dcoState[0].phase, 0.0f) << "no oscillator advances behind a closed gate";
    }
    for (int i = 4; i < 150; ++i)
        synthTick();
    EXPECT_EQ(g_ringWrite_u16, 0);
    g_sampleRing_as32[0] = 7;
    synthTick();
    EXPECT_EQ(g_ringWrite_u16, 1);
    EXPECT_NE(g_sampleRing_as32[0], 7) << "the 151st tick writes entry 0 again";

    // A later init closes the gates again; a reset of the run state does not.
    synthResetRunState();
    synthTick();
    EXPECT_NE(g_dcoState[0].period, 0.0f);
    synthInit();
    EXPECT_EQ(g_gateRing[0] + g_gateRing[1] + g_gateRing[2] + g_gateRing[3], 0u);
}

TEST(Conversion, TruncLow32IsDefinedForEveryFloat)
{
    const std::pair<float, uint32_t> cases[]
        = { { 0.0f, 0 }, { 1.9f, 1 }, { -1.9f, 0xFFFFFFFFu }, { 3.0e9f, 3000000000u },
              { -131072.5f, static_cast<uint32_t>(-131072) }, { 0x1p40f, 0 }, { 0x1p40f + 0x1p20f, 0x100000u },
              { 0x1p63f, 0 }, { -0x1p63f, 0 }, { std::numeric_limits<float>::infinity(), 0 },
              { -std::numeric_limits<float>::infinity(), 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (auto [value, low] : cases)
        EXPECT_EQ(truncLow32(value), low) << value;
}

} // namespace

// Every model and every FM algorithm rendered under many settings (plain, heavy, each waveform on
// each DCO, LFOs and envelopes, hard sync, hostile values, noise), pinned by a hash of every word
// and of the engine state each render leaves. The values were recorded from the engine as written
// step by step; a faster engine must reproduce them bit for bit, so any change of a result fails
// here. The renders of one setting run in sequence, so the state each leaves (noise seed, FM
// registers, LFO phases, sub-oscillator phases) reaches the next.

#include "EngineFixture.h"

#include <cstdio>
#include <functional>
#include <string>

using namespace synth;

namespace {

// FNV-1a, 64 bits.
class Hash {
public:
    void add(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            m_value = (m_value ^ p[i]) * 0x100000001b3ull;
    }
    template <typename T> void value(T v) { add(&v, sizeof v); }
    uint64_t result() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ull;
};

void addOscillator(Hash& h, const OscillatorState& s)
{
    for (float f : { s.threshold, s.phase, s.period, s.nextPeriod, s.nextThreshold, s.lastOutput, s.amValue,
             s.noiseValue, s.subPhase, s.subPeriod, s.nextSubPeriod })
        h.value(f);
    h.value(s.zeroCrossed);
    h.value(s.cycleEnded);
    h.value(s.noiseHold);
}

void addEnvelope(Hash& h, const EnvelopeState& s)
{
    h.value(s.stage);
    h.value(s.counter);
    h.value(s.level);
    h.value(s.output);
}

void addEngineState(Hash& h)
{
    for (int k = 0; k < kDcoCount; ++k) {
        addOscillator(h, g_dcoState[k]);
        addOscillator(h, g_volLfoState[k]);
        addOscillator(h, g_pwLfoState[k]);
        addOscillator(h, g_pitchLfoState[k]);
        addEnvelope(h, g_ampEnvState[k]);
        addEnvelope(h, g_pwEnvState[k]);
        addEnvelope(h, g_pitchEnvState[k]);
        h.value(g_pwLfoOut_af32[k]);
        h.value(g_pitchLfoOut_af32[k]);
        h.value(g_dcoParams[k].frequency);
        h.value(g_dcoParams[k].pulseWidth);
    }
    h.value(g_fmFeedback_f32);
    h.value(g_noiseSeed_u32);
    h.value(g_ringWrite_u16);
    h.value(g_ringRead_u16);
    h.value(g_gateIndex_u16);
    h.add(g_sampleRing_as32, sizeof g_sampleRing_as32);
}

void setLfo(OscillatorParams& p, OscillatorState& s, uint32_t wave, uint8_t depth, uint32_t milliHz)
{
    p.wave = wave;
    p.level = depth;
    oscSetFrequency(p, s, milliHz, g_synthRate_u16);
}

void setEnvelope(EnvelopeParams& p, uint64_t delay, uint64_t attack, uint64_t decay, uint16_t sustain, uint8_t amount)
{
    p.delay = delay;
    p.attack = attack;
    p.decay = decay;
    p.sustain = sustain;
    p.amount = amount;
}

void plain()
{
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = static_cast<uint32_t>(k);
        g_dcoParams[k].level = 100;
        g_dcoTuning[k].transpose = static_cast<int8_t>(7 * k);
    }
}

// Four "Sine" DCOs at full level with sub-oscillators and "Sine" volume modulation.
void heavy()
{
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = WaveSine;
        g_dcoParams[k].level = 127;
        g_dcoParams[k].subLevel = 64;
        g_dcoTuning[k].transpose = static_cast<int8_t>(7 * k);
        g_volLfoParams[k].wave = WaveSine;
        g_volLfoParams[k].level = 64;
    }
}

// DCO k plays waveform (k + rotation) mod 6, so over six rotations every waveform (and the
// value past the last one) sits on every DCO, as plain step and as FM operator.
void waves(int rotation)
{
    const uint8_t levels[4] = { 127, 90, 60, 110 };
    const int8_t transposes[4] = { 0, 7, -5, 12 };
    const int8_t tunes[4] = { 0, 25, -30, 50 };
    const uint16_t widths[4] = { 16383, 5000, 30000, 0 };
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = static_cast<uint32_t>((k + rotation) % 6);
        g_dcoParams[k].level = levels[k];
        g_dcoParams[k].pulseWidth = widths[k];
        g_dcoTuning[k].transpose = transposes[k];
        g_dcoTuning[k].tune = tunes[k];
    }
    g_dcoParams[rotation % 4].subLevel = 100;
    g_fmFeedback_u8 = static_cast<uint8_t>(20 * rotation);
}

// Every LFO and envelope at work: each LFO waveform, depths 0 (a "Noise" LFO among them), key
// sync, both envelope modes and one that acts as off, envelope stages of every kind.
void lfosAndEnvelopes()
{
    const uint32_t dcoWaves[4] = { WavePwm, WaveSaw, WaveSine, WaveTriangle };
    const uint32_t pwWaves[4] = { WaveSaw, WaveTriangle, WaveSine, WaveNoise };
    const uint8_t pwDepths[4] = { 127, 64, 100, 0 };
    const uint32_t pitchWaves[4] = { WaveSine, WavePwm, WaveNoise, WaveSaw };
    const uint8_t pitchDepths[4] = { 90, 127, 40, 0 };
    const uint32_t volWaves[4] = { WaveTriangle, WavePwm, WaveSaw, WaveNoise };
    const uint8_t volDepths[4] = { 127, 50, 0, 80 };
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = dcoWaves[k];
        g_dcoParams[k].level = static_cast<uint8_t>(127 - 10 * k);
        g_dcoParams[k].pulseWidth = static_cast<uint16_t>(8000 + 6000 * k);
        g_dcoParams[k].pwEnvMode = static_cast<uint32_t>(k % 3 + 1); // 1, 2, 3, 1
        g_dcoParams[k].pitchEnvMode = static_cast<uint32_t>((k + 1) % 3 + 1); // 2, 3, 1, 2
        g_dcoTuning[k].transpose = static_cast<int8_t>(5 * k - 3);
        setLfo(g_pwLfoParams[k], g_pwLfoState[k], pwWaves[k], pwDepths[k], 3000 + 2000 * k);
        setLfo(g_pitchLfoParams[k], g_pitchLfoState[k], pitchWaves[k], pitchDepths[k], 7000 + 1500 * k);
        setLfo(g_volLfoParams[k], g_volLfoState[k], volWaves[k], volDepths[k], 11000 + 4000 * k);
        g_pwLfoState[k].period = g_pwLfoState[k].nextPeriod;
        g_pitchLfoState[k].period = g_pitchLfoState[k].nextPeriod;
        g_pwLfoParams[k].keySync = static_cast<uint8_t>(k % 2);
        g_pitchLfoParams[k].keySync = static_cast<uint8_t>(1 - k % 2);
    }
    setEnvelope(g_ampEnvParams[0], 2, 5, 8, 20000, 127);
    setEnvelope(g_ampEnvParams[1], 0, 3, 4, 40000, 127); // a sustain above 32767
    setEnvelope(g_ampEnvParams[2], 0, 0, 12, 9000, 64);
    setEnvelope(g_ampEnvParams[3], 1, 0, 0, 32767, 100);
    for (int k = 0; k < kDcoCount; ++k) {
        setEnvelope(g_pwEnvParams[k], static_cast<uint64_t>(k), 6, 9, 12000, static_cast<uint8_t>(127 - 30 * k));
        setEnvelope(g_pitchEnvParams[k], 0, static_cast<uint64_t>(4 + k), 10, 5000, static_cast<uint8_t>(40 * k));
    }
    g_fmFeedback_u8 = 90;
}

// Saw and Triangle DCOs synced to each other and to themselves, with sub-oscillators.
void hardSync()
{
    const uint32_t sources[4] = { 2, 4, 3, 1 };
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = k % 2 ? WaveTriangle : WaveSaw;
        g_dcoParams[k].level = 120;
        g_dcoParams[k].syncSource = sources[k];
        g_dcoParams[k].subLevel = static_cast<uint8_t>(k * 30);
        g_dcoTuning[k].transpose = static_cast<int8_t>(k * 5 + 2);
        g_dcoTuning[k].tune = static_cast<int8_t>(k * 11 - 20);
    }
    g_dcoParams[1].frequencyMode = 0;
    g_dcoParams[1].fixedFrequency = 700;
    g_fmFeedback_u8 = 33;
}

// Values no control produces: periods below one sample and of millions of samples, frequency 0,
// full 8-bit levels, depths and amounts, pulse widths out of range, a waveform past the last,
// sync sources out of range, envelope modes 3 and 7, a sustain above 32767, feedback 255.
void hostile(uint16_t rate)
{
    g_synthRate_u16 = rate;
    const int8_t modes[4] = { 127, -128, 0, -3 };
    const uint32_t dcoWaves[4] = { WaveTriangle, WaveSaw, 9, WaveSine };
    const uint32_t sources[4] = { 7, 2, 3, 0 };
    const uint8_t subLevels[4] = { 0, 255, 100, 200 };
    for (int k = 0; k < kDcoCount; ++k) {
        OscillatorParams& p = g_dcoParams[k];
        p.wave = dcoWaves[k];
        p.level = 255;
        p.subLevel = subLevels[k];
        p.frequencyMode = modes[k];
        p.fixedFrequency = 0;
        p.pulseWidth = static_cast<uint16_t>(k % 2 ? 0 : 40000);
        p.syncSource = sources[k];
        p.pwEnvMode = 2;
        p.pitchEnvMode = static_cast<uint32_t>(k % 2 ? 7 : 2);
        g_dcoTuning[k].tune = static_cast<int8_t>(k % 2 ? 127 : -128);
        g_dcoTuning[k].transpose = static_cast<int8_t>(k % 2 ? -128 : 127);
        setLfo(g_volLfoParams[k], g_volLfoState[k], WaveSine, 255, 900000);
        setLfo(g_pwLfoParams[k], g_pwLfoState[k], WaveSaw, 255, 2000000);
        setLfo(g_pitchLfoParams[k], g_pitchLfoState[k], WavePwm, 255, 1);
        if (k >= 2)
            setEnvelope(g_ampEnvParams[k], 0, 1, 3, 40000, 255);
        setEnvelope(g_pwEnvParams[k], 0, 0, 2, 65535, 255);
        setEnvelope(g_pitchEnvParams[k], 0, 2, 0, 32767, 255);
    }
    g_fmFeedback_u8 = 255;
}

// Noise everywhere: DCOs and LFOs draw from the one generator in their stepping order.
void noise()
{
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = WaveNoise;
        g_dcoParams[k].level = 127;
        g_dcoParams[k].subLevel = 30;
        g_dcoTuning[k].transpose = static_cast<int8_t>(-12 * k);
        setLfo(g_pwLfoParams[k], g_pwLfoState[k], WaveNoise, static_cast<uint8_t>(k * 40), 400000);
        setLfo(g_pitchLfoParams[k], g_pitchLfoState[k], WaveNoise, 100, 200000);
        setLfo(g_volLfoParams[k], g_volLfoState[k], WaveNoise, 70, 300000);
    }
    g_fmFeedback_u8 = 60;
}

struct PinCase {
    const char* name;
    std::function<void()> setUp;
    uint8_t note;
    uint32_t length;
    uint64_t expected;
};

// Through renderWave, and tick by tick.
class RenderPinTest : public EngineTest, public ::testing::WithParamInterface<bool> { };

TEST_P(RenderPinTest, EveryModelAndAlgorithmRendersAsRecorded)
{
    const auto renderWords = GetParam() ? renderByTicks : renderWave;
    const PinCase cases[] = {
        { "plain", plain, 60, 16384, 0x8da1d96c0bfdfe1eull },
        { "heavy", heavy, 60, 16384, 0x0a1a2e2326c54315ull },
        { "waves 0", [] { waves(0); }, 48, 8192, 0x65699ac562322480ull },
        { "waves 1", [] { waves(1); }, 55, 8192, 0xe14cc1358ddca3a8ull },
        { "waves 2", [] { waves(2); }, 62, 8192, 0x9b687385b5df0c3aull },
        { "waves 3", [] { waves(3); }, 69, 8192, 0x1bb77e9acef47ffaull },
        { "waves 4", [] { waves(4); }, 76, 8192, 0x712597f89ac98a72ull },
        { "waves 5", [] { waves(5); }, 36, 8192, 0xea65aa8d0175f32full },
        { "lfos and envelopes", lfosAndEnvelopes, 57, 24000, 0x03fe6de49a427ae6ull },
        { "hard sync", hardSync, 45, 16384, 0x5f0477a6e0fcadd9ull },
        { "hostile at 15625 Hz", [] { hostile(15625); }, 126, 8192, 0xdc438cb088497870ull },
        { "hostile at 31250 Hz", [] { hostile(31250); }, 0, 8192, 0x7033e8b780b0fdf5ull },
        { "noise", noise, 72, 8192, 0x83c0b7ba57cd4bd8ull },
    };
    for (const PinCase& c : cases) {
        SetUp(); // a fresh engine, its gates closed
        c.setUp();
        Hash hash;
        std::vector<uint16_t> words(c.length);
        // Models 0..4 and one past the last, then "FM" with algorithms 0..13 and one past the last.
        for (int entry = 0; entry < 6 + kFmAlgorithmCount + 1; ++entry) {
            if (entry < 6) {
                g_synthModel_u32 = entry < 5 ? static_cast<uint32_t>(entry) : 6u;
            } else {
                g_synthModel_u32 = ModelFm;
                g_fmAlgorithm_u8 = static_cast<uint8_t>(entry - 6);
            }
            renderWords(c.note, c.length, words.data());
            hash.add(words.data(), words.size() * sizeof(uint16_t));
            addEngineState(hash);
            normalizeWave(words.data(), c.length);
            hash.add(words.data(), words.size() * sizeof(uint16_t));
        }
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(hash.result()));
        EXPECT_EQ(hash.result(), c.expected) << c.name << ": " << hex;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RenderPinTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "TickByTick" : "WholeBuffer"; });

} // namespace

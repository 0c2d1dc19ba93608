// The engine's state and its oscillators: frequency to period, the five waveforms, phase
// modulation, the noise generator, the sub-oscillator, the note table and the defaults.

#include "wavegen/SynthEngine.h"
#include "wavegen/SynthSteps.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace synth {

// The one sine table that sinDegrees reads; its constructor fills all 4096 points when the
// program's statics are initialized.
const SineTable kSine;

// The sample rate in Hz that setDcoNote, synthResetOscillators and synthRecomputePeriods turn
// frequencies into periods with; the global LFOs run at a 32nd of it.
uint16_t g_synthRate_u16;
// Parameter and state records come in pairs per DCO; a render copies only the state records into a
// RunState, and the parameter records are read in place.
OscillatorParams g_dcoParams[kDcoCount];
OscillatorState g_dcoState[kDcoCount];
OscillatorParams g_volLfoParams[kDcoCount];
OscillatorState g_volLfoState[kDcoCount];
OscillatorParams g_pwLfoParams[kDcoCount];
OscillatorState g_pwLfoState[kDcoCount];
OscillatorParams g_pitchLfoParams[kDcoCount];
OscillatorState g_pitchLfoState[kDcoCount];
OscillatorParams g_globalLfoParams[kGlobalCount];
OscillatorState g_globalLfoState[kGlobalCount];
float g_pwLfoOut_af32[kDcoCount];
float g_pitchLfoOut_af32[kDcoCount];
EnvelopeParams g_ampEnvParams[kDcoCount];
EnvelopeState g_ampEnvState[kDcoCount];
EnvelopeParams g_pwEnvParams[kDcoCount];
EnvelopeState g_pwEnvState[kDcoCount];
EnvelopeParams g_pitchEnvParams[kDcoCount];
EnvelopeState g_pitchEnvState[kDcoCount];
EnvelopeParams g_globalEnvParams[kGlobalCount];
EnvelopeState g_globalEnvState[kGlobalCount];
EnvelopeParams g_outEnvParams;
EnvelopeState g_outEnvState;
DcoTuning g_dcoTuning[kDcoCount];
uint32_t g_synthModel_u32;
uint8_t g_fmAlgorithm_u8;
uint8_t g_fmFeedback_u8;
float g_fmFeedback_f32;
// The one noise generator's state, shared by every oscillator playing noise; a render works on
// RunState::noiseSeed and writes it back in store().
uint32_t g_noiseSeed_u32 = kInitialNoiseSeed;

// A render's RunState carries ringWrite and the gate ring but not ringRead, which stays only here.
int32_t g_sampleRing_as32[kRingEntries];
uint16_t g_ringWrite_u16;
uint16_t g_ringRead_u16;
uint32_t g_gateRing[kGateCount];
uint16_t g_gateIndex_u16;

namespace {

    // The next period, sub-oscillator period and pulse threshold from the stored frequency and
    // pulse width; a frequency below 5 Hz and a pulse width of 0 or full scale are first brought
    // into the range the oscillator plays, so that no period is zero and the pulse never vanishes.
    void applyFrequency(OscillatorParams& p, OscillatorState& s, uint32_t rateHz)
    {
        if (p.frequency < 5)
            p.frequency = 5;
        // Periods are in samples: 44100 Hz at 440000 mHz gives about 100.23 samples, and the
        // sub-oscillator's doubled period plays an octave lower.
        s.nextPeriod = periodOf(rateHz, p.frequency);
        s.nextSubPeriod = 2.0f * s.nextPeriod;
        if (s.nextPeriod == 0.0f)
            s.nextPeriod = 1.0f;
        if (p.pulseWidth == 0)
            p.pulseWidth = 344;
        else if (p.pulseWidth >= 32767)
            p.pulseWidth = 32423;
        // With the pulse width at 16383 of 32767 the threshold sits at half the period, so a
        // 100-sample period switches at about 50.
        s.nextThreshold = s.nextPeriod * static_cast<float>(p.pulseWidth) / 32767.0f;
    }

    // Frequencies in milli-Hz, twelve notes to the octave with note 69 at 440000, so note 81 is
    // 880000; built once, on the first call.
    const std::array<uint32_t, 128>& noteTable()
    {
        static const std::array<uint32_t, 128> table = [] {
            std::array<uint32_t, 128> t {};
            for (int n = 0; n < 128; ++n)
                t[n] = static_cast<uint32_t>(std::lround(440000.0 * std::pow(2.0, (n - 69) / 12.0)));
            return t;
        }();
        return table;
    }

    // Mode 1 makes the oscillator follow the base frequency; the fixed frequency of 440 is only
    // used if the mode is later set to 0.
    void resetOscillator(OscillatorParams& p, OscillatorState& s, uint32_t baseMilliHz, uint32_t rateHz)
    {
        s.lastOutput = 0.0f;
        s.phase = 0.0f;
        s.zeroCrossed = 0;
        s.amValue = 0.0f;
        s.period = 1.0f;
        // Every field, reserved ones included, to 0; oscSetFrequency then sets frequency and the
        // pulse width is set last.
        std::memset(&p, 0, sizeof p);
        p.frequencyMode = 1;
        p.fixedFrequency = 440;
        oscSetFrequency(p, s, baseMilliHz, rateHz);
        // Set after oscSetFrequency, whose applyFrequency turns the zeroed pulse width into 344;
        // the threshold is worked out again to match.
        p.pulseWidth = 16383;
        s.nextThreshold = s.nextPeriod * 16383.0f / 32767.0f;
    }

} // namespace

// Base frequency 440000 mHz: mode 3 gives 1320000, mode -2 gives 220000, mode 0 takes the fixed
// frequency in Hz times 1000, and -128 or below gives 0, which applyFrequency then raises to 5.
void oscSetFrequency(OscillatorParams& p, OscillatorState& s, uint32_t baseMilliHz, uint32_t rateHz)
{
    const int mode = p.frequencyMode;
    if (mode == 1)
        p.frequency = baseMilliHz;
    else if (mode == 0)
        p.frequency = p.fixedFrequency * 1000u;
    else if (mode > 1)
        p.frequency = baseMilliHz * static_cast<uint32_t>(mode);
    else if (mode > -128)
        p.frequency = baseMilliHz / static_cast<uint32_t>(-mode);
    else
        p.frequency = 0;
    applyFrequency(p, s, rateHz);
}

// Draws noise from the global seed, not from a RunState copy.
float oscStep(OscillatorState& s, const OscillatorParams& p) { return stepLfo(s, p, g_noiseSeed_u32); }

float oscStepDco(
    OscillatorState& s, const OscillatorParams& p, const EnvelopeState* env, const OscillatorParams* ampLfo)
{
    return stepDco<false>(s, p, env, ampLfo, 0.0f, g_noiseSeed_u32);
}

float oscStepDcoPm(OscillatorState& s, const OscillatorParams& p, const EnvelopeState* env,
    const OscillatorParams* ampLfo, float modulation)
{
    return stepDco<true>(s, p, env, ampLfo, modulation, g_noiseSeed_u32);
}

// Takes the running state out of the globals before a render's samples; the sustain outputs are
// worked out here once from the parameter records, and the idle LFO mask and step count start
// empty.
void RunState::load()
{
    for (int k = 0; k < kDcoCount; ++k) {
        dco[k] = g_dcoState[k];
        volLfo[k] = g_volLfoState[k];
        pwLfo[k] = g_pwLfoState[k];
        pitchLfo[k] = g_pitchLfoState[k];
        pwLfoOut[k] = g_pwLfoOut_af32[k];
        pitchLfoOut[k] = g_pitchLfoOut_af32[k];
        ampEnv[k] = g_ampEnvState[k];
        pwEnv[k] = g_pwEnvState[k];
        pitchEnv[k] = g_pitchEnvState[k];
        ampSustainOut[k] = sustainOutput(g_ampEnvParams[k]);
        pwSustainOut[k] = sustainOutput(g_pwEnvParams[k]);
        pitchSustainOut[k] = sustainOutput(g_pitchEnvParams[k]);
    }
    idleLfos = 0;
    lfoSteps = 0;
    fmFeedback = g_fmFeedback_f32;
    noiseSeed = g_noiseSeed_u32;
    for (int g = 0; g < kGateCount; ++g)
        gates[g] = g_gateRing[g];
    gateIndex = g_gateIndex_u16;
    ringWrite = g_ringWrite_u16;
}

// Anything that changes the global states between load() and store() is overwritten here.
void RunState::store() const
{
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoState[k] = dco[k];
        g_volLfoState[k] = volLfo[k];
        g_pwLfoState[k] = pwLfo[k];
        g_pitchLfoState[k] = pitchLfo[k];
        g_pwLfoOut_af32[k] = pwLfoOut[k];
        g_pitchLfoOut_af32[k] = pitchLfoOut[k];
        g_ampEnvState[k] = ampEnv[k];
        g_pwEnvState[k] = pwEnv[k];
        g_pitchEnvState[k] = pitchEnv[k];
    }
    g_fmFeedback_f32 = fmFeedback;
    g_noiseSeed_u32 = noiseSeed;
    for (int g = 0; g < kGateCount; ++g)
        g_gateRing[g] = gates[g];
    g_gateIndex_u16 = gateIndex;
    g_ringWrite_u16 = ringWrite;
}

// Notes 126 and 127 both give note 126's frequency.
uint32_t noteFrequency(uint8_t note) { return noteTable()[note > 126 ? 126 : note]; }

// dco must index the tuning and DCO arrays; it is not checked.
void setDcoNote(int dco, uint8_t note)
{
    const std::array<uint32_t, 128>& table = noteTable();
    const int tune = g_dcoTuning[dco].tune;
    // The sum is cut to 8 bits, so note 60 with transpose -72 gives 244, and note 120 with
    // transpose 10 gives 130; both fall back to note 0 below.
    unsigned c = static_cast<unsigned>(note + g_dcoTuning[dco].transpose) & 0xFFu;
    if (c >= 128)
        c = 0; // a sum outside 0..127 plays note 0
    int32_t f = static_cast<int32_t>(table[c > 126 ? 126 : c]);
    // Tune moves the frequency that percentage of the way to the next semitone up or down: note 69
    // with tune 50 gives 440000 + 26164 * 50 / 100 = 453082.
    if (tune != 0) {
        const unsigned neighbour = tune > 0 ? (c + 1 > 126 ? 126 : c + 1) : (c == 0 ? 0 : c - 1);
        const int32_t g = static_cast<int32_t>(table[neighbour]);
        f += (g - f) * std::abs(tune) / 100;
    }
    oscSetFrequency(g_dcoParams[dco], g_dcoState[dco], static_cast<uint32_t>(f), g_synthRate_u16);
}

// Reads g_synthRate_u16, so the rate must be set first; envelopes and tuning are left as they are.
void synthResetOscillators()
{
    g_fmFeedback_f32 = 0.0f;
    g_fmAlgorithm_u8 = 0;
    g_fmFeedback_u8 = 127;
    g_synthModel_u32 = ModelAdditive;
    for (int i = 0; i < kDcoCount; ++i) {
        g_pwLfoOut_af32[i] = 0.0f;
        g_pitchLfoOut_af32[i] = 0.0f;
    }
    const uint32_t rate = g_synthRate_u16;
    for (int i = 0; i < kDcoCount; ++i)
        resetOscillator(g_dcoParams[i], g_dcoState[i], 100000, rate);
    for (int i = 0; i < kDcoCount; ++i) {
        resetOscillator(g_pwLfoParams[i], g_pwLfoState[i], 1000, rate);
        resetOscillator(g_pitchLfoParams[i], g_pitchLfoState[i], 1000, rate);
        resetOscillator(g_volLfoParams[i], g_volLfoState[i], 1000, rate);
    }
    for (int i = 0; i < kGlobalCount; ++i)
        resetOscillator(g_globalLfoParams[i], g_globalLfoState[i], 1000, rate / 32);
    // Only DCO 0 is heard after a reset; the other levels stay at the 0 resetOscillator wrote.
    g_dcoParams[0].level = 127;
}

// Meant for a new sample rate: DCOs get only a next period, which advancePhase takes at their
// cycle end, while the per-DCO LFOs switch at once with phase 0.
void synthRecomputePeriods()
{
    const uint32_t rate = g_synthRate_u16;
    // The stored frequency already went through the frequency mode: it is not applied again.
    for (int i = kGlobalCount - 1; i >= 0; --i) {
        applyFrequency(g_globalLfoParams[i], g_globalLfoState[i], rate / 32);
        // Global LFOs restart their phase but keep the period in use until their cycle ends.
        g_globalLfoState[i].phase = 0.0f;
    }
    auto restart = [](OscillatorParams& p, OscillatorState& s, uint32_t r) {
        applyFrequency(p, s, r);
        s.period = s.nextPeriod;
        s.phase = 0.0f;
    };
    for (int i = 0; i < kDcoCount; ++i) {
        applyFrequency(g_dcoParams[i], g_dcoState[i], rate);
        // Pulse-width and pitch LFOs get a tenth of the rate here, the volume LFO the full rate.
        restart(g_pwLfoParams[i], g_pwLfoState[i], rate / 10);
        restart(g_pitchLfoParams[i], g_pitchLfoState[i], rate / 10);
        restart(g_volLfoParams[i], g_volLfoState[i], rate);
    }
}

// Everything to zero except the noise seed, which returns to its start value so that noise repeats
// the same sequence.
void synthZeroAllForTests()
{
    g_synthRate_u16 = 0;
    std::memset(g_dcoParams, 0, sizeof g_dcoParams);
    std::memset(g_dcoState, 0, sizeof g_dcoState);
    std::memset(g_volLfoParams, 0, sizeof g_volLfoParams);
    std::memset(g_volLfoState, 0, sizeof g_volLfoState);
    std::memset(g_pwLfoParams, 0, sizeof g_pwLfoParams);
    std::memset(g_pwLfoState, 0, sizeof g_pwLfoState);
    std::memset(g_pitchLfoParams, 0, sizeof g_pitchLfoParams);
    std::memset(g_pitchLfoState, 0, sizeof g_pitchLfoState);
    std::memset(g_globalLfoParams, 0, sizeof g_globalLfoParams);
    std::memset(g_globalLfoState, 0, sizeof g_globalLfoState);
    std::memset(g_pwLfoOut_af32, 0, sizeof g_pwLfoOut_af32);
    std::memset(g_pitchLfoOut_af32, 0, sizeof g_pitchLfoOut_af32);
    std::memset(g_ampEnvParams, 0, sizeof g_ampEnvParams);
    std::memset(g_ampEnvState, 0, sizeof g_ampEnvState);
    std::memset(g_pwEnvParams, 0, sizeof g_pwEnvParams);
    std::memset(g_pwEnvState, 0, sizeof g_pwEnvState);
    std::memset(g_pitchEnvParams, 0, sizeof g_pitchEnvParams);
    std::memset(g_pitchEnvState, 0, sizeof g_pitchEnvState);
    std::memset(g_globalEnvParams, 0, sizeof g_globalEnvParams);
    std::memset(g_globalEnvState, 0, sizeof g_globalEnvState);
    std::memset(&g_outEnvParams, 0, sizeof g_outEnvParams);
    std::memset(&g_outEnvState, 0, sizeof g_outEnvState);
    std::memset(g_dcoTuning, 0, sizeof g_dcoTuning);
    g_synthModel_u32 = 0;
    g_fmAlgorithm_u8 = 0;
    g_fmFeedback_u8 = 0;
    g_fmFeedback_f32 = 0.0f;
    g_noiseSeed_u32 = kInitialNoiseSeed;
    std::memset(g_sampleRing_as32, 0, sizeof g_sampleRing_as32);
    g_ringWrite_u16 = 0;
    g_ringRead_u16 = 0;
    std::memset(g_gateRing, 0, sizeof g_gateRing);
    g_gateIndex_u16 = 0;
}

} // namespace synth

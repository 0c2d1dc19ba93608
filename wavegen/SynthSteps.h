#pragma once
// The per-sample steps of the engine (oscillators, envelopes) and the running state a render loop
// holds while it steps them. The steps are forced inline, so that a render loop compiles the whole
// sample in place (up to 16 oscillator and 12 envelope steps per sample) with its model's and
// algorithm's choices fixed. Internal to the engine's sources.

#include "wavegen/SynthEngine.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Steps the render loop must compile in place.
#define SYNTH_STEP [[gnu::always_inline]] inline

namespace synth {

// The engine's running state, which every sample writes, as a render holds it: a copy of the
// globals taken before the samples and stored back after them. A local copy cannot alias the
// parameter records or anything else the loop reads, so the compiler keeps it in registers and on
// the stack instead of storing and reloading globals around every step. The parameter records
// stay global: nothing writes them during a render.
struct RunState {
    OscillatorState dco[kDcoCount];
    OscillatorState volLfo[kDcoCount];
    OscillatorState pwLfo[kDcoCount];
    OscillatorState pitchLfo[kDcoCount];
    float pwLfoOut[kDcoCount];
    float pitchLfoOut[kDcoCount];
    EnvelopeState ampEnv[kDcoCount];
    EnvelopeState pwEnv[kDcoCount];
    EnvelopeState pitchEnv[kDcoCount];
    float fmFeedback; // g_fmFeedback_f32
    uint32_t noiseSeed; // g_noiseSeed_u32
    uint32_t gates[kGateCount]; // g_gateRing
    uint16_t gateIndex; // g_gateIndex_u16
    uint16_t ringWrite; // g_ringWrite_u16
    // sustainOutput() of each envelope; load() works them out, store() has nothing to write back.
    float ampSustainOut[kDcoCount];
    float pwSustainOut[kDcoCount];
    float pitchSustainOut[kDcoCount];
    // Pulse-width (bits 0..3) and pitch (bits 4..7) LFOs a render leaves out of its samples: their
    // output is not read, and it brings their phases up to date by lfoSteps afterwards.
    uint8_t idleLfos;
    uint32_t lfoSteps;

    void load();
    void store() const;
};

// sin() of an angle in degrees from one cycle in 4096 steps, interpolated linearly: within
// 3e-7 of the true value (a fiftieth of a unit at full scale, far below one output step) and
// several times faster than the library's sine, which would take most of a render's time.
// Each point holds its value and the step to the next, the difference the interpolation would
// otherwise work out every time (the same single-precision subtraction, so the same result).
constexpr int kSineSteps = 4096;
struct SineTable {
    struct Point {
        float value;
        float step;
    };
    Point points[kSineSteps];
    SineTable()
    {
        auto at = [](int i) { return static_cast<float>(std::sin(i * (2.0 * 3.14159265358979323846 / kSineSteps))); };
        for (int i = 0; i < kSineSteps; ++i) {
            const float value = at(i);
            const float next = at(i + 1);
            points[i] = { value, next - value };
        }
    }
};
extern const SineTable kSine;

SYNTH_STEP float sinDegrees(float degrees)
{
    float position = degrees * (kSineSteps / 360.0f);
    if (!(position >= 0.0f && position < static_cast<float>(kSineSteps))) {
        if (!std::isfinite(position))
            return std::numeric_limits<float>::quiet_NaN(); // as sin() of infinity or NaN
        position = std::fmod(position, static_cast<float>(kSineSteps));
        if (position < 0.0f)
            position += kSineSteps;
        if (!(position < static_cast<float>(kSineSteps)))
            position = 0.0f;
    }
    const int i = static_cast<int>(position);
    const SineTable::Point& point = kSine.points[i];
    return point.value + point.step * (position - static_cast<float>(i));
}
// Wrap loops that run more passes than this fall back to fmod: only phases far outside the cycle
// (settings no control produces) get there, and a subtraction that no longer changes a large
// float would loop for ever.
constexpr float kWrapPasses = 4.0f;

// A period of rateHz * 1000 / milliHz samples, rounded once to single precision.
SYNTH_STEP float periodOf(uint32_t rateHz, double milliHz)
{
    return static_cast<float>(static_cast<double>(rateHz) * 1000.0 / milliHz);
}

// q into [0, t): add t while below 0, subtract t while at least t.
SYNTH_STEP float wrapInto(float q, float t)
{
    if (!(q >= -kWrapPasses * t && q < kWrapPasses * t))
        q = std::fmod(q, t); // NaN stays NaN, and no loop below runs for it
    while (q < 0.0f)
        q += t;
    while (q >= t)
        q -= t;
    return q;
}

// `seed` is the one noise generator's state (g_noiseSeed_u32, or a render's copy of it).
SYNTH_STEP float noiseSample(OscillatorState& s, float period, uint32_t& seed)
{
    if (static_cast<float>(s.noiseHold) >= period / 512.0f) {
        s.noiseHold = 0;
        seed = seed * 196314165u + 907633515u;
        s.noiseValue = static_cast<float>(static_cast<int16_t>(seed & 0xFFFFu));
        return s.noiseValue;
    }
    ++s.noiseHold;
    return s.noiseValue;
}

SYNTH_STEP float sawAt(float x, float t) { return x * 65534.0f / t - 32768.0f; }

SYNTH_STEP float triangleAt(float x, float t, bool rising)
{
    return rising ? x * 131068.0f / t - 32768.0f : 32767.0f - (x - t / 2.0f) * 131068.0f / t;
}

SYNTH_STEP float sineAtDegrees(float degrees) { return sinDegrees(degrees) * 65534.0f; }

// The waveform at the state's phase; the period in use is not 0.
SYNTH_STEP float waveform(OscillatorState& s, const OscillatorParams& p, uint32_t& seed)
{
    const float x = s.phase;
    const float t = s.period;
    switch (p.wave) {
    case WaveSaw:
        return sawAt(x, t);
    case WaveTriangle:
        return triangleAt(x, t, x < t / 2.0f);
    case WavePwm:
        return x < s.threshold ? 32767.0f : -32768.0f;
    case WaveSine:
        return sineAtDegrees(x * 360.0f / t);
    case WaveNoise:
        return noiseSample(s, t, seed);
    default:
        return 0.0f;
    }
}

// The waveform with its phase shifted by m (full cycle: 65536, for "Sine" 32768).
SYNTH_STEP float modulatedWaveform(OscillatorState& s, const OscillatorParams& p, float m, uint32_t& seed)
{
    const float x = s.phase;
    const float t = s.period;
    switch (p.wave) {
    case WaveSaw:
    case WavePwm: {
        const float q = wrapInto(x + m * t / 65536.0f, t);
        if (p.wave == WaveSaw)
            return sawAt(q, t);
        return q < s.threshold ? 32767.0f : -32768.0f;
    }
    case WaveTriangle: {
        float q = x + m * t / 65536.0f;
        if (!(q >= -kWrapPasses * t && q < kWrapPasses * t))
            q = std::fmod(q, t);
        while (q < 0.0f)
            q += t;
        // The upper wrap and the half-period test look at the integer part only.
        while (std::trunc(q) >= t)
            q -= t;
        return triangleAt(q, t, std::trunc(q) < t / 2.0f);
    }
    case WaveSine: {
        const float angle = wrapInto(x * 360.0f / t + m * 360.0f / 32768.0f, 360.0f);
        return sineAtDegrees(angle);
    }
    case WaveNoise:
        return noiseSample(s, t, seed);
    default:
        return 0.0f;
    }
}

// Hands the next period over when the phase has passed the period in use. A DCO keeps the
// fraction past the old period, so its cycles average a fractional period; an LFO restarts at 0.
template <bool kCarry> SYNTH_STEP void advancePhase(OscillatorState& s)
{
    s.phase += 1.0f;
    if (!(s.phase >= s.period))
        return;
    const float old = s.period;
    s.cycleEnded = 1;
    s.period = s.nextPeriod;
    s.threshold = s.nextThreshold;
    if (!kCarry) {
        s.phase = 0.0f;
    } else if (old > 0.0f && old < 1.0f) {
        // A period below one sample would let the phase run away when taken off once.
        s.phase = wrapInto(s.phase, old);
    } else {
        s.phase -= old;
    }
}

// `n` calls of advancePhase<false>: the advance of an LFO whose output nobody reads. While the
// phase counts whole samples and the period lies well within the integers a float holds exactly,
// each cycle's steps are counted at once; any other phase or period takes the steps one by one.
inline void advanceLfoPhase(OscillatorState& s, uint32_t n)
{
    constexpr float kExact = 0x1p23f;
    while (n > 0) {
        const float p = s.phase;
        const float t = s.period;
        if (!(p >= 0.0f && p < kExact && p == std::trunc(p) && t > 0.0f && t < kExact)) {
            advancePhase<false>(s);
            --n;
            continue;
        }
        // The first step k >= 1 that brings the phase to p + k >= t ends the cycle.
        const double need = std::ceil(static_cast<double>(t) - static_cast<double>(p));
        const uint32_t k = need < 1.0 ? 1u : static_cast<uint32_t>(need);
        if (k > n) {
            s.phase = p + static_cast<float>(n); // below t: exact
            return;
        }
        n -= k;
        s.cycleEnded = 1;
        s.period = s.nextPeriod;
        s.threshold = s.nextThreshold;
        s.phase = 0.0f;
    }
}

template <bool kPm>
SYNTH_STEP float stepDco(OscillatorState& s, const OscillatorParams& p, const EnvelopeState* env,
    const OscillatorParams* ampLfo, float m, uint32_t& seed)
{
    float out = 0.0f;
    if (s.period != 0.0f) {
        out = kPm ? modulatedWaveform(s, p, m, seed) : waveform(s, p, seed);
        // By the reciprocal: in "FM" this scaling lies on the chain from one operator to the
        // next, where a division's latency would dominate the render (within one float step).
        if (env)
            out = env->output * out * (1.0f / 32767.0f);
        if (ampLfo && ampLfo->level != 0)
            out = ((s.amValue + 32768.0f) * (1.0f / 65536.0f)) * out; // a power of two: the same value
    }
    const uint8_t d = p.subLevel;
    if (d != 0) {
        out = (static_cast<float>(255 - d) * (1.0f / 256.0f)) * out; // a power of two: the same value
        const bool high = s.subPhase < s.subPeriod / 2.0f;
        if (kPm)
            out += static_cast<float>(high ? d * 32767 / 256 : -d * 32768 / 256);
        else
            out += high ? static_cast<float>(d) * 32767.0f / 256.0f : static_cast<float>(-d) * 32768.0f / 256.0f;
        s.subPhase += 1.0f;
        if (s.subPhase >= s.subPeriod) {
            s.subPhase = 0.0f;
            s.subPeriod = s.nextSubPeriod;
        }
    }
    advancePhase<true>(s);
    return out;
}

// One sample of an LFO: the waveform, then the phase advance (phase 0 at the cycle end).
SYNTH_STEP float stepLfo(OscillatorState& s, const OscillatorParams& p, uint32_t& seed)
{
    const float out = s.period != 0.0f ? waveform(s, p, seed) : 0.0f;
    advancePhase<false>(s);
    return out;
}

// value * length^-2 with the length entering as a single-precision value.
SYNTH_STEP float squareLaw(double numerator, uint64_t length)
{
    const double l = static_cast<float>(length);
    return static_cast<float>(numerator / (l * l));
}

// An envelope's output in its sustain stage, the same at every step.
SYNTH_STEP float sustainOutput(const EnvelopeParams& p)
{
    return static_cast<float>(p.sustain) * static_cast<float>(p.amount) / 127.0f;
}

// One step of an envelope: its counter, its stage, its level and its output. `sustainOut` is
// sustainOutput(p), worked out once per render: a rendered wave spends nearly all its steps in
// the sustain stage, and the division would be most of their cost.
SYNTH_STEP void stepEnvelope(EnvelopeState& s, const EnvelopeParams& p, float sustainOut)
{
    if (p.amount == 0) {
        s.output = 0.0f; // switched off: frozen in its stage
        return;
    }
    ++s.counter;
    if (s.stage == StageSustain) {
        s.level = p.sustain;
        s.output = sustainOut;
        return;
    }
    switch (s.stage) {
    case StageDelay:
        if (s.counter >= s.delayLength) {
            s.stage = StageAttack;
            s.counter = 0;
        }
        break;
    case StageAttack:
        if (s.attackLength != 0) {
            const double c = static_cast<double>(s.counter);
            s.level = squareLaw(32767.0 * c * c, s.attackLength);
        }
        if (s.counter >= s.attackLength) {
            s.stage = StageDecay;
            s.level = 32767.0f;
            s.counter = 0;
        }
        break;
    case StageDecay:
        if (s.decayLength != 0) {
            const double t = static_cast<float>(s.decayLength - s.counter);
            s.level = static_cast<float>(
                p.sustain + (32767 - p.sustain) * static_cast<double>(squareLaw(t * t, s.decayLength)));
        }
        // Only a stored sustain above 32767 leads here.
        if (s.level > 32767.0f)
            s.level = 0.0f;
        if (s.counter >= s.decayLength) {
            s.stage = StageSustain;
            s.counter = 0;
        }
        break;
    case StageSustain:
        s.level = p.sustain;
        break;
    default:
        break;
    }
    s.output = s.level * static_cast<float>(p.amount) / 127.0f;
}

SYNTH_STEP void stepAmpEnvelopes(EnvelopeState (&amp)[kDcoCount], const float (&sustainOut)[kDcoCount])
{
    for (int i = 0; i < kDcoCount; ++i)
        stepEnvelope(amp[i], g_ampEnvParams[i], sustainOut[i]);
}

SYNTH_STEP void stepDcoEnvelopes(EnvelopeState (&pw)[kDcoCount], EnvelopeState (&pitch)[kDcoCount],
    const float (&pwSustainOut)[kDcoCount], const float (&pitchSustainOut)[kDcoCount])
{
    for (int i = 0; i < kDcoCount; ++i) {
        stepEnvelope(pw[i], g_pwEnvParams[i], pwSustainOut[i]);
        stepEnvelope(pitch[i], g_pitchEnvParams[i], pitchSustainOut[i]);
    }
}

} // namespace synth

// The engine's time structure: envelopes, the note-on, the tick that queues one output sample in
// the ring, and the initialisation.

#include "wavegen/SynthEngine.h"

#include <cstring>

namespace synth {

namespace {

    void setEnvelopeDefaults(EnvelopeParams& p, uint64_t attack, uint64_t release, uint8_t amount)
    {
        std::memset(&p, 0, sizeof p); // reserved words too
        p.attack = attack;
        p.sustain = 32767;
        p.release = release;
        p.amount = amount;
    }

    void clearEnvelopeState(EnvelopeState& s)
    {
        s.stage = StageDelay;
        s.counter = 0;
        s.level = 0.0f;
        s.output = 0.0f;
    }

    // value * length^-2 with the length entering as a single-precision value.
    inline float squareLaw(double numerator, uint64_t length)
    {
        const double l = static_cast<float>(length);
        return static_cast<float>(numerator / (l * l));
    }

} // namespace

void envelopeStart(const EnvelopeParams& p, EnvelopeState& s)
{
    s.counter = 0;
    if (p.delay != 0) {
        s.stage = StageDelay;
        s.level = 0.0f;
    } else if (p.attack != 0) {
        s.stage = StageAttack;
        s.level = 0.0f;
    } else {
        s.stage = StageDecay;
        s.level = 32767.0f;
    }
    s.delayLength = 16 * p.delay * p.delay;
    s.attackLength = 16 * p.attack * p.attack;
    s.decayLength = 16 * p.decay * p.decay;
    // The output keeps its value until the first step.
}

void envelopeStep(EnvelopeState& s, const EnvelopeParams& p)
{
    if (p.amount == 0) {
        s.output = 0.0f; // switched off: frozen in its stage
        return;
    }
    ++s.counter;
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

void synthStartEnvelopes()
{
    for (int i = 0; i < kDcoCount; ++i) {
        envelopeStart(g_pwEnvParams[i], g_pwEnvState[i]);
        envelopeStart(g_pitchEnvParams[i], g_pitchEnvState[i]);
        envelopeStart(g_ampEnvParams[i], g_ampEnvState[i]);
    }
}

void synthStepAmpEnvelopes()
{
    for (int i = 0; i < kDcoCount; ++i)
        envelopeStep(g_ampEnvState[i], g_ampEnvParams[i]);
}

void synthStepDcoEnvelopes()
{
    for (int i = 0; i < kDcoCount; ++i) {
        envelopeStep(g_pwEnvState[i], g_pwEnvParams[i]);
        envelopeStep(g_pitchEnvState[i], g_pitchEnvParams[i]);
    }
}

void synthResetEnvelopes()
{
    for (int i = 0; i < kDcoCount; ++i) {
        setEnvelopeDefaults(g_ampEnvParams[i], 0, 127, 127);
        setEnvelopeDefaults(g_pwEnvParams[i], 0, 0, 0);
        setEnvelopeDefaults(g_pitchEnvParams[i], 0, 0, 0);
        clearEnvelopeState(g_ampEnvState[i]);
        clearEnvelopeState(g_pwEnvState[i]);
        clearEnvelopeState(g_pitchEnvState[i]);
    }
    for (int i = 0; i < kGlobalCount; ++i) {
        setEnvelopeDefaults(g_globalEnvParams[i], 0, 0, 0);
        clearEnvelopeState(g_globalEnvState[i]);
    }
    setEnvelopeDefaults(g_outEnvParams, 30, 30, 127);
    clearEnvelopeState(g_outEnvState);
}

void synthKeySyncLfos()
{
    for (int i = 0; i < kDcoCount; ++i) {
        if (g_pitchLfoParams[i].keySync != 0)
            g_pitchLfoState[i].phase = 0.0f;
        if (g_pwLfoParams[i].keySync != 0)
            g_pwLfoState[i].phase = 0.0f;
    }
}

void synthNoteOn(uint8_t note)
{
    for (int i = 0; i < kDcoCount; ++i)
        setDcoNote(i, note);
    synthStartEnvelopes();
    synthKeySyncLfos();
}

void synthTick()
{
    const uint16_t write = g_ringWrite_u16 % kRingEntries;
    const uint16_t gate = g_gateIndex_u16 % kGateCount;
    if (g_gateRing[gate] != 0)
        g_sampleRing_as32[write] = static_cast<int32_t>(truncLow32(synthRenderSample()) + uint32_t(kRingCentre));
    else
        g_sampleRing_as32[write] = kRingCentre; // no oscillator advances
    synthStepAmpEnvelopes();
    g_gateRing[gate] = 1;
    g_gateIndex_u16 = static_cast<uint16_t>((gate + 1) % kGateCount);
    g_ringWrite_u16 = static_cast<uint16_t>((write + 1) % kRingEntries);
    synthStepDcoEnvelopes();
}

void synthInit()
{
    g_ringWrite_u16 = 0;
    g_ringRead_u16 = 0;
    g_gateIndex_u16 = 0;
    std::memset(g_sampleRing_as32, 0, sizeof g_sampleRing_as32);
    std::memset(g_gateRing, 0, sizeof g_gateRing);
    std::memset(g_dcoTuning, 0, sizeof g_dcoTuning);
    synthResetEnvelopes();
    synthResetOscillators();
}

} // namespace synth

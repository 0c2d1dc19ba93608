// The engine's envelopes (their step is in SynthSteps.h), the note-on and the initialisation.

#include "wavegen/SynthEngine.h"
#include "wavegen/SynthSteps.h"

#include <cstring>

namespace synth {

namespace {

    // Zeroes the whole record, so delay and decay are 0; a sustain of 32767 makes the decay end at
    // full level.
    void setEnvelopeDefaults(EnvelopeParams& p, uint64_t attack, uint64_t release, uint8_t amount)
    {
        std::memset(&p, 0, sizeof p); // reserved words too
        p.attack = attack;
        p.sustain = 32767;
        p.release = release;
        p.amount = amount;
    }

    // Leaves the three stage lengths as they are, since envelopeStart recomputes them.
    void clearEnvelopeState(EnvelopeState& s)
    {
        s.stage = StageDelay;
        s.counter = 0;
        s.level = 0.0f;
        s.output = 0.0f;
    }

} // namespace

// Starts at the first stage with a non-zero setting; with delay and attack both 0 it enters the
// decay already at 32767.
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
    // Each length is 16 * v * v samples, so an attack of 30 lasts 16 * 30 * 30 = 14400 samples.
    s.delayLength = 16 * p.delay * p.delay;
    s.attackLength = 16 * p.attack * p.attack;
    s.decayLength = 16 * p.decay * p.decay;
    // The output keeps its value until the first step.
}

void envelopeStep(EnvelopeState& s, const EnvelopeParams& p) { stepEnvelope(s, p, sustainOutput(p)); }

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
        // Amplitude envelopes start at full level and hold it (attack 0, sustain 32767, amount
        // 127); pulse-width and pitch envelopes get amount 0, which switches them off.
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

// Only the phase restarts; the period and threshold in use are kept.
void synthKeySyncLfos()
{
    for (int i = 0; i < kDcoCount; ++i) {
        if (g_pitchLfoParams[i].keySync != 0)
            g_pitchLfoState[i].phase = 0.0f;
        if (g_pwLfoParams[i].keySync != 0)
            g_pwLfoState[i].phase = 0.0f;
    }
}

// setDcoNote only sets the next period, so the new pitch takes over at each DCO's next cycle end,
// while the envelopes and key-synced LFOs restart at once.
void synthNoteOn(uint8_t note)
{
    for (int i = 0; i < kDcoCount; ++i)
        setDcoNote(i, note);
    synthStartEnvelopes();
    synthKeySyncLfos();
}

// With all four gates closed, the first four ticks after this write only kRingCentre, each opening
// its gate.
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

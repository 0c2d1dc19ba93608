// One output sample of the engine: the model's mix of the four DCOs (ring modulation, XOR,
// additive, or one of the fourteen FM algorithms), hard sync, the LFO steps and each DCO's
// cycle-end update with its pitch and pulse-width modulation; the tick that queues it in the ring;
// and the render of a whole wave, tick after tick.
//
// Every step works on a RunState, a local copy of the engine's running state. The public
// functions load it from the globals and store it back around their one sample or tick; the
// render of a wave does so once around all its ticks, in a loop compiled once per model and FM
// algorithm, so that the choice between them is made once per wave instead of once per sample.

#include "wavegen/SynthEngine.h"
#include "wavegen/SynthSteps.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace synth {

namespace {

    // DCO k (0..3) stepped plainly, with its amplitude envelope and amplitude LFO.
    SYNTH_STEP float plain(RunState& r, int k)
    {
        return stepDco<false>(r.dco[k], g_dcoParams[k], &r.ampEnv[k], &g_volLfoParams[k], 0.0f, r.noiseSeed);
    }

    // DCO k stepped as an FM operator with phase-modulation input m.
    SYNTH_STEP float pm(RunState& r, int k, float m)
    {
        return stepDco<true>(r.dco[k], g_dcoParams[k], &r.ampEnv[k], &g_volLfoParams[k], m, r.noiseSeed);
    }

    SYNTH_STEP float level(int k) { return static_cast<float>(g_dcoParams[k].level); }

    // A plain step with zero-crossing detection, scaled by the DCO's level: L * y / 128.
    SYNTH_STEP float stepScaled(RunState& r, int k)
    {
        const float y = plain(r, k);
        OscillatorState& s = r.dco[k];
        if (y < 0.0f && s.lastOutput > 0.0f)
            s.zeroCrossed = 1;
        s.lastOutput = y;
        return level(k) * y / 128.0f;
    }

    // Truncate both, exclusive-or the low 16 bits, read as signed 16-bit.
    SYNTH_STEP float xor16(float a, float b)
    {
        return static_cast<float>(static_cast<int16_t>((truncLow32(a) ^ truncLow32(b)) & 0xFFFFu));
    }

    SYNTH_STEP float mixFm(RunState& r, uint8_t algorithm)
    {
        // Feedback registers, shared with the DCOs' previous-output fields.
        float& A = r.dco[0].lastOutput;
        float& B = r.dco[2].lastOutput;
        float& C = r.dco[3].lastOutput;
        float& D = r.fmFeedback;
        const float fb = g_fmFeedback_u8;
        const float L1 = level(0), L2 = level(1), L3 = level(2), L4 = level(3);
        float y1, y2, y3, y4;

        switch (algorithm) {
        case 0: // 2 into 1, 4 into 3
            y2 = plain(r, 1);
            y1 = pm(r, 0, L2 * y2 / 128.0f);
            y4 = plain(r, 3);
            y3 = pm(r, 2, L4 * y4 / 128.0f);
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        case 1: // 4 into 3 into 2 into 1
            y4 = plain(r, 3);
            y3 = pm(r, 2, L4 * y4 / 128.0f);
            y2 = pm(r, 1, L3 * y3 / 128.0f);
            y1 = pm(r, 0, L2 * y2 / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        case 2: // 2 (with feedback) into 1, 4 into 3
            y2 = pm(r, 1, fb * A / 128.0f);
            A = y2 / 2.0f;
            y1 = pm(r, 0, L2 * A / 128.0f);
            y4 = plain(r, 3);
            y3 = pm(r, 2, L4 * y4 / 128.0f);
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        case 3: // 3 into 2 into 1, 4 free
            y3 = plain(r, 2);
            y2 = pm(r, 1, L3 * y3 / 128.0f);
            y1 = pm(r, 0, L2 * y2 / 128.0f);
            y4 = plain(r, 3);
            return 2.0f * (L1 * y1 + L4 * y4) / 128.0f;
        case 4: // 2 (with feedback) into 1, 3 and 4 free
            y2 = pm(r, 1, fb * A / 128.0f);
            A = y2 / 2.0f;
            y1 = pm(r, 0, L2 * A / 128.0f);
            y3 = plain(r, 2);
            y4 = plain(r, 3);
            return (2.0f * L1 * y1 + L3 * y3 + L4 * y4) / 128.0f;
        case 5: // 4 (with feedback) into 3 into 2 into 1
            y4 = pm(r, 3, fb * C / 128.0f);
            C = y4 / 2.0f;
            y3 = pm(r, 2, L4 * C / 128.0f);
            y2 = pm(r, 1, 2.0f * L3 * y3 / 128.0f);
            y1 = pm(r, 0, L2 * y2 / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        case 6: // 3 (with feedback) into 2 into 1, 4 free
            y3 = pm(r, 2, fb * B / 128.0f);
            B = y3 / 2.0f;
            y2 = pm(r, 1, L3 * B / 128.0f);
            y1 = pm(r, 0, 2.0f * L2 * y2 / 128.0f);
            y4 = plain(r, 3);
            return 2.0f * (L1 * y1 + L4 * y4) / 128.0f;
        case 7: // 2 (with feedback) into 1, 4 (with feedback) into 3
            y2 = pm(r, 1, fb * A / 128.0f);
            A = y2 / 2.0f;
            y1 = pm(r, 0, L2 * A / 128.0f);
            y4 = pm(r, 3, fb * B / 128.0f);
            B = y4 / 2.0f;
            y3 = pm(r, 2, L4 * B / 128.0f);
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        case 8: // 2 into 1 with the pair's output fed back into 2, 4 into 3
            y2 = pm(r, 1, D);
            y1 = pm(r, 0, L2 * y2 / 128.0f);
            D = fb * (2.0f * L1 * y1 / 128.0f) / 128.0f;
            y4 = plain(r, 3);
            y3 = pm(r, 2, L4 * y4 / 128.0f);
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        case 9: // 3 and 4 into 2 into 1
            y3 = plain(r, 2);
            y4 = plain(r, 3);
            y2 = pm(r, 1, 2.0f * (L3 * y3 + L4 * y4) / 128.0f);
            y1 = pm(r, 0, L2 * y2 / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        case 10: // 2, 3 and 4 into 1
            y3 = plain(r, 2);
            y4 = plain(r, 3);
            y2 = plain(r, 1);
            y1 = pm(r, 0, (L3 * y3 + L4 * y4 + L2 * y2) / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        case 11: { // 2 and 4 together into 1 and 3, their shared modulation fed back into both
            const float m = fb * A / 128.0f;
            y2 = pm(r, 1, m);
            A = y2 / 2.0f;
            y4 = pm(r, 3, m);
            B = y4 / 2.0f;
            const float n = L2 * A / 128.0f + L4 * B / 128.0f;
            y1 = pm(r, 0, n);
            y3 = pm(r, 2, n);
            A = n;
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        }
        case 12: { // 4 into 3 into 2 into 1, 2's modulation of 1 fed back into 4
            y4 = pm(r, 3, fb * C / 128.0f);
            y3 = pm(r, 2, L4 * (y4 / 2.0f) / 128.0f);
            y2 = pm(r, 1, 2.0f * L3 * y3 / 128.0f);
            const float n = L2 * y2 / 128.0f;
            C = n;
            y1 = pm(r, 0, n);
            return 4.0f * L1 * y1 / 128.0f;
        }
        case 13: // 3 into 2 into 1, 4 into 1
            y3 = plain(r, 2);
            y2 = pm(r, 1, 2.0f * L3 * y3 / 128.0f);
            y4 = plain(r, 3);
            y1 = pm(r, 0, L2 * y2 / 128.0f + 2.0f * L4 * y4 / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        default: // no algorithm: silence, and no DCO advances
            return 0.0f;
        }
    }

    SYNTH_STEP float mix(RunState& r, uint32_t model, uint8_t algorithm)
    {
        float s;
        switch (model) {
        case ModelRing12:
            s = stepScaled(r, 0);
            if (g_dcoParams[1].level != 0)
                s = stepScaled(r, 1) * s / 16384.0f;
            s += stepScaled(r, 2);
            s += stepScaled(r, 3);
            return s;
        case ModelRing1234:
            s = 4.0f * stepScaled(r, 0);
            for (int k = 1; k < kDcoCount; ++k)
                if (g_dcoParams[k].level != 0) // skipped, not stepped
                    s = stepScaled(r, k) * s / 32768.0f;
            return s;
        case ModelXor12:
            s = 2.0f * stepScaled(r, 0);
            if (g_dcoParams[1].level != 0)
                s = xor16(stepScaled(r, 1), s);
            s += stepScaled(r, 2);
            s += stepScaled(r, 3);
            return s;
        case ModelXor1234:
            s = 4.0f * stepScaled(r, 0);
            for (int k = 1; k < kDcoCount; ++k)
                if (g_dcoParams[k].level != 0)
                    s = xor16(stepScaled(r, k), s);
            return s;
        case ModelAdditive:
            s = stepScaled(r, 0);
            s += stepScaled(r, 1);
            s += stepScaled(r, 2);
            s += stepScaled(r, 3);
            return s;
        case ModelFm:
            return mixFm(r, algorithm);
        default:
            return 0.0f;
        }
    }

    SYNTH_STEP void hardSync(RunState& r)
    {
        for (int i = 0; i < kDcoCount; ++i) {
            const uint32_t source = g_dcoParams[i].syncSource;
            if (source >= 1 && source <= 4 && r.dco[source - 1].zeroCrossed == 1) {
                r.dco[i].phase = 0.0f;
                r.dco[i].period = r.dco[i].nextPeriod;
            }
        }
    }

    // A pulse-width or pitch LFO at depth 0 runs on, but its output is read only at a depth above
    // 0 (and no control changes that depth during a render): only a "Noise" LFO, which draws from
    // the shared generator, needs its waveform then.
    SYNTH_STEP float stepModulationLfo(OscillatorState& s, const OscillatorParams& p, float previous, uint32_t& seed)
    {
        if (p.level != 0 || p.wave == WaveNoise)
            return stepLfo(s, p, seed);
        advancePhase<false>(s);
        return previous;
    }

    SYNTH_STEP void stepLfos(RunState& r)
    {
        ++r.lfoSteps;
        for (int i = 0; i < kDcoCount; ++i) {
            if (!(r.idleLfos & (1u << i)))
                r.pwLfoOut[i] = stepModulationLfo(r.pwLfo[i], g_pwLfoParams[i], r.pwLfoOut[i], r.noiseSeed);
            if (!(r.idleLfos & (16u << i)))
                r.pitchLfoOut[i] = stepModulationLfo(r.pitchLfo[i], g_pitchLfoParams[i], r.pitchLfoOut[i], r.noiseSeed);
            const uint8_t depth = g_volLfoParams[i].level;
            if (depth != 0)
                r.dco[i].amValue
                    = stepLfo(r.volLfo[i], g_volLfoParams[i], r.noiseSeed) * static_cast<float>(depth) / 127.0f;
            else
                r.dco[i].amValue = 0.0f;
        }
    }

    struct NextCycle {
        float period;
        float threshold;
    };

    // The next period and pulse threshold of DCO i from its frequency and pulse width, with their
    // LFO and envelope modulation; they take effect at the DCO's following cycle end. Once per
    // cycle: out of line, and by value, so that the render's running state never leaves its loop
    // and stays out of reach of the stores into the ring and the words.
    [[gnu::noinline]] NextCycle nextCycle(
        int i, float period, float pitchLfoOut, float pitchEnvOut, float pwLfoOut, float pwEnvOut)
    {
        const OscillatorParams& p = g_dcoParams[i];
        float f = static_cast<float>(p.frequency);
        const uint8_t pitchDepth = g_pitchLfoParams[i].level;
        if (pitchDepth != 0)
            f += static_cast<float>(p.frequency / 3) * pitchLfoOut / 32767.0f * static_cast<float>(pitchDepth) / 128.0f;
        if (p.pitchEnvMode == 1)
            f -= static_cast<float>(p.frequency) * pitchEnvOut / 32768.0f;
        else if (p.pitchEnvMode == 2)
            f += static_cast<float>(p.frequency) * pitchEnvOut / 32768.0f;
        if (f < 10000.0f)
            f = 10000.0f; // 10 Hz
        if (f < 20000000.0f) { // from 20 kHz up the period stays
            period = static_cast<float>(static_cast<double>(g_synthRate_u16) * 1000.0 / static_cast<double>(f));
            if (period == 0.0f)
                period = 1.0f;
        }

        float w = static_cast<float>(p.pulseWidth);
        const uint8_t pwDepth = g_pwLfoParams[i].level;
        if (pwDepth != 0)
            w += pwLfoOut * 0.5f * static_cast<float>(pwDepth) / 128.0f;
        if (p.pwEnvMode == 1)
            w -= pwEnvOut * 32767.0f / 32768.0f;
        else if (p.pwEnvMode == 2)
            w += pwEnvOut * 32767.0f / 32768.0f;
        if (w < 344.0f)
            w = 344.0f;
        else if (w > 32767.0f)
            w = 32423.0f; // 32424..32767 stay
        return { period, static_cast<float>(static_cast<uint16_t>(truncLow32(w))) * period / 32767.0f };
    }

    SYNTH_STEP void cycleEndUpdate(RunState& r, int i)
    {
        OscillatorState& s = r.dco[i];
        s.zeroCrossed = 0;
        if (s.cycleEnded) {
            s.cycleEnded = 0;
            const NextCycle next
                = nextCycle(i, s.nextPeriod, r.pitchLfoOut[i], r.pitchEnv[i].output, r.pwLfoOut[i], r.pwEnv[i].output);
            s.nextPeriod = next.period;
            s.nextThreshold = next.threshold;
        }
    }

    template <bool kSettled = false> SYNTH_STEP float renderSample(RunState& r, uint32_t model, uint8_t algorithm)
    {
        const float s = mix(r, model, algorithm);
        // "FM" raises no zero crossing, so it never syncs either; once settled, every zero-crossing
        // flag was cleared by a sample of this render, so nothing can sync there.
        if (model != ModelRing12 && !(kSettled && model == ModelFm))
            hardSync(r);
        stepLfos(r);
        for (int i = 0; i < kDcoCount; ++i)
            cycleEndUpdate(r, i);
        return s;
    }

    inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    // A switched-off or sustaining envelope whose step would write back the level and output it
    // already holds: from here on a step changes its counter only. (The step that enters the
    // sustain stage still leaves the level of the stage before.)
    inline bool envelopeSettled(const EnvelopeState& s, const EnvelopeParams& p, float sustainOut)
    {
        if (p.amount == 0)
            return sameBits(s.output, 0.0f);
        return s.stage == StageSustain && sameBits(s.level, static_cast<float>(p.sustain))
            && sameBits(s.output, sustainOut);
    }

    // A sample of this render done, every gate open and every envelope settled: the following
    // ticks need neither the gates nor the envelope steps.
    inline bool settled(const RunState& r)
    {
        if (r.lfoSteps == 0)
            return false; // no sample of this render yet
        for (int g = 0; g < kGateCount; ++g)
            if (r.gates[g] == 0)
                return false;
        for (int k = 0; k < kDcoCount; ++k)
            if (!envelopeSettled(r.ampEnv[k], g_ampEnvParams[k], r.ampSustainOut[k])
                || !envelopeSettled(r.pwEnv[k], g_pwEnvParams[k], r.pwSustainOut[k])
                || !envelopeSettled(r.pitchEnv[k], g_pitchEnvParams[k], r.pitchSustainOut[k]))
                return false;
        return true;
    }

    // The envelope steps of `ticks` settled ticks: the counters of the sustaining envelopes.
    inline void finishSettled(RunState& r, uint32_t ticks)
    {
        auto count = [ticks](EnvelopeState& s, const EnvelopeParams& p) {
            if (p.amount != 0)
                s.counter += ticks;
        };
        for (int k = 0; k < kDcoCount; ++k) {
            count(r.ampEnv[k], g_ampEnvParams[k]);
            count(r.pwEnv[k], g_pwEnvParams[k]);
            count(r.pitchEnv[k], g_pitchEnvParams[k]);
        }
    }

    // One tick; returns the ring entry it wrote.
    template <bool kSettled = false> SYNTH_STEP int32_t tick(RunState& r, uint32_t model, uint8_t algorithm)
    {
        if (kSettled) {
            // The same tick once settled(): the gate is open, and stepping the envelopes would
            // change nothing but the counters, which finishSettled() brings up to date.
            const uint16_t write = r.ringWrite % kRingEntries;
            const int32_t entry
                = static_cast<int32_t>(truncLow32(renderSample<true>(r, model, algorithm)) + uint32_t(kRingCentre));
            g_sampleRing_as32[write] = entry;
            r.gateIndex = static_cast<uint16_t>((r.gateIndex % kGateCount + 1) % kGateCount);
            r.ringWrite = static_cast<uint16_t>((write + 1) % kRingEntries);
            return entry;
        }
        const uint16_t write = r.ringWrite % kRingEntries;
        const uint16_t gate = r.gateIndex % kGateCount;
        int32_t entry = kRingCentre; // a closed gate: no oscillator advances
        if (r.gates[gate] != 0)
            entry = static_cast<int32_t>(truncLow32(renderSample(r, model, algorithm)) + uint32_t(kRingCentre));
        g_sampleRing_as32[write] = entry;
        stepAmpEnvelopes(r.ampEnv, r.ampSustainOut);
        r.gates[gate] = 1;
        r.gateIndex = static_cast<uint16_t>((gate + 1) % kGateCount);
        r.ringWrite = static_cast<uint16_t>((write + 1) % kRingEntries);
        stepDcoEnvelopes(r.pwEnv, r.pitchEnv, r.pwSustainOut, r.pitchSustainOut);
        return entry;
    }

    // `count` ticks, each entry read as the dialog reads it, compiled for one model and algorithm.
    template <uint32_t kModel, uint8_t kAlgorithm>
    void renderWordsWith(RunState& state, uint32_t count, uint16_t* words)
    {
        RunState r = state; // a copy no pointer reaches: it can live in registers
        // A pulse-width or pitch LFO at depth 0 only advances its phase (a "Noise" one draws from
        // the generator as well): that is done once, after the samples.
        for (int k = 0; k < kDcoCount; ++k) {
            if (g_pwLfoParams[k].level == 0 && g_pwLfoParams[k].wave != WaveNoise)
                r.idleLfos |= static_cast<uint8_t>(1u << k);
            if (g_pitchLfoParams[k].level == 0 && g_pitchLfoParams[k].wave != WaveNoise)
                r.idleLfos |= static_cast<uint8_t>(16u << k);
        }
        r.lfoSteps = 0;
        uint32_t i = 0;
        while (i < count) {
            // Full ticks until every envelope has settled: most waves settle within their first
            // samples, long envelopes are checked again every few hundred ticks.
            const uint32_t end = i + std::min<uint32_t>(count - i, 256);
            for (; i < end; ++i)
                words[i] = static_cast<uint16_t>(tick(r, kModel, kAlgorithm) / 64);
            if (i < count && settled(r)) {
                const uint32_t first = i;
                for (; i < count; ++i)
                    words[i] = static_cast<uint16_t>(tick<true>(r, kModel, kAlgorithm) / 64);
                finishSettled(r, count - first);
            }
        }
        for (int k = 0; k < kDcoCount; ++k) {
            if (r.idleLfos & (1u << k))
                advanceLfoPhase(r.pwLfo[k], r.lfoSteps);
            if (r.idleLfos & (16u << k))
                advanceLfoPhase(r.pitchLfo[k], r.lfoSteps);
        }
        r.idleLfos = 0;
        state = r;
    }

    using WordsLoop = void (*)(RunState&, uint32_t, uint16_t*);

    template <size_t... kAlgorithms>
    constexpr std::array<WordsLoop, sizeof...(kAlgorithms)> fmLoops(std::index_sequence<kAlgorithms...>)
    {
        return { renderWordsWith<ModelFm, kAlgorithms>... };
    }

    // The loop for the current model and algorithm; every model above "FM", and every algorithm
    // above the last, renders silence alike.
    WordsLoop wordsLoop(uint32_t model, uint8_t algorithm)
    {
        static constexpr WordsLoop kModels[] = { renderWordsWith<ModelRing12, 0>, renderWordsWith<ModelRing1234, 0>,
            renderWordsWith<ModelXor12, 0>, renderWordsWith<ModelXor1234, 0>, renderWordsWith<ModelAdditive, 0> };
        static constexpr std::array<WordsLoop, kFmAlgorithmCount + 1> kFm
            = fmLoops(std::make_index_sequence<kFmAlgorithmCount + 1>());
        if (model < ModelFm)
            return kModels[model];
        if (model == ModelFm)
            return kFm[algorithm < kFmAlgorithmCount ? algorithm : kFmAlgorithmCount];
        return renderWordsWith<ModelFm + 1, 0>;
    }

} // namespace

float synthRenderSample()
{
    RunState r;
    r.load();
    const float s = renderSample(r, g_synthModel_u32, g_fmAlgorithm_u8);
    r.store();
    return s;
}

void synthTick()
{
    RunState r;
    r.load();
    tick(r, g_synthModel_u32, g_fmAlgorithm_u8);
    r.store();
}

void synthRenderWords(uint32_t count, uint16_t* words)
{
    g_ringWrite_u16 = 0;
    g_ringRead_u16 = 0;
    RunState r;
    r.load();
    wordsLoop(g_synthModel_u32, g_fmAlgorithm_u8)(r, count, words);
    r.store();
    g_ringRead_u16 = r.ringWrite;
}

} // namespace synth

// One output sample of the engine: the model's mix of the four DCOs (ring modulation, XOR,
// additive, or one of the fourteen FM algorithms), hard sync, the LFO steps and each DCO's
// cycle-end update with its pitch and pulse-width modulation.

#include "wavegen/SynthEngine.h"
#include "wavegen/SynthSteps.h"

namespace synth {

namespace {

    // DCO k (0..3) stepped plainly, with its amplitude envelope and amplitude LFO.
    inline float plain(int k)
    {
        return stepDco<false>(g_dcoState[k], g_dcoParams[k], &g_ampEnvState[k], &g_volLfoParams[k], 0.0f);
    }

    // DCO k stepped as an FM operator with phase-modulation input m.
    inline float pm(int k, float m)
    {
        return stepDco<true>(g_dcoState[k], g_dcoParams[k], &g_ampEnvState[k], &g_volLfoParams[k], m);
    }

    inline float level(int k) { return static_cast<float>(g_dcoParams[k].level); }

    // A plain step with zero-crossing detection, scaled by the DCO's level: L * y / 128.
    inline float stepScaled(int k)
    {
        const float y = plain(k);
        OscillatorState& s = g_dcoState[k];
        if (y < 0.0f && s.lastOutput > 0.0f)
            s.zeroCrossed = 1;
        s.lastOutput = y;
        return level(k) * y / 128.0f;
    }

    // Truncate both, exclusive-or the low 16 bits, read as signed 16-bit.
    inline float xor16(float a, float b)
    {
        return static_cast<float>(static_cast<int16_t>((truncLow32(a) ^ truncLow32(b)) & 0xFFFFu));
    }

    float mixFm()
    {
        // Feedback registers, shared with the DCOs' previous-output fields.
        float& A = g_dcoState[0].lastOutput;
        float& B = g_dcoState[2].lastOutput;
        float& C = g_dcoState[3].lastOutput;
        float& D = g_fmFeedback_f32;
        const float fb = g_fmFeedback_u8;
        const float L1 = level(0), L2 = level(1), L3 = level(2), L4 = level(3);
        float y1, y2, y3, y4;

        switch (g_fmAlgorithm_u8) {
        case 0: // 2 into 1, 4 into 3
            y2 = plain(1);
            y1 = pm(0, L2 * y2 / 128.0f);
            y4 = plain(3);
            y3 = pm(2, L4 * y4 / 128.0f);
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        case 1: // 4 into 3 into 2 into 1
            y4 = plain(3);
            y3 = pm(2, L4 * y4 / 128.0f);
            y2 = pm(1, L3 * y3 / 128.0f);
            y1 = pm(0, L2 * y2 / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        case 2: // 2 (with feedback) into 1, 4 into 3
            y2 = pm(1, fb * A / 128.0f);
            A = y2 / 2.0f;
            y1 = pm(0, L2 * A / 128.0f);
            y4 = plain(3);
            y3 = pm(2, L4 * y4 / 128.0f);
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        case 3: // 3 into 2 into 1, 4 free
            y3 = plain(2);
            y2 = pm(1, L3 * y3 / 128.0f);
            y1 = pm(0, L2 * y2 / 128.0f);
            y4 = plain(3);
            return 2.0f * (L1 * y1 + L4 * y4) / 128.0f;
        case 4: // 2 (with feedback) into 1, 3 and 4 free
            y2 = pm(1, fb * A / 128.0f);
            A = y2 / 2.0f;
            y1 = pm(0, L2 * A / 128.0f);
            y3 = plain(2);
            y4 = plain(3);
            return (2.0f * L1 * y1 + L3 * y3 + L4 * y4) / 128.0f;
        case 5: // 4 (with feedback) into 3 into 2 into 1
            y4 = pm(3, fb * C / 128.0f);
            C = y4 / 2.0f;
            y3 = pm(2, L4 * C / 128.0f);
            y2 = pm(1, 2.0f * L3 * y3 / 128.0f);
            y1 = pm(0, L2 * y2 / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        case 6: // 3 (with feedback) into 2 into 1, 4 free
            y3 = pm(2, fb * B / 128.0f);
            B = y3 / 2.0f;
            y2 = pm(1, L3 * B / 128.0f);
            y1 = pm(0, 2.0f * L2 * y2 / 128.0f);
            y4 = plain(3);
            return 2.0f * (L1 * y1 + L4 * y4) / 128.0f;
        case 7: // 2 (with feedback) into 1, 4 (with feedback) into 3
            y2 = pm(1, fb * A / 128.0f);
            A = y2 / 2.0f;
            y1 = pm(0, L2 * A / 128.0f);
            y4 = pm(3, fb * B / 128.0f);
            B = y4 / 2.0f;
            y3 = pm(2, L4 * B / 128.0f);
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        case 8: // 2 into 1 with the pair's output fed back into 2, 4 into 3
            y2 = pm(1, D);
            y1 = pm(0, L2 * y2 / 128.0f);
            D = fb * (2.0f * L1 * y1 / 128.0f) / 128.0f;
            y4 = plain(3);
            y3 = pm(2, L4 * y4 / 128.0f);
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        case 9: // 3 and 4 into 2 into 1
            y3 = plain(2);
            y4 = plain(3);
            y2 = pm(1, 2.0f * (L3 * y3 + L4 * y4) / 128.0f);
            y1 = pm(0, L2 * y2 / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        case 10: // 2, 3 and 4 into 1
            y3 = plain(2);
            y4 = plain(3);
            y2 = plain(1);
            y1 = pm(0, (L3 * y3 + L4 * y4 + L2 * y2) / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        case 11: { // 2 and 4 together into 1 and 3, their shared modulation fed back into both
            const float m = fb * A / 128.0f;
            y2 = pm(1, m);
            A = y2 / 2.0f;
            y4 = pm(3, m);
            B = y4 / 2.0f;
            const float n = L2 * A / 128.0f + L4 * B / 128.0f;
            y1 = pm(0, n);
            y3 = pm(2, n);
            A = n;
            return 2.0f * (L1 * y1 + L3 * y3) / 128.0f;
        }
        case 12: { // 4 into 3 into 2 into 1, 2's modulation of 1 fed back into 4
            y4 = pm(3, fb * C / 128.0f);
            y3 = pm(2, L4 * (y4 / 2.0f) / 128.0f);
            y2 = pm(1, 2.0f * L3 * y3 / 128.0f);
            const float n = L2 * y2 / 128.0f;
            C = n;
            y1 = pm(0, n);
            return 4.0f * L1 * y1 / 128.0f;
        }
        case 13: // 3 into 2 into 1, 4 into 1
            y3 = plain(2);
            y2 = pm(1, 2.0f * L3 * y3 / 128.0f);
            y4 = plain(3);
            y1 = pm(0, L2 * y2 / 128.0f + 2.0f * L4 * y4 / 128.0f);
            return 4.0f * L1 * y1 / 128.0f;
        default: // no algorithm: silence, and no DCO advances
            return 0.0f;
        }
    }

    float mix()
    {
        float s;
        switch (g_synthModel_u32) {
        case ModelRing12:
            s = stepScaled(0);
            if (g_dcoParams[1].level != 0)
                s = stepScaled(1) * s / 16384.0f;
            s += stepScaled(2);
            s += stepScaled(3);
            return s;
        case ModelRing1234:
            s = 4.0f * stepScaled(0);
            for (int k = 1; k < kDcoCount; ++k)
                if (g_dcoParams[k].level != 0) // skipped, not stepped
                    s = stepScaled(k) * s / 32768.0f;
            return s;
        case ModelXor12:
            s = 2.0f * stepScaled(0);
            if (g_dcoParams[1].level != 0)
                s = xor16(stepScaled(1), s);
            s += stepScaled(2);
            s += stepScaled(3);
            return s;
        case ModelXor1234:
            s = 4.0f * stepScaled(0);
            for (int k = 1; k < kDcoCount; ++k)
                if (g_dcoParams[k].level != 0)
                    s = xor16(stepScaled(k), s);
            return s;
        case ModelAdditive:
            s = stepScaled(0);
            s += stepScaled(1);
            s += stepScaled(2);
            s += stepScaled(3);
            return s;
        case ModelFm:
            return mixFm();
        default:
            return 0.0f;
        }
    }

    void hardSync()
    {
        for (int i = 0; i < kDcoCount; ++i) {
            const uint32_t source = g_dcoParams[i].syncSource;
            if (source >= 1 && source <= 4 && g_dcoState[source - 1].zeroCrossed == 1) {
                g_dcoState[i].phase = 0.0f;
                g_dcoState[i].period = g_dcoState[i].nextPeriod;
            }
        }
    }

    // A pulse-width or pitch LFO at depth 0 runs on, but its output is read only at a depth above
    // 0 (and no control changes that depth during a render): only a "Noise" LFO, which draws from
    // the shared generator, needs its waveform then.
    inline float stepModulationLfo(OscillatorState& s, const OscillatorParams& p, float previous)
    {
        if (p.level != 0 || p.wave == WaveNoise)
            return stepLfo(s, p);
        advancePhase<false>(s);
        return previous;
    }

    void stepLfos()
    {
        for (int i = 0; i < kDcoCount; ++i) {
            g_pwLfoOut_af32[i] = stepModulationLfo(g_pwLfoState[i], g_pwLfoParams[i], g_pwLfoOut_af32[i]);
            g_pitchLfoOut_af32[i] = stepModulationLfo(g_pitchLfoState[i], g_pitchLfoParams[i], g_pitchLfoOut_af32[i]);
            const uint8_t depth = g_volLfoParams[i].level;
            if (depth != 0)
                g_dcoState[i].amValue
                    = stepLfo(g_volLfoState[i], g_volLfoParams[i]) * static_cast<float>(depth) / 127.0f;
            else
                g_dcoState[i].amValue = 0.0f;
        }
    }

    // The next period and pulse threshold of DCO i from its frequency and pulse width, with their
    // LFO and envelope modulation; they take effect at the DCO's following cycle end.
    void cycleEndUpdate(int i)
    {
        OscillatorState& s = g_dcoState[i];
        const OscillatorParams& p = g_dcoParams[i];
        s.zeroCrossed = 0;
        if (!s.cycleEnded)
            return;
        s.cycleEnded = 0;

        float f = static_cast<float>(p.frequency);
        const uint8_t pitchDepth = g_pitchLfoParams[i].level;
        if (pitchDepth != 0)
            f += static_cast<float>(p.frequency / 3) * g_pitchLfoOut_af32[i] / 32767.0f * static_cast<float>(pitchDepth)
                / 128.0f;
        const float pitchEnv = g_pitchEnvState[i].output;
        if (p.pitchEnvMode == 1)
            f -= static_cast<float>(p.frequency) * pitchEnv / 32768.0f;
        else if (p.pitchEnvMode == 2)
            f += static_cast<float>(p.frequency) * pitchEnv / 32768.0f;
        if (f < 10000.0f)
            f = 10000.0f; // 10 Hz
        if (f < 20000000.0f) { // from 20 kHz up the period stays
            s.nextPeriod = static_cast<float>(static_cast<double>(g_synthRate_u16) * 1000.0 / static_cast<double>(f));
            if (s.nextPeriod == 0.0f)
                s.nextPeriod = 1.0f;
        }

        float w = static_cast<float>(p.pulseWidth);
        const uint8_t pwDepth = g_pwLfoParams[i].level;
        if (pwDepth != 0)
            w += g_pwLfoOut_af32[i] * 0.5f * static_cast<float>(pwDepth) / 128.0f;
        const float pwEnv = g_pwEnvState[i].output;
        if (p.pwEnvMode == 1)
            w -= pwEnv * 32767.0f / 32768.0f;
        else if (p.pwEnvMode == 2)
            w += pwEnv * 32767.0f / 32768.0f;
        if (w < 344.0f)
            w = 344.0f;
        else if (w > 32767.0f)
            w = 32423.0f; // 32424..32767 stay
        s.nextThreshold = static_cast<float>(static_cast<uint16_t>(truncLow32(w))) * s.nextPeriod / 32767.0f;
    }

} // namespace

float synthRenderSample()
{
    const float s = mix();
    if (g_synthModel_u32 != ModelRing12)
        hardSync(); // "FM" raises no zero crossing, so it never syncs either
    stepLfos();
    for (int i = 0; i < kDcoCount; ++i)
        cycleEndUpdate(i);
    return s;
}

} // namespace synth

#pragma once
// The wave generator's synthesis engine: four oscillators ("DCO 1".."DCO 4"), each with an
// amplitude envelope, an amplitude LFO, a sub-oscillator, a pulse-width LFO and envelope and a
// pitch LFO and envelope, mixed by one of six models (four ring-modulation and XOR models,
// additive, and FM with fourteen algorithms).
//
// The engine exists once per program: its whole state is global, the operations are free
// functions over it. The wave generator's pages edit the records directly, the dialog renders
// with synthNoteOn and synthTick, and the settings block stores the parameter records.
//
// Units: frequencies are unsigned milli-hertz (440000 is 440 Hz), rates hertz; periods, phases
// and thresholds are counted in output samples as 32-bit floats. Oscillator outputs span
// -32768..32767 ("Sine" twice that). Levels, depths and amounts are 0..127.
//
// Threads: GUI thread only; nothing is locked, nothing is reentrant. Every operation returns at
// once, allocates nothing and cannot fail.

#include <cmath>
#include <cstdint>

namespace synth {

enum Waveform : uint32_t {
    WaveSaw = 0,
    WaveTriangle = 1,
    WavePwm = 2,
    WaveSine = 3,
    WaveNoise = 4,
    // any other value outputs 0
};

enum SynthModel : uint32_t {
    ModelRing12 = 0,
    ModelRing1234 = 1,
    ModelXor12 = 2,
    ModelXor1234 = 3,
    ModelAdditive = 4,
    ModelFm = 5,
};

constexpr int kDcoCount = 4;
constexpr int kGlobalCount = 2;
constexpr uint8_t kFmAlgorithmCount = 14;
constexpr int kRingEntries = 150;
constexpr int kGateCount = 4;
// Offset of every ring entry: the rendered sample plus this, or this alone for a silent tick.
constexpr int32_t kRingCentre = 131072;
constexpr uint32_t kInitialNoiseSeed = 22222;

// Settings of one oscillator (a DCO or an LFO). Reserved fields travel with the settings block.
struct OscillatorParams {
    uint32_t wave; // Waveform
    uint32_t frequency; // milli-hertz, written by oscSetFrequency (never below 5)
    uint16_t pulseWidth; // "PWM" high part in 1/32767 of the period
    uint8_t level; // DCO: volume in the mix; LFO: depth
    uint8_t reserved11;
    uint32_t syncSource; // 1..4: hard sync to that DCO; anything else: none
    uint32_t pwEnvMode; // 1 subtract, 2 add, else off
    uint32_t pitchEnvMode; // 1 subtract, 2 add, else off
    uint8_t keySync; // pulse-width and pitch LFOs: restart the phase at every note-on
    uint8_t subLevel; // DCOs: sub-oscillator level, 0 = off
    int8_t frequencyMode; // 1 base; 0 fixedFrequency; 2..127 base * mode; -1..-127 base / -mode; -128 zero
    uint8_t reserved27[2];
    uint8_t reserved29[3];
    uint32_t fixedFrequency; // hertz, for frequencyMode 0
    uint32_t reserved36[10];
};

// Running state of one oscillator.
struct OscillatorState {
    float threshold; // "PWM" is high while the phase is below it
    float phase; // samples into the current cycle
    float period; // samples; 0 silences the oscillator for one sample
    float nextPeriod; // taken over at the next cycle end
    float nextThreshold;
    float lastOutput; // DCOs: previous output; in "FM" DCO 1, 3 and 4 hold feedback registers
    uint8_t zeroCrossed; // DCOs: output fell from above 0 to below 0 in this sample
    uint8_t cycleEnded;
    uint16_t noiseHold; // samples the current noise value has been held
    float amValue; // DCOs: amplitude LFO output times its depth / 127
    float noiseValue;
    float subPhase; // sub-oscillator phase, whole samples
    float subPeriod;
    float nextSubPeriod; // twice nextPeriod, taken over when the sub-oscillator's cycle ends
};

// Settings of one envelope. Each stage of value v lasts 16 * v * v samples.
struct EnvelopeParams {
    uint64_t delay;
    uint64_t attack;
    uint64_t decay;
    uint16_t sustain; // level held after the decay; above 32767 the decay outputs 0
    uint8_t reserved26[6];
    uint64_t release; // stored only: a rendered wave never leaves the sustain stage
    uint8_t amount; // output scale 0..127; 0 switches the envelope off
    uint8_t reserved41[3];
    uint32_t reserved44[12];
    uint32_t reserved92;
};

enum EnvelopeStage : uint32_t {
    StageDelay = 0,
    StageAttack = 1,
    StageDecay = 2,
    StageSustain = 3,
};

struct EnvelopeState {
    uint32_t stage; // EnvelopeStage
    uint64_t counter; // steps counted in the stage
    float level; // 0..32767
    float output; // level * amount / 127
    uint64_t attackLength; // samples
    uint64_t decayLength;
    uint64_t delayLength;
};

// Tune and transpose of one DCO.
struct DcoTuning {
    int8_t tune; // moves tune/100 of the way to the neighbouring semitone
    int8_t transpose; // semitones
    uint8_t reserved2[2];
    uint32_t reserved4[12];
};

// ---- engine state (zero at program start; defaults after synthInit) ----

extern uint16_t g_synthRate_u16; // output rate, Hz
extern OscillatorParams g_dcoParams[kDcoCount];
extern OscillatorState g_dcoState[kDcoCount];
extern OscillatorParams g_volLfoParams[kDcoCount]; // amplitude LFO of each DCO
extern OscillatorState g_volLfoState[kDcoCount];
extern OscillatorParams g_pwLfoParams[kDcoCount];
extern OscillatorState g_pwLfoState[kDcoCount];
extern OscillatorParams g_pitchLfoParams[kDcoCount];
extern OscillatorState g_pitchLfoState[kDcoCount];
extern OscillatorParams g_globalLfoParams[kGlobalCount]; // stored and recomputed, never stepped
extern OscillatorState g_globalLfoState[kGlobalCount];
extern float g_pwLfoOut_af32[kDcoCount];
extern float g_pitchLfoOut_af32[kDcoCount];
extern EnvelopeParams g_ampEnvParams[kDcoCount];
extern EnvelopeState g_ampEnvState[kDcoCount];
extern EnvelopeParams g_pwEnvParams[kDcoCount];
extern EnvelopeState g_pwEnvState[kDcoCount];
extern EnvelopeParams g_pitchEnvParams[kDcoCount];
extern EnvelopeState g_pitchEnvState[kDcoCount];
extern EnvelopeParams g_globalEnvParams[kGlobalCount]; // stored only
extern EnvelopeState g_globalEnvState[kGlobalCount];
extern EnvelopeParams g_outEnvParams; // stored only
extern EnvelopeState g_outEnvState;
extern DcoTuning g_dcoTuning[kDcoCount];
extern uint32_t g_synthModel_u32; // SynthModel
extern uint8_t g_fmAlgorithm_u8; // 0..13; above gives silence
extern uint8_t g_fmFeedback_u8; // 0..127
extern float g_fmFeedback_f32; // feedback register of FM algorithm 8
extern uint32_t g_noiseSeed_u32; // one noise generator for every oscillator; never reset

extern int32_t g_sampleRing_as32[kRingEntries]; // kRingCentre + rendered sample
extern uint16_t g_ringWrite_u16; // next entry a tick writes, 0..149
extern uint16_t g_ringRead_u16; // next entry the dialog reads, 0..149
extern uint32_t g_gateRing[kGateCount]; // 0 closed (the tick is silent), 1 open
extern uint16_t g_gateIndex_u16; // gate the next tick uses, 0..3

// ---- oscillators ----

// Forms params.frequency from the base (milli-hertz) and the frequency mode, clamps the pulse
// width and sets nextPeriod, nextSubPeriod and nextThreshold at `rateHz`. The period in use,
// the threshold and the phase are left alone.
void oscSetFrequency(OscillatorParams& params, OscillatorState& state, uint32_t baseMilliHz, uint32_t rateHz);
// One sample of an LFO: the waveform, then the phase advance (phase 0 at the cycle end).
float oscStep(OscillatorState& state, const OscillatorParams& params);
// One sample of a DCO: the waveform scaled by the envelope (when given) and the amplitude LFO
// (when given and its depth is not 0), plus the sub-oscillator; the phase carries its remainder
// over at the cycle end.
float oscStepDco(
    OscillatorState& state, const OscillatorParams& params, const EnvelopeState* env, const OscillatorParams* ampLfo);
// The same with the phase shifted by `modulation` (an operator of the FM model).
float oscStepDcoPm(OscillatorState& state, const OscillatorParams& params, const EnvelopeState* env,
    const OscillatorParams* ampLfo, float modulation);

// Equal temperament, note 69 = 440 Hz; notes above 126 give note 126.
uint32_t noteFrequency(uint8_t note);
// The DCO's frequency for a note with its tune and transpose, set through oscSetFrequency.
void setDcoNote(int dco, uint8_t note);

// Every oscillator record and state to its default; model, FM algorithm and feedback too.
void synthResetOscillators();
// Periods of every DCO and LFO from their stored frequencies, after a settings block was loaded.
void synthRecomputePeriods();

// ---- envelopes, note-on, tick ----

void envelopeStart(const EnvelopeParams& params, EnvelopeState& state);
void envelopeStep(EnvelopeState& state, const EnvelopeParams& params);
void synthStartEnvelopes();
void synthStepAmpEnvelopes();
void synthStepDcoEnvelopes();
void synthResetEnvelopes();
void synthKeySyncLfos();
void synthNoteOn(uint8_t note);
// One output sample into the ring.
void synthTick();
// `count` ticks from ring positions 0, each followed by the dialog's read of the entry it wrote:
// words[i] = that entry / 64, in 16 bits. Leaves both ring positions at count mod 150.
void synthRenderWords(uint32_t count, uint16_t* words);
// The whole engine to its defaults; closes the four gates. Neither the rate nor the noise seed.
void synthInit();

// ---- the mix ----

// One output sample: the model's mix of the DCOs, hard sync, the LFO steps and the cycle-end
// updates. Not clamped.
float synthRenderSample();

// ---- conversions the engine shares ----

// Truncates toward zero and keeps the low 32 bits, with 0 for NaN, infinities and magnitudes of
// 2^63 or more (whose low 32 bits are 0 anyway): defined for every float.
inline uint32_t truncLow32(float value)
{
    if (!(std::fabs(value) < 0x1p63f))
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

// Program-start state for tests: every global 0, the noise seed 22222.
void synthZeroAllForTests();

} // namespace synth

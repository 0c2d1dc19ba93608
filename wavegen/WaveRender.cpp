/*
 * Renders a whole wave from the global synthesis engine. It resets the run state, sends a note-on,
 * and then either derives the wave's length from a DCO's first period or draws words from the
 * engine tick by tick. waveLength and renderWave each do their own reset and note-on rather than
 * relying on what an earlier call left. normalizeWave then rescales the rendered words, and
 * playableRange with playableRangeColours gives the note keyboard the keys to mark around the
 * generator note.
 */
#include "wavegen/WaveRender.h"

#include "wavegen/SynthEngine.h"
#include "widgets/KeyboardModel.h"

#include <algorithm>

using namespace synth;

uint32_t waveRateHz(uint32_t rateIndex)
{
    switch (rateIndex) {
    case 0:
        return 15625;
    case 1:
        return 31250;
    // Any index above 1 lands here, so an out-of-range stored index still yields a rate.
    default:
        return 41667;
    }
}

void synthResetRunState()
{
    for (int n = 0; n < kDcoCount; ++n) {
        g_dcoState[n].phase = 0.0f;
        g_dcoState[n].period = 0.0f;
        g_volLfoState[n].phase = 0.0f;
        g_volLfoState[n].period = 0.0f;
    }
    // Only the stage and the counter are set; every other field of an envelope state keeps its
    // value.
    auto restart = [](EnvelopeState& s) {
        s.stage = StageAttack;
        s.counter = 0;
    };
    for (int n = 0; n < kDcoCount; ++n) {
        restart(g_ampEnvState[n]);
        restart(g_pwEnvState[n]);
        restart(g_pitchEnvState[n]);
    }
    restart(g_outEnvState);
    // Both at 0 so that renderWave reads the ring from its start.
    g_ringWrite_u16 = 0;
    g_ringRead_u16 = 0;
}

uint32_t waveLength(uint32_t lengthMode, uint8_t note, uint32_t fixedLength)
{
    // The interval modes are 1..4, and mode minus one picks DCO 0..3; for example, mode 3 reads
    // g_dcoState[2].
    if (lengthMode < LengthDco1Interval || lengthMode > LengthDco4Interval)
        return fixedLength;
    synthResetRunState();
    synthNoteOn(note);
    // A period is a positive float; one that a frequency mode made huge cannot overrun the buffer.
    const uint64_t period = truncLow32(g_dcoState[lengthMode - 1].nextPeriod);
    // Done in 64 bits so that four times a 32-bit period cannot wrap. A period of 100 gives 102
    // words in mode 1 and 400 in modes 2..4.
    const uint64_t length = lengthMode == LengthDco1Interval ? period + 2 : period * 4;
    return static_cast<uint32_t>(std::min<uint64_t>(length, kWaveBufferWords));
}

void renderWave(uint8_t note, uint32_t length, uint16_t* words)
{
    // The caller's buffer must hold at least this bounded length.
    length = std::min(length, kWaveBufferWords);
    synthResetRunState();
    synthNoteOn(note);
    synthTick(); // lets every envelope compute its first output
    // One tick per word from ring positions 0; entries are centred on 0x20000, so silence gives
    // 2048.
    synthRenderWords(length, words);
}

void normalizeWave(uint16_t* words, uint32_t length)
{
    // In 32 bits: a deviation of -32768 must count as a peak of 32768.
    int32_t minimum = 0;
    int32_t maximum = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // Wrapping the subtraction into 16 bits turns a word into its signed deviation: 0 gives
        // -2048, 4095 gives 2047.
        const int32_t d = static_cast<int16_t>(static_cast<uint16_t>(words[i] - 2048));
        minimum = std::min(minimum, d);
        maximum = std::max(maximum, d);
    }
    const int32_t peak = std::max(maximum, -minimum);
    if (peak == 0)
        return;
    // With a peak of 1024 the scale is about 1.9995. A deviation of 1024 becomes 2047 after
    // truncation, giving word 4095, and -1024 truncates toward zero to -2047, giving word 1.
    const float scale = static_cast<float>(2047.5 / peak);
    for (uint32_t i = 0; i < length; ++i) {
        const int32_t d = static_cast<int16_t>(static_cast<uint16_t>(words[i] - 2048));
        words[i] = static_cast<uint16_t>(static_cast<int32_t>(static_cast<double>(scale) * d) + 2048);
    }
}

bool playableRange(uint32_t rateIndex, int& below, int& above)
{
    switch (rateIndex) {
    case 0:
        below = 18;
        above = 24;
        return true;
    case 1:
        below = 18;
        above = 12;
        return true;
    case 2:
        below = 23;
        above = 7;
        return true;
    // Here below and above are left untouched.
    default:
        return false;
    }
}

std::vector<std::pair<uint8_t, Rgb>> playableRangeColours(uint8_t note, int below, int above)
{
    constexpr Rgb kNote { 255, 0, 0 };
    constexpr Rgb kAround { 255, 210, 210 };
    std::vector<std::pair<uint8_t, Rgb>> keys;
    keys.emplace_back(note, kNote);
    // The note itself is always added first, whatever its value; only the neighbours are bounded.
    auto mark = [&](int k) {
        if (k > 0 && k <= 255)
            keys.emplace_back(static_cast<uint8_t>(k), isBlackKey(k) ? darkened(kAround, 50) : kAround);
    };
    // Keys below go downward from the note: note 36 with 18 below marks 35 down to 18.
    for (int i = 0; i < below; ++i)
        mark(note - 1 - i);
    for (int j = 0; j < above; ++j)
        mark(note + 1 + j);
    return keys;
}

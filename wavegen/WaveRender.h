#pragma once
// A whole wave from the synthesis engine: the run-state reset, the length rules of the length
// modes, the render through the engine's tick and ring, the peak normalisation, the output rates
// and the keys the note keyboard marks around the generator note.
//
// Threads: GUI thread only (the engine is one global state).

#include "widgets/Colours.h"

#include <cstdint>
#include <utility>
#include <vector>

// Words of the wave buffer: the longest wave.
constexpr uint32_t kWaveBufferWords = 262144;

enum WaveLengthMode : uint32_t {
    LengthFixed = 0, // "fixed length"
    LengthDco1Interval = 1, // one period of DCO 1 plus two words
    LengthDco2Interval = 2, // four periods of DCO 2
    LengthDco3Interval = 3,
    LengthDco4Interval = 4,
};

// Rate in Hz of a rate index: 0 15625, 1 31250, 2 and any other value 41667.
uint32_t waveRateHz(uint32_t rateIndex);

// Phases and periods of the DCOs and amplitude LFOs to 0, the amplitude, pulse-width, pitch and
// output envelopes to the start of their attack, the ring positions to 0. The gates stay.
void synthResetRunState();

// The wave's length in words for a length mode at a note: in the interval modes from the DCO's
// period right after a note-on (which this runs), bounded by the buffer; in the fixed mode (and
// any other value) `fixedLength` unchanged.
uint32_t waveLength(uint32_t lengthMode, uint8_t note, uint32_t fixedLength);

// Renders `length` (at most kWaveBufferWords) 12-bit words centred on 2048 into `words`: reset,
// note-on, one tick whose output is dropped, then one tick per word read from the ring.
void renderWave(uint8_t note, uint32_t length, uint16_t* words);

// Peak normalisation to the full 12-bit range: the largest deviation from 2048 becomes 2047, so
// every word lies in 1..4095. A silent wave is left as it is.
void normalizeWave(uint16_t* words, uint32_t length);

// Keys marked below and above the generator note for a rate index; false (nothing marked) for an
// index outside 0..2.
bool playableRange(uint32_t rateIndex, int& below, int& above);

// The colours of the marked keys: the note red, the keys around it pale red (darker on black
// keys). Keys below 1 and above 255 are left out.
std::vector<std::pair<uint8_t, Rgb>> playableRangeColours(uint8_t note, int below, int above);

#pragma once
// Storing a generated wave as the sample of one sound of the memory image.
//
// Threads: GUI thread. Takes the image lock itself for the whole change (the name, the sample,
// its remapping and the record), so the caller must not hold it.

#include <cstdint>

class InstrumentMemory;

// Stores `length` words (cut to the slot capacity) at `rateHz` as the sample of `sound`: names
// the sound "WaveGen " and the note's name, sets the root key to the note and switches the
// release loop on from the second word to the last word of the stored sample (both on the first
// word when fewer than two words are stored). Only this sound changes, also in stereo mode, and
// nothing is sent to the instrument.
void exportWave(
    InstrumentMemory& memory, uint8_t sound, const uint16_t* words, uint32_t length, uint8_t note, uint32_t rateHz);

#pragma once
// An engine as the dialog's constructor leaves it: program-start state, rate 41667 Hz, defaults.

#include "wavegen/SynthEngine.h"
#include "wavegen/WaveRender.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <vector>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        synth::synthZeroAllForTests();
        synth::g_synthRate_u16 = 41667;
        synth::synthResetEnvelopes();
        synth::synthResetOscillators();
        synth::synthInit();
    }
    void TearDown() override { synth::synthZeroAllForTests(); }

    // Raw words of one render, before normalisation.
    static std::vector<uint16_t> render(uint8_t note, uint32_t length)
    {
        std::vector<uint16_t> words(length);
        renderWave(note, length, words.data());
        return words;
    }
    // The same render step by step through the public tick, as the dialog's ring reader takes it.
    static void renderByTicks(uint8_t note, uint32_t length, uint16_t* words)
    {
        synthResetRunState();
        synth::synthNoteOn(note);
        synth::synthTick();
        synth::g_ringWrite_u16 = 0;
        synth::g_ringRead_u16 = 0;
        for (uint32_t i = 0; i < length; ++i) {
            synth::synthTick();
            words[i] = static_cast<uint16_t>(synth::g_sampleRing_as32[synth::g_ringRead_u16] / 64);
            synth::g_ringRead_u16 = static_cast<uint16_t>((synth::g_ringRead_u16 + 1) % synth::kRingEntries);
        }
    }
    // DCO k (0..3) at a fixed frequency in hertz, whatever the note.
    static void fixFrequency(int k, uint32_t hz, uint32_t wave, uint8_t level)
    {
        synth::g_dcoParams[k].frequencyMode = 0;
        synth::g_dcoParams[k].fixedFrequency = hz;
        synth::g_dcoParams[k].wave = wave;
        synth::g_dcoParams[k].level = level;
    }
};

// The word a mix value becomes: truncated into the ring around 131072, divided by 64 and kept in
// 16 bits (a mix below -131072 wraps).
inline int wordOf(double mix) { return static_cast<uint16_t>((static_cast<int>(std::trunc(mix)) + 131072) / 64); }

#pragma once
// A memory image for the sound page's tests, and a way to give a sound a sample with its points.

#include "instrument/InstrumentMemory.h"
#include "support/FakeClock.h"
#include "support/Recorder.h"

#include <cstring>
#include <memory>
#include <vector>

// Points of a sound relative to its begin address.
struct SoundPoints {
    uint32_t start = 0, end = 0;
    uint32_t sustainStart = 0, sustainEnd = 0;
    uint32_t releaseStart = 0, releaseEnd = 0;
    uint32_t length = 0; // finish - begin
};

struct SoundPageFixture {
    FakeClock clock;
    Recorder recorder;
    std::unique_ptr<InstrumentMemory> memory = std::make_unique<InstrumentMemory>(nullptr, &recorder, &clock);
    InstrumentMemory& m = *memory;

    // Puts `words` at the start of the slot and describes them in the record at `begin` (not laid
    // out: the test decides), then encodes.
    void putSound(uint8_t sound, const std::vector<uint16_t>& words, const SoundPoints& p, uint8_t status = 0x30,
        uint8_t rate = Rate31250, uint32_t begin = 0)
    {
        std::copy(words.begin(), words.end(), m.m_sample_au16[sound]);
        SoundParams& s = m.m_sound_ast[sound];
        set24(s.begin_addr, begin);
        set24(s.start_point, begin + p.start);
        set24(s.end_point, begin + p.end);
        set24(s.sustain_loop_start, begin + p.sustainStart);
        set24(s.sustain_loop_end, begin + p.sustainEnd);
        set24(s.release_loop_start, begin + p.releaseStart);
        set24(s.release_loop_end, begin + p.releaseEnd);
        set24(s.finish_addr, begin + p.length);
        s.sample_status = status;
        s.sample_rate = rate;
        m.encodeParameters();
    }
    void setStereo(bool on) { m.m_options_au8[0] = on ? 1 : 0; }
};

// Words 0..n-1 with value base + i, so every word of a region tells where it came from.
inline std::vector<uint16_t> ramp(size_t n, uint16_t base = 100)
{
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i)
        words[i] = uint16_t(base + i);
    return words;
}

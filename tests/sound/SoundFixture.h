#pragma once
// A memory image for the sound sub-page tests, and helpers that lay out a sound's record.

#include "instrument/InstrumentMemory.h"
#include "instrument/MemoryImageOps.h"
#include "support/FakeClock.h"
#include "support/Recorder.h"

#include <cstring>
#include <memory>
#include <vector>

struct SoundFixture {
    FakeClock clock;
    Recorder recorder;
    std::unique_ptr<InstrumentMemory> memory = std::make_unique<InstrumentMemory>(nullptr, &recorder, &clock);

    SoundFixture() { memory->m_options_au8[0] = 0; }
    void setStereo(bool on) { memory->m_options_au8[0] = on ? 1 : 0; }
    SoundParams& sound(int s) { return memory->m_sound_ast[s]; }

    // A sample of `length` words at `begin` with the six points relative to it, in the order
    // start, end, sustain start, sustain end, release start, release end.
    void layOut(int s, uint32_t begin, uint32_t length, const std::vector<uint32_t>& points, uint8_t status = 0x12)
    {
        SoundParams& r = sound(s);
        set24(r.begin_addr, begin);
        set24(r.finish_addr, begin + length);
        uint8_t* fields[6] = { r.start_point, r.end_point, r.sustain_loop_start, r.sustain_loop_end,
            r.release_loop_start, r.release_loop_end };
        for (size_t k = 0; k < 6 && k < points.size(); ++k)
            set24(fields[k], begin + points[k]);
        r.sample_status = status;
        memory->encodeParameters();
    }

    // The raw row of sound s decoded again: what a send or a file would carry.
    SoundParams encodedSound(int s)
    {
        SoundParams out;
        decodeRecord(memory->m_soundparam_au8[s], sizeof(SoundParams), out.bytes());
        return out;
    }
};

// A copy of the whole image (records, raw rows, options) to compare before and after.
inline std::vector<uint8_t> snapshot(const MemoryImage& image)
{
    std::vector<uint8_t> out;
    auto add = [&out](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    add(image.m_sound_ast, sizeof image.m_sound_ast);
    add(image.m_soundparam_au8, sizeof image.m_soundparam_au8);
    add(image.m_options_au8, sizeof image.m_options_au8);
    return out;
}

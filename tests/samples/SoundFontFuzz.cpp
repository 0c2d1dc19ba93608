// libFuzzer target: arbitrary bytes as a SoundFont file; every listed sample must lie inside the
// sample data that was read.
#include "samples/SoundFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SoundFont font;
    font.loadBytes(data, size);
    for (const SoundFontSample& s : font.m_samples) {
        if (s.m_data_au16.size() != s.m_length_u32 || s.m_length_u32 > font.sampleDataWords()
            || s.m_loop_start_u32 > s.m_length_u32 || s.m_loop_end_u32 > s.m_length_u32 || s.m_name_str.size() > 20)
            std::abort();
        for (uint16_t w : s.m_data_au16)
            if (w > 4095)
                std::abort();
    }
    return 0;
}

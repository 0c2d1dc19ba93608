// libFuzzer target: arbitrary bytes as a SoundFont file; every listed sample must lie inside the
// sample data that was read. Inputs whose first byte is odd get a valid "RIFF" ... "sfbk" head, so
// the fuzzer spends its time on the lists rather than on finding the magic.
#include "samples/SoundFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file;
    if (size > 0 && (data[0] & 1)) {
        const uint32_t body = uint32_t(size + 3);
        file = { 'R', 'I', 'F', 'F', uint8_t(body), uint8_t(body >> 8), uint8_t(body >> 16), uint8_t(body >> 24), 's',
            'f', 'b', 'k' };
        file.insert(file.end(), data + 1, data + size);
    } else {
        file.assign(data, data + size);
    }
    SoundFont font;
    font.loadBytes(file.data(), file.size());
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

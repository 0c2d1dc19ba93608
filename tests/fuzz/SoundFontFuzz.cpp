// libFuzzer target: arbitrary bytes as a SoundFont file; every listed sample must lie inside the
// sample data the file holds, and the file read from disk must list the same samples as the same
// bytes read from memory. Inputs whose first byte is odd get a valid "RIFF" ... "sfbk" head, so
// the fuzzer spends its time on the lists rather than on finding the magic.
#include "FuzzSupport.h"
#include "samples/SoundFont.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static InputFile input;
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
    const bool riff = font.loadBytes(file.data(), file.size());
    // A file may hold several "smpl" chunks; a sample's words come from one of them, so none is
    // longer than the file's words.
    for (const SoundFontSample& s : font.m_samples) {
        FUZZ_CHECK(s.m_data_au16.size() == s.m_length_u32 && s.m_length_u32 <= file.size() / 2);
        FUZZ_CHECK(s.m_loop_start_u32 <= s.m_length_u32 && s.m_loop_end_u32 <= s.m_length_u32);
        FUZZ_CHECK(s.m_name_str.size() <= 20);
        for (uint16_t w : s.m_data_au16)
            FUZZ_CHECK(w <= 4095);
    }

    SoundFont fromDisk;
    FUZZ_CHECK(fromDisk.load(input.write(file.data(), file.size())) == riff);
    FUZZ_CHECK(fromDisk.m_samples.size() == font.m_samples.size());
    for (size_t i = 0; i < font.m_samples.size(); ++i) {
        const SoundFontSample& a = font.m_samples[i];
        const SoundFontSample& b = fromDisk.m_samples[i];
        FUZZ_CHECK(a.m_data_au16 == b.m_data_au16 && a.m_name_str == b.m_name_str && a.m_rate_u32 == b.m_rate_u32);
        FUZZ_CHECK(a.m_loop_start_u32 == b.m_loop_start_u32 && a.m_loop_end_u32 == b.m_loop_end_u32);
    }
    return 0;
}

// libFuzzer target: arbitrary bytes as a WAV file, read with the channel mode the first byte
// chooses (mod 3). The words read must be 12-bit words, never more than the reader takes from a
// file, and must come back unchanged through the writer's image read again, with its loop.
#include "FuzzSupport.h"
#include "samples/Wave.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Wave in;
    FUZZ_CHECK(in.loadBytes(data + 1, size - 1, data[0] % 3, "input.wav"));
    FUZZ_CHECK(in.m_count_u32 <= Wave::kMaxFrames && in.m_samples_ai16.size() >= in.m_count_u32);
    FUZZ_CHECK(in.m_loop_type_u32 <= uint32_t(WaveLoopType::None));
    std::vector<uint16_t> words(in.m_count_u32);
    for (uint32_t i = 0; i < in.m_count_u32; ++i) {
        FUZZ_CHECK(in.m_samples_ai16[i] >= 0 && in.m_samples_ai16[i] <= 4095);
        words[i] = uint16_t(in.m_samples_ai16[i]);
    }

    const uint32_t rates[3] = { 15625, 31250, 41667 };
    Wave out(rates[data[0] / 3 % 3], in.m_count_u32, words.data());
    if (in.m_loop_type_u32 != uint32_t(WaveLoopType::None)) {
        out.setLoopStart(in.m_loop_start_u32);
        out.setLoopEnd(in.m_loop_end_u32);
        out.setLoopType(WaveLoopType(in.m_loop_type_u32));
    }
    FUZZ_CHECK(out.m_image_length_u32 <= out.m_image_au8.size());
    Wave back;
    FUZZ_CHECK(back.loadBytes(out.m_image_au8.data(), out.m_image_length_u32, 0, "written.wav"));
    if (in.m_count_u32 == 0)
        return 0; // a header without frames reads as no wave at all
    FUZZ_CHECK(back.m_count_u32 == in.m_count_u32);
    FUZZ_CHECK(std::equal(words.begin(), words.end(), back.m_samples_ai16.begin()));
    FUZZ_CHECK(back.m_rate_u32 == rates[data[0] / 3 % 3]);
    FUZZ_CHECK(back.m_loop_type_u32 == in.m_loop_type_u32);
    if (in.m_loop_type_u32 != uint32_t(WaveLoopType::None))
        FUZZ_CHECK(back.m_loop_start_u32 == in.m_loop_start_u32 && back.m_loop_end_u32 == in.m_loop_end_u32);
    return 0;
}

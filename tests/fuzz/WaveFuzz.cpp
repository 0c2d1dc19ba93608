// libFuzzer target: arbitrary bytes as a WAV file, read with the channel mode the first byte
// chooses (bits 0-6 mod 3), from memory and from disk. Bit 7 of the first byte makes the file's
// "RIFF" size cover exactly its bytes and puts a long run of zeros after it (FuzzSupport.h): the
// file must still be read in a time that follows its chunks, not the zeros (-timeout in
// scripts/fuzz.sh). The words read must be 12-bit words, never more than the reader takes from a
// file, the same from disk as from memory, and must come back unchanged through the writer's
// image read again, with its loop.
#include "FuzzSupport.h"
#include "samples/Wave.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static InputFile input;
    static ZeroTailed tailed(kMaxTailedInput, kZeroTailBytes);
    if (size < 1)
        return 0;
    const uint8_t control = data[0] & 0x7F;
    const int mode = control % 3;
    const size_t tail = (data[0] & 0x80) && size - 1 <= tailed.maxBytes() ? kZeroTailBytes : 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (tail)
        coverBytes(file);
    Wave in;
    FUZZ_CHECK(tail ? in.loadBytes(tailed.with(file.data(), file.size()), file.size() + tail, mode, "input.wav")
                    : in.loadBytes(file.data(), file.size(), mode, "input.wav"));
    FUZZ_CHECK(in.m_count_u32 <= Wave::kMaxFrames && in.m_samples_ai16.size() >= in.m_count_u32);

    Wave fromDisk;
    FUZZ_CHECK(fromDisk.load(input.write(file.data(), file.size(), tail), mode));
    FUZZ_CHECK(fromDisk.m_count_u32 == in.m_count_u32 && fromDisk.m_rate_u32 == in.m_rate_u32);
    FUZZ_CHECK(std::equal(
        in.m_samples_ai16.begin(), in.m_samples_ai16.begin() + in.m_count_u32, fromDisk.m_samples_ai16.begin()));
    FUZZ_CHECK(fromDisk.m_loop_type_u32 == in.m_loop_type_u32 && fromDisk.m_loop_start_u32 == in.m_loop_start_u32
        && fromDisk.m_loop_end_u32 == in.m_loop_end_u32 && fromDisk.m_error_str == in.m_error_str);
    FUZZ_CHECK(in.m_loop_type_u32 <= uint32_t(WaveLoopType::None));
    std::vector<uint16_t> words(in.m_count_u32);
    for (uint32_t i = 0; i < in.m_count_u32; ++i) {
        FUZZ_CHECK(in.m_samples_ai16[i] >= 0 && in.m_samples_ai16[i] <= 4095);
        words[i] = uint16_t(in.m_samples_ai16[i]);
    }

    const uint32_t rates[3] = { 15625, 31250, 41667 };
    Wave out(rates[control / 3 % 3], in.m_count_u32, words.data());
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
    FUZZ_CHECK(back.m_rate_u32 == rates[control / 3 % 3]);
    FUZZ_CHECK(back.m_loop_type_u32 == in.m_loop_type_u32);
    if (in.m_loop_type_u32 != uint32_t(WaveLoopType::None))
        FUZZ_CHECK(back.m_loop_start_u32 == in.m_loop_start_u32 && back.m_loop_end_u32 == in.m_loop_end_u32);
    return 0;
}

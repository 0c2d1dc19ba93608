// libFuzzer target: arbitrary bytes as a SoundFont file, read from memory and from disk. Every
// listed sample must lie inside the sample data the file holds, the file read from disk must list
// the same samples as the same bytes read from memory, and the samples together may hold no more
// words than twice the file's: headers that overlap share the words they cover, so that a file of
// a few megabytes cannot ask for gigabytes. The run's -rss_limit_mb and -malloc_limit_mb
// (scripts/fuzz.sh) catch memory taken and let go within the load.
//
// Input: one control byte, then the file.
//   bit 0  the file gets a valid "RIFF" <size> "sfbk" head, its size that of the rest, so that the
//          fuzzer spends its time on the lists rather than on finding the magic
//   bit 1  the file's "RIFF" size covers exactly its bytes and a long run of zeros follows it
//          (FuzzSupport.h): the load must take a time that follows the chunks, not the zeros
//          (-timeout in scripts/fuzz.sh)
#include "FuzzSupport.h"
#include "samples/SoundFont.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static InputFile input;
    static ZeroTailed tailed(kMaxTailedInput, kZeroTailBytes);
    if (size < 1)
        return 0;
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        const uint32_t body = uint32_t(size + 3);
        file = { 'R', 'I', 'F', 'F', uint8_t(body), uint8_t(body >> 8), uint8_t(body >> 16), uint8_t(body >> 24), 's',
            'f', 'b', 'k' };
    }
    file.insert(file.end(), data + 1, data + size);
    const size_t tail = (data[0] & 2) && file.size() <= tailed.maxBytes() ? kZeroTailBytes : 0;
    if (tail)
        coverBytes(file);
    const uint64_t fileBytes = file.size() + tail;

    SoundFont font;
    const bool riff = tail ? font.loadBytes(tailed.with(file.data(), file.size()), fileBytes)
                           : font.loadBytes(file.data(), file.size());
    // A file may hold several "smpl" chunks; a sample's words come from one of them, so none is
    // longer than the file's words.
    for (const SoundFontSample& s : font.m_samples) {
        FUZZ_CHECK(s.m_data_au16.size() == s.m_length_u32 && s.m_length_u32 <= fileBytes / 2);
        FUZZ_CHECK(s.m_loop_start_u32 <= s.m_length_u32 && s.m_loop_end_u32 <= s.m_length_u32);
        FUZZ_CHECK(s.m_name_str.size() <= 20);
    }
    FUZZ_CHECK(heldWords(font.m_samples) <= fileBytes);
    forEachHeldRun(font.m_samples, [](const uint16_t* w, const uint16_t* end) {
        for (; w < end; ++w)
            FUZZ_CHECK(*w <= 4095);
    });

    SoundFont fromDisk;
    FUZZ_CHECK(fromDisk.load(input.write(file.data(), file.size(), tail)) == riff);
    FUZZ_CHECK(fromDisk.m_samples.size() == font.m_samples.size());
    FUZZ_CHECK(heldWords(fromDisk.m_samples) <= fileBytes);
    // The words of every sample are compared until twice the file's words were; past that (headers
    // that overlap many times over) the ends of each, so that the check costs what the file holds.
    uint64_t compared = 0;
    for (size_t i = 0; i < font.m_samples.size(); ++i) {
        const SoundFontSample& a = font.m_samples[i];
        const SoundFontSample& b = fromDisk.m_samples[i];
        FUZZ_CHECK(a.m_length_u32 == b.m_length_u32 && a.m_name_str == b.m_name_str && a.m_rate_u32 == b.m_rate_u32);
        FUZZ_CHECK(a.m_loop_start_u32 == b.m_loop_start_u32 && a.m_loop_end_u32 == b.m_loop_end_u32);
        FUZZ_CHECK(a.m_root_pitch_u8 == b.m_root_pitch_u8 && a.m_data_au16.size() == b.m_data_au16.size());
        const size_t n = a.m_data_au16.size();
        if (compared <= fileBytes) {
            FUZZ_CHECK(a.m_data_au16 == b.m_data_au16);
            compared += n;
        } else {
            const size_t ends = std::min<size_t>(n, 8);
            FUZZ_CHECK(std::equal(a.m_data_au16.begin(), a.m_data_au16.begin() + ends, b.m_data_au16.begin()));
            FUZZ_CHECK(std::equal(a.m_data_au16.end() - ends, a.m_data_au16.end(), b.m_data_au16.end() - ends));
        }
    }
    return 0;
}

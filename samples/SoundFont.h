#pragma once
// Reads the samples of a SoundFont 2 file: the sample data chunk and the sample headers, nothing
// else (instruments, presets, generators and the information entries are not interpreted). Each
// usable header becomes a SoundFontSample holding the sample as 12-bit words; samples whose headers
// overlap share their words, so the memory a file takes is bounded by its sample data.
//
// Every size and count read from the file is checked against the bytes really there, in 64-bit
// arithmetic: a truncated or lying file lists fewer samples or none, never reads out of bounds.
// The "sdta" list, which holds the sample data, is read straight from the file into the sample
// array, so a SoundFont of any size lists its samples; the other lists are read whole into a
// buffer of at most 0x3200000 bytes, and a larger one ends the walk.
//
// Threads: a SoundFont belongs to the thread that made it.

#include "samples/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The 12-bit words of one sample. They never change once read, so copies share them.
class SampleWords {
public:
    SampleWords() = default;
    SampleWords(std::shared_ptr<const uint16_t> block, const uint16_t* first, size_t count)
        : m_block(std::move(block))
        , m_first(first)
        , m_count(count)
    {
    }
    const uint16_t* data() const { return m_first; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const uint16_t* begin() const { return m_first; }
    const uint16_t* end() const { return m_first + m_count; }
    uint16_t operator[](size_t i) const { return m_first[i]; }
    uint16_t front() const { return m_first[0]; }
    uint16_t back() const { return m_first[m_count - 1]; }
    bool operator==(const SampleWords& other) const;

private:
    std::shared_ptr<const uint16_t> m_block;
    const uint16_t* m_first = nullptr;
    size_t m_count = 0;
};

struct SoundFontSample {
    uint32_t m_length_u32 = 0; // words: header end minus header start
    uint32_t m_loop_start_u32 = 0; // words from the sample's first word
    uint32_t m_loop_end_u32 = 0;
    uint32_t m_rate_u32 = 0; // Hz
    uint8_t m_root_pitch_u8 = 0; // MIDI key at which the sample sounds at its own rate
    SampleWords m_data_au16; // 12-bit words, 2048 = silence
    std::string m_name_str; // as stored: at most 20 characters, up to the first zero byte
};

class SoundFont {
public:
    // The largest list body read into memory ("INFO", "pdta" and unknown lists).
    static constexpr uint32_t kChunkBufferBytes = 0x3200000;
    static constexpr uint32_t kHeaderRecordBytes = 46;

    // Empties the list and reads the file. True when the file opens and starts with "RIFF",
    // whatever follows; false when it cannot be opened, is shorter than 4 bytes or is no RIFF file.
    bool load(const std::string& path);
    // The same from bytes in memory.
    bool loadBytes(const uint8_t* data, size_t size);
    bool parse(ByteSource& file);

    // Usable samples in the order of their headers.
    std::vector<SoundFontSample> m_samples;
    // Why the last read listed no sample, in words a message can show after the file's name
    // ("it is no SoundFont 2 file"); empty when it listed some.
    std::string m_error_str;
    // Words in the "smpl" sub-chunk read last (0 when there was none).
    uint64_t sampleDataWords() const { return m_data.words; }

    // A sample word of the file as a 12-bit word: v / 16 + 2048, the division rounding towards 0.
    static uint16_t toWord(int16_t v) { return uint16_t(int32_t(v) / 16 + 2048); }

private:
    // One chunk of the RIFF body at the file's position, its header read through `walk`; false
    // when the walk ends.
    bool readChunk(ByteSource& file, ChunkHeaders& walk);
    // A LIST chunk whose body of n bytes starts at the file's position.
    bool readListChunk(ByteSource& file, ChunkHeaders& walk, uint32_t n);
    // Walks the sub-chunks of a list body of n bytes that starts at `base` in `body`. bodyStays:
    // the body is the file itself, there until the load ends (not the list buffer).
    void parseList(ByteSource& body, bool bodyStays, uint64_t base, uint64_t n);
    // One sub-chunk of `size` data bytes at `data` in `body`.
    void readSubChunk(ByteSource& body, bool bodyStays, const char (&id)[4], uint64_t data, uint32_t size);
    void readSampleHeaders(ByteSource& body, uint64_t data, uint32_t size);
    // Gives the listed samples their words: the ranges of the sample data they cover, converted
    // once into the data's shared block.
    void convertSamples(std::vector<SoundFontSample>& samples, const std::vector<uint32_t>& starts);

    // The "smpl" sub-chunk read last. In the "sdta" list it stays in the file and is read once,
    // range by range, into the samples' words; elsewhere (a list read into the buffer) its words
    // are copied.
    struct SampleData {
        bool present = false;
        ByteSource* source = nullptr; // null: the words are in `owned`
        uint64_t offset = 0; // of the first word in `source`
        uint64_t words = 0;
        std::vector<int16_t> owned;
        // The words as 12-bit words, one copy shared by every sample listed from this data;
        // converted page by page as headers come to cover them.
        std::shared_ptr<uint16_t> converted;
        std::vector<bool> page_done;
    };
    static constexpr uint64_t kPageWords = 4096;
    SampleData m_data;
    std::vector<uint8_t> m_chunk_au8; // the body of the list being parsed
};

#pragma once
// Reads the samples of a SoundFont 2 file: the sample data chunk and the sample headers, nothing
// else (instruments, presets, generators and the information entries are not interpreted). Each
// usable header becomes a SoundFontSample holding the sample as 12-bit words; samples whose headers
// overlap share their words, so the memory a file takes is bounded by its sample data.
//
// Every size and count read from the file is checked against the bytes really there, in 64-bit
// arithmetic: a truncated or lying file lists fewer samples or none, never reads out of bounds.
// The lists are read straight from the file: the sample data only once, into the samples' words, so
// a SoundFont of any size lists its samples; a list other than the sample data of more than
// 0x3200000 bytes ends the walk. A listed sample takes 64 bytes besides its words, against the 46
// of its header in the file.
//
// Threads: a SoundFont belongs to the thread that made it.

#include "samples/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// The 12-bit words of one sample. They never change once read, so copies share them.
class SampleWords {
public:
    SampleWords() = default;
    // `first` points into `block`, a block of fewer than 2^32 words.
    SampleWords(std::shared_ptr<const uint16_t> block, const uint16_t* first, size_t count)
        : m_block(std::move(block))
        , m_offset(uint32_t(first - m_block.get()))
        , m_count(uint32_t(count))
    {
    }
    const uint16_t* data() const { return m_block.get() + m_offset; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const uint16_t* begin() const { return data(); }
    const uint16_t* end() const { return data() + m_count; }
    uint16_t operator[](size_t i) const { return data()[i]; }
    uint16_t front() const { return data()[0]; }
    uint16_t back() const { return data()[m_count - 1]; }
    bool operator==(const SampleWords& other) const;

private:
    std::shared_ptr<const uint16_t> m_block;
    uint32_t m_offset = 0; // of the first word in the block
    uint32_t m_count = 0;
};

// A sample's name as its header stores it: at most 20 bytes, up to the first zero byte. Held in
// place rather than in a string of its own, as a SoundFont may list a million samples.
class SampleName {
public:
    static constexpr size_t kMaxBytes = 20;
    SampleName() = default;
    // The bytes up to the first zero, at most kMaxBytes of them.
    SampleName(const char* bytes, size_t n);
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* data() const { return m_bytes; }
    std::string str() const { return std::string(m_bytes, m_size); }
    operator std::string() const { return str(); }
    bool operator==(const SampleName& other) const { return str() == other.str(); }
    bool operator!=(const SampleName& other) const { return !(*this == other); }
    friend bool operator==(const SampleName& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const std::string& a, const SampleName& b) { return a == b.str(); }

private:
    char m_bytes[kMaxBytes] = {};
    uint8_t m_size = 0;
};
std::ostream& operator<<(std::ostream& out, const SampleName& name);

struct SoundFontSample {
    uint32_t m_length_u32 = 0; // words: header end minus header start
    uint32_t m_loop_start_u32 = 0; // words from the sample's first word
    uint32_t m_loop_end_u32 = 0;
    uint32_t m_rate_u32 = 0; // Hz
    uint8_t m_root_pitch_u8 = 0; // MIDI key at which the sample sounds at its own rate
    SampleName m_name_str; // as stored: at most 20 characters, up to the first zero byte
    SampleWords m_data_au16; // 12-bit words, 2048 = silence; empty once the words are released
};

class SoundFont {
public:
    // The largest list body other than the sample data ("INFO", "pdta" and unknown lists) that is
    // read: a larger one ends the walk.
    static constexpr uint32_t kChunkBufferBytes = 0x3200000;
    static constexpr uint32_t kHeaderRecordBytes = 46;

    // Empties the list and reads the file. True when the file opens and starts with "RIFF",
    // whatever follows; false when it cannot be opened, is shorter than 4 bytes or is no RIFF file.
    // Memory that cannot be had throws std::bad_alloc, every helper thread joined, and leaves an
    // empty list.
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

    // Frees the samples' words and keeps the list: names, lengths, loops, rates and root pitches.
    // A copy of the list that only has to be shown then takes no room for the sample data.
    void releaseWords();
    // False after releaseWords, until the next read.
    bool hasWords() const { return !m_words_released; }

    // A sample word of the file as a 12-bit word: v / 16 + 2048, the division rounding towards 0.
    static uint16_t toWord(int16_t v) { return uint16_t(int32_t(v) / 16 + 2048); }

private:
    // One chunk of the RIFF body at the file's position, its header read through `walk`; false
    // when the walk ends.
    bool readChunk(ByteSource& file, ChunkHeaders& walk);
    // A LIST chunk whose body of n bytes starts at the file's position.
    bool readListChunk(ByteSource& file, ChunkHeaders& walk, uint32_t n);
    // Walks the sub-chunks of a list body of n bytes that starts at `base` in the file.
    void parseList(ByteSource& file, uint64_t base, uint64_t n);
    // One sub-chunk of `size` data bytes at `data` in the file.
    void readSubChunk(ByteSource& file, const char (&id)[4], uint64_t data, uint32_t size);
    void readSampleHeaders(ByteSource& file, uint64_t data, uint32_t size);
    // Converts the ranges of the sample data that the samples from `first` on cover and that are
    // not converted yet.
    void convertSamples(size_t first);

    // The "smpl" sub-chunk read last. It stays in the file and is read once, range by range,
    // into the samples' words.
    struct SampleData {
        bool present = false;
        ByteSource* source = nullptr; // the file being read
        uint64_t offset = 0; // of the first word in `source`
        uint64_t words = 0;
        // The words as 12-bit words, one copy shared by every sample listed from this data;
        // converted page by page as headers come to cover them.
        std::shared_ptr<uint16_t> converted;
        std::vector<bool> page_done;
    };
    static constexpr uint64_t kPageWords = 4096;
    SampleData m_data;
    bool m_words_released = false;
};

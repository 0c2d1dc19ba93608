#pragma once
// The program's only handler of RIFF WAVE files.
//   Reader: load a file (8, 16 or 24 bit, any number of channels, loop from the "smpl" chunk)
//           into 12-bit offset-binary words (0..4095, 0x800 = silence).
//   Writer: build the image of a 16-bit mono file, with a "smpl" loop unless the loop type is
//           None, from 12-bit words; the owner writes the image to its file.
// Every chunk size and count in a file is checked against the bytes that are really there: a
// truncated or lying file gives fewer frames or none, never a read out of bounds.
//
// Threads: a Wave belongs to the thread that made it; no shared state.

#include "samples/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Direction of a sample loop as this program holds it. The file codes it differently.
enum class WaveLoopType : uint32_t {
    Forward = 0,
    Backward = 1,
    Alternating = 2,
    None = 3, // no loop: the writer emits no "smpl" chunk
};

// The reader's byte source (samples/ByteSource.h).
using WaveSource = ByteSource;

class Wave {
public:
    // Largest number of frames the reader takes from one file.
    static constexpr uint32_t kMaxFrames = 0x101000;

    // Reader role: empty, loop type None.
    Wave();
    // Writer role: rate in Hz, count words of 12 bits; builds the file image at once.
    Wave(uint32_t rate, uint32_t count, const uint16_t* words);

    // Each stores its value and rebuilds the image, so the image always matches the fields.
    void setLoopStart(uint32_t frames);
    void setLoopEnd(uint32_t frames);
    void setLoopType(WaveLoopType type);
    void buildFile();

    // Reads a file. channelMode for two or more channels: 0 average of the first two, 1 the
    // first, 2 the second. False only when the file cannot be opened (nothing changes then but
    // the reason); a file with no usable wave gives true with count 0. Both give a reason.
    bool load(const std::string& path, int channelMode);
    // The same from bytes in memory; `name` stands for the path in log lines. Always true.
    bool loadBytes(const uint8_t* data, size_t size, int channelMode, const std::string& name);

    // Walks chunks from the file's position up to the body of "data"; false at the end of the
    // chunks or of the file.
    bool findDataChunk(WaveSource& file);
    // Walks the chunks from the file's position to the first "smpl" and takes its first loop.
    void readSmplChunk(WaveSource& file);

    std::vector<uint8_t> m_image_au8; // writer: the file image
    std::vector<int16_t> m_samples_ai16; // writer: 16-bit samples; reader: 12-bit words
    uint32_t m_count_u32 = 0; // frames in m_samples_ai16
    uint32_t m_rate_u32 = 0; // Hz
    uint32_t m_loop_start_u32 = 0; // frames
    uint32_t m_loop_end_u32 = 0; // frames
    uint32_t m_image_length_u32 = 0; // valid bytes of m_image_au8
    uint32_t m_loop_type_u32 = uint32_t(WaveLoopType::None);
    // Reader: why the last read gave no frames, in words a message can show after the file's
    // name ("it is no WAV file"); empty when it gave some.
    std::string m_error_str;

private:
    // The size in the RIFF header of the file being read, which tells the chunk walks where the
    // chunks end (none read: the walks go to the end of the file).
    uint32_t m_riff_size_u32 = UINT32_MAX;

    void parse(WaveSource& file, int channelMode, const std::string& name);
    void readFrames(WaveSource& file, uint32_t frames, unsigned channels, unsigned bytesPerSample, int channelMode);
};

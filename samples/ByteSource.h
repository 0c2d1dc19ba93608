#pragma once
// Random access to the bytes of an outside file or of a buffer in memory, for the readers of
// samples/ (WAV, SoundFont). A read past the end comes back short; nothing is read ahead, so a
// huge file costs only what is really read.
//
// Threads: a source belongs to the thread that made it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Copies up to n bytes from pos; returns how many were copied.
    virtual size_t readAt(uint64_t pos, void* out, size_t n) = 0;

    // Sequential reading from the position. True only when all n bytes were there; the position
    // moves on either way.
    bool read(void* out, size_t n);
    bool readU16(uint16_t& value);
    bool readU32(uint32_t& value);
    void skip(uint64_t n) { m_pos = n > UINT64_MAX - m_pos ? UINT64_MAX : m_pos + n; }
    uint64_t position() const { return m_pos; }
    void seek(uint64_t pos) { m_pos = pos; }
    // Bytes from the position to the end (0 past the end).
    uint64_t remaining() const { return m_pos < size() ? size() - m_pos : 0; }

private:
    uint64_t m_pos = 0;
};

// A buffer that the caller keeps alive while the source is used.
class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(data ? size : 0)
    {
    }
    uint64_t size() const override { return m_size; }
    size_t readAt(uint64_t pos, void* out, size_t n) override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

// An open descriptor, read with pread; the source closes it. The size is taken once, at opening.
class FileSource : public ByteSource {
public:
    explicit FileSource(int fd);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    uint64_t size() const override { return m_size; }
    size_t readAt(uint64_t pos, void* out, size_t n) override;

private:
    int m_fd;
    uint64_t m_size = 0;
};

// Reads the headers of a chain of RIFF chunks (a 4-byte identifier, then a 32-bit little-endian
// size) through a window of the source, so that a walk over many small chunks reads the file in
// large pieces rather than making two reads per header.
class ChunkHeaders {
public:
    // A walk that ends at `end` (the end of a list's body): no header is read that starts there
    // or later.
    ChunkHeaders(ByteSource& source, uint64_t end);
    // The walk of a RIFF file's top-level chunks, `riffSize` being the size in its RIFF header.
    // When that size is plausible (the file holds that much, and it covers the form type), the
    // walk goes on past the RIFF chunk's end only over chunks with a proper identifier (four
    // printable characters): programs append chunks without mending the RIFF size, while a tail of
    // zeros from an interrupted copy or a recorder that reserves room ends the walk at once.
    // Otherwise (a size of 0 or 0xFFFFFFFF, as a recording never finished leaves) the walk ends at
    // the end of the file or at the first chunk header of eight zero bytes, where the chunks give
    // way to the zeros such a file is often followed by.
    static ChunkHeaders ofRiff(ByteSource& source, uint32_t riffSize);

    // The identifier at pos; false when the walk ends there or the 4 bytes are not there.
    bool idAt(uint64_t pos, char (&id)[4]);
    // A 32-bit little-endian value at pos (a chunk's size after its identifier); false when the 4
    // bytes are not in the source.
    bool u32At(uint64_t pos, uint32_t& value);
    // Copies n bytes (at most the window's 64 KiB) at pos, whatever the end; false when not all
    // are in the source.
    bool bytesAt(uint64_t pos, void* out, size_t n);
    // The position after the run of empty chunks (a header of eight zero bytes: a zero identifier
    // and no body) that starts at pos, as far as the walk would step over them one by one; pos
    // itself when none starts there. A run of zeros is scanned, not walked a header at a time,
    // so that megabytes of them cost a moment rather than millions of steps.
    uint64_t pastEmptyChunks(uint64_t pos);

private:
    ByteSource& m_source;
    uint64_t m_end;
    uint64_t m_named_from; // from here on, only chunks with a proper identifier are walked
    bool m_zero_header_ends = false; // a header of eight zero bytes ends the walk
    std::vector<uint8_t> m_window;
    uint64_t m_window_pos = 0;
    size_t m_window_bytes = 0;
};

// Opens a regular file through openRegularFile; null when it cannot be opened.
std::unique_ptr<FileSource> openFileSource(const std::string& path);

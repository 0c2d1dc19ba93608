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

// Opens a regular file through openRegularFile; null when it cannot be opened.
std::unique_ptr<FileSource> openFileSource(const std::string& path);

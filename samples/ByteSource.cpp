#include "samples/ByteSource.h"

#include "instrument/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool ByteSource::read(void* out, size_t n)
{
    const size_t got = readAt(m_pos, out, n);
    skip(n);
    return got == n;
}

bool ByteSource::readU16(uint16_t& value)
{
    uint8_t b[2];
    if (!read(b, 2))
        return false;
    value = uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool ByteSource::readU32(uint32_t& value)
{
    uint8_t b[4];
    if (!read(b, 4))
        return false;
    value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

size_t MemorySource::readAt(uint64_t pos, void* out, size_t n)
{
    if (pos >= m_size || n == 0)
        return 0; // also keeps an empty read's null target away from memcpy
    const size_t count = size_t(std::min<uint64_t>(n, m_size - pos));
    std::memcpy(out, m_data + pos, count);
    return count;
}

FileSource::FileSource(int fd)
    : m_fd(fd)
{
    struct stat info { };
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        m_size = uint64_t(info.st_size);
}

FileSource::~FileSource() { ::close(m_fd); }

size_t FileSource::readAt(uint64_t pos, void* out, size_t n)
{
    size_t done = 0;
    while (done < n && pos + done < m_size) {
        const ssize_t got = ::pread(m_fd, static_cast<uint8_t*>(out) + done, n - done, off_t(pos + done));
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}

ChunkHeaders::ChunkHeaders(ByteSource& source, uint64_t end)
    : m_source(source)
    , m_end(std::min(end, source.size()))
    , m_named_from(m_end)
{
}

ChunkHeaders ChunkHeaders::ofRiff(ByteSource& source, uint32_t riffSize)
{
    ChunkHeaders walk(source, source.size());
    const uint64_t riffEnd = 8 + uint64_t(riffSize);
    if (riffSize >= 4 && riffEnd <= walk.m_end)
        walk.m_named_from = riffEnd;
    else
        walk.m_zero_header_ends = true;
    return walk;
}

bool ChunkHeaders::bytesAt(uint64_t pos, void* out, size_t n)
{
    if (pos < m_window_pos || pos + n > m_window_pos + m_window_bytes) {
        // Up to 64 KiB: many headers per read, and little read in vain before a large chunk is
        // skipped. The window reaches no further than the walk's end (but holds the n bytes asked
        // for), so that the walk of a short list costs what the list holds.
        constexpr uint64_t kWindow = uint64_t(64) << 10;
        const uint64_t toEnd = pos < m_end ? m_end - pos : 0;
        const size_t want = size_t(std::max<uint64_t>(n, std::min(kWindow, toEnd)));
        if (m_window.size() < want)
            m_window.resize(want);
        m_window_pos = pos;
        m_window_bytes = m_source.readAt(pos, m_window.data(), want);
        if (n > m_window_bytes)
            return false;
    }
    std::memcpy(out, m_window.data() + (pos - m_window_pos), n);
    return true;
}

uint64_t ChunkHeaders::pastEmptyChunks(uint64_t pos)
{
    // Where a zero header ends the walk, or past the named part where it is no proper identifier,
    // the walk stops at it: nothing to step over.
    if (m_zero_header_ends)
        return pos;
    for (;;) {
        uint8_t header[8];
        if (pos >= m_named_from || pos >= m_end || m_end - pos < 8 || !bytesAt(pos, header, 8))
            return pos;
        const uint64_t stop = std::min(m_end, m_window_pos + m_window_bytes);
        // Whole blocks are compared at once (a header-by-header loop is many times slower), then
        // header by header up to the first that is not empty.
        constexpr size_t kBlock = 4096;
        static const uint8_t kZeros[kBlock] = {};
        uint64_t p = pos;
        while (p < m_named_from && stop - p >= 8) {
            const uint8_t* at = m_window.data() + (p - m_window_pos);
            if (stop - p >= kBlock && m_named_from - p > kBlock - 8 && std::memcmp(at, kZeros, kBlock) == 0) {
                p += kBlock;
                continue;
            }
            uint64_t word;
            std::memcpy(&word, at, 8);
            if (word != 0)
                break;
            p += 8;
        }
        if (p == pos)
            return pos;
        pos = p; // and on through the next window
    }
}

bool ChunkHeaders::idAt(uint64_t pos, char (&id)[4])
{
    if (pos >= m_end || !bytesAt(pos, id, 4))
        return false;
    if (m_zero_header_ends && std::all_of(id, id + 4, [](char c) { return c == 0; })) {
        // A zero identifier with its size cut off by the end of the file ends the walk too.
        uint8_t size[4] = { 0, 0, 0, 0 };
        bytesAt(pos + 4, size, 4);
        if (std::all_of(size, size + 4, [](uint8_t b) { return b == 0; }))
            return false;
    }
    return pos < m_named_from || std::all_of(id, id + 4, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool ChunkHeaders::u32At(uint64_t pos, uint32_t& value)
{
    uint8_t b[4];
    if (!bytesAt(pos, b, 4))
        return false;
    value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

std::unique_ptr<FileSource> openFileSource(const std::string& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FileSource>(fd);
}

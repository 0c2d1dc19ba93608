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

std::unique_ptr<FileSource> openFileSource(const std::string& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FileSource>(fd);
}

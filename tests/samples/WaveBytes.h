#pragma once
// Builds RIFF WAVE files from bytes for the reader's tests.

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& out, uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

inline void putTag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A chunk: tag, declared size (the body's length unless given), body; no pad byte.
inline Bytes chunk(const char* tag, const Bytes& body, int64_t declaredSize = -1)
{
    Bytes out;
    putTag(out, tag);
    put32(out, declaredSize < 0 ? uint32_t(body.size()) : uint32_t(declaredSize));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The "fmt " fields (16 bytes) followed by `extra` bytes of 0xEE.
inline Bytes fmtBody(unsigned channels, uint32_t rate, unsigned bits, size_t extra = 0)
{
    Bytes out;
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * (bits / 8));
    put16(out, channels * (bits / 8));
    put16(out, bits);
    out.insert(out.end(), extra, 0xEE);
    return out;
}

inline Bytes smplBody(uint32_t fileType, uint32_t start, uint32_t end, uint32_t loops = 1)
{
    Bytes out(28, 0); // manufacturer .. SMPTE offset
    put32(out, loops);
    put32(out, 0);
    if (loops) {
        put32(out, 1);
        put32(out, fileType);
        put32(out, start);
        put32(out, end);
        put32(out, 0);
        put32(out, 0);
    }
    return out;
}

// "RIFF", a size, "WAVE", then the chunks as given.
inline Bytes riff(std::initializer_list<Bytes> chunks)
{
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out;
    putTag(out, "RIFF");
    put32(out, uint32_t(body.size() + 4));
    putTag(out, "WAVE");
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Little-endian sample bytes of the given width from signed values (8 bit: the unsigned byte).
inline Bytes samples(unsigned bits, std::initializer_list<int32_t> values)
{
    Bytes out;
    for (int32_t v : values)
        for (unsigned i = 0; i < bits / 8; ++i)
            out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return out;
}

// A plain file: fmt, data, optionally smpl.
inline Bytes simpleWav(unsigned channels, unsigned bits, const Bytes& data, const Bytes& smpl = {})
{
    if (smpl.empty())
        return riff({ chunk("fmt ", fmtBody(channels, 31250, bits)), chunk("data", data) });
    return riff({ chunk("fmt ", fmtBody(channels, 31250, bits)), chunk("data", data), chunk("smpl", smpl) });
}

// Writes the bytes followed by `tail` zero bytes, the tail as a hole (a sparse file, as an
// interrupted copy or a recorder that reserves room leaves it). True when it was written.
inline bool writeWithZeroTail(const std::string& path, const Bytes& bytes, uint64_t tail)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size())
        && ::ftruncate(fd, off_t(bytes.size() + tail)) == 0;
    return ::close(fd) == 0 && ok;
}

// The bytes this process has read from files so far (rchar in /proc/self/io), the zeros of a
// file's holes included: what a reader really read, whatever time it took.
inline uint64_t bytesReadSoFar()
{
    std::ifstream in("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (in >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// The file with its RIFF size replaced, e.g. by 0 or 0xFFFFFFFF as a recording never finished
// leaves it.
inline Bytes withRiffSize(Bytes file, uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        file[4 + size_t(i)] = uint8_t(size >> (8 * i));
    return file;
}

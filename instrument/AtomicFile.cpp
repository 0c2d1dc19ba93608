#include "instrument/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<long> g_failAfterBytes { -1 };

// Writes everything, retrying short writes and interruptions. The test seam cuts the write short
// as a full disk would.
bool writeAll(int fd, const uint8_t* data, size_t size)
{
    const long failAfter = g_failAfterBytes.load();
    size_t limit = size;
    if (failAfter >= 0 && size_t(failAfter) < size)
        limit = size_t(failAfter);
    size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, data + done, limit - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    if (limit < size) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Creates a new file beside the target. Mode 0666 is reduced by the umask, as for any new file,
// so the saved file gets the same permissions as one written directly.
int createTemporary(const std::string& path, std::string& tempPath)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%08x", unsigned(random()));
        tempPath = path + suffix;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const std::string& folder)
{
    // Makes the rename itself durable; a folder that cannot be opened is not an error.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size)
{
    if (path.empty())
        return false;
    std::string tempPath;
    const int fd = createTemporary(path, tempPath);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data, size);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

int openRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    std::vector<uint8_t> data;
    struct stat info { };
    if (::fstat(fd, &info) == 0) {
        if (uint64_t(info.st_size) > maxBytes) {
            ::close(fd);
            return false;
        }
        data.reserve(size_t(info.st_size));
    }
    // Read until the end rather than trusting the size, which may change under us.
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (data.size() + size_t(n) > maxBytes) {
            ok = false;
            break;
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    if (ok)
        out.swap(data);
    return ok;
}

void setAtomicWriteFailureForTest(long bytes) { g_failAfterBytes = bytes; }

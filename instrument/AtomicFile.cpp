#include "instrument/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<long> g_failAfterBytes { -1 };
std::atomic<void (*)()> g_hook { nullptr };

constexpr const char* kTempMarker = ".tmp-";
constexpr size_t kRandomDigits = 8;
constexpr double kFreshSeconds = 5;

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

// Reads up to size bytes, retrying interruptions: the count read (0 at the end), -1 on an error.
ssize_t readSome(int fd, uint8_t* data, size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Folder and name of a path; "a" lies in ".", "/a" in "/".
void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

// A symbolic link is saved through: the file it names is the one replaced. A link to nothing, or
// a path that is no link, is written as given.
std::string resolveTarget(const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

size_t nameMaxOf(const std::string& folder)
{
    const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? size_t(max) : 255;
}

bool isTemporaryOf(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kRandomDigits || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Removes the temporaries of this target that no save holds any more: a save killed half way
// leaves its temporary behind, unlocked. A live save holds a lock on its temporary from just after
// creating it; one changed in the last seconds is left alone too, which covers that moment. Only
// regular files named by our own pattern are touched.
void removeStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, prefix))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info { };
        const bool stale = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
            && std::abs(double(now - info.st_mtime)) >= kFreshSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates and locks a new file beside the target. Mode 0666 is reduced by the umask, as for any
// new file, so a new saved file gets the same permissions as one written directly.
int createTemporary(const std::string& folder, const std::string& prefix, std::string& tempPath)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[kRandomDigits + 1];
        std::snprintf(digits, sizeof digits, "%08x", unsigned(random()));
        tempPath = (folder == "/" ? "" : folder) + "/" + prefix + digits;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held until the save ends; a later save takes only unlocked temporaries for stale.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The new file takes the old one's permission bits, and its owner and group where this process
// may give them (a root process may; a user may keep a group of theirs). Owner first: a change of
// owner clears the set-id bits.
void takeAttributesOf(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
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

uint32_t fnv1a(const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::string atomicTemporaryPrefix(const std::string& targetName, size_t nameMax)
{
    const size_t fixed = std::strlen(kTempMarker) + kRandomDigits;
    if (targetName.size() + fixed <= nameMax)
        return targetName + kTempMarker;
    // Too long: the name's start, cut at a character boundary, and a hash of the whole name keep
    // the temporaries of different long names apart.
    char tag[16];
    std::snprintf(tag, sizeof tag, "~%08x", unsigned(fnv1a(targetName)));
    const size_t room = nameMax > fixed + 9 ? nameMax - fixed - 9 : 0;
    size_t keep = std::min(room, targetName.size());
    while (keep > 0 && keep < targetName.size() && (uint8_t(targetName[keep]) & 0xC0) == 0x80)
        --keep; // never split a UTF-8 sequence
    return targetName.substr(0, keep) + tag + kTempMarker;
}

std::string systemErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which need not lie in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size, int& error)
{
    error = 0;
    if (path.empty()) {
        error = errno = ENOENT;
        return false;
    }
    const std::string target = resolveTarget(path);
    std::string folder, name;
    splitPath(target, folder, name);
    if (name.empty()) {
        error = errno = EISDIR;
        return false;
    }
    struct stat old { };
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        // A folder, or a device or pipe that a rename would replace by a plain file.
        error = errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A file the user protected from writing stays protected, as it would from a direct write.
    if (replacing && ::access(target.c_str(), W_OK) != 0) {
        error = errno;
        return false;
    }

    const std::string prefix = atomicTemporaryPrefix(name, nameMaxOf(folder));
    removeStaleTemporaries(folder, prefix);
    std::string tempPath;
    const int fd = createTemporary(folder, prefix, tempPath);
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (void (*hook)() = g_hook.load())
        hook();
    if (replacing)
        takeAttributesOf(fd, old);
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // Renamed while still locked, so no other save can take the temporary for stale first.
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        error = errno;
        ::unlink(tempPath.c_str());
    }
    // After a successful fsync the data is on the disk; close reports nothing more about it.
    ::close(fd);
    if (!ok) {
        errno = error;
        return false;
    }
    syncFolder(folder);
    return true;
}

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size)
{
    int error = 0;
    return writeFileAtomically(path, data, size, error);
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

namespace {

bool readWholeOpenFile(int fd, std::vector<uint8_t>& out, size_t maxBytes)
{
    std::vector<uint8_t> data;
    struct stat info { };
    if (::fstat(fd, &info) == 0) {
        if (uint64_t(info.st_size) > maxBytes)
            return false;
        data.reserve(size_t(info.st_size));
    }
    // Read until the end rather than trusting the size, which may change under us.
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = readSome(fd, buffer, sizeof buffer);
        if (n < 0) {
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
    if (ok)
        out.swap(data);
    return ok;
}

bool readOpenFileHead(int fd, std::vector<uint8_t>& out, size_t maxBytes)
{
    std::vector<uint8_t> data(maxBytes);
    size_t have = 0;
    bool ok = true;
    while (have < maxBytes) {
        const ssize_t n = readSome(fd, data.data() + have, maxBytes - have);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        have += size_t(n);
    }
    if (ok) {
        data.resize(have);
        out.swap(data);
    }
    return ok;
}

// Runs a read of the open descriptor and closes it; a read that cannot get the memory for the file
// fails as one that cannot read it.
template <class Read> bool closingAfter(int fd, Read read)
{
    bool ok = false;
    try {
        ok = read();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ::close(fd);
    return ok;
}

} // namespace

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    return closingAfter(fd, [&] { return readWholeOpenFile(fd, out, maxBytes); });
}

bool readFileHead(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes)
{
    out.clear();
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    return closingAfter(fd, [&] { return readOpenFileHead(fd, out, maxBytes); });
}

void setAtomicWriteFailureForTest(long bytes) { g_failAfterBytes = bytes; }

void setAtomicWriteHookForTest(void (*hook)()) { g_hook = hook; }

#pragma once
// Small helpers the bench programs share.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The median of the figures (the mean of the middle two for an even count); 0 for none.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// The machine's load averages and core count, for the figures' context; "unknown" when unreadable.
inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (!(in >> one >> five >> fifteen))
        return "unknown";
    char text[96];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f (1, 5, 15 min) on %ld cores", one, five, fifteen,
        sysconf(_SC_NPROCESSORS_ONLN));
    return text;
}

// The reference of a load: at most `limit` bytes from the start of the file read into a new buffer,
// as any load must put them somewhere.
inline bool readFresh(const std::string& path, size_t limit = SIZE_MAX)
{
    std::vector<uint8_t> out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    bool ok = ::fstat(fd, &info) == 0;
    const size_t size = ok ? std::min<size_t>(size_t(info.st_size), limit) : 0;
    out.resize(size);
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = ::read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    ::close(fd);
    return ok;
}

#include "preset/PresetFile.h"

#include "instrument/AtomicFile.h"

#include <cerrno>
#include <unistd.h>

bool readPresetFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // Only the head of the file counts, so a huge file is not read whole.
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    uint8_t buffer[kPresetRawBytes];
    size_t have = 0;
    bool ok = true;
    while (have < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + have, sizeof buffer - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break; // end of file: a short file stands for its leading bytes
        have += size_t(n);
    }
    ::close(fd);
    if (ok)
        bytes.assign(buffer, buffer + have);
    return ok;
}

bool writePresetFile(const std::string& path, const uint8_t (&row)[kPresetRawBytes])
{
    return writeFileAtomically(path, row, kPresetRawBytes);
}

std::string presetSavePath(const std::string& chosen)
{
    if (chosen.find(".vrp") != std::string::npos)
        return chosen;
    return chosen + ".vrp";
}

#pragma once
// Saving without ever destroying the old file first: the bytes go to a uniquely named temporary
// file in the target's folder (mode 0666 minus the umask), every write, the flush, fsync and
// close are checked, and only then is the temporary renamed over the target. On any failure the
// temporary is removed, the old file is untouched and the result is false.
//
// Threads: any; touches only the file system.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size);
inline bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& data)
{
    return writeFileAtomically(path, data.data(), data.size());
}

// Every reader of outside files opens them here: a descriptor for reading, or -1 when the path
// cannot be opened or is not a regular file. The open never blocks, so a FIFO or a device given
// as a file is refused instead of hanging the program; reads on the result block as usual.
int openRegularFile(const std::string& path);

// Reads a whole regular file; false when it cannot be opened or read, is no regular file, or is
// larger than maxBytes.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes);

// Test seam: makes the next atomic writes fail after `bytes` bytes (negative: never fail).
void setAtomicWriteFailureForTest(long bytes);

#pragma once
// Saving without ever destroying the old file first: the bytes go to a uniquely named temporary
// file in the target's folder, every write, fsync and the rename are checked, and only then does
// the temporary replace the target. On any failure the temporary is removed, the old file is
// untouched and the result is false, with the system's error number in errno.
// - A new file gets mode 0666 minus the umask; a file saved over keeps its permission bits and,
//   where the process may set them, its owner and group. A file this process may not write is
//   refused (EACCES), as a direct write would be, and so are folders (EISDIR), devices and pipes
//   (EINVAL). A symbolic link is saved through: the file it points to is replaced and the link
//   stays.
// - The temporary is named "<target name>.tmp-<8 hex digits>"; a target name too long for that
//   within the file system's name limit is shortened and tagged with a hash of the full name.
//   Every save first removes temporaries of the same target left by a save that was killed half
//   way (a live save holds a lock on its temporary, and one changed in the last 5 s is left
//   alone, so a concurrent save is never touched).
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
// The same, with the reason of a failure as the system's error number in `error` (0 on success).
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size, int& error);
inline bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& data, int& error)
{
    return writeFileAtomically(path, data.data(), data.size(), error);
}

// The system's text for an error number ("No space left on device"); safe on any thread.
std::string systemErrorText(int error);

// The temporary name a save of `targetName` (a name without folder) uses in a folder whose names
// may be `nameMax` bytes long, without the random part: every temporary of that target is this
// prefix followed by 8 lowercase hex digits.
std::string atomicTemporaryPrefix(const std::string& targetName, size_t nameMax);

// Every reader of outside files opens them here: a descriptor for reading, or -1 when the path
// cannot be opened or is not a regular file. The open never blocks, so a FIFO or a device given
// as a file is refused instead of hanging the program; reads on the result block as usual.
int openRegularFile(const std::string& path);

// Reads a whole regular file; false when it cannot be opened or read, is no regular file, or is
// larger than maxBytes.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes);

// Reads at most maxBytes from the start of a regular file, so a huge file is never read whole;
// a shorter file gives what it holds. False when it cannot be opened or read; `out` is then empty.
bool readFileHead(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes);

// Test seams: makes the next atomic writes fail after `bytes` bytes (negative: never fail); calls
// `hook` (null: none) once the temporary exists and is locked, before the bytes are written.
void setAtomicWriteFailureForTest(long bytes);
void setAtomicWriteHookForTest(void (*hook)());

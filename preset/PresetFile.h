#pragma once
// Preset files (".vrp"): one preset's 94 raw parameter bytes (the two-byte form of its 47 record
// bytes), no header. A shorter file stands for its leading bytes only; bytes after the 94th are
// ignored.
//
// Threads: any; touches only the file system.

#include "instrument/Records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The first 94 bytes of a file, or fewer when it is shorter (an empty file gives none). False
// when the path is no regular file or cannot be read; `bytes` is then empty.
bool readPresetFile(const std::string& path, std::vector<uint8_t>& bytes);

// Writes the 94 raw bytes without ever destroying an old file first. False on any failure.
bool writePresetFile(const std::string& path, const uint8_t (&row)[kPresetRawBytes]);

// The path a save writes to: the chosen path, with ".vrp" appended unless the path already
// contains ".vrp" anywhere (a case-sensitive search of the whole path).
std::string presetSavePath(const std::string& chosen);

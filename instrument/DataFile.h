#pragma once
// The whole-memory data file (".vrk"), as pure functions over byte buffers; the file methods of
// InstrumentMemory (writeDataFile, readDataFile) wrap them with the disk.
//
// Layout, integers little-endian: "VRK01"; the first 152 bytes of each of the 16 raw sound rows;
// 94 bytes of each of the 12 raw preset rows; 44 bytes of each of the 16 raw map rows; for each
// slot k a 32-bit count Nk and Nk 16-bit words; 16 names of 255 bytes; the 34 option bytes.
// Nk is the sound's sample length (finish - begin, clamped to the slot, 0 without a sample).
//
// Threads: the caller guards the image (see InstrumentMemory.h).

#include "instrument/InstrumentMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kDataFileFixedBytes = 8447; // a file whose slots are all empty
// Larger than any data file can be (all 16 slots full), with room for stray trailing bytes.
constexpr size_t kDataFileMaxBytes = 64u << 20;

// The file's bytes for an image (raw rows, decoded sound records for the counts, slots, names,
// options).
std::vector<uint8_t> buildDataFileBytes(const MemoryImage& image);

// Parses a file into `image`, which is first cleared to an empty instrument with zero options.
// Accepts the file only when its magic begins with "VRK", every count is at most a slot, and
// every byte through the names is there; options cut short keep 0 for the missing bytes, and
// bytes after the options are ignored. Byte 254 of every name is forced to 0. On false, `reason`
// says why and `image` is untouched. The decoded records are left to the caller's remap.
bool parseDataFileBytes(const uint8_t* data, size_t size, MemoryImage& image, std::string& reason);

// Parses into a scratch image and, only when valid, commits it into `memory` (the image data
// only, never the transfer state) and lays the banks anew with remapMemory. On false the
// memory is untouched and the reason is logged.
bool loadDataFileBytes(InstrumentMemory& memory, const uint8_t* data, size_t size);

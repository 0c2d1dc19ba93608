#pragma once
// The sound file (".vrs"): one sound's raw parameter row, its sample words and its name, and the
// WAV image of a sound's sample for the page's export. Byte codecs first, so that tests and the
// fuzzer need no disk; the page writes and reads the files.
//
// Layout, integers little-endian, no header: 152 bytes of the sound's raw row; a 32-bit L, the
// sample length in words (finish - begin, 0 without a sample); L 16-bit words of the slot from word
// 0; the 255-byte name slot. A file is 411 + 2 L bytes long.
//
// Threads: GUI thread. The builders read a MemoryImage under the caller's image lock;
// commitSoundFile takes the lock itself; parsing and file reads touch no image.

#include "instrument/InstrumentMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kSoundFileFixedBytes = 411;
// The longest file the loader reads; bytes after it are not looked at.
constexpr size_t kSoundFileMaxBytes = kSoundFileFixedBytes + 2 * size_t(kSlotWords);

// The file of a sound as the image holds it. L is the sample length held inside the slot.
std::vector<uint8_t> buildSoundFileBytes(const MemoryImage& image, uint8_t sound);

// A parsed file, not yet in the image.
struct SoundFileImage {
    uint8_t raw[kSoundRawBytes] = {};
    std::vector<uint16_t> words; // L words
    char name[kNameBytes] = {}; // byte 254 is always 0
};

// Accepts the bytes only when L is at most one slot and all 411 + 2 L bytes are there; trailing
// bytes are ignored. On false `reason` says why and `out` is unspecified.
bool parseSoundFileBytes(const uint8_t* data, size_t size, SoundFileImage& out, std::string& reason);

// Reads up to kSoundFileMaxBytes of a regular file. False when it cannot be opened or read.
bool readSoundFileBytes(const std::string& path, std::vector<uint8_t>& out);

// Puts a parsed file into the sound, under the image lock: the sound cleared, its raw row, words
// from word 0 (the words after them stay) and name taken, the records decoded and the banks laid
// out anew.
void commitSoundFile(InstrumentMemory& memory, uint8_t sound, const SoundFileImage& file);

// The WAV file image of the sound's sample (16-bit mono at its rate, the release loop in a
// sampler chunk when it is on), its length held inside the slot.
std::vector<uint8_t> buildSampleWavBytes(const MemoryImage& image, uint8_t sound);

// The path a save writes: `extension` appended when the chosen path holds it nowhere.
std::string pathWithExtension(const std::string& chosen, const std::string& extension);

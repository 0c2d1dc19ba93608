#pragma once
// Operations on a MemoryImage that need no InstrumentMemory: the codec between decoded records
// and raw (system-exclusive) rows, the empty-instrument defaults, the address arithmetic and the
// laying out of the two sample banks. InstrumentMemory's data methods are built from these, and
// the data-file reader uses them on a scratch image that is committed only when valid.
//
// Threads: pure functions of their arguments; the caller guards the image.

#include "instrument/InstrumentMemory.h"

#include <cstddef>
#include <cstdint>

// Raw form: two bytes per decoded byte b, b & 0x0F then (b >> 1) & 0x78, both below 0x80.
void encodeRecord(const uint8_t* decoded, size_t count, uint8_t* raw);
// Rebuilds b = first | (second << 1), kept to 8 bits.
void decodeRecord(const uint8_t* raw, size_t count, uint8_t* decoded);

// Every decoded record into its raw row (sounds 152, maps 44, presets 94 bytes); the rest of
// each row is left as it is.
void encodeImage(MemoryImage& image);
// Every raw row back into its decoded record.
void decodeImage(MemoryImage& image);

// The image part of clearMemory: zero records, rows, lengths and names, fill every slot with
// silence (unless the caller knows the slots are silence already), write the default records
// and encode them. The options block is not touched.
void clearImage(MemoryImage& image, bool fillSlots = true);
void writeDefaultSound(SoundParams& sound);
void writeDefaultMap(MapParams& map);
void writeDefaultPreset(PresetParams& preset);

// A 24-bit address field of a sound minus its begin_addr, signed; 0 when sample_status is 0.
int32_t relativeToBegin(const SoundParams& sound, const uint8_t* field);
// finish_addr - begin_addr clamped to 0..kSlotWords (0 without a sample): the number of slot
// words that a save, an export or a send may touch.
uint32_t sampleExtentOf(const SoundParams& sound);

// First word of bank B in the instrument's sample memory.
constexpr uint32_t kBankBStandard = 0x20000;
constexpr uint32_t kBankBExtended = 0x40000;

// Lays the samples of each bank one after another from the bank's start, keeping every point's
// distance from its sample's begin; works on the decoded records only. Sounds without a sample
// keep their addresses and take no room. There is no check that a bank overruns.
void layoutBanks(MemoryImage& image, bool extendedMemory);

// v rounded up to the next value that ends in 0x3FF (the end of a 1024-word block).
inline uint32_t blockEnd(uint32_t v) { return v + (0x3FF - (v & 0x3FF)); }

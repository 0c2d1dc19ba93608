#pragma once
// Changes the map editor makes to the memory image: a scale byte and the reverse flag (mirrored
// to the stereo partner), the copy of one map onto another with or without the sounds' mappings,
// and the ".vrm" map file (the map's 44 raw bytes, no header).
//
// Threads: GUI thread. The functions that change the image expect the caller to hold the image
// lock (ImageLock) and to release it before it refreshes a view or starts an online send.
// readMapFile touches only the file system.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class InstrumentMemory;

constexpr size_t kMapFileBytes = 44;

// Stereo mode: option byte 0 is 1.
bool stereoModeOn(const InstrumentMemory& memory);

// Scale byte `byte` (0..19 or 21) of map `map` := sliderValue + 128 (sliderValue -127..127),
// also in the partner map in stereo mode; then re-encodes. False, nothing changed, for a byte or
// map out of range.
bool applyScaleEdit(InstrumentMemory& memory, uint8_t map, int byte, int sliderValue);

// " Reverse": ticked sets bit 3 of byte 20 (in stereo mode also the partner's bit 3); cleared
// clears it, and in stereo mode the partner's byte 20 becomes a copy of the whole new byte. Then
// re-encodes.
void applyReverse(InstrumentMemory& memory, uint8_t map, bool ticked);

// Source and destination lie in the same half (maps 1-8 or 9-16); a destination outside 0..15
// (no entry selected) never does.
bool sameHalf(int source, int destination);

// Copies the source map's raw row onto the destination, decodes, copies the hi key and
// transpose of the source's position into the destination's position for the eight sounds of
// the half when `copyMappings` and both maps share that half, and re-encodes. The partner map is
// not touched. False, nothing changed, when a map lies outside 0..15.
bool copyMap(InstrumentMemory& memory, int source, int destination, bool copyMappings);

// The 44 raw bytes of a map, as a map file holds them.
std::vector<uint8_t> mapFileBytes(const InstrumentMemory& memory, uint8_t map);

// Writes the first min(count, 44) bytes over the start of the map's raw row (the rest of the row
// keeps its bytes), decodes and remaps the image, which re-encodes every row.
void applyMapFileBytes(InstrumentMemory& memory, uint8_t map, const uint8_t* data, size_t count);

// Reads at most the first 44 bytes of a regular file; a shorter file gives fewer. False when the
// file cannot be opened or a read fails (a folder, a device, an I/O error).
bool readMapFile(const std::string& path, std::vector<uint8_t>& out);

// The path a save writes: ".vrm" appended when the file name (the last path component) holds
// ".vrm" nowhere, case-sensitive.
struct MapSavePath {
    std::string path;
    bool appended = false;
};
MapSavePath mapSavePath(const std::string& chosen);

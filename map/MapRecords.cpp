#include "map/MapRecords.h"

#include "app/ShellRules.h"
#include "instrument/AtomicFile.h"
#include "instrument/InstrumentMemory.h"
#include "map/MapScaling.h"

#include <algorithm>
#include <cstring>

bool stereoModeOn(const InstrumentMemory& memory) { return memory.m_options_au8[0] == 1; }

bool applyScaleEdit(InstrumentMemory& memory, uint8_t map, int byte, int sliderValue)
{
    if (map >= kMapCount || byte < 0 || byte >= int(sizeof(MapParams)) || byte == kMapFlagsByte)
        return false;
    const uint8_t value = uint8_t(std::clamp(sliderValue, -127, 127) + 128);
    memory.m_map_ast[map].bytes()[byte] = value;
    if (stereoModeOn(memory))
        memory.m_map_ast[stereoPartner(map)].bytes()[byte] = value;
    memory.encodeParameters();
    return true;
}

void applyReverse(InstrumentMemory& memory, uint8_t map, bool ticked)
{
    if (map >= kMapCount)
        return;
    MapParams& own = memory.m_map_ast[map];
    MapParams& partner = memory.m_map_ast[stereoPartner(map)];
    const bool stereo = stereoModeOn(memory);
    if (ticked) {
        own.flags |= kMapReverseBit;
        if (stereo)
            partner.flags |= kMapReverseBit;
    } else {
        own.flags &= uint8_t(~kMapReverseBit);
        // The partner takes the whole flags byte, not only the reverse bit, so that both channels
        // of a stereo pair end with the same flags, also the bits this page does not edit.
        if (stereo)
            partner.flags = own.flags;
    }
    memory.encodeParameters();
}

bool sameHalf(int source, int destination)
{
    if (destination < 0 || destination >= kMapCount)
        return false;
    return (source <= 7 && destination < 8) || (source >= 8 && destination >= 8);
}

bool copyMap(InstrumentMemory& memory, int source, int destination, bool copyMappings)
{
    if (source < 0 || source >= kMapCount || destination < 0 || destination >= kMapCount)
        return false;
    if (source != destination)
        std::memcpy(memory.m_mapparam_au8[destination], memory.m_mapparam_au8[source], kMapRawBytes);
    memory.decodeParameters();
    const int from = mapSlot(source);
    const int to = mapSlot(destination);
    if (copyMappings && sameHalf(source, destination) && from != to) {
        const int first = firstSoundOfMap(source);
        for (int s = first; s < first + 8; ++s) {
            SoundParams& sound = memory.m_sound_ast[s];
            sound.hiKeyMap(to) = sound.hiKeyMap(from);
            sound.transposeMap(to) = sound.transposeMap(from);
        }
    }
    memory.encodeParameters();
    return true;
}

std::vector<uint8_t> mapFileBytes(const InstrumentMemory& memory, uint8_t map)
{
    if (map >= kMapCount)
        return {};
    const uint8_t* row = memory.m_mapparam_au8[map];
    return std::vector<uint8_t>(row, row + kMapFileBytes);
}

void applyMapFileBytes(InstrumentMemory& memory, uint8_t map, const uint8_t* data, size_t count)
{
    if (map >= kMapCount)
        return;
    const size_t n = data ? std::min(count, kMapFileBytes) : 0;
    if (n)
        std::memcpy(memory.m_mapparam_au8[map], data, n);
    // No byte is checked on the way in; the remap re-encodes every row, so bytes with bit 7 set
    // never reach a dump.
    memory.decodeParameters();
    memory.remapMemory();
}

bool readMapFile(const std::string& path, std::vector<uint8_t>& out)
{
    return readFileHead(path, out, kMapFileBytes);
}

MapSavePath mapSavePath(const std::string& chosen)
{
    // Only the file name counts: a folder such as "old.vrm.d" must not make every name pass.
    if (fileNameOnly(chosen).find(".vrm") != std::string::npos)
        return { chosen, false };
    return { chosen + ".vrm", true };
}

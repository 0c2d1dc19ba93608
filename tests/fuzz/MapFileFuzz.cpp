// libFuzzer target: arbitrary bytes as a map file (".vrm"), read through the map page's reader
// and loaded into a map, with the sounds of the map's half taken from the input as well (a map's
// views read its sounds' records, which may come from any file). Then the page's views and edits
// run on it: both envelope graphs, the scaled-values dialog for each sound, the map keyboard's
// zones, a scale edit, the reverse flag, a copy and the file written back.
//
// Input: one control byte (bits 0-3 the map, 4 stereo mode, 5 the envelope-amount view, 6 a copy
// with the sounds' mappings, 7 the reverse box ticked), then the map file, then raw sound rows of
// 152 bytes for the sounds of the map's half in order. A file of 44 bytes or more stands for its
// first 44, as the reader takes them.
#include "FuzzSupport.h"
#include "map/MapRecords.h"
#include "map/MapScaling.h"
#include "map/MapZones.h"
#include "widgets/KeyboardModel.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ReusedImage image;
    static InputFile input;
    if (size < 1)
        return 0;
    image.reset(0); // the map page writes no sample words
    InstrumentMemory& m = image.memory();
    const uint8_t control = data[0];
    const uint8_t map = control & 0x0F;
    const bool amountView = control & 0x20;
    m.m_options_au8[0] = (control >> 4) & 1;
    ++data;
    --size;
    const size_t fileBytes = std::min(size, kMapFileBytes);
    const int first = firstSoundOfMap(map);
    for (size_t at = fileBytes, s = 0; s < 8 && at + kSoundRawBytes <= size; at += kSoundRawBytes, ++s)
        std::memcpy(m.m_soundparam_au8[first + s], data + at, kSoundRawBytes);
    m.decodeParameters();
    m.remapMemory();

    std::vector<uint8_t> bytes;
    FUZZ_CHECK(readMapFile(input.write(data, fileBytes), bytes));
    FUZZ_CHECK(bytes.size() == fileBytes && std::equal(bytes.begin(), bytes.end(), data));
    applyMapFileBytes(m, map, bytes.data(), bytes.size());
    FUZZ_CHECK(mapFileBytes(m, map).size() == kMapFileBytes);

    buildMapGraphs(m.m_sound_ast, m.m_map_ast[map], map, amountView);
    for (int s = first; s < first + 8; ++s)
        buildScaledValues(m.m_sound_ast[s], uint8_t(s), m.m_map_ast[map], map, amountView);
    const std::vector<KeyZone> zones = buildMapKeyZones(m.m_sound_ast, map);
    // A press on the lowest and highest keys, and on and just above each zone's top.
    std::vector<int> keys { 0, 36, 96, 127 };
    for (const KeyZone& zone : zones)
        keys.insert(keys.end(), { int(zone.hiKey), int(zone.hiKey) + 1 });
    for (int key : keys) {
        const int sound = soundAtKey(zones, key);
        FUZZ_CHECK(sound >= -1 && sound < kSoundCount);
    }
    static KeyboardModel keyboard(800, 100); // the paint starts from plain keys
    paintKeyZones(keyboard, zones);

    // The edits, with values from the file's own bytes.
    const int byte = bytes.empty() ? 0 : bytes[0] % 22;
    const int slider = bytes.size() < 2 ? 0 : int(bytes[1]) - 128;
    applyScaleEdit(m, map, byte == 20 ? 21 : byte, std::max(slider, -127));
    applyReverse(m, map, control & 0x80);
    copyMap(m, map, (map + 1) & 0x0F, control & 0x40);
    buildMapGraphs(m.m_sound_ast, m.m_map_ast[(map + 1) & 0x0F], uint8_t((map + 1) & 0x0F), amountView);
    return 0;
}

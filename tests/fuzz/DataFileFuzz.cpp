// libFuzzer target: arbitrary bytes as a whole-memory data file (".vrk"), taken as a load takes
// it: parsed into the image, then laid out in banks. One image serves every input, because the
// parser's own promise makes a fresh one needless: it leaves the image as it was when it refuses
// a file (checked here on everything but the slots' words, which it has no reason to touch before
// it has checked the whole file) and clears and sets all of it when it takes one. A taken file
// must give back a data file of the size its counts say, every count inside its slot.
#include "FuzzSupport.h"
#include "instrument/DataFile.h"
#include "instrument/MemoryImageOps.h"

#include <string>
#include <vector>

namespace {

// The image apart from the slots' words.
struct Head {
    SoundParams sounds[kSoundCount];
    MapParams maps[kMapCount];
    PresetParams presets[kPresetCount];
    uint8_t soundRows[kSoundCount][sizeof MemoryImage::m_soundparam_au8[0]];
    uint8_t mapRows[kMapCount][sizeof MemoryImage::m_mapparam_au8[0]];
    uint8_t presetRows[kPresetCount][sizeof MemoryImage::m_presetparam_au8[0]];
    char names[kSoundCount][kNameBytes];
    uint32_t lengths[kSoundCount];
    uint8_t options[kOptionBytes];

    void take(const MemoryImage& m)
    {
        std::memcpy(sounds, m.m_sound_ast, sizeof sounds);
        std::memcpy(maps, m.m_map_ast, sizeof maps);
        std::memcpy(presets, m.m_preset_ast, sizeof presets);
        std::memcpy(soundRows, m.m_soundparam_au8, sizeof soundRows);
        std::memcpy(mapRows, m.m_mapparam_au8, sizeof mapRows);
        std::memcpy(presetRows, m.m_presetparam_au8, sizeof presetRows);
        std::memcpy(names, m.m_sound_name_au8, sizeof names);
        std::memcpy(lengths, m.m_sample_length_words_au32, sizeof lengths);
        std::memcpy(options, m.m_options_au8, sizeof options);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ReusedImage image;
    static Head before, after;
    InstrumentMemory& m = image.memory();
    before.take(m);
    std::string reason;
    if (!parseDataFileBytes(data, size, m, reason)) {
        after.take(m);
        FUZZ_CHECK(std::memcmp(&before, &after, sizeof before) == 0);
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    m.remapMemory();
    size_t expected = kDataFileFixedBytes;
    for (uint8_t s = 0; s < kSoundCount; ++s) {
        FUZZ_CHECK(m.m_sound_name_au8[s][kNameBytes - 1] == 0);
        FUZZ_CHECK(m.sampleExtentWords(s) <= kSlotWords);
        expected += 2 * size_t(m.sampleExtentWords(s));
    }
    // The writer copies word by word; beyond a megabyte it would cost more than the rest of the
    // input, and the counts it uses are the ones checked above.
    if (expected <= (1u << 20))
        FUZZ_CHECK(buildDataFileBytes(m).size() == expected);
    return 0;
}

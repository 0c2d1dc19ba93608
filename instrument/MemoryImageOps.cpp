/*
 * Converts instrument records between their decoded structs and the raw 7-bit rows of a
 * MemoryImage, writes default records, and lays out sample addresses. clearImage zeroes the image,
 * optionally fills the sample slots with silence, writes defaults into the decoded records, and
 * then encodes them so the raw rows match. layoutBanks changes only the decoded sound records, so
 * the raw rows stay stale until encodeImage runs again.
 */
#include "instrument/MemoryImageOps.h"

#include <algorithm>
#include <cstring>

void encodeRecord(const uint8_t* decoded, size_t count, uint8_t* raw)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = decoded[i];
        // The low nibble goes in the first byte, and bits 4..7, shifted down one, land in bits
        // 3..6. For example, 0xA5 becomes 0x05 and 0x50.
        raw[2 * i] = b & 0x0F;
        raw[2 * i + 1] = (b >> 1) & 0x78;
    }
}

void decodeRecord(const uint8_t* raw, size_t count, uint8_t* decoded)
{
    for (size_t i = 0; i < count; ++i)
        decoded[i] = uint8_t(raw[2 * i] | (raw[2 * i + 1] << 1));
}

void encodeImage(MemoryImage& image)
{
    // Each raw row must hold at least twice the size of its record, because every decoded byte
    // takes two raw bytes.
    for (int s = 0; s < kSoundCount; ++s)
        encodeRecord(image.m_sound_ast[s].bytes(), sizeof(SoundParams), image.m_soundparam_au8[s]);
    for (int m = 0; m < kMapCount; ++m)
        encodeRecord(image.m_map_ast[m].bytes(), sizeof(MapParams), image.m_mapparam_au8[m]);
    for (int p = 0; p < kPresetCount; ++p)
        encodeRecord(image.m_preset_ast[p].bytes(), sizeof(PresetParams), image.m_presetparam_au8[p]);
}

void decodeImage(MemoryImage& image)
{
    for (int s = 0; s < kSoundCount; ++s)
        decodeRecord(image.m_soundparam_au8[s], sizeof(SoundParams), image.m_sound_ast[s].bytes());
    for (int m = 0; m < kMapCount; ++m)
        decodeRecord(image.m_mapparam_au8[m], sizeof(MapParams), image.m_map_ast[m].bytes());
    for (int p = 0; p < kPresetCount; ++p)
        decodeRecord(image.m_presetparam_au8[p], sizeof(PresetParams), image.m_preset_ast[p].bytes());
}

void writeDefaultSound(SoundParams& sound)
{
    // Envelopes, filter and velocity bytes 0..19; the filter words are big-endian.
    static const uint8_t kHead[20]
        = { 1, 1, 63, 255, 0, 128, 1, 1, 63, 255, 0, 128, 0x00, 0x3F, 0x7F, 0xFF, 128, 0, 128, 128 };
    // Zeroing first leaves every byte past the 20-byte head at 0 unless it is set below.
    std::memset(&sound, 0, sizeof sound);
    std::memcpy(sound.bytes(), kHead, sizeof kHead);
    sound.velocity_start_point = 128;
    sound.root_key = 60;
    for (int k = 0; k < 8; ++k) {
        // All 8 entries start outside the map, with a full relative mix.
        sound.transposeMap(k) = NotInMap;
        sound.relativeMixMap(k) = 255;
    }
}

void writeDefaultMap(MapParams& map) { std::memset(&map, 128, sizeof map); }

void writeDefaultPreset(PresetParams& preset)
{
    std::memset(&preset, 0, sizeof preset);
    preset.right_map_bank = 1;
    preset.velocity_amount = 128;
    preset.map_split_point = 60;
    preset.arp_octaves = 1;
    preset.wheel_range = 2;
    preset.midi_mode = 2;
    preset.midi_flags = 0x77;
}

namespace {
// Writes silence only where the words are not silence already: pages that hold it (a new image's
// slots are mapped silence) stay shared instead of each being copied on its first write.
void fillSilence(uint16_t* begin, uint16_t* end)
{
    constexpr size_t kChunk = 2048; // one page of words
    for (uint16_t* at = begin; at < end;) {
        // The last chunk is clamped to the words left. For example, 5000 words are checked as
        // 2048, 2048 and 904.
        uint16_t* chunkEnd = at + std::min<size_t>(kChunk, size_t(end - at));
        if (std::any_of(at, chunkEnd, [](uint16_t w) { return w != kSilence; }))
            std::fill(at, chunkEnd, kSilence);
        at = chunkEnd;
    }
}
} // namespace

void clearImage(MemoryImage& image, bool fillSlots)
{
    std::memset(image.m_sound_ast, 0, sizeof image.m_sound_ast);
    std::memset(image.m_map_ast, 0, sizeof image.m_map_ast);
    std::memset(image.m_preset_ast, 0, sizeof image.m_preset_ast);
    std::memset(image.m_soundparam_au8, 0, sizeof image.m_soundparam_au8);
    std::memset(image.m_mapparam_au8, 0, sizeof image.m_mapparam_au8);
    std::memset(image.m_presetparam_au8, 0, sizeof image.m_presetparam_au8);
    std::memset(image.m_sample_length_words_au32, 0, sizeof image.m_sample_length_words_au32);
    std::memset(image.m_sound_name_au8, 0, sizeof image.m_sound_name_au8);
    // With fillSlots false, the sample words are left exactly as they are.
    if (fillSlots)
        for (auto& slot : image.m_sample_au16)
            fillSilence(std::begin(slot), std::end(slot));
    for (auto& sound : image.m_sound_ast)
        writeDefaultSound(sound);
    for (auto& map : image.m_map_ast)
        writeDefaultMap(map);
    for (auto& preset : image.m_preset_ast)
        writeDefaultPreset(preset);
    // Encoding comes last, so the raw rows carry the defaults written above.
    encodeImage(image);
}

int32_t relativeToBegin(const SoundParams& sound, const uint8_t* field)
{
    if (sound.sample_status == 0)
        return 0;
    return int32_t(get24(field)) - int32_t(get24(sound.begin_addr));
}

uint32_t sampleExtentOf(const SoundParams& sound)
{
    const int32_t length = relativeToBegin(sound, sound.finish_addr);
    // A finish before begin gives a negative distance, which is reported as 0. Larger distances
    // are capped at one slot.
    if (length <= 0)
        return 0;
    return std::min<uint32_t>(uint32_t(length), kSlotWords);
}

namespace {

void layoutBank(MemoryImage& image, int firstSound, uint32_t bankStart)
{
    uint32_t a = bankStart;
    // Each bank holds 8 sounds: sounds 0..7 in bank A and 8..15 in bank B.
    for (int s = firstSound; s < firstSound + 8; ++s) {
        SoundParams& sound = image.m_sound_ast[s];
        if (sound.sample_status == 0)
            continue;
        const uint32_t old = get24(sound.begin_addr);
        set24(sound.begin_addr, a);
        // Unsigned 32-bit arithmetic, stored as 24 bits: each point keeps its distance to begin.
        for (uint8_t* point : { sound.start_point, sound.sustain_loop_start, sound.sustain_loop_end,
                 sound.release_loop_start, sound.release_loop_end, sound.end_point })
            set24(point, get24(point) - old + a);
        // The finish moves up to the end of its 1024-word block. For example, with old begin
        // 0x100, finish 0x500 and a = 0, it becomes blockEnd(0x400) = 0x7FF.
        const uint32_t finish = blockEnd(get24(sound.finish_addr) - old + a);
        set24(sound.finish_addr, finish);
        // The next sample starts one word after the stored finish, which is always at a block
        // boundary, such as 0x800 in the example above.
        a = get24(sound.finish_addr) + 1;
    }
}

} // namespace

void layoutBanks(MemoryImage& image, bool extendedMemory)
{
    layoutBank(image, 0, 0);
    // Bank B starts at kBankBExtended when extendedMemory is set, and at kBankBStandard otherwise.
    layoutBank(image, 8, extendedMemory ? kBankBExtended : kBankBStandard);
}

/*
 * Encodes one sound as a headerless little-endian file and decodes it back, and builds a WAV image
 * of a sound's sample. buildSoundFileBytes reads the raw row, the slot words and the name from the
 * image. parseSoundFileBytes checks every length before it fills a SoundFileImage, and touches no
 * image. commitSoundFile then writes that parsed image into memory under the lock, and afterwards
 * decodes and remaps.
 */
#include "sound/SoundFile.h"

#include "instrument/AtomicFile.h"
#include "instrument/MemoryImageOps.h"
#include "samples/Wave.h"
#include "sound/SoundPageEdits.h"

#include <algorithm>
#include <cstring>

namespace {

// The length field follows the 152 raw bytes, and the sample words start at byte 156.
constexpr size_t kLengthAt = kSoundRawBytes; // 152
constexpr size_t kWordsAt = kLengthAt + 4; // 156

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t getU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

std::vector<uint8_t> buildSoundFileBytes(const MemoryImage& image, uint8_t sound)
{
    std::vector<uint8_t> out;
    if (sound >= kSoundCount)
        return out;
    // L is taken from the record's sample extent; it is 0 when there is no sample.
    const uint32_t length = sampleExtentOf(image.m_sound_ast[sound]);
    // The exact file size is 411 + 2 L, so for L = 100 the vector holds 611 bytes.
    out.reserve(kSoundFileFixedBytes + 2 * size_t(length));
    out.insert(out.end(), image.m_soundparam_au8[sound], image.m_soundparam_au8[sound] + kSoundRawBytes);
    putU32(out, length);
    const uint16_t* words = image.m_sample_au16[sound];
    for (uint32_t i = 0; i < length; ++i) {
        out.push_back(uint8_t(words[i]));
        out.push_back(uint8_t(words[i] >> 8));
    }
    // The whole name slot is written, including any bytes after its terminator.
    const char* name = image.m_sound_name_au8[sound];
    out.insert(out.end(), name, name + kNameBytes);
    return out;
}

bool parseSoundFileBytes(const uint8_t* data, size_t size, SoundFileImage& out, std::string& reason)
{
    if (!data || size < kSoundFileFixedBytes) {
        reason = "shorter than a sound file";
        return false;
    }
    const uint32_t length = getU32(data + kLengthAt);
    // L is checked against one slot before `needed` is computed, so a huge length is rejected
    // before any size arithmetic.
    if (length > kSlotWords) {
        reason = "sample length larger than a slot";
        return false;
    }
    // For L = 100, needed is 611; a 610-byte input is refused.
    const size_t needed = kSoundFileFixedBytes + 2 * size_t(length);
    if (size < needed) {
        reason = "shorter than its sample length says";
        return false;
    }
    std::memcpy(out.raw, data, kSoundRawBytes);
    out.words.resize(length);
    const uint8_t* words = data + kWordsAt;
    for (uint32_t i = 0; i < length; ++i)
        out.words[i] = uint16_t(words[2 * i] | words[2 * i + 1] << 8);
    std::memcpy(out.name, words + 2 * size_t(length), kNameBytes);
    // The last name byte is forced to 0, so the name is terminated whatever the file held.
    out.name[kNameBytes - 1] = 0;
    return true;
}

bool readSoundFileBytes(const std::string& path, std::vector<uint8_t>& out)
{
    return readFileHead(path, out, kSoundFileMaxBytes);
}

void commitSoundFile(InstrumentMemory& memory, uint8_t sound, const SoundFileImage& file)
{
    if (sound >= kSoundCount)
        return;
    ImageLock lock(memory);
    // The order matters: the raw row is copied before decodeParameters, so the decoded records
    // follow the new row, and remapMemory runs last.
    memory.clearSound(sound);
    std::memcpy(memory.m_soundparam_au8[sound], file.raw, kSoundRawBytes);
    // The copy stops at kSlotWords even if `words` holds more.
    std::copy(file.words.begin(), file.words.begin() + std::min<size_t>(file.words.size(), kSlotWords),
        memory.m_sample_au16[sound]);
    memory.setSoundName(file.name, sound);
    memory.decodeParameters();
    memory.remapMemory();
}

std::vector<uint8_t> buildSampleWavBytes(const MemoryImage& image, uint8_t sound)
{
    if (sound >= kSoundCount)
        return {};
    const SoundParams& record = image.m_sound_ast[sound];
    Wave wave(previewRateHz(record.sample_rate), sampleExtentOf(record), image.m_sample_au16[sound]);
    // The loop points are stored relative to the sample's begin; the back-and-forth bit is tested
    // before Reverse.
    if (record.sample_status & ReleaseLoopOn) {
        wave.setLoopStart(uint32_t(relativeToBegin(record, record.release_loop_start)));
        wave.setLoopEnd(uint32_t(relativeToBegin(record, record.release_loop_end)));
        wave.setLoopType(record.sample_status & ReleaseLoopBackAndForth ? WaveLoopType::Alternating
                : record.sample_status & Reverse                        ? WaveLoopType::Backward
                                                                        : WaveLoopType::Forward);
    }
    // The buffer is cut to m_image_length_u32 before it is moved out.
    wave.m_image_au8.resize(wave.m_image_length_u32);
    return std::move(wave.m_image_au8);
}

std::string pathWithExtension(const std::string& chosen, const std::string& extension)
{
    // "a" becomes "a.vrs", while "a.vrs" and "a.vrs.bak" stay as they are, because the extension
    // is searched for anywhere in the path.
    return chosen.find(extension) == std::string::npos ? chosen + extension : chosen;
}

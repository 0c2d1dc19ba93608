// The whole-memory data file and the WAV export of one slot.

#include "instrument/DataFile.h"

#include "app/Log.h"
#include "instrument/AtomicFile.h"
#include "instrument/MemoryImageOps.h"
#include "samples/Wave.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// On load only the first 3 bytes are compared, so a file beginning with those letters passes the
// magic check; all 5 are written.
constexpr char kMagic[] = "VRK01";
constexpr size_t kMagicBytes = 5;

// Appends v low byte first: 0x00012345 becomes 45 23 01 00.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Reads forward through a buffer, refusing to run past its end.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    // Compares n with the bytes left rather than computing m_pos + n, so a huge count read from a
    // file cannot overflow and pass.
    bool has(size_t n) const { return n <= m_size - m_pos; }
    size_t left() const { return m_size - m_pos; }
    // Checks no bounds: every take must follow a has() of at least n. checkDataFile makes those
    // checks for exactly the takes that the parse later repeats.
    const uint8_t* take(size_t n)
    {
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    uint32_t take32()
    {
        const uint8_t* p = take(4);
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

// Counts are gathered first so the buffer is reserved once at its final size: the fixed 8447 bytes
// (5 magic, 16×152, 12×94, 16×44, 16 counts of 4, 16×255 names, 34 options) plus 2 bytes per
// sample word.
std::vector<uint8_t> buildDataFileBytes(const MemoryImage& image)
{
    uint32_t counts[kSoundCount];
    size_t total = kDataFileFixedBytes;
    for (int k = 0; k < kSoundCount; ++k) {
        counts[k] = sampleExtentOf(image.m_sound_ast[k]);
        total += 2 * size_t(counts[k]);
    }
    std::vector<uint8_t> out;
    out.reserve(total);
    out.insert(out.end(), kMagic, kMagic + kMagicBytes);
    // The order of the areas is sounds, presets, maps.
    for (const auto& row : image.m_soundparam_au8)
        out.insert(out.end(), row, row + kSoundRawBytes);
    for (const auto& row : image.m_presetparam_au8)
        out.insert(out.end(), row, row + kPresetRawBytes);
    for (const auto& row : image.m_mapparam_au8)
        out.insert(out.end(), row, row + kMapRawBytes);
    for (int k = 0; k < kSoundCount; ++k) {
        put32(out, counts[k]);
        const uint16_t* words = image.m_sample_au16[k];
        // Each word is written low byte first, which is how the parser rebuilds it.
        for (uint32_t i = 0; i < counts[k]; ++i) {
            out.push_back(uint8_t(words[i]));
            out.push_back(uint8_t(words[i] >> 8));
        }
    }
    for (const auto& name : image.m_sound_name_au8)
        out.insert(out.end(), name, name + kNameBytes);
    out.insert(out.end(), image.m_options_au8, image.m_options_au8 + kOptionBytes);
    return out;
}

namespace {

// The three raw areas read as one block: 16×152 + 12×94 + 16×44 = 4264 bytes.
constexpr size_t kParameterBytes
    = size_t(kSoundCount) * kSoundRawBytes + size_t(kPresetCount) * kPresetRawBytes + size_t(kMapCount) * kMapRawBytes;

// Walks the file's structure without storing anything: a damaged file costs no copying.
bool checkDataFile(const uint8_t* data, size_t size, std::string& reason)
{
    Cursor in(data, size);
    if (!in.has(kMagicBytes) || std::memcmp(in.take(kMagicBytes), kMagic, 3) != 0) {
        reason = "not a data file (no VRK magic)";
        return false;
    }
    if (!in.has(kParameterBytes)) {
        reason = "the file ends inside the parameters";
        return false;
    }
    in.take(kParameterBytes);
    for (int k = 0; k < kSoundCount; ++k) {
        if (!in.has(4)) {
            reason = "the file ends before the count of sample " + std::to_string(k + 1);
            return false;
        }
        const uint32_t count = in.take32();
        // Keeps every sample within its slot; the parse relies on this when it writes count words
        // into m_sample_au16[k].
        if (count > kSlotWords) {
            reason = "sample " + std::to_string(k + 1) + " claims " + std::to_string(count)
                + " words, more than a slot holds";
            return false;
        }
        if (!in.has(2 * size_t(count))) {
            reason = "the file ends inside sample " + std::to_string(k + 1);
            return false;
        }
        in.take(2 * size_t(count));
    }
    // Options are not required, so a file that ends right after the names still passes.
    if (!in.has(size_t(kSoundCount) * kNameBytes)) {
        reason = "the file ends inside the names";
        return false;
    }
    return true;
}

} // namespace

bool parseDataFileBytes(const uint8_t* data, size_t size, MemoryImage& image, std::string& reason)
{
    // A null buffer counts as empty, so the magic check refuses it instead of reading through
    // null.
    if (!data)
        size = 0;
    if (!checkDataFile(data, size, reason))
        return false;
    // The image is cleared only after the check passes, so a refused file leaves it as it was.
    clearImage(image);
    std::memset(image.m_options_au8, 0, sizeof image.m_options_au8);
    Cursor in(data, size);
    in.take(kMagicBytes);
    for (auto& row : image.m_soundparam_au8)
        std::memcpy(row, in.take(kSoundRawBytes), kSoundRawBytes);
    for (auto& row : image.m_presetparam_au8)
        std::memcpy(row, in.take(kPresetRawBytes), kPresetRawBytes);
    for (auto& row : image.m_mapparam_au8)
        std::memcpy(row, in.take(kMapRawBytes), kMapRawBytes);
    for (int k = 0; k < kSoundCount; ++k) {
        const uint32_t count = in.take32();
        const uint8_t* bytes = in.take(2 * size_t(count));
        uint16_t* words = image.m_sample_au16[k];
        for (uint32_t i = 0; i < count; ++i)
            words[i] = uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        image.m_sample_length_words_au32[k] = count;
    }
    for (auto& name : image.m_sound_name_au8) {
        std::memcpy(name, in.take(kNameBytes), kNameBytes);
        name[kNameBytes - 1] = 0; // every name stays terminated
    }
    // Options may be cut short; the missing bytes stay 0.
    const size_t options = std::min<size_t>(in.left(), kOptionBytes);
    // With options cut short, for example 20 of 34 bytes left, those 20 are copied and bytes 20 to
    // 33 stay 0 from the memset; bytes after the options are never read.
    std::memcpy(image.m_options_au8, in.take(options), options);
    return true;
}

bool loadDataFileBytes(InstrumentMemory& memory, const uint8_t* data, size_t size)
{
    std::string reason;
    std::unique_ptr<MemoryImage> scratch;
    // Checks before allocating, so a damaged file never costs a whole scratch image. The parse
    // checks again, which is cheap because the walk copies nothing.
    if (checkDataFile(data, data ? size : 0, reason)) {
        scratch.reset(new (std::nothrow) MemoryImage);
        if (!scratch)
            reason = "out of memory";
    }
    // When the check failed, scratch is null and reason already holds the check's text, so one log
    // line serves every failure.
    if (!scratch || !parseDataFileBytes(data, size, *scratch, reason)) {
        logMessage("load failed: %s", reason.c_str());
        return false;
    }
    // Assigns only the MemoryImage part, leaving InstrumentMemory's other members as they were;
    // remapMemory then lays the banks out from the new image.
    static_cast<MemoryImage&>(memory) = *scratch;
    memory.remapMemory();
    return true;
}

bool InstrumentMemory::writeDataFile(const std::string& path)
{
    logMessage("save %s", path.c_str());
    std::vector<uint8_t> bytes;
    // Building may need many megabytes; running out is logged and reported as false instead of
    // escaping to the caller.
    try {
        bytes = buildDataFileBytes(*this);
    } catch (const std::bad_alloc&) {
        logMessage("save failed: not enough memory");
        return false;
    }
    int error = 0;
    // A failed atomic write leaves the old file in place, so a failed save never loses the last
    // good data file.
    if (!writeFileAtomically(path, bytes, error)) {
        logMessage("save failed: could not write %s: %s", path.c_str(), systemErrorText(error).c_str());
        return false;
    }
    return true;
}

bool InstrumentMemory::readDataFile(const std::string& path)
{
    logMessage("load %s", path.c_str());
    std::vector<uint8_t> bytes;
    // The size cap refuses an unrelated huge file before it is read whole.
    if (!readWholeFile(path, bytes, kDataFileMaxBytes)) {
        logMessage("load failed: cannot read %s, or it is too large", path.c_str());
        return false;
    }
    return loadDataFileBytes(*this, bytes.data(), bytes.size());
}

bool InstrumentMemory::saveSampleWav(uint8_t slot, const std::string& path)
{
    if (slot >= kSoundCount)
        return false;
    const SoundParams& sound = m_sound_ast[slot];
    const uint32_t count = sampleExtentWords(slot);
    // An empty slot reports success without creating or touching any file.
    if (count == 0)
        return true; // nothing to export
    // Any rate code other than the two named ones exports as 41667 Hz.
    const uint32_t rate = sound.sample_rate == Rate31250 ? 31250 : sound.sample_rate == Rate15625 ? 15625 : 41667;
    std::unique_ptr<Wave> made;
    try {
        made = std::make_unique<Wave>(rate, count, m_sample_au16[slot]);
    } catch (const std::bad_alloc&) {
        logMessage("export failed: not enough memory for %s", path.c_str());
        return false;
    }
    Wave& wave = *made;
    // Only the release loop is exported; a sound with just a sustain loop gives a WAV without loop
    // points.
    if (sound.sample_status & ReleaseLoopOn) {
        wave.setLoopStart(uint32_t(getReleaseLoopStart(slot)));
        wave.setLoopEnd(uint32_t(getReleaseLoopEnd(slot)));
        // Back-and-forth takes precedence when it and Reverse are both set.
        wave.setLoopType(sound.sample_status & ReleaseLoopBackAndForth ? WaveLoopType::Alternating
                : sound.sample_status & Reverse                        ? WaveLoopType::Backward
                                                                       : WaveLoopType::Forward);
    }
    int error = 0;
    if (!writeFileAtomically(path, wave.m_image_au8.data(), wave.m_image_length_u32, error)) {
        logMessage("export failed: could not write %s: %s", path.c_str(), systemErrorText(error).c_str());
        return false;
    }
    return true;
}

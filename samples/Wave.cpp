#include "samples/Wave.h"

#include "app/Log.h"

#include <algorithm>
#include <cstring>

namespace {

bool readTag(WaveSource& file, char (&tag)[4]) { return file.read(tag, 4); }

bool isTag(const char (&tag)[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

void put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Halving that rounds towards minus infinity.
int32_t halfDown(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// One sample of a frame as a signed 16-bit value: 24-bit samples keep their upper two bytes.
int32_t signed16(const uint8_t* p, unsigned bytesPerSample)
{
    if (bytesPerSample == 2)
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    return int16_t(uint16_t(p[1] | (p[2] << 8)));
}

// Walks the chunks from the file's position, each skipped by its size, up to the identifier `id`,
// and leaves the position after it; false when the chunks end first (ChunkHeaders::ofRiff), or,
// with sizeMustFit, at a chunk that runs past the end of the file.
bool walkTo(WaveSource& file, uint32_t riffSize, const char* id, bool sizeMustFit)
{
    ChunkHeaders walk = ChunkHeaders::ofRiff(file, riffSize);
    char tag[4];
    for (;;) {
        const uint64_t pos = walk.pastEmptyChunks(file.position());
        if (!walk.idAt(pos, tag))
            return false;
        if (isTag(tag, id)) {
            file.seek(pos + 4);
            return true;
        }
        uint32_t size = 0;
        if (!walk.u32At(pos + 4, size) || (sizeMustFit && pos + 8 + size > file.size()))
            return false;
        file.seek(pos + 8 + size);
    }
}

} // namespace

Wave::Wave() = default;

Wave::Wave(uint32_t rate, uint32_t count, const uint16_t* words)
    : m_count_u32(words ? count : 0)
    , m_rate_u32(rate)
{
    m_samples_ai16.resize(m_count_u32);
    for (uint32_t i = 0; i < m_count_u32; ++i)
        m_samples_ai16[i] = int16_t((int32_t(words[i]) - 2048) * 16);
    m_image_au8.resize(size_t(2) * m_count_u32 + 112);
    buildFile();
}

void Wave::setLoopStart(uint32_t frames)
{
    m_loop_start_u32 = frames;
    buildFile();
}

void Wave::setLoopEnd(uint32_t frames)
{
    m_loop_end_u32 = frames;
    buildFile();
}

void Wave::setLoopType(WaveLoopType type)
{
    m_loop_type_u32 = uint32_t(type);
    buildFile();
}

void Wave::buildFile()
{
    // "smpl" codes the direction as Forward 0, Alternating 1, Backward 2.
    int fileLoopType = -1;
    switch (WaveLoopType(m_loop_type_u32)) {
    case WaveLoopType::Forward:
        fileLoopType = 0;
        break;
    case WaveLoopType::Alternating:
        fileLoopType = 1;
        break;
    case WaveLoopType::Backward:
        fileLoopType = 2;
        break;
    default:
        break;
    }
    const uint32_t dataBytes = 2 * m_count_u32;
    const size_t p = 44 + size_t(dataBytes);
    const size_t length = p + (fileLoopType >= 0 ? 68 : 0);
    if (m_image_au8.size() < length)
        m_image_au8.resize(length);
    uint8_t* image = m_image_au8.data();
    std::memset(image, 0, length);
    std::memcpy(image, "RIFF", 4);
    put32(image + 4, uint32_t(length - 8));
    std::memcpy(image + 8, "WAVEfmt ", 8);
    put32(image + 16, 16);
    put16(image + 20, 1); // PCM
    put16(image + 22, 1); // mono
    put32(image + 24, m_rate_u32);
    put32(image + 28, m_rate_u32 * 2);
    put16(image + 32, 2);
    put16(image + 34, 16);
    std::memcpy(image + 36, "data", 4);
    put32(image + 40, dataBytes);
    for (uint32_t i = 0; i < m_count_u32; ++i)
        put16(image + 44 + 2 * size_t(i), uint16_t(m_samples_ai16[i]));
    if (fileLoopType >= 0) {
        uint8_t* smpl = image + p;
        std::memcpy(smpl, "smpl", 4);
        put32(smpl + 4, 60);
        // Manufacturer .. SMPTE offset stay zero.
        put32(smpl + 36, 1); // one loop
        put32(smpl + 44, 1); // cue point identifier
        put32(smpl + 48, uint32_t(fileLoopType));
        put32(smpl + 52, m_loop_start_u32);
        put32(smpl + 56, m_loop_end_u32);
    }
    m_image_length_u32 = uint32_t(length);
}

bool Wave::load(const std::string& path, int channelMode)
{
    const std::unique_ptr<FileSource> file = openFileSource(path);
    if (!file) {
        m_error_str = "it cannot be opened";
        return false;
    }
    parse(*file, channelMode, path);
    return true;
}

bool Wave::loadBytes(const uint8_t* data, size_t size, int channelMode, const std::string& name)
{
    MemorySource file(data, data ? size : 0);
    parse(file, channelMode, name);
    return true;
}

void Wave::parse(WaveSource& file, int channelMode, const std::string& name)
{
    m_samples_ai16.clear();
    m_samples_ai16.shrink_to_fit();
    m_count_u32 = 0;
    m_loop_start_u32 = 0;
    m_loop_type_u32 = uint32_t(WaveLoopType::None);
    m_error_str.clear();
    m_riff_size_u32 = UINT32_MAX;
    auto refuse = [&](const char* reason) { m_error_str = reason; };

    char tag[4];
    if (!readTag(file, tag) || !isTag(tag, "RIFF")) {
        logMessage("Wave::load(%s) is no wave file", name.c_str());
        refuse(file.size() == 0 ? "the file is empty" : "it is no WAV file");
        return;
    }
    uint32_t riffSize = 0;
    if (!file.readU32(riffSize) || !readTag(file, tag) || !isTag(tag, "WAVE"))
        return refuse("it is no WAV file");
    // The chunk walks end where the RIFF chunk says the chunks end (ChunkHeaders::ofRiff).
    m_riff_size_u32 = riffSize;

    // Chunks before "fmt " are skipped by their size, without a pad byte after odd sizes.
    if (!walkTo(file, m_riff_size_u32, "fmt ", false))
        return refuse("it has no format chunk");

    uint32_t fmtSize = 0, rate = 0, bytesPerSecond = 0;
    uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
    if (!file.readU32(fmtSize) || !file.readU16(formatTag) || !file.readU16(channels) || !file.readU32(rate))
        return refuse("its format chunk is cut short");
    m_rate_u32 = rate;
    if (!file.readU32(bytesPerSecond) || !file.readU16(blockAlign) || !file.readU16(bits))
        return refuse("its format chunk is cut short");
    // A shorter "fmt " was still read as 16 bytes, and nothing after it is skipped.
    if (fmtSize > 16)
        file.skip(fmtSize - 16);

    uint32_t dataBytes = 0;
    if (!findDataChunk(file) || !file.readU32(dataBytes))
        return refuse("it holds no sample data");
    if (channels == 0)
        return refuse("its format names no channel");
    if (bits != 8 && bits != 16 && bits != 24) {
        if (bits >= 8)
            logMessage("Wave::load(%s): %u bits per sample cannot be read", name.c_str(), unsigned(bits));
        m_error_str = "its " + std::to_string(bits) + " bits per sample cannot be read";
        return;
    }
    const uint32_t frames = dataBytes / channels / (bits / 8u);
    m_loop_end_u32 = frames;
    readFrames(file, std::min(frames, kMaxFrames), channels, bits / 8u, channelMode);
    readSmplChunk(file);
    if (m_count_u32 == 0)
        refuse("it holds no sample frames");
}

void Wave::readFrames(WaveSource& file, uint32_t frames, unsigned channels, unsigned bytesPerSample, int channelMode)
{
    const size_t frameBytes = size_t(channels) * bytesPerSample;
    // Which of the first two samples of a frame a mode takes; mode 0 (or any other) averages.
    const size_t second = channels >= 2 ? bytesPerSample : 0;
    const bool first = channels == 1 || channelMode == 1;
    const bool other = !first && channelMode == 2;
    // Read in blocks of whole frames, so that the memory used follows the frames really there
    // and not the sizes the header claims.
    const uint64_t there = (file.size() - std::min(file.size(), file.position())) / frameBytes;
    const uint64_t wanted = std::max<uint64_t>(std::min<uint64_t>(frames, there), 1);
    const size_t blockFrames = size_t(std::min<uint64_t>(wanted, std::max<size_t>(1, (size_t(1) << 20) / frameBytes)));
    std::vector<uint8_t> block(blockFrames * frameBytes);
    m_samples_ai16.reserve(std::min<uint64_t>(frames, there));
    uint64_t pos = file.position();
    uint32_t count = 0;
    while (count < frames) {
        const size_t want = size_t(std::min<uint64_t>(blockFrames, frames - count));
        const size_t got = file.readAt(pos, block.data(), want * frameBytes);
        pos += got;
        const size_t whole = got / frameBytes;
        for (size_t i = 0; i < whole; ++i) {
            const uint8_t* a = block.data() + i * frameBytes;
            const uint8_t* b = a + second;
            int32_t word;
            if (bytesPerSample == 1) {
                word = (first ? a[0] : other ? b[0] : (a[0] + b[0]) / 2) * 16;
            } else {
                const int32_t s1 = signed16(a, bytesPerSample);
                const int32_t s2 = signed16(b, bytesPerSample);
                word = ((first ? s1 : other ? s2 : halfDown(s1 + s2)) + 32768) / 16;
            }
            m_samples_ai16.push_back(int16_t(word));
        }
        count += uint32_t(whole);
        // A data chunk longer than the file ends with the last whole frame that is there.
        if (whole < want)
            break;
    }
    file.seek(pos);
    m_count_u32 = count;
}

bool Wave::findDataChunk(WaveSource& file)
{
    // Skipping past the end means a skipped byte could not be read.
    return walkTo(file, m_riff_size_u32, "data", true);
}

void Wave::readSmplChunk(WaveSource& file)
{
    if (!walkTo(file, m_riff_size_u32, "smpl", false))
        return;
    // The chunk size and manufacturer .. SMPTE offset.
    file.skip(32);
    uint32_t loops = 0, samplerData = 0;
    if (!file.readU32(loops) || !file.readU32(samplerData) || loops == 0)
        return;
    uint32_t cue = 0, type = 0, start = 0, end = 0;
    if (!file.readU32(cue) || !file.readU32(type) || !file.readU32(start) || !file.readU32(end))
        return;
    switch (type) {
    case 0:
        m_loop_type_u32 = uint32_t(WaveLoopType::Forward);
        break;
    case 1:
        m_loop_type_u32 = uint32_t(WaveLoopType::Alternating);
        break;
    case 2:
        m_loop_type_u32 = uint32_t(WaveLoopType::Backward);
        break;
    default:
        m_loop_type_u32 = uint32_t(WaveLoopType::None);
        break;
    }
    m_loop_start_u32 = start;
    m_loop_end_u32 = end;
}

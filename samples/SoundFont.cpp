#include "samples/SoundFont.h"

#include <algorithm>
#include <cstring>

namespace {

bool isTag(const char (&tag)[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool isRomType(uint16_t type) { return type == 0x8001 || type == 0x8002 || type == 0x8004 || type == 0x8008; }

} // namespace

bool SoundFont::load(const std::string& path)
{
    m_samples.clear();
    const std::unique_ptr<FileSource> file = openFileSource(path);
    if (!file)
        return false;
    return parse(*file);
}

bool SoundFont::loadBytes(const uint8_t* data, size_t size)
{
    MemorySource source(data, size);
    return parse(source);
}

bool SoundFont::parse(ByteSource& file)
{
    m_samples.clear();
    m_sample_data_ai16.clear();
    m_sample_data_ai16.shrink_to_fit();
    m_have_sample_data = false;
    file.seek(0);
    char tag[4];
    if (!file.read(tag, 4) || !isTag(tag, "RIFF"))
        return false;
    uint32_t riffSize = 0; // not used: the chunks themselves say where they end
    char form[4];
    if (file.readU32(riffSize) && file.read(form, 4) && isTag(form, "sfbk")) {
        while (readChunk(file)) {
        }
    }
    m_chunk_au8.clear();
    m_chunk_au8.shrink_to_fit();
    return true;
}

bool SoundFont::readChunk(ByteSource& file)
{
    char id[4];
    if (!file.read(id, 4))
        return false;
    if (isTag(id, "LIST"))
        return readListChunk(file);
    uint32_t size = 0;
    if (!file.readU32(size))
        return false;
    file.skip(size);
    return true;
}

bool SoundFont::readListChunk(ByteSource& file)
{
    uint32_t n = 0;
    if (!file.readU32(n) || n > file.remaining())
        return false; // a body that is not all there ends the walk
    const uint64_t base = file.position();
    file.skip(n);
    if (n < 4)
        return true;
    char type[4];
    if (file.readAt(base, type, 4) != 4)
        return false;
    const bool parsed = isTag(type, "INFO") || isTag(type, "sdta") || isTag(type, "pdta");
    if (isTag(type, "sdta")) {
        // Straight from the file: the sample data of a real SoundFont can be far larger than the
        // buffer, and is copied only once, into the sample array.
        parseList(file, base, n);
        return true;
    }
    if (n > kChunkBufferBytes)
        return false;
    if (!parsed)
        return true;
    m_chunk_au8.resize(n);
    if (file.readAt(base, m_chunk_au8.data(), n) != n)
        return false;
    MemorySource body(m_chunk_au8.data(), n);
    parseList(body, 0, n);
    return true;
}

void SoundFont::parseList(ByteSource& body, uint64_t base, uint64_t n)
{
    uint64_t pos = 4;
    while (pos + 4 < n) {
        if (n - pos < 8)
            return;
        uint8_t header[8];
        if (body.readAt(base + pos, header, 8) != 8)
            return;
        const uint32_t size = get32(header + 4);
        if (size > n - pos - 8)
            return; // the data would run past the end of the body
        char id[4];
        std::memcpy(id, header, 4);
        readSubChunk(body, id, base + pos + 8, size);
        pos += 8 + uint64_t(size); // no pad byte
    }
}

void SoundFont::readSubChunk(ByteSource& body, const char (&id)[4], uint64_t data, uint32_t size)
{
    if (isTag(id, "smpl")) {
        const size_t words = size / 2;
        m_sample_data_ai16.clear();
        m_sample_data_ai16.shrink_to_fit();
        m_sample_data_ai16.resize(words);
        const size_t got = body.readAt(data, m_sample_data_ai16.data(), words * 2) / 2;
        m_sample_data_ai16.resize(got);
        if constexpr (!(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)) {
            for (int16_t& v : m_sample_data_ai16) {
                const uint16_t u = uint16_t(v);
                v = int16_t(uint16_t((u >> 8) | (u << 8)));
            }
        }
        m_have_sample_data = true;
    } else if (isTag(id, "shdr")) {
        readSampleHeaders(body, data, size);
    }
}

void SoundFont::readSampleHeaders(ByteSource& body, uint64_t data, uint32_t size)
{
    // The closing terminal record is visited too; its start equals its end.
    for (uint64_t offset = 0; offset + 4 < size && offset + kHeaderRecordBytes <= size;
         offset += kHeaderRecordBytes) {
        uint8_t record[kHeaderRecordBytes];
        if (body.readAt(data + offset, record, kHeaderRecordBytes) != kHeaderRecordBytes)
            return;
        addSample(record);
    }
}

void SoundFont::addSample(const uint8_t (&record)[kHeaderRecordBytes])
{
    const uint32_t start = get32(record + 20);
    const uint32_t end = get32(record + 24);
    const uint32_t loopStart = get32(record + 28);
    const uint32_t loopEnd = get32(record + 32);
    const uint16_t type = get16(record + 44);
    if (end == start || isRomType(type) || !m_have_sample_data || end < start || end > m_sample_data_ai16.size())
        return;
    SoundFontSample sample;
    sample.m_length_u32 = end - start;
    // A loop point outside the sample makes the whole sample the loop.
    const bool loopInside = loopStart >= start && loopStart <= end && loopEnd >= start && loopEnd <= end;
    sample.m_loop_start_u32 = loopInside ? loopStart - start : 0;
    sample.m_loop_end_u32 = loopInside ? loopEnd - start : sample.m_length_u32;
    sample.m_rate_u32 = get32(record + 36);
    sample.m_root_pitch_u8 = record[40];
    sample.m_name_str.assign(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 20));
    sample.m_data_au16.resize(sample.m_length_u32);
    const int16_t* from = m_sample_data_ai16.data() + start;
    uint16_t* to = sample.m_data_au16.data();
    for (uint32_t i = 0; i < sample.m_length_u32; ++i)
        to[i] = toWord(from[i]);
    m_samples.push_back(std::move(sample));
}

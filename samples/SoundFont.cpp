#include "samples/SoundFont.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <system_error>
#include <thread>

namespace {

bool isTag(const char (&tag)[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool isRomType(uint16_t type) { return type == 0x8001 || type == 0x8002 || type == 0x8004 || type == 0x8008; }

int16_t fromLittleEndian(int16_t v)
{
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
        return v;
    const uint16_t u = uint16_t(v);
    return int16_t(uint16_t((u >> 8) | (u << 8)));
}

void convertWords(const int16_t* from, size_t n, uint16_t* to)
{
    for (size_t i = 0; i < n; ++i)
        to[i] = SoundFont::toWord(fromLittleEndian(from[i]));
}

// Room for n words. A large block is asked for in huge pages where the system offers them: a real
// SoundFont holds over a hundred megabytes of words, and touching them page by page costs more
// than reading them.
std::shared_ptr<uint16_t> allocateWords(size_t n)
{
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t bytes = n * sizeof(uint16_t);
    if (bytes >= 2 * kHuge) {
        const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
        void* p = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, rounded, MADV_HUGEPAGE);
            return std::shared_ptr<uint16_t>(
                static_cast<uint16_t*>(p), [rounded](uint16_t* q) { ::munmap(q, rounded); });
        }
    }
    return std::shared_ptr<uint16_t>(new uint16_t[std::max<size_t>(n, 1)], std::default_delete<uint16_t[]>());
}

} // namespace

bool SoundFont::load(const std::string& path)
{
    m_samples.clear();
    const std::unique_ptr<FileSource> file = openFileSource(path);
    if (!file) {
        m_error_str = "it cannot be opened";
        return false;
    }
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
    m_data = SampleData();
    m_error_str.clear();
    file.seek(0);
    char tag[4];
    if (!file.read(tag, 4) || !isTag(tag, "RIFF")) {
        m_error_str = file.size() == 0 ? "the file is empty" : "it is no SoundFont 2 file";
        return false;
    }
    uint32_t riffSize = 0;
    char form[4];
    if (file.readU32(riffSize) && file.read(form, 4) && isTag(form, "sfbk")) {
        // The walk ends where the RIFF chunk says the chunks end (ChunkHeaders::ofRiff).
        ChunkHeaders walk = ChunkHeaders::ofRiff(file, riffSize);
        while (readChunk(file, walk)) { }
    } else {
        m_error_str = "it is no SoundFont 2 file";
    }
    m_chunk_au8.clear();
    m_chunk_au8.shrink_to_fit();
    // The source goes with the load; the samples hold their own words.
    m_data.source = nullptr;
    m_data.owned.clear();
    m_data.owned.shrink_to_fit();
    m_data.converted.reset();
    m_data.page_done = std::vector<bool>();
    if (m_samples.empty() && m_error_str.empty())
        m_error_str = "it holds no usable sample";
    return true;
}

bool SoundFont::readChunk(ByteSource& file, ChunkHeaders& walk)
{
    const uint64_t pos = file.position();
    char id[4];
    uint32_t size = 0;
    if (!walk.idAt(pos, id) || !walk.u32At(pos + 4, size))
        return false;
    file.seek(pos + 8);
    if (isTag(id, "LIST"))
        return readListChunk(file, walk, size);
    file.skip(size);
    return true;
}

bool SoundFont::readListChunk(ByteSource& file, ChunkHeaders& walk, uint32_t n)
{
    if (n > file.remaining())
        return false; // a body that is not all there ends the walk
    const uint64_t base = file.position();
    file.skip(n);
    if (n < 4)
        return true;
    char type[4];
    if (!walk.bytesAt(base, type, 4))
        return false;
    const bool parsed = isTag(type, "INFO") || isTag(type, "sdta") || isTag(type, "pdta");
    if (isTag(type, "sdta")) {
        // Straight from the file: the sample data of a real SoundFont can be far larger than the
        // buffer, and is copied only once, into the sample array.
        parseList(file, true, base, n);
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
    parseList(body, false, 0, n);
    return true;
}

void SoundFont::parseList(ByteSource& body, bool bodyStays, uint64_t base, uint64_t n)
{
    ChunkHeaders walk(body, base + n);
    uint64_t pos = 4;
    while (pos + 4 < n) {
        if (n - pos < 8)
            return;
        char id[4];
        uint32_t size = 0;
        if (!walk.idAt(base + pos, id) || !walk.u32At(base + pos + 4, size))
            return;
        if (size > n - pos - 8)
            return; // the data would run past the end of the body
        readSubChunk(body, bodyStays, id, base + pos + 8, size);
        pos += 8 + uint64_t(size); // no pad byte
    }
}

void SoundFont::readSubChunk(ByteSource& body, bool bodyStays, const char (&id)[4], uint64_t data, uint32_t size)
{
    if (isTag(id, "smpl")) {
        // Replaces the sample data read before.
        m_data = SampleData();
        m_data.present = true;
        m_data.words = size / 2;
        if (bodyStays) {
            m_data.source = &body;
            m_data.offset = data;
        } else if (m_data.words > 0) {
            m_data.owned.resize(size_t(m_data.words));
            m_data.words = body.readAt(data, m_data.owned.data(), size_t(m_data.words) * 2) / 2;
            m_data.owned.resize(size_t(m_data.words));
        }
    } else if (isTag(id, "shdr")) {
        readSampleHeaders(body, data, size);
    }
}

void SoundFont::readSampleHeaders(ByteSource& body, uint64_t data, uint32_t size)
{
    std::vector<SoundFontSample> samples;
    std::vector<uint32_t> starts;
    // The closing terminal record is visited too; its start equals its end.
    for (uint64_t offset = 0; offset + 4 < size && offset + kHeaderRecordBytes <= size; offset += kHeaderRecordBytes) {
        uint8_t record[kHeaderRecordBytes];
        if (body.readAt(data + offset, record, kHeaderRecordBytes) != kHeaderRecordBytes)
            break;
        const uint32_t start = get32(record + 20);
        const uint32_t end = get32(record + 24);
        const uint32_t loopStart = get32(record + 28);
        const uint32_t loopEnd = get32(record + 32);
        const uint16_t type = get16(record + 44);
        if (end == start || isRomType(type) || !m_data.present || end < start || end > m_data.words)
            continue;
        SoundFontSample sample;
        sample.m_length_u32 = end - start;
        // A loop point outside the sample makes the whole sample the loop.
        const bool loopInside = loopStart >= start && loopStart <= end && loopEnd >= start && loopEnd <= end;
        sample.m_loop_start_u32 = loopInside ? loopStart - start : 0;
        sample.m_loop_end_u32 = loopInside ? loopEnd - start : sample.m_length_u32;
        sample.m_rate_u32 = get32(record + 36);
        sample.m_root_pitch_u8 = record[40];
        sample.m_name_str.assign(
            reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 20));
        samples.push_back(std::move(sample));
        starts.push_back(start);
    }
    convertSamples(samples, starts);
    for (SoundFontSample& sample : samples)
        m_samples.push_back(std::move(sample));
}

void SoundFont::convertSamples(std::vector<SoundFontSample>& samples, const std::vector<uint32_t>& starts)
{
    if (samples.empty())
        return;
    SampleData& data = m_data;
    // One converted copy of the sample data, shared by every sample listed from it: headers that
    // overlap share their words, so the memory taken follows the file's sample data and not the
    // sum of the headers' lengths. Only the pages that some header covers are converted.
    if (!data.converted) {
        data.converted = allocateWords(size_t(data.words));
        data.page_done.assign(size_t((data.words + kPageWords - 1) / kPageWords), false);
    }
    // The pages the headers cover, as sorted ranges merged where they meet or overlap, so that the
    // work follows the pages and not the number of headers times their length.
    std::vector<std::pair<uint64_t, uint64_t>> covered;
    covered.reserve(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        covered.emplace_back(starts[i] / kPageWords,
            (uint64_t(starts[i]) + samples[i].m_length_u32 + kPageWords - 1) / kPageWords);
    std::sort(covered.begin(), covered.end());
    // The words to convert, in pieces of at most kPiece words: the covered pages not converted yet.
    constexpr uint64_t kPiece = uint64_t(1) << 20;
    std::vector<std::pair<uint64_t, uint64_t>> pieces;
    uint64_t total = 0;
    uint64_t next = 0; // the first page not looked at yet
    for (const auto& range : covered) {
        for (uint64_t p = std::max(range.first, next); p < range.second;) {
            if (data.page_done[size_t(p)]) {
                ++p;
                continue;
            }
            uint64_t q = p;
            while (q < range.second && !data.page_done[size_t(q)])
                data.page_done[size_t(q++)] = true;
            const uint64_t end = std::min(q * kPageWords, data.words);
            for (uint64_t from = p * kPageWords; from < end; from += kPiece)
                pieces.emplace_back(from, std::min(end, from + kPiece));
            total += end - p * kPageWords;
            p = q;
        }
        next = std::max(next, range.second);
    }
    uint16_t* const block = data.converted.get();

    // Pieces first..last-1; reads of the file go through a scratch buffer of at most kPiece words
    // that stays in the cache.
    auto convertRange = [&](size_t first, size_t last) {
        std::vector<int16_t> scratch;
        for (size_t i = first; i < last; ++i) {
            const uint64_t from = pieces[i].first;
            const size_t n = size_t(pieces[i].second - from);
            if (!data.source) {
                convertWords(data.owned.data() + from, n, block + from);
                continue;
            }
            scratch.resize(n);
            const size_t got = data.source->readAt(data.offset + 2 * from, scratch.data(), n * 2) / 2;
            std::fill(scratch.begin() + long(got), scratch.begin() + long(n), int16_t(0)); // a file cut meanwhile
            convertWords(scratch.data(), n, block + from);
        }
    };
    // A large SoundFont is read and converted by a few threads side by side, each taking about the
    // same number of words.
    constexpr uint64_t kWordsPerThread = uint64_t(8) << 20;
    const size_t threads = size_t(std::min<uint64_t>(
        { 4, std::max(1u, std::thread::hardware_concurrency()), (total + kWordsPerThread - 1) / kWordsPerThread }));
    if (threads <= 1) {
        convertRange(0, pieces.size());
    } else {
        std::vector<std::thread> workers;
        size_t first = 0;
        uint64_t done = 0;
        for (size_t t = 1; t <= threads; ++t) {
            size_t last = first;
            while (last < pieces.size() && (t == threads || done < total * t / threads)) {
                done += pieces[last].second - pieces[last].first;
                ++last;
            }
            try {
                workers.emplace_back(convertRange, first, last);
            } catch (const std::system_error&) {
                convertRange(first, last); // no thread to be had: this one does the part
            }
            first = last;
        }
        for (std::thread& worker : workers)
            worker.join();
    }
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i].m_data_au16 = SampleWords(data.converted, block + starts[i], samples[i].m_length_u32);
}

bool SampleWords::operator==(const SampleWords& other) const
{
    return m_count == other.m_count && std::equal(begin(), end(), other.begin());
}

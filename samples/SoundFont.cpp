#include "samples/SoundFont.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <ostream>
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

SampleName::SampleName(const char* bytes, size_t n)
{
    m_size = uint8_t(strnlen(bytes, std::min(n, kMaxBytes)));
    std::memcpy(m_bytes, bytes, m_size);
}

std::ostream& operator<<(std::ostream& out, const SampleName& name) { return out << name.str(); }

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
    m_samples.shrink_to_fit();
    m_data = SampleData();
    m_words_released = false;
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
        try {
            // The walk ends where the RIFF chunk says the chunks end (ChunkHeaders::ofRiff).
            ChunkHeaders walk = ChunkHeaders::ofRiff(file, riffSize);
            while (readChunk(file, walk)) { }
        } catch (...) {
            // No half-read list, and nothing that points to the file.
            m_samples.clear();
            m_samples.shrink_to_fit();
            m_data = SampleData();
            throw;
        }
    } else {
        m_error_str = "it is no SoundFont 2 file";
    }
    // The file goes with the load; the samples hold their own words.
    m_data.source = nullptr;
    m_data.converted.reset();
    m_data.page_done = std::vector<bool>();
    if (m_samples.empty() && m_error_str.empty())
        m_error_str = "it holds no usable sample";
    return true;
}

void SoundFont::releaseWords()
{
    for (SoundFontSample& sample : m_samples)
        sample.m_data_au16 = SampleWords();
    m_data.converted.reset();
    m_words_released = true;
}

bool SoundFont::readChunk(ByteSource& file, ChunkHeaders& walk)
{
    const uint64_t pos = walk.pastEmptyChunks(file.position());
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
    // The sample data of a real SoundFont can be far larger than the limit of the other lists.
    const bool sampleData = isTag(type, "sdta");
    if (!sampleData && n > kChunkBufferBytes)
        return false;
    if (sampleData || isTag(type, "INFO") || isTag(type, "pdta"))
        parseList(file, base, n);
    return true;
}

void SoundFont::parseList(ByteSource& file, uint64_t base, uint64_t n)
{
    ChunkHeaders walk(file, base + n);
    uint64_t pos = 4;
    while (pos + 4 < n) {
        pos = walk.pastEmptyChunks(base + pos) - base;
        if (pos + 4 >= n || n - pos < 8)
            return;
        char id[4];
        uint32_t size = 0;
        if (!walk.idAt(base + pos, id) || !walk.u32At(base + pos + 4, size))
            return;
        if (size > n - pos - 8)
            return; // the data would run past the end of the body
        readSubChunk(file, id, base + pos + 8, size);
        pos += 8 + uint64_t(size); // no pad byte
    }
}

void SoundFont::readSubChunk(ByteSource& file, const char (&id)[4], uint64_t data, uint32_t size)
{
    if (isTag(id, "smpl")) {
        // Replaces the sample data read before.
        m_data = SampleData();
        m_data.present = true;
        m_data.words = size / 2;
        m_data.source = &file;
        m_data.offset = data;
    } else if (isTag(id, "shdr")) {
        readSampleHeaders(file, data, size);
    }
}

void SoundFont::readSampleHeaders(ByteSource& file, uint64_t data, uint32_t size)
{
    const size_t first = m_samples.size();
    // The records are read some hundred at a time. The list grows once by what the chunk can hold,
    // and by half at least, so that many small chunks cost no copy of the list each.
    constexpr size_t kBlockRecords = 1024;
    const size_t records = size / kHeaderRecordBytes;
    if (m_samples.capacity() < first + records)
        m_samples.reserve(std::max(first + records, m_samples.capacity() + m_samples.capacity() / 2));
    std::vector<uint8_t> block(std::min(records, kBlockRecords) * kHeaderRecordBytes);
    // The closing terminal record is visited too; its start equals its end.
    for (size_t r = 0; r < records;) {
        const size_t want = std::min(records - r, kBlockRecords);
        const size_t got
            = file.readAt(data + r * kHeaderRecordBytes, block.data(), want * kHeaderRecordBytes) / kHeaderRecordBytes;
        for (size_t i = 0; i < got; ++i) {
            const uint8_t* record = block.data() + i * kHeaderRecordBytes;
            const uint32_t start = get32(record + 20);
            const uint32_t end = get32(record + 24);
            const uint32_t loopStart = get32(record + 28);
            const uint32_t loopEnd = get32(record + 32);
            const uint16_t type = get16(record + 44);
            if (end == start || isRomType(type) || !m_data.present || end < start || end > m_data.words)
                continue;
            if (!m_data.converted) {
                m_data.converted = allocateWords(size_t(m_data.words));
                m_data.page_done.assign(size_t((m_data.words + kPageWords - 1) / kPageWords), false);
            }
            SoundFontSample& sample = m_samples.emplace_back();
            sample.m_length_u32 = end - start;
            // A loop point outside the sample makes the whole sample the loop.
            const bool loopInside = loopStart >= start && loopStart <= end && loopEnd >= start && loopEnd <= end;
            sample.m_loop_start_u32 = loopInside ? loopStart - start : 0;
            sample.m_loop_end_u32 = loopInside ? loopEnd - start : sample.m_length_u32;
            sample.m_rate_u32 = get32(record + 36);
            sample.m_root_pitch_u8 = record[40];
            sample.m_name_str = SampleName(reinterpret_cast<const char*>(record), SampleName::kMaxBytes);
            // The words are there once convertSamples has run.
            sample.m_data_au16 = SampleWords(m_data.converted, m_data.converted.get() + start, sample.m_length_u32);
        }
        if (got < want)
            break; // a file cut meanwhile
        r += got;
    }
    try {
        convertSamples(first);
    } catch (...) {
        m_samples.resize(first); // none listed without its words
        throw;
    }
}

void SoundFont::convertSamples(size_t first)
{
    if (first >= m_samples.size())
        return;
    SampleData& data = m_data;
    uint16_t* const block = data.converted.get();
    // One converted copy of the sample data, shared by every sample listed from it: headers that
    // overlap share their words, so the memory taken follows the file's sample data and not the
    // sum of the headers' lengths. Only the pages that some header covers are converted: which
    // they are is counted per page (+1 where a header's pages begin, -1 after they end), so that
    // the work and the memory follow the pages and the number of headers, never their product.
    const size_t pages = data.page_done.size();
    std::vector<int32_t> starting(pages + 1, 0);
    for (size_t i = first; i < m_samples.size(); ++i) {
        const uint64_t from = uint64_t(m_samples[i].m_data_au16.data() - block);
        ++starting[size_t(from / kPageWords)];
        --starting[size_t((from + m_samples[i].m_length_u32 + kPageWords - 1) / kPageWords)];
    }
    int32_t covering = 0;
    for (size_t p = 0; p < pages; ++p) {
        covering += starting[p];
        starting[p] = covering; // now the number of headers that cover page p
    }
    // The words to convert, in pieces of at most kPiece words: the covered pages not converted yet.
    constexpr uint64_t kPiece = uint64_t(1) << 20;
    std::vector<std::pair<uint64_t, uint64_t>> pieces;
    uint64_t total = 0;
    for (size_t p = 0; p < pages;) {
        if (starting[p] <= 0 || data.page_done[p]) {
            ++p;
            continue;
        }
        size_t q = p;
        while (q < pages && starting[q] > 0 && !data.page_done[q])
            data.page_done[q++] = true;
        const uint64_t end = std::min(uint64_t(q) * kPageWords, data.words);
        for (uint64_t from = uint64_t(p) * kPageWords; from < end; from += kPiece)
            pieces.emplace_back(from, std::min(end, from + kPiece));
        total += end - uint64_t(p) * kPageWords;
        p = q;
    }
    starting = std::vector<int32_t>();

    // Pieces first..last-1; reads of the file go through a scratch buffer of at most kPiece words
    // that stays in the cache.
    auto convertRange = [&](size_t firstPiece, size_t lastPiece) {
        std::vector<int16_t> scratch;
        for (size_t i = firstPiece; i < lastPiece; ++i) {
            const uint64_t from = pieces[i].first;
            const size_t n = size_t(pieces[i].second - from);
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
        return;
    }
    // What a part could not do (memory that cannot be had) is kept and thrown here once every
    // thread has ended: an exception that left a thread would end the program.
    std::vector<std::exception_ptr> failed(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    auto part = [&](size_t slot, size_t firstPiece, size_t lastPiece) {
        try {
            convertRange(firstPiece, lastPiece);
        } catch (...) {
            failed[slot] = std::current_exception();
        }
    };
    size_t firstPiece = 0;
    uint64_t done = 0;
    for (size_t t = 1; t <= threads; ++t) {
        size_t lastPiece = firstPiece;
        while (lastPiece < pieces.size() && (t == threads || done < total * t / threads)) {
            done += pieces[lastPiece].second - pieces[lastPiece].first;
            ++lastPiece;
        }
        try {
            workers.emplace_back(part, t - 1, firstPiece, lastPiece);
        } catch (const std::exception&) {
            part(t - 1, firstPiece, lastPiece); // no thread to be had: this one does the part
        }
        firstPiece = lastPiece;
    }
    for (std::thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& failure : failed)
        if (failure)
            std::rethrow_exception(failure);
}

bool SampleWords::operator==(const SampleWords& other) const
{
    return m_count == other.m_count && std::equal(begin(), end(), other.begin());
}

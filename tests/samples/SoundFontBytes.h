#pragma once
// Builds SoundFont 2 files from bytes for the reader's tests.

#include "WaveBytes.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>

struct SampleHeader {
    std::string name;
    uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, rate = 44100;
    uint8_t pitch = 60;
    uint16_t type = 1;
};

// One 46-byte "shdr" record; the name is cut or zero-padded to 20 bytes.
inline Bytes headerRecord(const SampleHeader& h)
{
    Bytes out(20, 0);
    std::memcpy(out.data(), h.name.data(), std::min<size_t>(20, h.name.size()));
    put32(out, h.start);
    put32(out, h.end);
    put32(out, h.loopStart);
    put32(out, h.loopEnd);
    put32(out, h.rate);
    out.push_back(h.pitch);
    out.push_back(0); // pitch correction
    put16(out, 0); // sample link
    put16(out, h.type);
    return out;
}

// A LIST chunk of the given type holding the sub-chunks, each already built with chunk().
inline Bytes listChunk(const char* type, const std::initializer_list<Bytes>& subChunks, int64_t declaredSize = -1)
{
    Bytes body;
    putTag(body, type);
    for (const Bytes& c : subChunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk("LIST", body, declaredSize);
}

inline Bytes smplChunk(const std::vector<int16_t>& words)
{
    Bytes body;
    for (int16_t w : words)
        put16(body, uint16_t(w));
    return chunk("smpl", body);
}

// "shdr" with the records and the closing terminal record "EOS".
inline Bytes shdrChunk(const std::vector<SampleHeader>& headers)
{
    Bytes body;
    for (const SampleHeader& h : headers) {
        const Bytes r = headerRecord(h);
        body.insert(body.end(), r.begin(), r.end());
    }
    SampleHeader terminal;
    terminal.name = "EOS";
    const Bytes r = headerRecord(terminal);
    body.insert(body.end(), r.begin(), r.end());
    return chunk("shdr", body);
}

inline Bytes riffFile(const char* form, const std::initializer_list<Bytes>& chunks)
{
    Bytes body;
    putTag(body, form);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk("RIFF", body);
}

// INFO, sdta, pdta in that order.
inline Bytes soundFontFile(const std::vector<int16_t>& words, const std::vector<SampleHeader>& headers)
{
    return riffFile("sfbk",
        { listChunk("INFO", { chunk("ifil", { 2, 0, 1, 0 }) }), listChunk("sdta", { smplChunk(words) }),
            listChunk("pdta", { chunk("phdr", Bytes(38, 0)), shdrChunk(headers) }) });
}

// A SoundFont of `count` samples named by `nameOf`, each 50 words of one sine wave of 100 words: a
// long list of names in a small file.
inline Bytes soundFontOfManyNames(size_t count, const std::function<std::string(size_t)>& nameOf)
{
    std::vector<SampleHeader> headers(count);
    for (size_t i = 0; i < count; ++i)
        headers[i] = { nameOf(i), uint32_t(i % 50), uint32_t(i % 50 + 50), 0, 50, 31250, 60, 1 };
    std::vector<int16_t> words(100);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(std::lround(20000 * std::sin(2 * M_PI * double(i) / 25)));
    return soundFontFile(words, headers);
}

// The bytes of a SoundFont up to its sample data: a "smpl" of `smplBytes` bytes follows them, then
// the "pdta" list of `pdtaBytes` bytes. For files whose sample data is written as a hole.
inline Bytes soundFontHead(uint32_t smplBytes, size_t pdtaBytes)
{
    const uint32_t sdtaSize = 4 + 8 + smplBytes;
    Bytes head;
    putTag(head, "RIFF");
    put32(head, 4 + 8 + sdtaSize + uint32_t(pdtaBytes));
    putTag(head, "sfbk");
    putTag(head, "LIST");
    put32(head, sdtaSize);
    putTag(head, "sdta");
    putTag(head, "smpl");
    put32(head, smplBytes);
    return head;
}

// Writes a SoundFont whose "smpl" holds `words` words, all zero, as a hole (a sparse file), with the
// headers after it: sample data of any size at no cost on the disk. True when it was written.
inline bool writeSparseSoundFont(const std::string& path, uint32_t words, const std::vector<SampleHeader>& headers)
{
    const Bytes pdta = listChunk("pdta", { shdrChunk(headers) });
    if (!writeWithZeroTail(path, soundFontHead(words * 2, pdta.size()), uint64_t(words) * 2))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(pdta.data()), std::streamsize(pdta.size()));
    return bool(out.flush());
}

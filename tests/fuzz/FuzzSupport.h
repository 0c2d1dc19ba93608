#pragma once
// What the fuzz targets share: one memory image kept across inputs and put back cheaply before
// each, an in-memory file for the readers that take only a path, a long zero tail after an input
// that costs no memory, a count of the sample words a reader keeps, and the abort that marks a
// broken promise of the code under test as a finding.

#include "instrument/InstrumentMemory.h"
#include "instrument/MidiPorts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A broken promise: the fuzzer keeps the input that led here.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// One InstrumentMemory for every input of a target. A fresh 17 MB image per input would cost more
// than most inputs themselves; instead the image keeps the state it had when `keep` was called,
// and `reset` puts back the records, rows, names, lengths and options (some 60 KB) and the words
// of the slots the last input may have written. Each input then meets the same image, so that a
// finding replays alone.
class ReusedImage {
public:
    ReusedImage()
        : m_memory(new InstrumentMemory(nullptr, nullptr, nullptr))
        , m_kept(new MemoryImage)
    {
        keep();
    }
    InstrumentMemory& memory() { return *m_memory; }
    const MemoryImage& kept() const { return *m_kept; }

    // The image as it stands becomes the state every input starts from.
    void keep() { *m_kept = static_cast<const MemoryImage&>(*m_memory); }

    // Before an input: everything but the slots, and the slots named in `slots` (bit k: slot k)
    // from their first word up to `words`.
    void reset(uint32_t slots, uint32_t words = kSlotWords)
    {
        MemoryImage& m = *m_memory;
        const MemoryImage& k = *m_kept;
        std::memcpy(m.m_sound_ast, k.m_sound_ast, sizeof m.m_sound_ast);
        std::memcpy(m.m_map_ast, k.m_map_ast, sizeof m.m_map_ast);
        std::memcpy(m.m_preset_ast, k.m_preset_ast, sizeof m.m_preset_ast);
        std::memcpy(m.m_soundparam_au8, k.m_soundparam_au8, sizeof m.m_soundparam_au8);
        std::memcpy(m.m_mapparam_au8, k.m_mapparam_au8, sizeof m.m_mapparam_au8);
        std::memcpy(m.m_presetparam_au8, k.m_presetparam_au8, sizeof m.m_presetparam_au8);
        std::memcpy(m.m_sound_name_au8, k.m_sound_name_au8, sizeof m.m_sound_name_au8);
        std::memcpy(m.m_sample_length_words_au32, k.m_sample_length_words_au32, sizeof m.m_sample_length_words_au32);
        std::memcpy(m.m_options_au8, k.m_options_au8, sizeof m.m_options_au8);
        words = words < kSlotWords ? words : kSlotWords;
        for (int slot = 0; slot < kSoundCount; ++slot)
            if (slots & (1u << slot))
                std::memcpy(m.m_sample_au16[slot], k.m_sample_au16[slot], words * sizeof(uint16_t));
    }

private:
    std::unique_ptr<InstrumentMemory> m_memory;
    std::unique_ptr<MemoryImage> m_kept;
};

// A file in memory (no disk), for readers that take only a path: each input replaces its bytes.
class InputFile {
public:
    InputFile()
        : m_fd(::memfd_create("fuzz-input", 0))
    {
        if (m_fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~InputFile() { ::close(m_fd); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The path, holding exactly these bytes, then `tail` zero bytes: a hole, which a read returns
    // as zeros without the file taking memory for it.
    const std::string& write(const uint8_t* data, size_t size, size_t tail = 0)
    {
        if (::ftruncate(m_fd, 0) != 0 || (size && ::pwrite(m_fd, data, size, 0) != ssize_t(size))
            || (tail && ::ftruncate(m_fd, off_t(size + tail)) != 0)) {
            std::perror("input file");
            std::abort();
        }
        return m_path;
    }

private:
    int m_fd;
    std::string m_path;
};

// MIDI ports that open and send without a device and never deliver input on their own.
class QuietPorts : public MidiPorts {
public:
    std::vector<std::string> inputNames() override { return { "in" }; }
    std::vector<std::string> outputNames() override { return { "out" }; }
    bool openInput(unsigned, const std::string&) override { return true; }
    bool openOutput(unsigned, const std::string&) override { return true; }
    void closeInput() override { }
    void closeOutput() override { }
    bool send(const uint8_t*, size_t) override { return true; }
    void setInputHandler(InputHandler) override { }
};

// The zeros after a file in the targets' tail mode: a file copied onto a larger one, or a recorder
// that reserved room it did not fill. Walking them a few bytes at a time, two reads a step, takes
// half a minute and more from disk; a reader that stops where the "RIFF" chunk ends never reads them.
constexpr size_t kZeroTailBytes = size_t(256) << 20;
// Inputs longer than this get no tail in memory (scripts/fuzz.sh gives the targets shorter ones).
constexpr size_t kMaxTailedInput = size_t(16) << 20;

// In tail mode the file's "RIFF" size covers exactly its own bytes, so that the zeros lie after
// the RIFF chunk, where nothing is left to read. (A size that is no help makes the reader walk
// the zeros to the end, in a time that follows them; the seeds' zeros inside the input cover that.)
inline void coverBytes(std::vector<uint8_t>& file)
{
    if (file.size() < 8)
        return;
    const uint32_t size = uint32_t(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + size_t(i)] = uint8_t(size >> (8 * i));
}

// Bytes in memory followed by a long run of zeros, the same file as InputFile writes with a tail.
// One mapping reserved once: the bytes are copied to its front and wiped again by the next call,
// and the pages of the tail are never written, so reading them costs no memory.
class ZeroTailed {
public:
    ZeroTailed(size_t maxBytes, size_t tail)
        : m_capacity(maxBytes + tail)
        , m_tail(tail)
    {
        void* p
            = ::mmap(nullptr, m_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            std::perror("mmap");
            std::abort();
        }
        m_bytes = static_cast<uint8_t*>(p);
    }
    ~ZeroTailed() { ::munmap(m_bytes, m_capacity); }
    ZeroTailed(const ZeroTailed&) = delete;
    ZeroTailed& operator=(const ZeroTailed&) = delete;

    size_t maxBytes() const { return m_capacity - m_tail; }

    // These bytes (at most maxBytes), then the tail: size + the tail's bytes in all.
    const uint8_t* with(const uint8_t* data, size_t size)
    {
        if (size > maxBytes())
            std::abort();
        if (m_used > size)
            std::memset(m_bytes + size, 0, m_used - size);
        if (size)
            std::memcpy(m_bytes, data, size);
        m_used = size;
        return m_bytes;
    }

private:
    uint8_t* m_bytes = nullptr;
    size_t m_capacity;
    size_t m_tail;
    size_t m_used = 0;
};

// Visits the words a list of SoundFont samples holds in memory once each, however many samples
// share them: the union of the samples' word ranges, as runs of consecutive words. Samples whose
// headers overlap may share their words; what they hold apart from each other is what their
// headers cost. Returns the number of words visited.
template <class Samples, class Visit> uint64_t forEachHeldRun(const Samples& samples, Visit visit)
{
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges; // addresses: the samples may hold several blocks
    ranges.reserve(samples.size());
    for (const auto& s : samples)
        if (!s.m_data_au16.empty())
            ranges.emplace_back(uintptr_t(s.m_data_au16.begin()), uintptr_t(s.m_data_au16.end()));
    std::sort(ranges.begin(), ranges.end());
    uint64_t words = 0;
    uintptr_t covered = 0; // the end of the ranges visited so far
    for (const auto& [first, last] : ranges) {
        const uintptr_t from = std::max(first, covered);
        if (last > from) {
            visit(reinterpret_cast<const uint16_t*>(from), reinterpret_cast<const uint16_t*>(last));
            words += (last - from) / sizeof(uint16_t);
        }
        covered = std::max(covered, last);
    }
    return words;
}

template <class Samples> uint64_t heldWords(const Samples& samples)
{
    return forEachHeldRun(samples, [](const uint16_t*, const uint16_t*) {});
}

#pragma once
// What the fuzz targets share: one memory image kept across inputs and put back cheaply before
// each, an in-memory file for the readers that take only a path, and the abort that marks a
// broken promise of the code under test as a finding.

#include "instrument/InstrumentMemory.h"
#include "instrument/MidiPorts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

// A broken promise: the fuzzer keeps the input that led here.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition);                        \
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

    // The path, holding exactly these bytes.
    const std::string& write(const uint8_t* data, size_t size)
    {
        if (::ftruncate(m_fd, 0) != 0 || (size && ::pwrite(m_fd, data, size, 0) != ssize_t(size))) {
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

/*
 * Reads take bytes from a cursor that starts at 0, while writes append at the end, so the same
 * stream can write a block and then read it back. Instances must end in reverse order of creation,
 * because each one restores the g_configFile it found.
 */
#pragma once
// A configuration stream over a byte vector, for tests of the settings blocks. Installs itself
// as g_configFile for its lifetime.

#include "app/ConfigStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

class MemoryConfigStream : public ConfigStream {
public:
    explicit MemoryConfigStream(std::vector<uint8_t> bytes = {})
        : m_bytes(std::move(bytes))
        , m_previous(g_configFile)
    {
        g_configFile = this;
    }
    ~MemoryConfigStream() override { g_configFile = m_previous; }
    MemoryConfigStream(const MemoryConfigStream&) = delete;
    MemoryConfigStream& operator=(const MemoryConfigStream&) = delete;

    bool read(void* data, size_t n) override
    {
        // The subtraction cannot underflow because m_pos only ever grows to at most the size. For
        // example, with 5 bytes and m_pos 3, reading 4 fails and copies nothing. Once a read
        // fails, every later read fails too.
        if (m_failed || m_bytes.size() - m_pos < n) {
            m_failed = true;
            return false;
        }
        std::memcpy(data, m_bytes.data() + m_pos, n);
        m_pos += n;
        return true;
    }
    bool write(const void* data, size_t n) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return true;
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_failed = false;
    ConfigStream* m_previous;
};

#include "instrument/ReceivedPackets.h"

#include "instrument/SysexFrames.h"

#include <algorithm>

void ReceivedPackets::startProcedure()
{
    reset();
    m_numbering = 0;
}

void ReceivedPackets::reset()
{
    m_words = 0;
    m_started = false;
    m_taken.clear();
    m_copies.clear();
    m_failed_last.clear();
    endRunning();
}

void ReceivedPackets::beginReception(uint32_t words)
{
    if (!m_started || words != m_words) {
        reset();
        m_started = true;
        m_words = words;
        const uint32_t packets = (words + frames::kPacketWords - 1) / frames::kPacketWords;
        m_taken.assign(packets, 0);
        m_copies.resize(packets);
    }
    endRunning();
}

bool ReceivedPackets::mayStore(uint32_t position) const { return position >= m_taken.size() || !m_taken[position]; }

bool ReceivedPackets::packet(
    uint32_t position, uint32_t words, bool checksumPassed, bool rebuilt, const uint8_t* frame, size_t size)
{
    if (!m_started)
        return true;
    const uint64_t first = uint64_t(position) * frames::kPacketWords;
    const bool whole = first < m_words && words == std::min<uint64_t>(frames::kPacketWords, m_words - first);
    Seen seen { position, whole, checksumPassed, rebuilt, {} };
    if (!checksumPassed)
        seen.bytes.assign(frame, frame + size);
    m_running.push_back(std::move(seen));
    // Only a number the checksum vouches for tells.
    if (!checksumPassed || size < 6)
        return true;
    const int offset = int((frame[4] - position) & 0x7F);
    if (m_number_offset < 0)
        m_number_offset = offset;
    if (offset != m_number_offset)
        return false;
    // In its place, and so is every packet before it.
    m_in_place = m_running.size();
    return true;
}

void ReceivedPackets::take(const Seen& seen, bool takeFailed)
{
    if (!seen.whole || seen.position >= m_taken.size() || m_taken[seen.position])
        return;
    auto& copies = m_copies[seen.position];
    if (seen.passed || takeFailed || std::find(copies.begin(), copies.end(), seen.bytes) != copies.end()) {
        m_taken[seen.position] = 1;
        std::vector<std::vector<uint8_t>>().swap(copies);
    } else {
        copies.push_back(seen.bytes);
    }
}

ReceivedPackets::Outcome ReceivedPackets::endReception(bool takeFailed)
{
    Outcome out;
    // This reception's packet at each position, to compare with the last whole one.
    std::vector<const Seen*> at(m_taken.size(), nullptr);
    for (const Seen& seen : m_running)
        if (seen.position < at.size())
            at[seen.position] = &seen;
    if (!m_failed_last.empty()) {
        out.repeatsFailures = std::all_of(m_failed_last.begin(), m_failed_last.end(), [&](const Copy& last) {
            const Seen* again = at[last.position];
            return again && !again->passed && !again->rebuilt && again->bytes == last.bytes;
        });
    }
    std::vector<Copy> failed;
    for (const Seen& seen : m_running) {
        if (seen.passed)
            continue;
        ++out.failed;
        if (seen.position < m_taken.size() && !seen.rebuilt)
            failed.push_back({ seen.position, seen.bytes });
    }
    for (const Seen& seen : m_running)
        take(seen, takeFailed);
    m_failed_last = std::move(failed);
    if (m_number_offset >= 0)
        m_numbering = m_number_offset;
    endRunning();
    out.complete = complete();
    return out;
}

void ReceivedPackets::endReceptionEarly(bool takeFailed)
{
    if (m_number_offset == m_numbering)
        for (size_t k = 0; k < m_in_place && k < m_running.size(); ++k)
            take(m_running[k], takeFailed);
    endRunning();
}

void ReceivedPackets::endRunning()
{
    m_running.clear();
    m_in_place = 0;
    m_number_offset = -1;
}

bool ReceivedPackets::complete() const
{
    return m_started && std::all_of(m_taken.begin(), m_taken.end(), [](uint8_t t) { return t != 0; });
}

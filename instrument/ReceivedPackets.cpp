#include "instrument/ReceivedPackets.h"

#include "instrument/SysexFrames.h"

#include <algorithm>
#include <iterator>

void ReceivedPackets::startProcedure()
{
    reset();
    m_numbering = 0;
    m_intact_channel = -1;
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

ReceivedPackets::Arrival ReceivedPackets::packet(
    uint32_t position, uint32_t words, bool passed, int named, const uint8_t* frame, size_t size)
{
    bool judged = true;
    if (named != kIntact) {
        if (named < 0 || named > 0x0F)
            passed = false; // no channel byte at all
        else if (m_intact_channel >= 0)
            passed = named == m_intact_channel;
        else
            judged = false;
    } else if (passed && size >= 7) {
        // Its sum, which covers the channel byte, was checked.
        m_intact_channel = frame[2];
    }
    Arrival arrival;
    arrival.failed = judged && !passed;
    if (!m_started)
        return arrival;
    const uint64_t first = uint64_t(position) * frames::kPacketWords;
    const bool whole = first < m_words && words == std::min<uint64_t>(frames::kPacketWords, m_words - first);
    Seen seen { position, whole, passed, named, judged, size >= 6 ? int(frame[4]) : -1, {} };
    if (!judged || !passed)
        seen.bytes.assign(frame, frame + size);
    m_running.push_back(std::move(seen));
    // Only a number the checksum vouches for tells. A rebuilt packet that waits for its verdict
    // vouches for it once another of the reception names the same channel: damage to the number
    // would have its sum name another.
    const Seen& s = m_running.back();
    const bool vouches = s.judged ? s.passed : ++m_votes[s.named] >= 2;
    if (!vouches || s.number < 0)
        return arrival;
    const int offset = int((uint32_t(s.number) - position) & 0x7F);
    if (m_number_offset < 0)
        m_number_offset = offset;
    if (offset != m_number_offset) {
        arrival.inOrder = false;
        return arrival;
    }
    // In its place, and so is every packet before it.
    m_in_place = m_running.size();
    return arrival;
}

void ReceivedPackets::judgeRebuilt(uint8_t addressed, std::vector<uint8_t>& failedNumbers)
{
    int waiting = 0, rebuilt = 0;
    int votes[16] = {};
    for (const Seen& seen : m_running) {
        rebuilt += seen.rebuilt();
        if (!seen.judged) {
            ++waiting;
            ++votes[seen.named];
        }
    }
    if (waiting == 0)
        return;
    int channel = m_intact_channel;
    if (channel < 0 && rebuilt == 1) {
        channel = addressed;
    } else if (channel < 0) {
        // The channel most of them name, by two at least and by more than any other.
        int most = 0;
        for (int c = 0; c < 16; ++c) {
            if (votes[c] > most) {
                most = votes[c];
                channel = c;
            } else if (votes[c] == most) {
                channel = -1;
            }
        }
        if (most < 2)
            channel = -1;
    }
    for (Seen& seen : m_running) {
        if (seen.judged)
            continue;
        seen.judged = true;
        seen.passed = seen.named == channel;
        if (seen.passed)
            std::vector<uint8_t>().swap(seen.bytes);
        else
            failedNumbers.push_back(uint8_t(seen.number < 0 ? 0 : seen.number));
    }
}

bool ReceivedPackets::placeRunning()
{
    m_in_place = 0;
    m_number_offset = -1;
    for (size_t k = 0; k < m_running.size(); ++k) {
        const Seen& seen = m_running[k];
        if (!seen.passed || seen.number < 0)
            continue;
        const int offset = int((uint32_t(seen.number) - seen.position) & 0x7F);
        if (m_number_offset < 0)
            m_number_offset = offset;
        if (offset != m_number_offset)
            return false;
        m_in_place = k + 1;
    }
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

ReceivedPackets::Outcome ReceivedPackets::endReception(bool takeFailed, uint8_t addressed)
{
    Outcome out;
    judgeRebuilt(addressed, out.rebuiltFailed);
    if (!placeRunning()) {
        // Packets judged only now show a loss that the others did not.
        Outcome early = endReceptionEarly(takeFailed, addressed);
        early.rebuiltFailed = std::move(out.rebuiltFailed);
        early.lostOnTheWay = true;
        return early;
    }
    // This reception's packet at each position, to compare with the last whole one.
    std::vector<const Seen*> at(m_taken.size(), nullptr);
    for (const Seen& seen : m_running)
        if (seen.position < at.size())
            at[seen.position] = &seen;
    if (!m_failed_last.empty()) {
        out.repeatsFailures = std::all_of(m_failed_last.begin(), m_failed_last.end(), [&](const Copy& last) {
            const Seen* again = at[last.position];
            return again && !again->passed && !again->rebuilt() && again->bytes == last.bytes;
        });
    }
    std::vector<Copy> failed;
    for (const Seen& seen : m_running) {
        if (seen.passed)
            continue;
        ++out.failed;
        if (seen.position < m_taken.size() && !seen.rebuilt())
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

ReceivedPackets::Outcome ReceivedPackets::endReceptionEarly(bool takeFailed, uint8_t addressed)
{
    Outcome out;
    judgeRebuilt(addressed, out.rebuiltFailed);
    placeRunning();
    for (const Seen& seen : m_running)
        out.failed += !seen.passed;
    if (m_number_offset == m_numbering)
        for (size_t k = 0; k < m_in_place && k < m_running.size(); ++k)
            take(m_running[k], takeFailed);
    endRunning();
    out.complete = complete();
    return out;
}

void ReceivedPackets::endRunning()
{
    std::fill(std::begin(m_votes), std::end(m_votes), 0);
    m_running.clear();
    m_in_place = 0;
    m_number_offset = -1;
}

bool ReceivedPackets::complete() const
{
    return m_started && std::all_of(m_taken.begin(), m_taken.end(), [](uint8_t t) { return t != 0; });
}

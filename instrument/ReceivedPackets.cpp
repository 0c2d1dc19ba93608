#include "instrument/ReceivedPackets.h"

#include "instrument/SysexFrames.h"

#include <algorithm>
#include <iterator>

void ReceivedPackets::startProcedure()
{
    reset();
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
    m_receiving = true;
}

bool ReceivedPackets::mayStore(uint32_t position) const { return position >= m_taken.size() || !m_taken[position]; }

ReceivedPackets::Arrival ReceivedPackets::packet(
    uint32_t words, bool passed, int named, const uint8_t* frame, size_t size)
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
    if (!m_receiving)
        return arrival;
    Seen seen { words, passed, named, judged, size >= 6 ? int(frame[4]) : -1, {} };
    seen.bytes.assign(frame, frame + size);
    m_running.push_back(std::move(seen));
    if (!judged)
        ++m_votes[named];
    place(m_running.size() - 1);
    const Seen& s = m_running.back();
    const long last = long(m_taken.size()) - 1;
    arrival.inOrder = m_loss == SIZE_MAX;
    arrival.last = s.vouched ? s.place == last : s.due >= last;
    return arrival;
}

bool ReceivedPackets::vouches(const Seen& seen) const
{
    if (seen.bytes.size() < 7)
        return false; // no sum to check
    if (seen.judged)
        return seen.passed;
    return m_votes[seen.named] >= 2;
}

void ReceivedPackets::place(size_t k)
{
    Seen& s = m_running[k];
    s.place = -1;
    s.vouched = vouches(s);
    const long packets = long(m_taken.size());
    // Where the order of arrival puts it: after the last packet placed by its number, and the
    // packets since then whose numbers decide nothing.
    const long due = m_last_place + 1 + long(m_unplaced);
    s.due = due;
    if (s.number < 0) {
        ++m_unplaced;
        return;
    }
    // Numbers count modulo 128: the place they name nearest to where the packet is due.
    long d = (long(s.number) - due) & 0x7F;
    if (d >= 64)
        d -= 128;
    const long p = due + d;
    if (!s.vouched) {
        if (d == 0 && due < packets)
            s.place = due;
        ++m_unplaced;
        return;
    }
    if (p < 0 || p >= packets)
        return; // not this sample's packet
    s.place = p;
    if (p <= m_last_place)
        return; // a place the reception has passed: a second claim on it
    if (p > due && m_loss == SIZE_MAX) {
        // Places it skipped that earlier receptions gave are no loss.
        for (long q = due; q < p; ++q) {
            if (!m_taken[size_t(q)]) {
                m_loss = k;
                break;
            }
        }
    }
    m_last_place = p;
    m_unplaced = 0;
}

void ReceivedPackets::placeAll()
{
    m_last_place = -1;
    m_unplaced = 0;
    m_loss = SIZE_MAX;
    for (size_t k = 0; k < m_running.size(); ++k)
        place(k);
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
        if (!seen.passed)
            failedNumbers.push_back(uint8_t(seen.number < 0 ? 0 : seen.number));
    }
}

void ReceivedPackets::takeRunning(size_t count, bool takeFailed, uint16_t* slot, uint32_t capacity, Outcome& out)
{
    // Claims on each place, two meaning two or more.
    std::vector<uint8_t> vouched(m_taken.size(), 0), failed(m_taken.size(), 0);
    for (size_t k = 0; k < count; ++k) {
        const Seen& s = m_running[k];
        if (s.place < 0)
            continue;
        uint8_t& claims = s.vouched ? vouched[size_t(s.place)] : failed[size_t(s.place)];
        claims = uint8_t(std::min(claims + 1, 2));
    }
    for (size_t k = 0; k < count; ++k) {
        const Seen& s = m_running[k];
        if (s.place < 0)
            continue;
        const size_t p = size_t(s.place);
        const uint64_t first = uint64_t(p) * frames::kPacketWords;
        const bool whole = first < m_words && s.words == std::min<uint64_t>(frames::kPacketWords, m_words - first);
        if (m_taken[p] || !whole)
            continue;
        auto& copies = m_copies[p];
        if (s.vouched) {
            if (vouched[p] != 1) {
                if (std::find(out.claimedTwice.begin(), out.claimedTwice.end(), p) == out.claimedTwice.end())
                    out.claimedTwice.push_back(uint32_t(p));
                continue;
            }
        } else {
            if (vouched[p] != 0 || failed[p] != 1)
                continue;
            if (!takeFailed && std::find(copies.begin(), copies.end(), s.bytes) == copies.end()) {
                copies.push_back(s.bytes);
                continue;
            }
        }
        m_taken[p] = 1;
        std::vector<std::vector<uint8_t>>().swap(copies);
        for (uint32_t i = 0; i < s.words && slot; ++i) {
            if (6 + 2 * size_t(i) >= s.bytes.size() || first + i >= capacity)
                break;
            slot[first + i] = frames::packetWord(s.bytes.data(), i);
        }
    }
}

ReceivedPackets::Outcome ReceivedPackets::endReception(
    bool takeFailed, uint8_t addressed, uint16_t* slot, uint32_t capacity)
{
    Outcome out;
    judgeRebuilt(addressed, out.rebuiltFailed);
    placeAll();
    if (m_loss != SIZE_MAX) {
        // Packets judged only now show a loss that the others did not.
        out.lostOnTheWay = true;
        return takeUpToLoss(std::move(out), takeFailed, slot, capacity);
    }
    if (!m_failed_last.empty()) {
        out.repeatsFailures = std::all_of(m_failed_last.begin(), m_failed_last.end(), [&](const Copy& last) {
            return std::any_of(m_running.begin(), m_running.end(), [&](const Seen& again) {
                return again.place == long(last.position) && !again.passed && !again.rebuilt()
                    && again.bytes == last.bytes;
            });
        });
    }
    std::vector<Copy> failed;
    for (const Seen& seen : m_running) {
        if (seen.passed)
            continue;
        ++out.failed;
        if (seen.place >= 0 && !seen.rebuilt())
            failed.push_back({ uint32_t(seen.place), seen.bytes });
    }
    takeRunning(m_running.size(), takeFailed, slot, capacity, out);
    m_failed_last = std::move(failed);
    endRunning();
    out.complete = complete();
    return out;
}

ReceivedPackets::Outcome ReceivedPackets::endReceptionEarly(
    bool takeFailed, uint8_t addressed, uint16_t* slot, uint32_t capacity)
{
    Outcome out;
    judgeRebuilt(addressed, out.rebuiltFailed);
    placeAll();
    return takeUpToLoss(std::move(out), takeFailed, slot, capacity);
}

ReceivedPackets::Outcome ReceivedPackets::takeUpToLoss(Outcome out, bool takeFailed, uint16_t* slot, uint32_t capacity)
{
    for (const Seen& seen : m_running)
        out.failed += !seen.passed;
    takeRunning(std::min(m_loss, m_running.size()), takeFailed, slot, capacity, out);
    endRunning();
    out.complete = complete();
    return out;
}

void ReceivedPackets::endRunning()
{
    std::fill(std::begin(m_votes), std::end(m_votes), 0);
    m_running.clear();
    m_last_place = -1;
    m_unplaced = 0;
    m_loss = SIZE_MAX;
    m_receiving = false;
}

bool ReceivedPackets::complete() const
{
    return m_started && std::all_of(m_taken.begin(), m_taken.end(), [](uint8_t t) { return t != 0; });
}

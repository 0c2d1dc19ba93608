/*
 * Gathers the data packets of one sample dump across repeated receptions of it. Each reception
 * opens with beginReception, feeds every frame through packet(), which judges it at once against
 * the running sequence, and closes with endReception, which settles the channel of rebuilt frames,
 * goes through the frames again and writes the words of every place that stands into the slot.
 * m_taken and m_copies outlive a reception, so places filled or seen earlier count in later ones,
 * until the length changes or reset is called.
 */
#include "instrument/ReceivedPackets.h"

#include "instrument/SysexFrames.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr uint32_t kNumbers = 128; // packet numbers run 0 to 127, then start again

// Fates that hold a place of the sample; ShowsLoss and the default fate hold none.
bool stands(ReceivedPackets::Fate fate)
{
    using Fate = ReceivedPackets::Fate;
    return fate == Fate::Taken || fate == Fate::AwaitsSecondCopy || fate == Fate::AwaitsChannel;
}
} // namespace

// Unlike reset, this also forgets the channel an intact packet proved, so it is done once per
// procedure.
void ReceivedPackets::startProcedure()
{
    reset();
    m_intact_channel = -1;
}

void ReceivedPackets::reset()
{
    m_words = 0;
    m_packets = 0;
    m_started = false;
    m_taken.clear();
    m_copies.clear();
    m_failed_last.clear();
    endRunning();
}

// The same length as before keeps what earlier receptions took; a new length starts over. The
// count rounds up, so a length one word past a multiple of kPacketWords ends in a one-word packet.
void ReceivedPackets::beginReception(uint32_t words)
{
    if (!m_started || words != m_words) {
        reset();
        m_started = true;
        m_words = words;
        m_packets = (words + frames::kPacketWords - 1) / frames::kPacketWords;
        m_taken.assign(m_packets, 0);
        m_copies.resize(m_packets);
    }
    endRunning();
    m_receiving = true;
}

// Past 128 packets the numbers wrap, so every number from 0 to 127 names some place.
bool ReceivedPackets::namesAPlace(int number) const
{
    return number >= 0 && (m_packets > kNumbers || uint32_t(number) < m_packets);
}

// Only the last place can be shorter than kPacketWords.
uint32_t ReceivedPackets::wordsAt(uint32_t place) const
{
    return std::min<uint32_t>(frames::kPacketWords, m_words - place * frames::kPacketWords);
}

ReceivedPackets::Decision ReceivedPackets::decide(const Seen& seen, bool vouched, Sequence& sequence) const
{
    Decision d;
    const bool due = sequence.due < m_packets && seen.number >= 0 && uint32_t(seen.number) == sequence.due % kNumbers;
    // Once stopped, every later packet shows the loss too. A vouched number that is not the one
    // due but names a place means packets were skipped.
    if (sequence.stopped || seen.packet.afterSilence || (!due && vouched && namesAPlace(seen.number))) {
        sequence.stopped = true;
        d.fate = Fate::ShowsLoss;
        d.claims = vouched;
        return d;
    }
    // An unvouched number off the sequence is set aside without stopping it.
    if (!due)
        return d; // its number is unchecked, or names no place of the sample
    d.words = seen.packet.words;
    if (d.words != wordsAt(sequence.due)) {
        // The dump did not carry the words due here.
        sequence.stopped = true;
        d.fate = Fate::ShowsLoss;
        return d;
    }
    d.place = sequence.due++;
    d.fate = seen.verdict == Verdict::Passed ? Fate::Taken
        : seen.verdict == Verdict::Failed    ? Fate::AwaitsSecondCopy
                                             : Fate::AwaitsChannel;
    return d;
}

ReceivedPackets::Arrival ReceivedPackets::packet(const Packet& packet, const uint8_t* frame, size_t size)
{
    // The packet number is frame[4], and only frames of at least 7 bytes carry one; -1 stands for
    // none.
    Seen seen { packet, Verdict::Passed, size >= 7 ? int(frame[4]) : -1, {} };
    if (!seen.rebuilt()) {
        seen.verdict = packet.passed ? Verdict::Passed : Verdict::Failed;
        if (packet.passed && size >= 7)
            m_intact_channel = frame[2]; // its sum, which covers the channel byte, was checked
    } else if (packet.named < 0 || packet.named > 0x0F) {
        seen.verdict = Verdict::Failed; // no channel byte at all
    } else if (m_intact_channel >= 0) {
        seen.verdict = packet.named == m_intact_channel ? Verdict::Passed : Verdict::Failed;
    } else {
        seen.verdict = Verdict::Awaiting;
    }
    Arrival arrival;
    arrival.failed = seen.verdict == Verdict::Failed;
    // Outside a reception only the failed flag is reported and the frame is not kept.
    if (!m_receiving)
        return arrival;
    if (seen.verdict == Verdict::Awaiting)
        ++m_votes[packet.named];
    // A rebuilt frame whose channel is still open is trusted for the sequence once two frames have
    // named that channel.
    const bool vouched = seen.number >= 0
        && (seen.verdict == Verdict::Passed || (seen.verdict == Verdict::Awaiting && m_votes[packet.named] >= 2));
    arrival.due = m_sequence.due;
    const Decision d = decide(seen, vouched, m_sequence);
    seen.bytes.assign(frame, frame + size);
    m_running.push_back(std::move(seen));
    arrival.fate = d.fate;
    // The sample ends at the packet that takes its last place, whatever its verdict.
    arrival.endsSample = stands(d.fate) && d.place + 1 == m_packets;
    arrival.words = d.words;
    return arrival;
}

void ReceivedPackets::judgeRebuilt(uint8_t addressed, std::vector<uint8_t>& failedNumbers)
{
    int awaiting = 0, rebuilt = 0;
    for (const Seen& seen : m_running) {
        rebuilt += seen.rebuilt();
        awaiting += seen.verdict == Verdict::Awaiting;
    }
    if (awaiting == 0)
        return;
    int channel = m_intact_channel;
    // With one rebuilt frame and no intact channel, the channel the request addressed decides. For
    // votes of 2, 2 and 3 on channels 3, 5 and 7, the loop settles on 7; for 2 and 2 alone it
    // gives -1 and every awaiting frame fails.
    if (channel < 0 && rebuilt == 1) {
        channel = addressed;
    } else if (channel < 0) {
        // The channel most of them name, by two at least and by more than any other.
        int most = 0;
        for (int c = 0; c < 16; ++c) {
            if (m_votes[c] > most) {
                most = m_votes[c];
                channel = c;
            } else if (m_votes[c] == most) {
                channel = -1;
            }
        }
        if (most < 2)
            channel = -1;
    }
    for (Seen& seen : m_running) {
        if (seen.verdict != Verdict::Awaiting)
            continue;
        seen.verdict = seen.packet.named == channel ? Verdict::Passed : Verdict::Failed;
        if (seen.verdict == Verdict::Failed)
            failedNumbers.push_back(uint8_t(seen.number < 0 ? 0 : seen.number));
    }
}

ReceivedPackets::Outcome ReceivedPackets::endReception(
    bool reachedEnd, bool takeFailed, uint8_t addressed, uint16_t* slot, uint32_t capacity)
{
    Outcome out;
    judgeRebuilt(addressed, out.rebuiltFailed);

    // Gone through again with every verdict known: what stands where, and which places a later
    // packet's number named.
    Sequence sequence;
    std::vector<Decision> decisions;
    decisions.reserve(m_running.size());
    std::vector<uint8_t> filled(m_packets, 0), claimed(m_packets, 0);
    for (const Seen& seen : m_running) {
        out.failed += seen.verdict == Verdict::Failed;
        // Replayed with only Passed frames vouched, so the decisions may differ from those
        // packet() made on the way.
        const Decision d = decide(seen, seen.number >= 0 && seen.verdict == Verdict::Passed, sequence);
        decisions.push_back(d);
        if (stands(d.fate))
            filled[d.place] = 1;
        // A place counts as claimed twice when a later vouched number names it after a frame
        // already stood there; no frame for a claimed place is written.
        if (d.claims && namesAPlace(seen.number)) {
            for (uint32_t q = uint32_t(seen.number); q < m_packets; q += kNumbers)
                claimed[q] = uint8_t(claimed[q] | filled[q]);
        }
    }
    out.lostOnTheWay = reachedEnd && sequence.stopped;
    for (uint32_t q = 0; q < m_packets; ++q)
        if (claimed[q])
            out.claimedTwice.push_back(q);

    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> failedNow;
    for (size_t k = 0; k < m_running.size(); ++k) {
        const Decision& d = decisions[k];
        Seen& seen = m_running[k];
        if (!stands(d.fate) || claimed[d.place])
            continue;
        const uint32_t p = d.place;
        // Failed intact copies are kept by place and bytes for comparison with the next full
        // reception.
        if (d.fate == Fate::AwaitsSecondCopy && !seen.rebuilt())
            failedNow.emplace_back(p, seen.bytes);
        if (m_taken[p])
            continue; // a taken place keeps its words
        auto& copies = m_copies[p];
        // A failed or unconfirmed frame is only stored the first time; when the same bytes come
        // again, the second copy is taken.
        if (d.fate != Fate::Taken && !takeFailed
            && std::find(copies.begin(), copies.end(), seen.bytes) == copies.end()) {
            copies.push_back(seen.bytes);
            continue;
        }
        m_taken[p] = 1;
        std::vector<std::vector<uint8_t>>().swap(copies);
        const uint64_t first = uint64_t(p) * frames::kPacketWords;
        // Stops at the end of the frame's bytes or of the slot's capacity; with no slot nothing is
        // written, though the place still counts as taken.
        for (uint32_t i = 0; i < d.words && slot; ++i) {
            if (6 + 2 * size_t(i) >= seen.bytes.size() || first + i >= capacity)
                break;
            slot[first + i] = frames::packetWord(seen.bytes.data(), i);
        }
    }
    // Only a reception that reached the end without loss is compared: repeatsFailures holds when
    // every failure of the last such reception came back with the same bytes at the same place.
    if (reachedEnd && !out.lostOnTheWay) {
        if (!m_failed_last.empty())
            out.repeatsFailures = std::all_of(m_failed_last.begin(), m_failed_last.end(), [&](const auto& last) {
                return std::find(failedNow.begin(), failedNow.end(), last) != failedNow.end();
            });
        m_failed_last = std::move(failedNow);
    }
    endRunning();
    out.complete = complete();
    return out;
}

void ReceivedPackets::endRunning()
{
    std::fill(std::begin(m_votes), std::end(m_votes), 0);
    m_running.clear();
    m_sequence = Sequence {};
    m_receiving = false;
}

bool ReceivedPackets::complete() const
{
    // With zero places, a started reception counts as complete.
    return m_started && std::all_of(m_taken.begin(), m_taken.end(), [](uint8_t t) { return t != 0; });
}

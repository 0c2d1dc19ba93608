#pragma once
// What has been received of one sample, packet by packet, over its receptions. A packet whose
// checksum passed is taken. One that failed is taken when a later reception gives it again byte
// for byte: damage on a line is random, while an instrument that forms its sum another way sends
// the same bytes every time. The sample is complete once every packet is taken.
//
// A packet lost on the way moves every later packet of its reception to the wrong place. So a
// reception counts whole only when it reached the sample's end with the words it should have;
// one that ended early counts up to its last packet whose number shows it in its place.

#include <cstddef>
#include <cstdint>
#include <vector>

class ReceivedPackets {
public:
    // A new procedure: as reset(), and the instrument's packet numbering is taken to start at 0
    // again (a sample dump numbers its first packet 0) until a whole reception shows otherwise.
    void startProcedure();
    // A new sample: nothing taken, no failed copies.
    void reset();
    // A reception of a sample of `words` words begins. A length other than the last one starts
    // the sample anew.
    void beginReception(uint32_t words);
    // Words at this position may be stored: its packet is not yet taken.
    bool mayStore(uint32_t position) const;

    // A packet the receiver rebuilt lost its channel byte, but its checksum still covers it: XOR-ed
    // with the rest, the sum names the channel byte the instrument sent. It passes when that is the
    // instrument's channel: the one its intact packets carry, else the one the rebuilt packets of
    // its reception agree on (a damaged one names another); a packet alone in its reception has
    // only the channel the program addresses to go by. Until an intact packet has shown the
    // channel, rebuilt packets are judged when their reception ends.
    static constexpr int kIntact = -1;
    struct Arrival {
        bool inOrder = true; // false: its number shows that a packet before it was lost
        bool failed = false; // its checksum failed (a rebuilt packet judged later counts as not failed yet)
    };
    // A packet of the running reception at packet position `position`; the frame's bytes are kept
    // when its checksum failed, to compare with later receptions. Packets count up by one, so in a
    // reception without loss the number (byte 4) minus the position stays the same.
    // `words`: the words it carries; a packet with fewer than its place holds is never taken.
    // `passed`: the checksum of an intact packet. `named`: for a rebuilt packet the channel byte
    // its sum names, kIntact for an intact one.
    Arrival packet(uint32_t position, uint32_t words, bool passed, int named, const uint8_t* frame, size_t size);

    struct Outcome {
        bool complete = false; // every packet of the sample is taken
        int failed = 0; // packets of this reception whose checksum failed
        // This reception gave every failed packet of the last whole one again, byte for byte;
        // packets that were rebuilt in either reception do not count.
        bool repeatsFailures = false;
        // The numbers of this reception's rebuilt packets that failed when it ended.
        std::vector<uint8_t> rebuiltFailed;
        // Judged at its end, the reception's numbering shows a packet lost on the way: its packets
        // counted only up to the loss.
        bool lostOnTheWay = false;
    };
    // The reception reached the sample's end: all its packets count, if they stand in order. With
    // `takeFailed` failed packets are taken as they come (an instrument known to form its sum
    // another way). `addressed`: the channel byte the program addresses.
    Outcome endReception(bool takeFailed, uint8_t addressed);
    // The reception ended early: its packets count up to the last one known to be in its place,
    // when its numbering is the instrument's (if its first packets were lost, none is in place).
    Outcome endReceptionEarly(bool takeFailed, uint8_t addressed);

    bool complete() const;
    uint32_t packetCount() const { return uint32_t(m_taken.size()); }

private:
    struct Copy {
        uint32_t position;
        std::vector<uint8_t> bytes;
    };
    struct Seen {
        uint32_t position;
        bool whole; // carries every word of its place
        bool passed;
        int named; // the channel byte a rebuilt packet's sum names; kIntact
        bool judged; // a rebuilt packet may wait for the end of its reception
        int number; // byte 4, -1 for a frame too short to hold one
        std::vector<uint8_t> bytes; // packets that failed or may fail
        bool rebuilt() const { return named != kIntact; }
    };
    void take(const Seen& seen, bool takeFailed);
    // Judges the rebuilt packets that waited for the end of the reception.
    void judgeRebuilt(uint8_t addressed, std::vector<uint8_t>& failedNumbers);
    // Which of the running reception's packets stand in their place, by the numbers that passed;
    // false when a packet's number shows a loss before it.
    bool placeRunning();
    void endRunning();

    uint32_t m_words = 0;
    bool m_started = false;
    std::vector<uint8_t> m_taken; // per packet position
    // Per packet position not yet taken: its failed copies from earlier receptions.
    std::vector<std::vector<std::vector<uint8_t>>> m_copies;
    std::vector<Copy> m_failed_last; // the failed packets of the last whole reception, none rebuilt
    std::vector<Seen> m_running; // the running reception's packets, in order
    size_t m_in_place = 0; // m_running's first packets known to stand in their place
    int m_number_offset = -1; // the running reception's packet number minus position, -1: none yet
    int m_votes[16] = {}; // the running reception's rebuilt packets waiting for their verdict, by channel
    int m_numbering = 0; // the number of the first packet of a sample, as a whole reception showed
    int m_intact_channel = -1; // the channel byte of the procedure's intact packets, -1: none yet
};

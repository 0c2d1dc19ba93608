#pragma once
// What has been received of one sample, packet by packet, over its receptions. A packet whose
// checksum passed is taken. One that failed is taken when a later reception gives it again byte
// for byte: damage on a line is random, while an instrument that forms its sum another way sends
// the same bytes every time. The sample is complete once every packet is taken.
//
// A packet's place in the sample is what its number says: a dump numbers its first packet 0 and
// counts on by one, from 127 back to 0. Only a number its checksum vouches for decides a place, so
// a frame of another sender or a packet lost on the way never moves the others. A packet whose sum
// failed stands only where its number and its order of arrival agree. Two packets of one
// reception that claim the same place (one of them is not this dump's) are neither taken from it.
// The words of a packet go into the slot when it is taken, never before.

#include <cstddef>
#include <cstdint>
#include <vector>

class ReceivedPackets {
public:
    // A new procedure: as reset(), and nothing is known of the instrument's channel.
    void startProcedure();
    // A new sample: nothing taken, no failed copies.
    void reset();
    // A reception of a sample of `words` words begins. A length other than the last one starts
    // the sample anew.
    void beginReception(uint32_t words);
    // A reception runs: its packets are placed by their numbers and stored when they are taken.
    bool receiving() const { return m_receiving; }
    // Words at this position may be stored: its packet is not yet taken.
    bool mayStore(uint32_t position) const;

    // A packet the receiver rebuilt lost its channel byte, but its checksum still covers it: XOR-ed
    // with the rest, the sum names the channel byte the instrument sent. It passes when that is the
    // instrument's channel: the one its intact packets carry, else the one the rebuilt packets of
    // its reception agree on (a damaged one names another); a packet alone in its reception has
    // only the channel the program addresses to go by. Until an intact packet has shown the
    // channel, rebuilt packets are judged when their reception ends. Meanwhile a second one that
    // names the same channel vouches for its number, as damage to a number would have its sum name
    // another; the first stands where its order of arrival puts it, so a packet lost between them
    // is seen at once.
    static constexpr int kIntact = -1;
    struct Arrival {
        bool inOrder = true; // false: a number shows that a packet before it was lost
        bool failed = false; // its checksum failed (a rebuilt packet judged later counts as not failed yet)
        bool last = false; // it stands at the sample's last place: the reception has reached its end
    };
    // A packet of the running reception; its frame's bytes are kept until the reception ends.
    // `words`: the words it carries; a packet with fewer than its place holds is never taken.
    // `passed`: the checksum of an intact packet. `named`: for a rebuilt packet the channel byte
    // its sum names, kIntact for an intact one.
    Arrival packet(uint32_t words, bool passed, int named, const uint8_t* frame, size_t size);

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
        // Places two packets of the reception claimed, their checksums passing: neither was taken.
        std::vector<uint32_t> claimedTwice;
    };
    // The reception reached the sample's end. With `takeFailed` failed packets are taken as they
    // come (an instrument known to form its sum another way). `addressed`: the channel byte the
    // program addresses. The words of the packets taken go into `slot` (capacity words; none
    // without a slot).
    Outcome endReception(bool takeFailed, uint8_t addressed, uint16_t* slot, uint32_t capacity);
    // The reception ended early: its packets count up to the first one whose number shows a loss.
    Outcome endReceptionEarly(bool takeFailed, uint8_t addressed, uint16_t* slot, uint32_t capacity);

    bool complete() const;
    uint32_t packetCount() const { return uint32_t(m_taken.size()); }

private:
    struct Copy {
        uint32_t position;
        std::vector<uint8_t> bytes;
    };
    struct Seen {
        uint32_t words;
        bool passed;
        int named; // the channel byte a rebuilt packet's sum names; kIntact
        bool judged; // a rebuilt packet may wait for the end of its reception
        int number; // byte 4, -1 for a frame too short to hold one
        std::vector<uint8_t> bytes; // the frame
        long place = -1; // its place in the sample, -1: none
        long due = 0; // where its order of arrival put it
        bool vouched = false; // its number decided its place
        bool rebuilt() const { return named != kIntact; }
    };
    bool vouches(const Seen& seen) const;
    // Places the running reception's packet k after those before it.
    void place(size_t k);
    // Places the running reception's packets anew, with the verdicts given at its end.
    void placeAll();
    // Judges the rebuilt packets that waited for the end of the reception.
    void judgeRebuilt(uint8_t addressed, std::vector<uint8_t>& failedNumbers);
    // Takes what the running reception's first `count` packets give; notes the places claimed twice.
    void takeRunning(size_t count, bool takeFailed, uint16_t* slot, uint32_t capacity, Outcome& out);
    // The end of a reception whose packets count up to the first loss (all when none), its
    // packets judged and placed.
    Outcome takeUpToLoss(Outcome out, bool takeFailed, uint16_t* slot, uint32_t capacity);
    void endRunning();

    uint32_t m_words = 0;
    bool m_started = false;
    bool m_receiving = false;
    std::vector<uint8_t> m_taken; // per packet position
    // Per packet position not yet taken: its failed copies from earlier receptions.
    std::vector<std::vector<std::vector<uint8_t>>> m_copies;
    std::vector<Copy> m_failed_last; // the failed packets of the last whole reception, none rebuilt
    std::vector<Seen> m_running; // the running reception's packets, in order of arrival
    long m_last_place = -1; // the place of the last packet that moved the reception on
    uint32_t m_unplaced = 0; // packets since then whose numbers decide nothing
    size_t m_loss = SIZE_MAX; // the first packet whose number showed a loss before it
    int m_votes[16] = {}; // the running reception's rebuilt packets waiting for their verdict, by channel
    int m_intact_channel = -1; // the channel byte of the procedure's intact packets, -1: none yet
};

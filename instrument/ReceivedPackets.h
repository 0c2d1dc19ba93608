#pragma once
// What has been received of one sample, packet by packet, over its receptions.
//
// A dump numbers its first packet 0 and counts on by one, from 127 back to 0. A packet is taken
// only where the dump's own sequence puts it: its number is the one due. Only a number that its
// checksum vouches for can say otherwise:
// - a checked number that names no place of the sample is another dump's, and is passed over;
// - any other checked number that is not the one due (ahead, behind, or a place an earlier
//   reception filled) shows a loss or a stray. Nothing more is taken from that reception, and the
//   places of this reception that its number names are not taken either: either of the two
//   packets may be the stray;
// - a packet after a silence in which the numbers could have come round shows a loss, whatever
//   its number says.
// A packet whose checksum failed decides nothing: it stands where its number is the one due, and
// is passed over elsewhere. A packet short of the words its place holds ends what the dump gave.
//
// A standing packet whose checksum passed is taken. One that failed is taken when a later
// reception gives it again byte for byte: damage on a line is random, while an instrument that
// forms its sum another way sends the same bytes every time. Its words go into the slot when it is
// taken, and a taken place keeps them. The sample is complete once every place is taken.
//
// A packet that the receiver rebuilt lost its channel byte, but its checksum still covers it:
// XOR-ed with the rest, the sum names the channel byte the instrument sent. It passes when that is
// the instrument's channel: the one its intact packets carry, else the one the rebuilt packets of
// its reception agree on (a damaged one names another); a packet alone in its reception has only
// the channel the program addresses to go by. Until an intact packet has shown the channel,
// rebuilt packets are judged when their reception ends; meanwhile one vouches for its number once
// another of its reception names the same channel, as damage to a number would have its sum name
// another. At its end the reception is gone through again with every verdict known.

#include <cstddef>
#include <cstdint>
#include <vector>

class ReceivedPackets {
public:
    static constexpr int kIntact = -1;

    // What the receiver knows of an arriving packet.
    struct Packet {
        uint32_t words = 0; // the words it carries
        bool passed = true; // an intact packet: its checksum passed
        int named = kIntact; // a rebuilt packet: the channel byte its checksum names
        bool afterSilence = false; // it came after a silence in which the numbers could have come round
    };

    // What becomes of an arriving packet.
    enum class Fate {
        Taken, // its checked number is the one due: its words are taken
        AwaitsSecondCopy, // its checksum failed where its number is the one due
        AwaitsChannel, // rebuilt, its number the one due: judged by the channel its sum names
        NotThisDump, // it stands nowhere in the dump's sequence, and says nothing against it
        ShowsLoss, // a loss or a stray: nothing more is taken from this reception
    };
    struct Arrival {
        Fate fate = Fate::NotThisDump;
        bool failed = false; // its checksum failed (a rebuilt packet awaiting its channel has no verdict yet)
        bool endsSample = false; // it stands at the sample's last place
        uint32_t words = 0; // the words it brings in the dump's sequence, 0 when it stands nowhere
        uint32_t due = 0; // the place the dump's sequence had reached when it came
    };

    // A new procedure: as reset(), and nothing is known of the instrument's channel.
    void startProcedure();
    // A new sample: nothing taken, no failed copies.
    void reset();
    // A reception of a sample of `words` words begins. A length other than the last one starts the
    // sample anew.
    void beginReception(uint32_t words);
    // A packet of the running reception; `frame` (F0 at 0, its F7 last) is kept until it ends.
    Arrival packet(const Packet& packet, const uint8_t* frame, size_t size);

    struct Outcome {
        bool complete = false; // every place of the sample is taken
        int failed = 0; // packets of this reception whose checksum failed
        // This reception gave every failed packet of the last whole one again, byte for byte;
        // packets that were rebuilt in either reception do not count.
        bool repeatsFailures = false;
        // The numbers of this reception's rebuilt packets that failed when it ended.
        std::vector<uint8_t> rebuiltFailed;
        // Gone through with every verdict known, the reception shows a loss it did not show as it
        // came: its packets count up to the loss.
        bool lostOnTheWay = false;
        // Places of this reception that a later packet's checked number named: neither was taken.
        std::vector<uint32_t> claimedTwice;
    };
    // The reception ends: `reachedEnd` when a packet stood at the sample's last place, else it was
    // cut short. With `takeFailed` failed packets are taken as they come (an instrument known to
    // form its sum another way). `addressed`: the channel byte the program addresses. The words of
    // the packets taken go into `slot` (capacity words; none without a slot).
    Outcome endReception(bool reachedEnd, bool takeFailed, uint8_t addressed, uint16_t* slot, uint32_t capacity);

    bool complete() const;

private:
    enum class Verdict : uint8_t { Passed, Failed, Awaiting };
    struct Seen {
        Packet packet;
        Verdict verdict;
        int number; // byte 4, -1 for a frame too short to carry a number and a sum
        std::vector<uint8_t> bytes; // the frame
        bool rebuilt() const { return packet.named != kIntact; }
    };
    // The dump's sequence as a reception goes through it.
    struct Sequence {
        uint32_t due = 0; // the place the next packet of the dump takes
        bool stopped = false; // a loss or a stray showed: nothing more is taken
    };
    struct Decision {
        Fate fate = Fate::NotThisDump;
        uint32_t place = 0; // where it stands (Taken, AwaitsSecondCopy, AwaitsChannel)
        uint32_t words = 0; // what it brings in sequence
        bool claims = false; // its checked number names places that are not its own
    };
    // The one place that decides what becomes of a packet, given the sequence before it; moves the
    // sequence on. `vouched`: its number is checked.
    Decision decide(const Seen& seen, bool vouched, Sequence& sequence) const;
    bool namesAPlace(int number) const;
    uint32_t wordsAt(uint32_t place) const;
    // Judges the rebuilt packets that waited for the end of the reception.
    void judgeRebuilt(uint8_t addressed, std::vector<uint8_t>& failedNumbers);
    void endRunning();

    uint32_t m_words = 0;
    uint32_t m_packets = 0;
    bool m_started = false;
    bool m_receiving = false; // a reception runs: its packets are kept
    std::vector<uint8_t> m_taken; // per place
    // Per place not yet taken: its failed copies from earlier receptions.
    std::vector<std::vector<std::vector<uint8_t>>> m_copies;
    // The failed packets of the last whole reception, none rebuilt: place and bytes.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> m_failed_last;
    std::vector<Seen> m_running; // the running reception's packets, in order of arrival
    Sequence m_sequence; // of the running reception, as its packets came
    int m_votes[16] = {}; // the running reception's rebuilt packets awaiting their verdict, by channel
    int m_intact_channel = -1; // the channel byte of the procedure's intact packets, -1: none yet
};

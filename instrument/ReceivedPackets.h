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
    // A packet of the running reception at packet position `position`; the frame's bytes are kept
    // when its checksum failed, to compare with later receptions. False when its number (byte 4)
    // shows that a packet before it was lost: packets count up by one, so in a reception without
    // loss the number minus the position stays the same.
    // `words`: the words it carries; a packet with fewer than its place holds is never taken.
    // `rebuilt`: the receiver rebuilt it from a damaged frame.
    bool packet(
        uint32_t position, uint32_t words, bool checksumPassed, bool rebuilt, const uint8_t* frame, size_t size);

    struct Outcome {
        bool complete = false; // every packet of the sample is taken
        int failed = 0; // packets of this reception whose checksum failed
        // This reception gave every failed packet of the last whole one again, byte for byte;
        // packets that were rebuilt in either reception do not count.
        bool repeatsFailures = false;
    };
    // The reception reached the sample's end in order: all its packets count. With `takeFailed`
    // failed packets are taken as they come (an instrument known to form its sum another way).
    Outcome endReception(bool takeFailed);
    // The reception ended early: its packets count up to the last one known to be in its place,
    // when its numbering is the instrument's (if its first packets were lost, none is in place).
    void endReceptionEarly(bool takeFailed);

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
        bool rebuilt;
        std::vector<uint8_t> bytes; // failed packets only
    };
    void take(const Seen& seen, bool takeFailed);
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
    int m_numbering = 0; // the number of the first packet of a sample, as a whole reception showed
};

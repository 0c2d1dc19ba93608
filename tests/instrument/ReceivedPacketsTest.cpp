// Which packets of a sample are taken over its receptions.

#include "instrument/ReceivedPackets.h"

#include "instrument/SysexFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The positions whose words may still be stored: their packets are not taken.
std::vector<uint32_t> storable(const ReceivedPackets& r)
{
    std::vector<uint32_t> positions;
    for (uint32_t k = 0; k < r.packetCount(); ++k)
        if (r.mayStore(k))
            positions.push_back(k);
    return positions;
}

struct Case {
    const char* name;
    uint32_t words;
    // A letter per packet: 'p' passed, 'a'/'b'/'c' failed with those bytes (the same letter, the
    // same bytes), '-' not received. 'A'/'B'/... rebuilt by the receiver, with the bytes of 'a'/'b'
    // and a sum that names channel byte 9, or the digit that follows it ('*': no channel byte).
    // Packets are numbered from 0 by position; a leading digit numbers them from that digit, '+'
    // skips a number (a packet lost before the next one).
    // '!' at the end: the reception ended early. "/": a new procedure begins.
    std::vector<std::string> receptions;
    bool complete; // after the last
    std::vector<bool> repeats; // repeatsFailures of each whole reception
    std::vector<uint32_t> storable; // positions whose words may still be stored at the end
    uint8_t intactChannel = 0; // the channel byte of the intact packets; the program addresses 0
};

TEST(ReceivedPackets, PacketsAreTakenWhenTheyPassOrComeAgainUnchanged)
{
    const Case cases[] = {
        { "clean", 180, { "ppp" }, true, { false }, {} },
        { "damage mended by the next reception", 180, { "pap", "pbp" }, false, { false, false }, { 1 } },
        { "damage passes the next time", 180, { "pap", "ppp" }, true, { false, false }, {} },
        { "the same failed bytes twice: another sum", 180, { "aab", "aab" }, true, { false, true }, {} },
        { "the same bytes as two receptions before", 180, { "pap", "pbp", "pap" }, true, { false, false, false }, {} },
        { "one of two failures repeated", 120, { "ab", "ac" }, false, { false, false }, { 1 } },
        { "one word, one packet", 1, { "a", "a" }, true, { false, true }, {} },
        { "a failed packet past the sample's end does not count", 61, { "ppa" }, true, { false }, {} },
        // Receptions that ended early count up to their last packet known to be in its place.
        { "ended early, in order", 180, { "pap!" }, false, {}, { 1 } },
        { "ended early after a failed packet", 180, { "pa!" }, false, {}, { 1, 2 } },
        { "a lost packet", 180, { "p+pp!" }, false, {}, { 1, 2 } },
        { "the first packet lost", 180, { "+pp!", "pap" }, false, { false }, { 1 } },
        { "an early one between does not change what repeats", 120, { "ap", "pp!", "ap" }, true, { false, true }, {} },
        { "early ends mend each other", 180, { "pa!", "ppa!", "ppp!" }, true, {}, {} },
        // A dump numbers its first packet 0: numbers from 5 name no place in a sample of three.
        { "numbered from 5, early", 180, { "5pp!" }, false, {}, { 0, 1, 2 } },
        { "numbered from 5", 180, { "5pap", "5pp!" }, false, { false }, { 0, 1, 2 } },
        // A rebuilt packet given twice the same is taken, but tells nothing of the instrument's sum.
        { "one rebuilt packet, the same twice", 1, { "A", "A" }, true, { false, false }, {} },
        { "rebuilt packets, the same twice", 120, { "A9B8", "A9B8" }, true, { false, false }, {} },
        { "an intact failure repeated beside a rebuilt one", 120, { "aA", "aB" }, false, { false, true }, { 1 } },
        { "an intact failure, then the same bytes rebuilt", 60, { "a", "A" }, true, { false, false }, {} },
        // The channel a rebuilt packet's sum names: the intact packets', else the one the rebuilt
        // packets of the reception agree on, else, alone, the one the program addresses.
        { "rebuilt packets that agree", 180, { "A5B5C5" }, true, { false }, {} },
        { "one that names the program's channel among those that agree", 180, { "A5B0C5" }, false, { false }, { 1 } },
        { "two that disagree", 120, { "A5B6" }, false, { false }, { 0, 1 } },
        { "a tie", 240, { "A5B5C6D6" }, false, { false }, { 0, 1, 2, 3 } },
        { "one that names a channel beside one that names none", 120, { "A7B*" }, false, { false }, { 0, 1 } },
        { "not a channel byte", 180, { "A5B5C*" }, false, { false }, { 2 } },
        { "alone, on the program's channel", 60, { "A0" }, true, { false }, {} },
        { "alone, on another channel", 60, { "A5" }, false, { false }, { 0 } },
        { "intact packets show the channel", 180, { "pA5B0" }, false, { false }, { 2 }, 5 },
        { "an intact packet later in the reception shows it", 120, { "A0p" }, false, { false }, { 0 }, 5 },
        { "the intact channel holds for later receptions", 120, { "pa", "pB5" }, true, { false, false }, {}, 5 },
        { "the intact channel is forgotten at a new procedure", 60, { "p", "/", "A0" }, true, { false, false }, {}, 5 },
        { "agreeing, ended early", 180, { "A5B5!" }, false, {}, { 2 } },
        // Judged at the end, their numbers show a packet lost between them: they count up to it.
        { "agreeing, a packet lost between them", 180, { "A5+B5C5" }, false, { false }, { 1, 2 } },
    };
    for (const Case& c : cases) {
        ReceivedPackets r;
        r.startProcedure();
        std::vector<bool> repeats;
        ReceivedPackets::Outcome out;
        for (const std::string& reception : c.receptions) {
            if (reception == "/") {
                r.startProcedure();
                continue;
            }
            r.beginReception(c.words);
            uint32_t position = 0;
            int number = 0;
            for (size_t k = 0; k < reception.size(); ++k) {
                const char p = reception[k];
                if (p >= '0' && p <= '9') {
                    number = p - '0';
                    continue;
                }
                if (p == '+') {
                    ++number;
                    continue;
                }
                if (p == '!')
                    break;
                if (p != '-') {
                    const bool rebuilt = p >= 'A' && p <= 'Z';
                    int named = ReceivedPackets::kIntact;
                    if (rebuilt) {
                        const char next = k + 1 < reception.size() ? reception[k + 1] : ' ';
                        named = next == '*' ? 0x55 : next >= '0' && next <= '9' ? next - '0' : 9;
                        k += next == '*' || (next >= '0' && next <= '9');
                    }
                    const uint8_t letter = uint8_t(rebuilt ? p - 'A' + 'a' : p);
                    const uint8_t channel = rebuilt ? 0 : c.intactChannel;
                    const uint8_t frame[8]
                        = { 0xF0, 0x7E, channel, 0x02, uint8_t((number + position) & 0x7F), letter, 0x00, 0xF7 };
                    const uint32_t words = std::min<uint32_t>(60, c.words - std::min(c.words, position * 60));
                    r.packet(words, p == 'p', named, frame, sizeof frame);
                }
                ++position;
            }
            if (reception.back() == '!') {
                r.endReceptionEarly(false, 0, nullptr, 0);
                continue;
            }
            out = r.endReception(false, 0, nullptr, 0);
            repeats.push_back(out.repeatsFailures);
        }
        EXPECT_EQ(r.complete(), c.complete) << c.name;
        EXPECT_EQ(repeats, c.repeats) << c.name;
        EXPECT_EQ(storable(r), c.storable) << c.name;
    }
}

TEST(ReceivedPackets, APacketOfFewerWordsThanItsPlaceIsNeverTaken)
{
    const uint8_t frame[8] = { 0xF0, 0x7E, 0x00, 0x02, 0x00, 0x01, 0x00, 0xF7 };
    ReceivedPackets r;
    r.startProcedure();
    r.beginReception(100);
    EXPECT_TRUE(r.packet(40, true, ReceivedPackets::kIntact, frame, sizeof frame).inOrder); // ended short
    r.endReceptionEarly(false, 0, nullptr, 0);
    EXPECT_TRUE(r.mayStore(0));
    r.beginReception(100);
    EXPECT_TRUE(r.packet(60, true, ReceivedPackets::kIntact, frame, sizeof frame).inOrder);
    uint8_t second[8] = { 0xF0, 0x7E, 0x00, 0x02, 0x01, 0x01, 0x00, 0xF7 };
    EXPECT_TRUE(r.packet(40, true, ReceivedPackets::kIntact, second, sizeof second).inOrder); // holds 40
    EXPECT_TRUE(r.endReception(false, 0, nullptr, 0).complete);
}

// Once intact packets have shown the channel, a rebuilt packet is judged as it comes: one that
// passes vouches for its number, so a loss before it is seen at once.
TEST(ReceivedPackets, ARebuiltPacketOnAKnownChannelIsJudgedAtOnce)
{
    const uint8_t intact[8] = { 0xF0, 0x7E, 0x05, 0x02, 0x00, 0x01, 0x00, 0xF7 };
    const uint8_t rebuilt[8] = { 0xF0, 0x7E, 0x00, 0x02, 0x02, 0x01, 0x00, 0xF7 }; // packet 1 was lost
    for (const int named : { 4, 5 }) {
        ReceivedPackets r;
        r.startProcedure();
        r.beginReception(180);
        EXPECT_TRUE(r.packet(60, true, ReceivedPackets::kIntact, intact, sizeof intact).inOrder);
        const ReceivedPackets::Arrival arrival = r.packet(60, true, named, rebuilt, sizeof rebuilt);
        EXPECT_EQ(arrival.failed, named != 5) << named;
        // A number its sum does not vouch for tells nothing.
        EXPECT_EQ(arrival.inOrder, named != 5) << named;
    }
}

// Before any intact packet, rebuilt packets wait for their verdict. Two of a reception that name
// the same channel vouch for both their numbers, so a loss between them or before the next one is
// seen as it comes; a packet alone in its reception vouches for nothing, whatever came before.
TEST(ReceivedPackets, RebuiltPacketsThatAgreeShowALossAtOnce)
{
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> receptions; // packet numbers, all naming channel 5
        std::vector<bool> inOrder; // of the last reception's packets
        std::vector<uint32_t> storable; // after the last reception, ended early
    } cases[] = {
        { "the packet numbered 2 lost", { { 0, 1, 3 } }, { true, true, false }, { 2, 3 } },
        { "the second packet lost", { { 0, 2 } }, { true, false }, { 1, 2, 3 } },
        { "alone in a reception after one of another", { { 0 }, { 1 } }, { true }, { 0, 1, 2, 3 } },
    };
    for (const auto& c : cases) {
        ReceivedPackets r;
        r.startProcedure();
        std::vector<bool> inOrder;
        for (const auto& numbers : c.receptions) {
            r.beginReception(240);
            inOrder.clear();
            for (const uint8_t number : numbers) {
                const uint8_t frame[8] = { 0xF0, 0x7E, 0x00, 0x02, number, 0x01, 0x00, 0xF7 };
                const ReceivedPackets::Arrival arrival = r.packet(60, true, 5, frame, sizeof frame);
                EXPECT_FALSE(arrival.failed) << c.name;
                inOrder.push_back(arrival.inOrder);
            }
            r.endReceptionEarly(false, 0, nullptr, 0);
        }
        EXPECT_EQ(inOrder, c.inOrder) << c.name;
        EXPECT_EQ(storable(r), c.storable) << c.name;
    }
}

// A packet's place is what its checked number says, never its order of arrival: a frame of another
// sender between the header and packet 0, or among the packets, moves none of them. Its words go
// into the slot only where the packet is taken.
TEST(ReceivedPackets, PacketsStandWhereTheirNumbersPutThem)
{
    struct Packet {
        uint8_t number;
        char kind; // 'p' this dump's, passed; 'f' this dump's, failed; 's' another's, passed; 'x' another's, failed
    };
    const struct {
        const char* name;
        std::vector<Packet> packets; // one reception of 180 words
        bool complete;
        std::vector<uint32_t> storable;
        int lastAt; // the arrival that stands at the last place
        bool inOrder; // of every arrival
        std::vector<uint32_t> claimedTwice = {};
    } cases[] = {
        { "in order", { { 0, 'p' }, { 1, 'p' }, { 2, 'p' } }, true, {}, 2, true },
        { "a failed frame before packet 0", { { 77, 'x' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } }, true, {}, 3, true },
        { "a failed frame numbered 0 before packet 0", { { 0, 'x' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } }, true, {}, 3,
            true },
        { "a failed frame among the packets", { { 0, 'p' }, { 1, 'x' }, { 1, 'p' }, { 2, 'p' } }, true, {}, 3, true },
        { "another dump's packet 0 before packet 0", { { 0, 's' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } }, false, { 0 },
            3, true, { 0 } },
        { "another dump's packet 1 after packet 1", { { 0, 'p' }, { 1, 'p' }, { 1, 's' }, { 2, 'p' } }, false, { 1 }, 3,
            true, { 1 } },
        // Ahead of where it is due, it shows a loss: nothing from it on counts.
        { "another dump's packet 2 before packet 0", { { 2, 's' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } }, false,
            { 0, 1, 2 }, 0, false },
        { "another dump's packet 40 before packet 0", { { 40, 's' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } }, true, {}, 3,
            true },
        // A failed packet stands only where its number and its arrival agree.
        { "a failed packet out of its order", { { 0, 'p' }, { 2, 'f' }, { 2, 'p' } }, false, { 1 }, 2, true },
    };
    uint16_t mine[3][60], theirs[60];
    for (int k = 0; k < 60; ++k) {
        for (int p = 0; p < 3; ++p)
            mine[p][k] = uint16_t(100 * p + k);
        theirs[k] = uint16_t(3000 + k);
    }
    for (const auto& c : cases) {
        ReceivedPackets r;
        r.startProcedure();
        r.beginReception(180);
        int lastAt = -1;
        bool inOrder = true;
        for (size_t k = 0; k < c.packets.size(); ++k) {
            const Packet& p = c.packets[k];
            const bool own = p.kind == 'p' || p.kind == 'f';
            frames::Frame f = frames::dataPacket(0, p.number, own ? mine[p.number % 3] : theirs);
            const bool passed = p.kind == 'p' || p.kind == 's';
            const ReceivedPackets::Arrival arrival = r.packet(60, passed, ReceivedPackets::kIntact, f.data(), f.size());
            if (arrival.last && lastAt < 0)
                lastAt = int(k);
            inOrder = inOrder && arrival.inOrder;
        }
        std::vector<uint16_t> slot(180, 0x800);
        const ReceivedPackets::Outcome out = r.endReception(false, 0, slot.data(), uint32_t(slot.size()));
        EXPECT_EQ(out.complete, c.complete) << c.name;
        EXPECT_EQ(out.claimedTwice, c.claimedTwice) << c.name;
        EXPECT_EQ(lastAt, c.lastAt) << c.name;
        EXPECT_EQ(inOrder, c.inOrder) << c.name;
        for (uint32_t k = 0; k < r.packetCount(); ++k) {
            if (!r.mayStore(k)) {
                EXPECT_TRUE(std::equal(mine[k], mine[k] + 60, slot.begin() + 60 * k)) << c.name << ", packet " << k;
            }
        }
        EXPECT_EQ(storable(r), c.storable) << c.name;
    }
}

TEST(ReceivedPackets, FailedPacketsAreTakenAsTheyComeWhenAskedAndANewLengthStartsAnew)
{
    ReceivedPackets r;
    r.startProcedure();
    r.beginReception(120);
    for (uint8_t number : { 0, 1 }) {
        const uint8_t bytes[8] = { 0xF0, 0x7E, 0x00, 0x02, number, 0x11, 0x00, 0xF7 };
        r.packet(60, false, ReceivedPackets::kIntact, bytes, sizeof bytes);
    }
    const ReceivedPackets::Outcome out = r.endReception(true, 0, nullptr, 0);
    EXPECT_TRUE(out.complete);
    EXPECT_EQ(out.failed, 2);
    EXPECT_FALSE(r.mayStore(0));

    // The same length again keeps what was taken; another one begins the sample anew.
    r.beginReception(120);
    EXPECT_FALSE(r.mayStore(1));
    r.beginReception(121);
    EXPECT_EQ(r.packetCount(), 3u);
    EXPECT_TRUE(r.mayStore(0));
    EXPECT_FALSE(r.complete());
    // Nothing begun: every position may be stored, nothing is complete.
    r.reset();
    EXPECT_TRUE(r.mayStore(0));
    EXPECT_FALSE(r.complete());
}

} // namespace

// Which packets of a sample are taken over its receptions.

#include "instrument/ReceivedPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    uint32_t words;
    // A letter per packet: 'p' passed, 'a'/'b'/'c' failed with those bytes (the same letter, the
    // same bytes), '-' not received. 'A'/'B'/... rebuilt by the receiver, with the bytes of 'a'/'b'
    // and a sum that names channel byte 9, or the digit that follows it ('*': no channel byte).
    // Packets are numbered from 0 by position; a leading digit numbers them from that digit, '+'
    // skips a number (a packet lost before the next one).
    // '!' at the end: the reception ended early.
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
        // An instrument that numbers its packets from 5: known once a whole reception showed it.
        { "numbered from 5, early", 180, { "5pp!" }, false, {}, { 0, 1, 2 } },
        { "numbered from 5, learned", 180, { "5pap", "5pp!" }, true, { false }, {} },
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
        { "not a channel byte", 180, { "A5B5C*" }, false, { false }, { 2 } },
        { "alone, on the program's channel", 60, { "A0" }, true, { false }, {} },
        { "alone, on another channel", 60, { "A5" }, false, { false }, { 0 } },
        { "intact packets show the channel", 180, { "pA5B0" }, false, { false }, { 2 }, 5 },
        { "an intact packet later in the reception shows it", 120, { "A0p" }, false, { false }, { 0 }, 5 },
        { "the intact channel holds for later receptions", 120, { "pa", "pB5" }, true, { false, false }, {}, 5 },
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
                    r.packet(position, words, p == 'p', named, frame, sizeof frame);
                }
                ++position;
            }
            if (reception.back() == '!') {
                r.endReceptionEarly(false, 0);
                continue;
            }
            out = r.endReception(false, 0);
            repeats.push_back(out.repeatsFailures);
        }
        EXPECT_EQ(r.complete(), c.complete) << c.name;
        EXPECT_EQ(repeats, c.repeats) << c.name;
        std::vector<uint32_t> storable;
        for (uint32_t k = 0; k < r.packetCount(); ++k)
            if (r.mayStore(k))
                storable.push_back(k);
        EXPECT_EQ(storable, c.storable) << c.name;
    }
}

TEST(ReceivedPackets, APacketOfFewerWordsThanItsPlaceIsNeverTaken)
{
    const uint8_t frame[8] = { 0xF0, 0x7E, 0x00, 0x02, 0x00, 0x01, 0x00, 0xF7 };
    ReceivedPackets r;
    r.startProcedure();
    r.beginReception(100);
    EXPECT_TRUE(r.packet(0, 40, true, ReceivedPackets::kIntact, frame, sizeof frame).inOrder); // ended short
    r.endReceptionEarly(false, 0);
    EXPECT_TRUE(r.mayStore(0));
    r.beginReception(100);
    EXPECT_TRUE(r.packet(0, 60, true, ReceivedPackets::kIntact, frame, sizeof frame).inOrder);
    uint8_t second[8] = { 0xF0, 0x7E, 0x00, 0x02, 0x01, 0x01, 0x00, 0xF7 };
    EXPECT_TRUE(r.packet(1, 40, true, ReceivedPackets::kIntact, second, sizeof second).inOrder); // holds 40
    EXPECT_TRUE(r.endReception(false, 0).complete);
}

// Once intact packets have shown the channel, a rebuilt packet is judged as it comes: one that
// passes vouches for its number, so a loss before it is seen at once.
TEST(ReceivedPackets, ARebuiltPacketOnAKnownChannelIsJudgedAtOnce)
{
    const uint8_t intact[8] = { 0xF0, 0x7E, 0x05, 0x02, 0x00, 0x01, 0x00, 0xF7 };
    const uint8_t rebuilt[8] = { 0xF0, 0x7E, 0x00, 0x02, 0x02, 0x01, 0x00, 0xF7 }; // number 2 at position 1
    ReceivedPackets r;
    r.startProcedure();
    r.beginReception(180);
    EXPECT_TRUE(r.packet(0, 60, true, ReceivedPackets::kIntact, intact, sizeof intact).inOrder);
    const ReceivedPackets::Arrival other = r.packet(1, 60, true, 4, rebuilt, sizeof rebuilt);
    EXPECT_TRUE(other.failed);
    EXPECT_TRUE(other.inOrder); // a number its sum does not vouch for tells nothing
    const ReceivedPackets::Arrival same = r.packet(1, 60, true, 5, rebuilt, sizeof rebuilt);
    EXPECT_FALSE(same.failed);
    EXPECT_FALSE(same.inOrder);
}

// Before any intact packet, rebuilt packets wait for their verdict; their numbers tell once two of
// them name the same channel, so a loss between them is seen as it comes.
TEST(ReceivedPackets, RebuiltPacketsThatAgreeShowALossAtOnce)
{
    ReceivedPackets r;
    r.startProcedure();
    r.beginReception(240);
    const uint8_t numbers[] = { 0, 1, 3 }; // the packet numbered 2 was lost
    const int named[] = { 5, 5, 5 };
    bool inOrder[3] = {};
    for (uint32_t k = 0; k < 3; ++k) {
        const uint8_t frame[8] = { 0xF0, 0x7E, 0x00, 0x02, numbers[k], 0x01, 0x00, 0xF7 };
        const ReceivedPackets::Arrival arrival = r.packet(k, 60, true, named[k], frame, sizeof frame);
        EXPECT_FALSE(arrival.failed) << k;
        inOrder[k] = arrival.inOrder;
    }
    EXPECT_TRUE(inOrder[0]);
    EXPECT_TRUE(inOrder[1]);
    EXPECT_FALSE(inOrder[2]);
    // The first two count.
    r.endReceptionEarly(false, 0);
    EXPECT_FALSE(r.mayStore(0));
    EXPECT_FALSE(r.mayStore(1));
    EXPECT_TRUE(r.mayStore(2));
}

TEST(ReceivedPackets, FailedPacketsAreTakenAsTheyComeWhenAskedAndANewLengthStartsAnew)
{
    const uint8_t bytes[3] = { 0xF0, 0x11, 0xF7 };
    ReceivedPackets r;
    r.startProcedure();
    r.beginReception(120);
    r.packet(0, 60, false, ReceivedPackets::kIntact, bytes, 3);
    r.packet(1, 60, false, ReceivedPackets::kIntact, bytes, 3);
    const ReceivedPackets::Outcome out = r.endReception(true, 0);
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

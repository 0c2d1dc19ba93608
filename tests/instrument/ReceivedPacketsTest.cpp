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
    // same bytes), 'A'/'B' failed and rebuilt by the receiver, '-' not received. Packets are
    // numbered from 0 by position; a leading digit numbers them from that digit, '+' skips a
    // number (a packet lost before the next one).
    // '!' at the end: the reception ended early.
    std::vector<std::string> receptions;
    bool complete; // after the last
    std::vector<bool> repeats; // repeatsFailures of each whole reception
    std::vector<uint32_t> storable; // positions whose words may still be stored at the end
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
        { "rebuilt packets, the same twice", 120, { "AB", "AB" }, true, { false, false }, {} },
        { "an intact failure repeated beside a rebuilt one", 120, { "aA", "aB" }, false, { false, true }, { 1 } },
        { "an intact failure, then the same bytes rebuilt", 60, { "a", "A" }, true, { false, false }, {} },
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
            for (char p : reception) {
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
                    const uint8_t letter = uint8_t(rebuilt ? p - 'A' + 'a' : p);
                    const uint8_t frame[8]
                        = { 0xF0, 0x7E, 0x00, 0x02, uint8_t((number + position) & 0x7F), letter, 0x00, 0xF7 };
                    const uint32_t words = std::min<uint32_t>(60, c.words - std::min(c.words, position * 60));
                    r.packet(position, words, p == 'p', rebuilt, frame, sizeof frame);
                }
                ++position;
            }
            if (reception.back() == '!') {
                r.endReceptionEarly(false);
                continue;
            }
            out = r.endReception(false);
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
    EXPECT_TRUE(r.packet(0, 40, true, false, frame, sizeof frame)); // a dump that ended short
    r.endReceptionEarly(false);
    EXPECT_TRUE(r.mayStore(0));
    r.beginReception(100);
    EXPECT_TRUE(r.packet(0, 60, true, false, frame, sizeof frame));
    uint8_t second[8] = { 0xF0, 0x7E, 0x00, 0x02, 0x01, 0x01, 0x00, 0xF7 };
    EXPECT_TRUE(r.packet(1, 40, true, false, second, sizeof second)); // the last one holds 40
    EXPECT_TRUE(r.endReception(false).complete);
}

TEST(ReceivedPackets, FailedPacketsAreTakenAsTheyComeWhenAskedAndANewLengthStartsAnew)
{
    const uint8_t bytes[3] = { 0xF0, 0x11, 0xF7 };
    ReceivedPackets r;
    r.startProcedure();
    r.beginReception(120);
    r.packet(0, 60, false, false, bytes, 3);
    r.packet(1, 60, false, false, bytes, 3);
    const ReceivedPackets::Outcome out = r.endReception(true);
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

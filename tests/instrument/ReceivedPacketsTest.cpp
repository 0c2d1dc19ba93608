// Which packets of a sample are taken over its receptions, and where their words go.

#include "instrument/ReceivedPackets.h"

#include "instrument/SysexFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Fate = ReceivedPackets::Fate;
constexpr uint16_t kUntouched = 0xFFFF; // no packet word looks like this

// A sample's packets over its receptions, with a slot that shows where their words went.
struct Sample {
    ReceivedPackets r;
    std::vector<uint16_t> slot;
    explicit Sample(uint32_t words)
        : slot(words, kUntouched)
    {
        r.startProcedure();
    }
    ReceivedPackets::Arrival packet(
        const frames::Frame& f, uint32_t words, bool passed, int named = ReceivedPackets::kIntact, bool silence = false)
    {
        ReceivedPackets::Packet p;
        p.words = words;
        p.passed = passed;
        p.named = named;
        p.afterSilence = silence;
        return r.packet(p, f.data(), f.size());
    }
    ReceivedPackets::Outcome end(bool reachedEnd, bool takeFailed = false, uint8_t addressed = 0)
    {
        return r.endReception(reachedEnd, takeFailed, addressed, slot.data(), uint32_t(slot.size()));
    }
    // Places no packet was taken for: their first word is untouched.
    std::vector<uint32_t> untaken() const
    {
        std::vector<uint32_t> places;
        for (uint32_t first = 0; first < slot.size(); first += frames::kPacketWords)
            if (slot[first] == kUntouched)
                places.push_back(first / frames::kPacketWords);
        return places;
    }
};

uint32_t wordsAt(uint32_t words, uint32_t place) { return std::min<uint32_t>(60, words - std::min(words, place * 60)); }

struct Case {
    const char* name;
    uint32_t words;
    // A letter per packet: 'p' passed, 'q' passed with other bytes, 'a'/'b'/'c' failed with those
    // bytes (the same letter, the same bytes), '-' not received. 'A'/'B'/... rebuilt by the
    // receiver, with the bytes of 'a'/'b' and a sum that names channel byte 9, or the digit that
    // follows it ('*': no channel byte). Packets are numbered from 0 by position; a leading digit
    // numbers them from that digit, '+' skips a number (a packet lost before the next one).
    // '!' at the end: the reception was cut short. "/": a new procedure begins.
    std::vector<std::string> receptions;
    bool complete; // after the last
    std::vector<bool> repeats; // repeatsFailures of each whole reception
    std::vector<uint32_t> untaken; // places no packet was taken for, at the end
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
        // Receptions cut short count up to their last packet in the dump's sequence.
        { "cut short, in order", 180, { "pap!" }, false, {}, { 1 } },
        { "cut short after a failed packet", 180, { "pa!" }, false, {}, { 1, 2 } },
        { "a lost packet", 180, { "p+pp!" }, false, {}, { 1, 2 } },
        { "the first packet lost", 180, { "+pp!", "pap" }, false, { false }, { 1 } },
        { "a short one between does not change what repeats", 120, { "ap", "pp!", "ap" }, true, { false, true }, {} },
        { "short ones mend each other", 180, { "pa!", "ppa!", "ppp!" }, true, {}, {} },
        // A dump numbers its first packet 0: numbers from 5 name no place in a sample of three.
        { "numbered from 5, cut short", 180, { "5pp!" }, false, {}, { 0, 1, 2 } },
        { "numbered from 5", 180, { "5pap", "5pp!" }, false, { false }, { 0, 1, 2 } },
        // A taken place keeps the words it was taken with.
        { "a taken place given again with other bytes", 120, { "pa", "qp" }, true, { false, false }, {} },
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
        { "agreeing, cut short", 180, { "A5B5!" }, false, {}, { 2 } },
        // Judged at the end, their numbers show a packet lost between them: they count up to it.
        { "agreeing, a packet lost between them", 180, { "A5+B5C5" }, false, { false }, { 1, 2 } },
    };
    for (const Case& c : cases) {
        Sample s(c.words);
        std::vector<bool> repeats;
        for (const std::string& reception : c.receptions) {
            if (reception == "/") {
                s.r.startProcedure();
                continue;
            }
            s.r.beginReception(c.words);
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
                    const frames::Frame f
                        = { 0xF0, 0x7E, channel, 0x02, uint8_t((number + position) & 0x7F), letter, 0x00, 0xF7 };
                    s.packet(f, wordsAt(c.words, position), p == 'p' || p == 'q', named);
                }
                ++position;
            }
            if (reception.back() == '!') {
                s.end(false);
                continue;
            }
            repeats.push_back(s.end(true).repeatsFailures);
        }
        EXPECT_EQ(s.r.complete(), c.complete) << c.name;
        EXPECT_EQ(repeats, c.repeats) << c.name;
        EXPECT_EQ(s.untaken(), c.untaken) << c.name;
        if (std::string(c.name) == "a taken place given again with other bytes") {
            EXPECT_EQ(s.slot[0], uint16_t('p' << 5)) << c.name;
        }
    }
}

TEST(ReceivedPackets, APacketShortOfItsPlacesWordsEndsWhatTheDumpGaveAndIsNeverTaken)
{
    const uint16_t words[60] = {};
    Sample s(100);
    s.r.beginReception(100);
    const ReceivedPackets::Arrival cut = s.packet(frames::dataPacket(0, 0, words), 40, true);
    EXPECT_EQ(cut.fate, Fate::ShowsLoss);
    EXPECT_EQ(cut.words, 40u); // it still brings its words in the dump's sequence
    s.end(false);
    EXPECT_EQ(s.untaken(), std::vector<uint32_t>({ 0, 1 }));
    s.r.beginReception(100);
    EXPECT_EQ(s.packet(frames::dataPacket(0, 0, words), 60, true).fate, Fate::Taken);
    const ReceivedPackets::Arrival last = s.packet(frames::dataPacket(0, 1, words), 40, true); // holds 40
    EXPECT_EQ(last.fate, Fate::Taken);
    EXPECT_TRUE(last.endsSample);
    EXPECT_TRUE(s.end(true).complete);
}

// Once intact packets have shown the channel, a rebuilt packet is judged as it comes: one that
// passes vouches for its number, so a loss before it is seen at once.
TEST(ReceivedPackets, ARebuiltPacketOnAKnownChannelIsJudgedAtOnce)
{
    const frames::Frame intact = { 0xF0, 0x7E, 0x05, 0x02, 0x00, 0x01, 0x00, 0xF7 };
    const frames::Frame rebuilt = { 0xF0, 0x7E, 0x00, 0x02, 0x02, 0x01, 0x00, 0xF7 }; // packet 1 was lost
    for (const int named : { 4, 5 }) {
        Sample s(180);
        s.r.beginReception(180);
        EXPECT_EQ(s.packet(intact, 60, true).fate, Fate::Taken);
        const ReceivedPackets::Arrival arrival = s.packet(rebuilt, 60, true, named);
        EXPECT_EQ(arrival.failed, named != 5) << named;
        // A number its sum does not vouch for tells nothing.
        EXPECT_EQ(arrival.fate, named == 5 ? Fate::ShowsLoss : Fate::NotThisDump) << named;
    }
}

// Before any intact packet, rebuilt packets await their verdict. Two of a reception that name the
// same channel vouch for both their numbers, so a loss between them or before the next one is seen
// as it comes; a packet alone in its reception vouches for nothing, whatever came before.
TEST(ReceivedPackets, RebuiltPacketsThatAgreeShowALossAtOnce)
{
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> receptions; // packet numbers, all naming channel 5
        std::vector<Fate> fates; // of the last reception's packets
        std::vector<uint32_t> untaken; // after the last reception, cut short
    } cases[] = {
        { "the packet numbered 2 lost", { { 0, 1, 3 } }, { Fate::AwaitsChannel, Fate::AwaitsChannel, Fate::ShowsLoss },
            { 2, 3 } },
        { "the second packet lost", { { 0, 2 } }, { Fate::AwaitsChannel, Fate::ShowsLoss }, { 1, 2, 3 } },
        { "alone in a reception after one of another", { { 0 }, { 1 } }, { Fate::NotThisDump }, { 0, 1, 2, 3 } },
    };
    for (const auto& c : cases) {
        Sample s(240);
        std::vector<Fate> fates;
        for (const auto& numbers : c.receptions) {
            s.r.beginReception(240);
            fates.clear();
            for (const uint8_t number : numbers) {
                const frames::Frame f = { 0xF0, 0x7E, 0x00, 0x02, number, 0x01, 0x00, 0xF7 };
                const ReceivedPackets::Arrival arrival = s.packet(f, 60, true, 5);
                EXPECT_FALSE(arrival.failed) << c.name;
                fates.push_back(arrival.fate);
            }
            s.end(false);
        }
        EXPECT_EQ(fates, c.fates) << c.name;
        EXPECT_EQ(s.untaken(), c.untaken) << c.name;
    }
}

// A packet is taken only where the dump's own sequence puts it: its checked number is the one due.
// A checked number elsewhere (ahead, behind, over a place an earlier reception filled) is a loss
// or a stray: nothing more is taken from the reception, nor the places of it that number names, a
// failed packet's included. A failed packet decides nothing: it stands only where its number is the
// one due. Words go into the slot only where a packet is taken.
TEST(ReceivedPackets, PacketsAreTakenOnlyWhereTheDumpsSequencePutsThem)
{
    struct Packet {
        uint8_t number;
        // 'p' this dump's, passed; 'f' this dump's, failed; 's' another's, passed; 'x' another's,
        // failed; 'l' this dump's, passed, after a silence in which the numbers could have come round
        char kind;
        int place = -1; // of this dump's packet, when its number does not say (-1: the number)
    };
    const struct {
        const char* name;
        uint32_t words;
        std::vector<std::vector<Packet>> receptions; // the last one cut short when it ends with "!"
        bool complete;
        std::vector<uint32_t> untaken;
        int endsAt; // the arrival of the last reception that stands at the sample's last place, -1: none
        bool showsLoss; // an arrival of the last reception shows a loss
        std::vector<uint32_t> claimedTwice = {}; // by the last reception
    } cases[] = {
        { "in order", 180, { { { 0, 'p' }, { 1, 'p' }, { 2, 'p' } } }, true, {}, 2, false },
        { "a failed frame before packet 0", 180, { { { 77, 'x' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } } }, true, {}, 3,
            false },
        { "another dump's packet 40 before packet 0", 180, { { { 40, 's' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } } },
            true, {}, 3, false },
        // A failed packet and a passing one on one place: either may be the stray, neither is taken.
        { "a failed frame numbered 0 before packet 0", 180, { { { 0, 'x' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } } },
            false, { 0, 1, 2 }, -1, true, { 0 } },
        { "a failed frame among the packets", 180, { { { 0, 'p' }, { 1, 'x' }, { 1, 'p' }, { 2, 'p' } } }, false,
            { 1, 2 }, -1, true, { 1 } },
        { "another dump's packet 0 before packet 0", 180, { { { 0, 's' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } } }, false,
            { 0, 1, 2 }, -1, true, { 0 } },
        { "another dump's packet 1 after packet 1", 180, { { { 0, 'p' }, { 1, 'p' }, { 1, 's' }, { 2, 'p' } } }, false,
            { 1, 2 }, -1, true, { 1 } },
        // Ahead of the one due: nothing from it on counts.
        { "another dump's packet 2 before packet 0", 180, { { { 2, 's' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } } }, false,
            { 0, 1, 2 }, -1, true },
        // A failed packet whose number is not the one due stands nowhere, and moves nothing.
        { "a failed packet out of its order", 180, { { { 0, 'p' }, { 2, 'f' }, { 2, 'p' } } }, false, { 1, 2 }, -1,
            true },
        { "a failed packet with the next number, then the one due", 240,
            { { { 0, 'p' }, { 2, 'x' }, { 1, 'p' }, { 2, 'p' }, { 3, 'p' } } }, true, {}, 4, false },
        // Behind the one due, over a damaged real packet: neither is taken.
        { "another dump's packet behind, over a failed one", 240,
            { { { 0, 'p' }, { 1, 'f' }, { 2, 'p' }, { 1, 's' }, { 3, 'p' } } }, false, { 1, 3 }, -1, true, { 1 } },
        // A failed stray that stood where a passing packet claimed its place leaves no copy behind:
        // the same bytes again in the next reception are not taken for the instrument's.
        { "a failed stray withdrawn leaves no copy", 240,
            { { { 0, 'p' }, { 1, 'x' }, { 1, 'p' }, { 2, 'p' } }, { { 0, 'p' }, { 1, 'x' } } }, false, { 1, 2, 3 }, -1,
            false },
        // Places taken by an earlier reception are no reason to skip ahead: a packet ahead of the
        // one due shows a loss, never the end of the sample.
        { "a stray at the last place after the first reception failed only there", 180,
            { { { 0, 'p' }, { 1, 'p' }, { 2, 'f' } }, { { 2, 's' }, { 0, 'p' }, { 1, 'p' }, { 2, 'p' } } }, false,
            { 2 }, -1, true },
        { "the last place given in order by a later reception", 180,
            { { { 0, 'p' }, { 1, 'p' }, { 2, 'f' } }, { { 0, 'p' }, { 1, 'p' }, { 2, 'p' } } }, true, {}, 2, false },
        // A silence in which the numbers could have come round: a loss, whatever the number says.
        { "after a silence", 180, { { { 0, 'p' }, { 1, 'l' }, { 2, 'p' } } }, false, { 1, 2 }, -1, true },
        // Numbers count on from 127 back to 0.
        { "more than 128 packets", 130 * 60, { {} }, true, {}, 129, false },
        // Packet 128 lost: the next one's number names place 1 as well, which is not taken either.
        { "a packet lost where the numbers come round", 130 * 60, { {} }, false, { 1, 128, 129 }, -1, true, { 1 } },
    };
    for (const auto& c : cases) {
        Sample s(c.words);
        std::vector<std::vector<Packet>> receptions = c.receptions;
        const std::string name = c.name;
        if (name == "more than 128 packets" || name == "a packet lost where the numbers come round") {
            for (uint32_t k = 0; k < 130; ++k)
                if (name == "more than 128 packets" || k != 128)
                    receptions[0].push_back({ uint8_t(k & 0x7F), 'p', int(k) });
        }
        int endsAt = -1;
        bool showsLoss = false;
        ReceivedPackets::Outcome out;
        for (size_t r = 0; r < receptions.size(); ++r) {
            s.r.beginReception(c.words);
            endsAt = -1;
            showsLoss = false;
            for (size_t k = 0; k < receptions[r].size(); ++k) {
                const Packet& p = receptions[r][k];
                const bool own = p.kind == 'p' || p.kind == 'f' || p.kind == 'l';
                const uint32_t place = own ? uint32_t(p.place < 0 ? p.number : p.place) : 0;
                uint16_t words[60];
                for (uint32_t w = 0; w < 60; ++w)
                    words[w] = uint16_t(own ? (place * 60 + w) & 0x0FFF : 3000 + w);
                frames::Frame f = frames::dataPacket(0, p.number, words);
                const bool passed = p.kind != 'f' && p.kind != 'x';
                const ReceivedPackets::Arrival arrival
                    = s.packet(f, own ? wordsAt(c.words, place) : 60, passed, ReceivedPackets::kIntact, p.kind == 'l');
                if (arrival.endsSample && endsAt < 0)
                    endsAt = int(k);
                showsLoss = showsLoss || arrival.fate == Fate::ShowsLoss;
            }
            out = s.end(r + 1 < receptions.size() || endsAt >= 0);
        }
        EXPECT_EQ(out.complete, c.complete) << c.name;
        EXPECT_EQ(out.claimedTwice, c.claimedTwice) << c.name;
        EXPECT_EQ(endsAt, c.endsAt) << c.name;
        EXPECT_EQ(showsLoss, c.showsLoss) << c.name;
        EXPECT_EQ(s.untaken(), c.untaken) << c.name;
        // Every word taken is the instrument's own, at its own place.
        for (uint32_t k = 0; k < c.words; ++k) {
            if (s.slot[k] != kUntouched) {
                ASSERT_EQ(s.slot[k], uint16_t(k & 0x0FFF)) << c.name << ", word " << k;
            }
        }
    }
}

// The end of every reception: a cut-short one, a complete one, and one that stopped taking at a
// loss, with the slot shorter than the sample: no word goes past its end.
TEST(ReceivedPackets, WordsStayInsideTheSlot)
{
    uint16_t words[60];
    for (int k = 0; k < 60; ++k)
        words[k] = uint16_t(0x100 + k);
    ReceivedPackets r;
    r.startProcedure();
    r.beginReception(180);
    for (uint8_t n = 0; n < 3; ++n) {
        const frames::Frame f = frames::dataPacket(0, n, words);
        ReceivedPackets::Packet p;
        p.words = 60;
        r.packet(p, f.data(), f.size());
    }
    std::vector<uint16_t> slot(130, kUntouched); // room for two packets and ten words
    EXPECT_TRUE(r.endReception(true, false, 0, slot.data(), uint32_t(slot.size())).complete);
    EXPECT_EQ(slot[129], 0x100 + 9);
}

TEST(ReceivedPackets, FailedPacketsAreTakenAsTheyComeWhenAskedAndANewLengthStartsAnew)
{
    Sample s(121);
    s.r.beginReception(120);
    for (uint8_t number : { 0, 1 }) {
        const frames::Frame f = { 0xF0, 0x7E, 0x00, 0x02, number, 0x11, 0x00, 0xF7 };
        EXPECT_EQ(s.packet(f, 60, false).fate, Fate::AwaitsSecondCopy);
    }
    const ReceivedPackets::Outcome out = s.end(true, true);
    EXPECT_TRUE(out.complete);
    EXPECT_EQ(out.failed, 2);
    EXPECT_EQ(s.untaken(), std::vector<uint32_t>({ 2 })); // the slot has room for a third

    // The same length again keeps what was taken; another one begins the sample anew.
    s.r.beginReception(120);
    EXPECT_TRUE(s.r.complete());
    s.r.beginReception(121);
    EXPECT_FALSE(s.r.complete());
    // Nothing begun: nothing is complete.
    s.r.reset();
    EXPECT_FALSE(s.r.complete());
}

} // namespace

// The transfer procedures against a scripted instrument: what moves, in which order, the waits
// with their tries, pending repeats, the burst speed switch, and the faults a link can have.

#include "TransferHarness.h"
#include "instrument/SysexFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// Sample lengths of the filled instrument: several blocks, one that is a multiple of 60, one short
// of a packet, one long enough for the rate estimate, and empty sounds between.
const std::vector<uint32_t> kLengths = { 1023, 0, 2047, 1020, 0, 0, 3600, 59, 0, 1023 };

bool sameRows(const Rig& rig, bool sounds, bool maps, bool presets, bool onlySoundsWithSample = false)
{
    const InstrumentMemory& m = *rig.memory;
    const InstrumentSimulator& in = rig.sim;
    for (int n = 0; sounds && n < kSoundCount; ++n)
        if ((!onlySoundsWithSample || m.m_sound_ast[n].sample_status)
            && !std::equal(in.soundRow(n), in.soundRow(n) + kSoundRawBytes, m.m_soundparam_au8[n]))
            return false;
    for (int n = 0; maps && n < kMapCount; ++n)
        if (!std::equal(in.mapRow(n), in.mapRow(n) + kMapRawBytes, m.m_mapparam_au8[n]))
            return false;
    for (int n = 0; presets && n < kPresetCount; ++n)
        if (!std::equal(in.presetRow(n), in.presetRow(n) + kPresetRawBytes, m.m_presetparam_au8[n]))
            return false;
    return true;
}

int countRequests(const Rig& rig, UiRequest::Kind kind)
{
    int c = 0;
    for (const UiRequest& r : rig.recorder.requests())
        c += r.kind == kind;
    return c;
}

bool hasPrefix(const Rig& rig, const std::string& prefix)
{
    for (const std::string& l : rig.recorder.lines())
        if (l.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Index of the first log line equal to `line` at or after `from`, or -1.
int lineAt(const std::vector<std::string>& lines, const std::string& line, int from = 0)
{
    for (int k = from; k < int(lines.size()); ++k)
        if (lines[size_t(k)] == line)
            return k;
    return -1;
}

// Key lines must appear in this order.
void expectInOrder(const Rig& rig, const std::vector<std::string>& keys)
{
    const auto lines = rig.recorder.lines();
    int at = 0;
    for (const std::string& key : keys) {
        const int found = lineAt(lines, key, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << key;
        at = found + 1;
    }
}

// ---------------------------------------------------------------- the wait step

struct WaitCase {
    const char* name;
    std::function<bool(InstrumentMemory&)> start;
    Bytes request;
    uint64_t timeoutMs;
};

TEST(WaitStep, ThreeSendsThreeTimeoutsThenNoResponseAndNothingMore)
{
    const WaitCase cases[] = {
        { "one sound's parameters", [](InstrumentMemory& m) { return m.startGetSound(4); },
            { 0xF0, 0x01, 0x00, 0x04, 0xF7 }, 600 },
        { "all parameters", [](InstrumentMemory& m) { return m.startTransferParameter2PC(); },
            { 0xF0, 0x01, 0x00, 0x40, 0xF7 }, 600 },
        { "whole memory", [](InstrumentMemory& m) { return m.startTransfer2PC(); }, { 0xF0, 0x01, 0x00, 0x40, 0xF7 },
            600 },
        { "send all parameters", [](InstrumentMemory& m) { return m.startTransferParameter2Vestrik(); },
            { 0xF0, 0x01, 0x00, 0x60, 0xF7 }, 1000 },
    };
    for (const WaitCase& c : cases) {
        Rig rig;
        rig.sim.misbehaviour.silent = true;
        ASSERT_TRUE(c.start(*rig.memory)) << c.name;
        ASSERT_GE(rig.run(), 0) << c.name;
        const auto sent = rig.sentStartingWith(c.request);
        ASSERT_EQ(sent.size(), 3u) << c.name;
        for (int k = 1; k < 3; ++k) {
            EXPECT_GT(sent[k].atMs - sent[k - 1].atMs, c.timeoutMs) << c.name;
            EXPECT_LT(sent[k].atMs - sent[k - 1].atMs, c.timeoutMs + 100) << c.name;
        }
        EXPECT_EQ(rig.count("TIMEOUT -> retry"), 3) << c.name;
        const auto lines = rig.recorder.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "No response") << c.name;
        EXPECT_EQ(rig.sent.back().bytes, sent.back().bytes) << c.name << ": sent after the last try";
        EXPECT_EQ(rig.memory->m_result_u32, 2u) << c.name;
        const auto requests = rig.recorder.requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[requests.size() - 2].kind, UiRequest::EndTransfer) << c.name;
        EXPECT_TRUE(requests[requests.size() - 2].closeLink) << c.name;
        EXPECT_EQ(requests.back().kind, UiRequest::HideProgress) << c.name;
    }
}

TEST(WaitStep, OnlineSendGoesOnWithoutTheSelectionAfterATimeout)
{
    Rig rig;
    rig.sim.misbehaviour.silent = true;
    ASSERT_TRUE(rig.memory->startSendSoundOnline(2));
    ASSERT_GE(rig.run(), 0);
    EXPECT_EQ(rig.sentStartingWith({ 0xF0, 0x01, 0x00, 0x02, 0xF7 }).size(), 1u);
    EXPECT_EQ(rig.sentStartingWith({ 0xF0, 0x01, 0x11, 0x32 }).size(), 1u);
    EXPECT_EQ(rig.count("TIMEOUT -> retry"), 1);
    EXPECT_FALSE(rig.recorder.hasLine("No response"));
    EXPECT_EQ(rig.memory->m_select_first_u8, 0);
    const auto requests = rig.recorder.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, UiRequest::EndTransfer);
    EXPECT_FALSE(requests[0].closeLink);
}

// ---------------------------------------------------------------- online sends

struct OnlineCase {
    const char* name;
    std::function<bool(InstrumentMemory&, uint8_t)> start;
    uint8_t item;
    Bytes dump; // first bytes of the item's dump
    Bytes partner; // first bytes of the stereo partner's dump, empty when none
};

const OnlineCase kOnline[] = {
    { "preset", [](InstrumentMemory& m, uint8_t n) { return m.startSendPresetOnline(n); }, 4,
        { 0xF0, 0x01, 0x11, 0x44 }, {} },
    { "sound", [](InstrumentMemory& m, uint8_t n) { return m.startSendSoundOnline(n); }, 2, { 0xF0, 0x01, 0x11, 0x32 },
        { 0xF0, 0x01, 0x11, 0x3A } },
    { "map", [](InstrumentMemory& m, uint8_t n) { return m.startSendMapOnline(n); }, 9, { 0xF0, 0x01, 0x11, 0x69 },
        { 0xF0, 0x01, 0x11, 0x61 } },
};

TEST(OnlineSend, EditsDuringTheSendMakeItRunOnceMoreNotTwice)
{
    for (const OnlineCase& c : kOnline) {
        Rig rig;
        ASSERT_TRUE(c.start(*rig.memory, c.item)) << c.name;
        for (int k = 0; k < 3; ++k) {
            ImageLock lock(*rig.memory);
            rig.memory->runTransferStep();
        }
        EXPECT_TRUE(c.start(*rig.memory, c.item)) << c.name;
        EXPECT_TRUE(c.start(*rig.memory, c.item)) << c.name;
        EXPECT_EQ(rig.memory->m_pending_u8, 2) << c.name;
        ASSERT_GE(rig.run(), 0) << c.name;
        EXPECT_EQ(rig.sentStartingWith(c.dump).size(), 2u) << c.name;
        EXPECT_EQ(rig.memory->m_pending_u8, 0) << c.name;
        EXPECT_TRUE(rig.memory->pendingSends().empty()) << c.name;
        EXPECT_EQ(countRequests(rig, UiRequest::EndTransfer), 1) << c.name;
        EXPECT_FALSE(rig.recorder.requests().back().closeLink) << c.name;
        EXPECT_TRUE(rig.midi->isOpen()) << c.name;
        const uint8_t* row = c.name[0] == 's' ? rig.memory->m_soundparam_au8[c.item]
            : c.name[0] == 'm'                ? rig.memory->m_mapparam_au8[c.item]
                                              : rig.memory->m_presetparam_au8[c.item];
        const Bytes dump = rig.sentStartingWith(c.dump).back().bytes;
        EXPECT_TRUE(std::equal(dump.begin() + 4, dump.end() - 1, row)) << c.name;
    }
}

TEST(OnlineSend, StereoModeSendsThePartnerToo)
{
    for (const OnlineCase& c : kOnline) {
        Rig rig;
        rig.memory->m_options_au8[0] = 1;
        ASSERT_TRUE(c.start(*rig.memory, c.item)) << c.name;
        ASSERT_GE(rig.run(), 0) << c.name;
        EXPECT_EQ(rig.sentStartingWith(c.dump).size(), 1u) << c.name;
        if (!c.partner.empty()) {
            ASSERT_EQ(rig.sentStartingWith(c.partner).size(), 1u) << c.name;
            EXPECT_GT(rig.sentStartingWith(c.partner)[0].atMs, rig.sentStartingWith(c.dump)[0].atMs);
        }
        // The partner goes out without a selection of its own.
        EXPECT_EQ(rig.sentStartingWith({ 0xF0, 0x01, 0x00 }).size(), 1u) << c.name;
    }
}

TEST(OnlineSend, SendsAskedForDuringATransferAreRememberedAndStartedAfterIt)
{
    Rig rig;
    ASSERT_TRUE(rig.memory->startTransferParameter2PC());
    EXPECT_TRUE(rig.memory->startSendMapOnline(4));
    EXPECT_FALSE(rig.memory->startSendSoundParameters());
    EXPECT_FALSE(rig.memory->startTransfer2Vestrik());
    EXPECT_FALSE(rig.memory->startGetSample(3));
    EXPECT_TRUE(rig.recorder.hasLine("start getSample refused: a transfer is running"));
    EXPECT_EQ(rig.memory->m_pending_u8, 2);
    {
        ImageLock lock(*rig.memory);
        const PendingSends p = rig.memory->pendingSends();
        EXPECT_EQ(p.maps, 1u << 4);
        EXPECT_TRUE(p.allSounds);
    }
    ASSERT_GE(rig.run(), 0);
    EXPECT_EQ(rig.memory->m_pending_u8, 2); // the transfer ignores the count

    // The GUI's busy flag still set: a procedure counts as running until it is cleared.
    std::atomic<uint8_t> busy { 1 };
    rig.memory->setBusyFlag(&busy);
    EXPECT_FALSE(rig.memory->startNextPendingSend());
    busy = 0;

    ASSERT_TRUE(rig.memory->startNextPendingSend());
    EXPECT_EQ(rig.memory->m_mode_u32.load(), uint32_t(ModeSendMapOnline));
    ASSERT_GE(rig.run(), 0);
    EXPECT_EQ(rig.sentStartingWith({ 0xF0, 0x01, 0x11, 0x64 }).size(), 2u); // once more for the count
    ASSERT_TRUE(rig.memory->startNextPendingSend());
    EXPECT_EQ(rig.memory->m_mode_u32.load(), uint32_t(ModeSendSoundParameters));
    ASSERT_GE(rig.run(), 0);
    EXPECT_FALSE(rig.memory->startNextPendingSend());
}

TEST(OnlineSend, NoResponseDropsTheRememberedSends)
{
    Rig rig;
    rig.sim.misbehaviour.silent = true;
    ASSERT_TRUE(rig.memory->startGetSound(0));
    EXPECT_TRUE(rig.memory->startSendSoundOnline(3));
    EXPECT_TRUE(rig.memory->startSendPresetOnline(0));
    ASSERT_GE(rig.run(), 0);
    EXPECT_TRUE(rig.recorder.hasLine("pending sends dropped: sound 4, preset 1"));
    ImageLock lock(*rig.memory);
    EXPECT_TRUE(rig.memory->pendingSends().empty());
}

// ---------------------------------------------------------------- burst speed

TEST(BurstSpeed, SentOnceAtTheStartAndRestoredAtTheEnd)
{
    struct {
        const char* name;
        uint8_t useMidi, divider, onlineBurst;
        std::vector<Bytes> frames;
    } const cases[] = {
        { "burst, divider 8", 0, 8, 0, { { 0xF0, 0x01, 0x7A, 0x08, 0xF7 }, { 0xF0, 0x01, 0x7A, 0x10, 0xF7 } } },
        { "online burst keeps the speed", 0, 8, 1, { { 0xF0, 0x01, 0x7A, 0x08, 0xF7 } } },
        { "divider 16 needs no restore", 0, 16, 0, { { 0xF0, 0x01, 0x7A, 0x10, 0xF7 } } },
        { "MIDI ports", 1, 8, 0, {} },
    };
    for (const auto& c : cases) {
        Rig rig(c.useMidi ? Transport::Midi : Transport::Serial);
        rig.fill({ 0, 30 }, 3);
        rig.midi->m_divider_u8 = c.divider;
        rig.midi->m_online_burst_u8 = c.onlineBurst;
        ASSERT_TRUE(rig.memory->startTransfer2PC()) << c.name;
        ASSERT_GE(rig.run(), 0) << c.name;
        const auto baud = rig.sentStartingWith({ 0xF0, 0x01, 0x7A });
        ASSERT_EQ(baud.size(), c.frames.size()) << c.name;
        for (size_t k = 0; k < baud.size(); ++k)
            EXPECT_EQ(baud[k].bytes, c.frames[k]) << c.name;
        if (!baud.empty()) {
            // First frame after the note on and off; the restore is the last frame of all.
            EXPECT_EQ(rig.sent[2].bytes, c.frames[0]) << c.name;
            if (c.frames.size() == 2) {
                EXPECT_EQ(rig.sent.back().bytes, c.frames[1]) << c.name;
            }
        }
        EXPECT_TRUE(rig.sameSample(1)) << c.name;
    }
}

// ---------------------------------------------------------------- whole procedures

// Receive handshake on or off, over the MIDI ports or the burst interface's serial port.
class Procedures : public ::testing::TestWithParam<std::tuple<bool, Transport>> {
protected:
    bool handshake() const { return std::get<0>(GetParam()); }
    Transport transport() const { return std::get<1>(GetParam()); }
    void SetUp() override
    {
        rig = std::make_unique<Rig>(transport());
        rig->memory->m_rx_handshake_u8 = handshake() ? 1 : 0;
        rig->fill(kLengths, 11);
    }
    std::unique_ptr<Rig> rig;
};

TEST_P(Procedures, WholeMemoryToPcAndBack)
{
    ASSERT_TRUE(rig->memory->startTransfer2PC());
    ASSERT_GE(rig->run(), 0);
    EXPECT_EQ(rig->memory->m_result_u32, 0u);
    EXPECT_TRUE(sameRows(*rig, true, true, true));
    for (int n = 0; n < kSoundCount; ++n) {
        EXPECT_EQ(rig->memory->m_sample_length_words_au32[n], rig->sim.sample(n).size()) << n;
        EXPECT_TRUE(rig->sameSample(n)) << n;
    }
    expectInOrder(*rig,
        { "start transfer2PC", "Select preset 1", "Get preset 1 parameters", "Get preset 12 parameters",
            "Get map 1 parameters", "Get map 16 parameters", "Get sound 16 parameters", "Select sound 1",
            "Request sample data", "Receiving sample 1 data...", "sample words received: 1023", "Select sound 2",
            "CANCEL received", "Select sound 3", "Receiving sample 3 data...",
            "----------------FINISHED----------------" });
    EXPECT_TRUE(hasPrefix(*rig, "Total transfer time: "));
    bool rateShown = false, soundsAt100 = false;
    for (const UiRequest& r : rig->recorder.requests()) {
        rateShown |= r.kind == UiRequest::Progress && r.text.rfind("Receiving sample #7 (", 0) == 0;
        soundsAt100 |= r.kind == UiRequest::Progress && r.text == "Receiving sound parameter #16" && r.value == 100;
    }
    EXPECT_TRUE(rateShown);
    EXPECT_TRUE(soundsAt100);
    const auto requests = rig->recorder.requests();
    EXPECT_EQ(requests.front().kind, UiRequest::UpdateAllViews);
    EXPECT_EQ(requests[requests.size() - 2].kind, UiRequest::EndTransfer);
    EXPECT_TRUE(requests[requests.size() - 2].closeLink);

    // And back, into an instrument whose memory the procedure deletes first.
    InstrumentSimulator& in = rig->sim;
    const std::vector<uint16_t> before[3] = { in.sample(0), in.sample(2), in.sample(6) };
    rig->fill({ 5000, 5000, 5000 }, 99);
    rig->recorder.clear();
    rig->sent.clear();
    ASSERT_TRUE(rig->memory->startTransfer2Vestrik());
    ASSERT_GE(rig->run(), 0);
    EXPECT_EQ(rig->memory->m_result_u32, 0u);
    EXPECT_TRUE(sameRows(*rig, true, true, true, true)); // sounds without a sample send no parameters
    EXPECT_EQ(in.sample(0), before[0]);
    EXPECT_EQ(in.sample(2), before[1]);
    EXPECT_EQ(in.sample(6), before[2]);
    for (int n = 0; n < kSoundCount; ++n)
        EXPECT_TRUE(rig->sameSample(n)) << n;
    expectInOrder(*rig,
        { "start transfer2Vestrik", "Delete memory", "Select sound 1", "Send sound parameters",
            " send sample 1 (1023 words)", "transfered 1020 sample words", "Send sound parameters", "Send map 1",
            "Send map 2", "Select sound 3", "Send map 16", "Send preset 1", "Send preset 12", "Select preset 1",
            "----------------FINISHED----------------" });
    EXPECT_EQ(rig->sentStartingWith({ 0xF0, 0x7E, 0x00, 0x02 }).size(), 18u + 35 + 17 + 60 + 1 + 18);
    EXPECT_FALSE(rig->recorder.hasLine("!!! ACK timeout !!!"));
}

TEST_P(Procedures, AllParametersBothWays)
{
    ASSERT_TRUE(rig->memory->startTransferParameter2PC());
    ASSERT_GE(rig->run(), 0);
    EXPECT_EQ(rig->memory->m_result_u32, 0u);
    EXPECT_TRUE(sameRows(*rig, true, true, true));
    EXPECT_TRUE(rig->sentStartingWith({ 0xF0, 0x7E }).empty()); // no sample traffic

    rig->fill({}, 5);
    ASSERT_TRUE(rig->memory->startTransferParameter2Vestrik());
    ASSERT_GE(rig->run(), 0);
    EXPECT_EQ(rig->memory->m_result_u32, 0u);
    EXPECT_TRUE(sameRows(*rig, true, true, true, true));
    // Sounds without a sample are not sent.
    EXPECT_EQ(rig->sentStartingWith({ 0xF0, 0x01, 0x11, 0x31 }).size(), 0u);
    EXPECT_TRUE(rig->recorder.hasLine("----------------FINISHED----------------"));
    EXPECT_FALSE(hasPrefix(*rig, "Total transfer time: "));
}

TEST_P(Procedures, OneSoundWithItsSampleAndOneSoundsParameters)
{
    ASSERT_TRUE(rig->memory->startGetSample(2));
    ASSERT_GE(rig->run(), 0);
    EXPECT_EQ(rig->memory->m_result_u32, 0u);
    EXPECT_TRUE(rig->sameSample(2));
    EXPECT_TRUE(
        std::equal(rig->sim.soundRow(2), rig->sim.soundRow(2) + kSoundRawBytes, rig->memory->m_soundparam_au8[2]));
    EXPECT_TRUE(hasPrefix(*rig, "Total transfer time: "));

    ASSERT_TRUE(rig->memory->startGetSound(9));
    ASSERT_GE(rig->run(), 0);
    EXPECT_TRUE(
        std::equal(rig->sim.soundRow(9), rig->sim.soundRow(9) + kSoundRawBytes, rig->memory->m_soundparam_au8[9]));
    EXPECT_EQ(rig->memory->m_started_mode_u32, uint32_t(ModeGetSound));
}

TEST_P(Procedures, AcknowledgementsOfAReceivedSample)
{
    // 1023 words: 17 full packets and one of 3 words; 1020 words: 17 full packets.
    for (uint32_t length : { 1023u, 1020u }) {
        Rig r(transport());
        r.memory->m_rx_handshake_u8 = handshake() ? 1 : 0;
        r.fill({ length }, 4);
        ASSERT_TRUE(r.memory->startGetSample(0));
        ASSERT_GE(r.run(), 0);
        EXPECT_TRUE(r.sameSample(0));
        const size_t acks = r.sentStartingWith({ 0xF0, 0x7E, 0x00, 0x7F }).size();
        const size_t waits = r.sentStartingWith({ 0xF0, 0x7E, 0x00, 0x7C }).size();
        EXPECT_EQ(acks, handshake() ? 18u : 1u) << length;
        EXPECT_EQ(waits, handshake() ? (length == 1023 ? 18u : 17u) : 0u) << length;
    }
}

TEST_P(Procedures, SendOfAllSoundsParameters)
{
    ASSERT_TRUE(rig->memory->startTransfer2PC());
    ASSERT_GE(rig->run(), 0);
    rig->fill({}, 8);
    rig->recorder.clear();
    ASSERT_TRUE(rig->memory->startSendSoundParameters());
    ASSERT_GE(rig->run(), 0);
    EXPECT_TRUE(sameRows(*rig, true, false, false, true));
    EXPECT_EQ(rig->sentStartingWith({ 0xF0, 0x01, 0x11 }).size(), 6u);
    EXPECT_EQ(rig->count("----------------FINISHED----------------"), 1);
    EXPECT_EQ(countRequests(*rig, UiRequest::EndTransfer), 1);
    EXPECT_FALSE(rig->recorder.hasLine("start transferParameter2Vestrik refused: a transfer is running"));
}

INSTANTIATE_TEST_SUITE_P(Links, Procedures,
    ::testing::Combine(::testing::Bool(), ::testing::Values(Transport::Midi, Transport::Serial)),
    [](const ::testing::TestParamInfo<std::tuple<bool, Transport>>& info) {
        return std::string(std::get<1>(info.param) == Transport::Midi ? "Midi" : "Serial")
            + (std::get<0>(info.param) ? "HandshakeOn" : "HandshakeOff");
    });

TEST(SendProcedure, WithoutSamplesDeletesSendsMapsPresetsAndSelectsPresetOne)
{
    Rig rig;
    ASSERT_TRUE(rig.memory->startTransfer2Vestrik());
    ASSERT_GE(rig.run(), 0);
    std::vector<Bytes> frames;
    for (const SentMessage& s : rig.sent)
        if (s.bytes[0] == 0xF0)
            frames.push_back(Bytes(s.bytes.begin(), s.bytes.begin() + std::min<size_t>(4, s.bytes.size())));
    ASSERT_EQ(frames.size(), 1u + 32 + 24 + 1);
    EXPECT_EQ(frames[0], Bytes({ 0xF0, 0x01, 0x11, 0x7E }));
    EXPECT_EQ(frames[1], Bytes({ 0xF0, 0x01, 0x00, 0x60 }));
    EXPECT_EQ(frames[2], Bytes({ 0xF0, 0x01, 0x11, 0x60 }));
    EXPECT_EQ(frames[33], Bytes({ 0xF0, 0x01, 0x00, 0x40 }));
    EXPECT_EQ(frames[56], Bytes({ 0xF0, 0x01, 0x11, 0x4B }));
    EXPECT_EQ(frames[57], Bytes({ 0xF0, 0x01, 0x00, 0x40 }));
}

TEST(SendProcedure, AnInstrumentThatOnlyWaitsGetsAPacketEvery800Ms)
{
    Rig rig;
    SoundParams& s = rig.memory->m_sound_ast[0];
    set24(s.finish_addr, 299);
    s.sample_status = 0x30;
    rig.memory->encodeParameters();
    rig.sim.misbehaviour.waitOnly = true;
    ASSERT_TRUE(rig.memory->startTransfer2Vestrik());
    ASSERT_GE(rig.run(), 0);
    const auto packets = rig.sentStartingWith({ 0xF0, 0x7E, 0x00, 0x02 });
    ASSERT_EQ(packets.size(), 5u);
    const auto header = rig.sentStartingWith({ 0xF0, 0x7E, 0x00, 0x01 });
    ASSERT_EQ(header.size(), 1u);
    EXPECT_GE(packets[0].atMs - header[0].atMs, 800u);
    for (size_t k = 1; k < packets.size(); ++k) {
        EXPECT_GE(packets[k].atMs - packets[k - 1].atMs, 800u);
        EXPECT_LT(packets[k].atMs - packets[k - 1].atMs, 810u);
    }
    EXPECT_EQ(rig.count("!!! ACK timeout !!!"), 6);
    EXPECT_EQ(rig.sim.sample(0), std::vector<uint16_t>(299, kSilence));
}

TEST(SendProcedure, DeleteNotAcknowledgedGoesOnWithTheTryCountLeftAtThree)
{
    // A silent instrument. With a sample in sound 1 the selection's wait is the next wait and ends
    // the procedure at once; without one, the parameters step resets the count and the first
    // map's request takes its three tries.
    struct {
        bool sample;
        size_t selections, mapRequests;
        int timeouts;
    } const cases[] = { { true, 1, 0, 3 }, { false, 0, 3, 6 } };
    for (const auto& c : cases) {
        Rig rig;
        rig.sim.misbehaviour.silent = true;
        if (c.sample) {
            set24(rig.memory->m_sound_ast[0].finish_addr, 0x3FF);
            rig.memory->m_sound_ast[0].sample_status = 0x30;
            rig.memory->encodeParameters();
        }
        ASSERT_TRUE(rig.memory->startTransfer2Vestrik());
        ASSERT_GE(rig.run(), 0);
        EXPECT_EQ(rig.sentStartingWith({ 0xF0, 0x01, 0x11, 0x7E, 0x12 }).size(), 3u) << c.sample;
        EXPECT_EQ(rig.sentStartingWith({ 0xF0, 0x7E, 0x00, 0x03, 0x00 }).size(), c.selections) << c.sample;
        EXPECT_EQ(rig.sentStartingWith({ 0xF0, 0x01, 0x00, 0x60 }).size(), c.mapRequests) << c.sample;
        EXPECT_EQ(rig.count("TIMEOUT -> retry"), c.timeouts) << c.sample;
        EXPECT_EQ(rig.memory->m_result_u32, 2u) << c.sample;
        EXPECT_EQ(rig.recorder.lines().back(), "No response") << c.sample;
    }
}

// The packet acknowledgement step fed frame by frame: NACK resends the same words as the next
// packet number, ACK moves on, CANCEL drops the rest of the sample.
TEST(SendProcedure, PacketAcknowledgementStepByFrame)
{
    Rig rig;
    rig.sim.misbehaviour.silent = true;
    rig.sim.setFailTestOnUnexpected(false);
    InstrumentMemory& m = *rig.memory;
    ASSERT_TRUE(rig.midi->open());
    SoundParams& s = m.m_sound_ast[0];
    set24(s.finish_addr, 299);
    s.sample_status = 0x30;
    for (uint32_t k = 0; k < 300; ++k)
        m.m_sample_au16[0][k] = uint16_t(k);
    m.m_mode_u32 = ModeTransfer2Vestrik;
    m.m_loop_u8 = 0;
    m.m_step_u16 = 6;
    m.m_words_received_u32 = 0;
    m.m_packet_u8 = 1; // packet 0 went out
    m.m_ack_timer.start();
    auto step = [&](const Bytes& frame) {
        rig.sent.clear();
        rig.midi->onMidiInput(frame.data(), frame.size());
        ImageLock lock(m);
        m.runTransferStep();
    };
    step({ 0xF0, 0x7E, 0x00, 0x7E, 0x00, 0xF7 }); // NACK
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].bytes[4], 1);
    EXPECT_EQ(rig.sent[0].bytes[6], 0x00); // word 0 again
    EXPECT_EQ(m.m_words_received_u32, 0u);
    step({ 0xF0, 0x7E, 0x00, 0x7C, 0x01, 0xF7 }); // WAIT: nothing
    EXPECT_TRUE(rig.sent.empty());
    step({ 0xF0, 0x7E, 0x00, 0x7F, 0x01, 0xF7 }); // ACK: the next 60 words
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].bytes[4], 2);
    EXPECT_EQ(rig.sent[0].bytes[6], (60 & 0x1F) << 2);
    EXPECT_EQ(m.m_words_received_u32, 60u);
    step({ 0xF0, 0x7E, 0x00, 0x7D, 0x02, 0xF7 }); // CANCEL
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(m.m_step_u16, 7);
    EXPECT_TRUE(rig.recorder.hasLine("transfered 60 sample words"));
    EXPECT_EQ(rig.recorder.requests().back().kind, UiRequest::HideProgress);
}

TEST(Progress, RemainingTimeFromTheFirst3000Words)
{
    Rig rig;
    InstrumentMemory& m = *rig.memory;
    rig.sim.misbehaviour.silent = true;
    ASSERT_TRUE(rig.midi->open());
    m.sendSampleDumpRequest(0, 1);
    m.m_mode_u32 = ModeGetSample;
    m.m_step_u16 = 5;
    m.m_loop_u8 = 0;
    m.m_sample_length_words_au32[0] = 66000;
    m.m_words_received_u32 = 3000;
    m.m_words_done_u32 = 3000;
    m.m_total_words_u32 = 66000;
    m.m_rate_f32 = 0.0f;
    m.m_rate_timer.start();
    rig.clock.advance(1500);
    uint16_t words[60] = {};
    const Bytes packet = frames::dataPacket(0, 50, words);
    rig.midi->onMidiInput(packet.data(), packet.size());
    {
        ImageLock lock(m);
        m.runTransferStep();
    }
    EXPECT_FLOAT_EQ(m.m_rate_f32, 2.0f);
    ASSERT_FALSE(rig.recorder.requests().empty());
    const UiRequest last = rig.recorder.requests().back();
    EXPECT_EQ(last.text, "Receiving sample #1 (31.5s)");
    EXPECT_EQ(last.value, 3060 * 100 / 66000);
}

// ---------------------------------------------------------------- faults

TEST(Faults, SilenceInTheMiddleOfASampleEndsWithNoResponseAndSendsNothing)
{
    for (bool handshake : { false, true }) {
        Rig rig;
        rig.memory->m_rx_handshake_u8 = handshake;
        rig.fill({ 2047 }, 2);
        size_t sentAtSilence = 0;
        rig.eachStep = [&] {
            if (!rig.sim.misbehaviour.silent && rig.sim.counters().packetsSent >= 5) {
                rig.sim.misbehaviour.silent = true;
                sentAtSilence = rig.sent.size();
            }
        };
        ASSERT_TRUE(rig.memory->startGetSample(0));
        ASSERT_GE(rig.run(), 0);
        EXPECT_EQ(rig.memory->m_result_u32, 2u) << handshake;
        EXPECT_EQ(rig.count("TIMEOUT -> retry"), 3) << handshake;
        EXPECT_EQ(rig.recorder.lines().back(), "No response") << handshake;
        // After the packets already on their way, the PC sends nothing more.
        for (size_t k = sentAtSilence; k < rig.sent.size(); ++k) {
            const uint8_t type = rig.sent[k].bytes.size() > 3 ? rig.sent[k].bytes[3] : 0;
            EXPECT_TRUE(type == 0x7F || type == 0x7C) << handshake << " sent " << int(type);
        }
    }
}

// ---------------------------------------------------------------- a failed receive

const char* const kPutBack = "Transfer failed: the memory image was put back as it was before the transfer";

// The image of a user who has worked on a bank: other rows than the instrument's, names, samples
// of their own and stereo mode on.
void giveUserImage(InstrumentMemory& memory)
{
    InstrumentSimulator own;
    own.fillTestPattern(99);
    std::mt19937 rng(99);
    for (int n : { 0, 2, 5 }) {
        std::vector<uint16_t> words(700 + 300 * size_t(n));
        for (auto& w : words)
            w = uint16_t(rng() & 0x0FFF);
        own.putSample(n, words, 1, 0x800 * uint32_t(n));
    }
    ImageLock lock(memory);
    for (int n = 0; n < kSoundCount; ++n) {
        std::copy(own.soundRow(n), own.soundRow(n) + kSoundRawBytes, memory.m_soundparam_au8[n]);
        std::copy(own.mapRow(n), own.mapRow(n) + kMapRawBytes, memory.m_mapparam_au8[n]);
        std::copy(own.sample(n).begin(), own.sample(n).end(), memory.m_sample_au16[n]);
        memory.m_sample_length_words_au32[n] = uint32_t(own.sample(n).size());
        memory.setSoundName(("MINE " + std::to_string(n)).c_str(), uint8_t(n));
    }
    for (int n = 0; n < kPresetCount; ++n)
        std::copy(own.presetRow(n), own.presetRow(n) + kPresetRawBytes, memory.m_presetparam_au8[n]);
    memory.decodeParameters();
    memory.m_options_au8[0] = 1;
}

// The first part of the image in which the two differ, "" when they are the same byte for byte.
std::string differingPart(const MemoryImage& a, const MemoryImage& b)
{
    const struct {
        const char* name;
        const void* x;
        const void* y;
        size_t size;
    } parts[] = {
        { "decoded sounds", a.m_sound_ast, b.m_sound_ast, sizeof a.m_sound_ast },
        { "decoded maps", a.m_map_ast, b.m_map_ast, sizeof a.m_map_ast },
        { "decoded presets", a.m_preset_ast, b.m_preset_ast, sizeof a.m_preset_ast },
        { "sound rows", a.m_soundparam_au8, b.m_soundparam_au8, sizeof a.m_soundparam_au8 },
        { "map rows", a.m_mapparam_au8, b.m_mapparam_au8, sizeof a.m_mapparam_au8 },
        { "preset rows", a.m_presetparam_au8, b.m_presetparam_au8, sizeof a.m_presetparam_au8 },
        { "names", a.m_sound_name_au8, b.m_sound_name_au8, sizeof a.m_sound_name_au8 },
        { "sample words", a.m_sample_au16, b.m_sample_au16, sizeof a.m_sample_au16 },
        { "sample lengths", a.m_sample_length_words_au32, b.m_sample_length_words_au32,
            sizeof a.m_sample_length_words_au32 },
        { "options", a.m_options_au8, b.m_options_au8, sizeof a.m_options_au8 },
    };
    for (const auto& p : parts)
        if (std::memcmp(p.x, p.y, p.size) != 0)
            return p.name;
    return "";
}

enum class Failure {
    None, // the control: a receive that completes keeps what it received
    NoAnswer, // the instrument never answers
    SilentMidway, // it falls silent once it has sent part of what was asked
    StopMidway, // the program closes at that moment: the worker's stop
};

struct ReceiveCase {
    const char* name;
    std::function<bool(InstrumentMemory&)> start;
    // The instrument has sent part of what was asked: in the middle of a sample, or of the maps.
    std::function<bool(const InstrumentSimulator::Counters&)> midway;
};

const ReceiveCase kReceives[] = {
    { "whole memory", [](InstrumentMemory& m) { return m.startTransfer2PC(); },
        [](const InstrumentSimulator::Counters& c) { return c.packetsSent >= 5; } },
    { "all parameters", [](InstrumentMemory& m) { return m.startTransferParameter2PC(); },
        [](const InstrumentSimulator::Counters& c) { return c.requestsAnswered >= 30; } },
    { "one sound with its sample", [](InstrumentMemory& m) { return m.startGetSample(0); },
        [](const InstrumentSimulator::Counters& c) { return c.packetsSent >= 5; } },
};

TEST(FailedReceive, PutsBackTheImageItStartedFromByteForByte)
{
    const Failure failures[] = { Failure::None, Failure::NoAnswer, Failure::SilentMidway, Failure::StopMidway };
    for (const ReceiveCase& c : kReceives) {
        for (Failure failure : failures) {
            const std::string what = std::string(c.name) + ", failure " + std::to_string(int(failure));
            Rig rig;
            rig.fill({ 2047, 0, 1023 }, 4);
            giveUserImage(*rig.memory);
            const auto before = std::make_unique<MemoryImage>(static_cast<const MemoryImage&>(*rig.memory));
            rig.sim.misbehaviour.silent = failure == Failure::NoAnswer;
            bool reachedMidway = false;
            rig.eachStep = [&] {
                if (failure < Failure::SilentMidway || reachedMidway || !c.midway(rig.sim.counters()))
                    return;
                reachedMidway = true;
                ImageLock lock(*rig.memory);
                // The receive has written into the image by now.
                EXPECT_NE(differingPart(*rig.memory, *before), "") << what;
                if (failure == Failure::SilentMidway)
                    rig.sim.misbehaviour.silent = true;
                else
                    rig.memory->abandonProcedure();
            };
            ASSERT_TRUE(c.start(*rig.memory)) << what;
            ASSERT_GE(rig.run(), 0) << what;
            EXPECT_EQ(reachedMidway, failure >= Failure::SilentMidway) << what;

            if (failure == Failure::None) {
                EXPECT_EQ(rig.memory->m_result_u32, 0u) << what;
                EXPECT_NE(differingPart(*rig.memory, *before), "") << what << ": what was received stays";
                EXPECT_EQ(rig.count(kPutBack), 0) << what;
                continue;
            }
            EXPECT_EQ(differingPart(*rig.memory, *before), "") << what;
            if (failure == Failure::StopMidway) {
                // Closing down: nothing more is said or handed to the windows.
                EXPECT_EQ(rig.count(kPutBack), 0) << what;
                continue;
            }
            EXPECT_EQ(rig.memory->m_result_u32, 2u) << what;
            EXPECT_EQ(rig.count(kPutBack), 1) << what;
            // Every view shows the bank again before the end brings up its box.
            const auto requests = rig.recorder.requests();
            const UiRequest::Kind last[] = { UiRequest::UpdateAllViews, UiRequest::ResetWaveView,
                UiRequest::RefreshLoopPage, UiRequest::EndTransfer, UiRequest::HideProgress };
            ASSERT_GE(requests.size(), std::size(last)) << what;
            for (size_t k = 0; k < std::size(last); ++k)
                EXPECT_EQ(requests[requests.size() - std::size(last) + k].kind, last[k]) << what << " request " << k;
        }
    }
}

int linesEndingWith(const Rig& rig, const std::string& prefix, const std::string& suffix)
{
    int c = 0;
    for (const std::string& l : rig.recorder.lines())
        c += l.rfind(prefix, 0) == 0 && l.size() >= suffix.size()
            && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
    return c;
}

TEST(Faults, ShortSampleIsReceivedAgainAtMostThreeTimes)
{
    struct {
        int times;
        bool complete;
    } const cases[] = { { 1, true }, { 2, true }, { 3, false } };
    for (const auto& c : cases) {
        Rig rig;
        rig.fill({ 0, 2047 }, 6);
        rig.sim.misbehaviour.shortDumps = c.times;
        rig.sim.misbehaviour.shortDumpWords = 1000;
        ASSERT_TRUE(rig.memory->startTransfer2PC());
        ASSERT_GE(rig.run(), 0);
        EXPECT_EQ(rig.memory->m_result_u32, c.complete ? 0u : 2u) << c.times;
        EXPECT_EQ(linesEndingWith(rig, " only received ", " of 2047 words -> retry"), c.times) << c.times;
        if (c.complete) {
            EXPECT_TRUE(rig.sameSample(1)) << c.times;
        } else {
            EXPECT_TRUE(rig.recorder.hasLine("sample 2 failed 3 times"));
        }
    }
}

// Every sample of the instrument is in the image word for word, at its length.
bool sameSampleAndLength(const Rig& rig, int n)
{
    return rig.memory->m_sample_length_words_au32[n] == rig.sim.sample(n).size() && rig.sameSample(n);
}

// Runs the receive that `start` begins over an image the user had made. One that fails ends with
// "No response" and puts that image back as it was. True when it completed.
bool receiveCompletesOrPutsBack(Rig& rig, const std::function<bool()>& start, const std::string& what)
{
    giveUserImage(*rig.memory);
    const auto before = std::make_unique<MemoryImage>(static_cast<const MemoryImage&>(*rig.memory));
    if (!start()) {
        ADD_FAILURE() << what << ": the receive did not start";
        return false;
    }
    if (rig.run() < 0) {
        ADD_FAILURE() << what << ": the receive did not end";
        return false;
    }
    if (rig.memory->m_result_u32 == 0)
        return true;
    EXPECT_EQ(rig.memory->m_result_u32, 2u) << what;
    EXPECT_EQ(differingPart(*rig.memory, *before), "") << what;
    return false;
}

// Corrupted bytes in the sample phase of the receives of samples, with and without the receive
// handshake, and echoed frames: every run ends, either with "No response" and the image put back
// as it was, or complete with every sample as the instrument holds it. Parameter dumps carry no
// checksum (a corrupted one that stays well-formed cannot be told from a good one), so the
// corruption starts with the sample requests. Damaged packets are mended by receiving the sample
// again, which takes a few tries at this rate.
TEST(Faults, CorruptionAndEchoEndCompleteOrWithNoResponse)
{
    const struct {
        const char* name;
        bool wholeMemory;
        uint8_t handshake;
        bool echo; // else corruption
    } cases[] = {
        { "Transfer to PC, corruption, handshake off", true, 0, false },
        { "Transfer to PC, corruption, handshake on", true, 1, false },
        { "Get Sound, corruption, handshake off", false, 0, false },
        { "Get Sound, corruption, handshake on", false, 1, false },
        { "Transfer to PC, echo", true, 0, true },
    };
    const int kGetSound = 0;
    int noResponse = 0;
    for (const auto& c : cases) {
        int complete = 0, mended = 0;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            const std::string what = std::string(c.name) + ", seed " + std::to_string(seed);
            Rig rig;
            rig.fill({ 240, 0, 120, 61 }, seed);
            rig.memory->m_rx_handshake_u8 = c.handshake;
            rig.sim.misbehaviour.seed = seed;
            rig.sim.reseed();
            rig.sim.misbehaviour.echo = c.echo;
            const uint16_t samplePhase = c.wholeMemory ? 10 : 3;
            rig.eachStep = [&] {
                if (!c.echo && rig.memory->m_step_u16 >= samplePhase)
                    rig.sim.misbehaviour.corruptRate = 0.002;
            };
            if (!receiveCompletesOrPutsBack(
                    rig,
                    [&] {
                        return c.wholeMemory ? rig.memory->startTransfer2PC() : rig.memory->startGetSample(kGetSound);
                    },
                    what)) {
                ++noResponse;
                continue;
            }
            ++complete;
            if (c.wholeMemory) {
                EXPECT_TRUE(sameRows(rig, true, true, true)) << what;
                for (int n = 0; n < kSoundCount; ++n)
                    EXPECT_TRUE(sameSampleAndLength(rig, n)) << what << ": sample " << n + 1 << " differs";
            } else {
                EXPECT_TRUE(sameSampleAndLength(rig, kGetSound)) << what << ": the sample differs";
            }
            mended += linesEndingWith(rig, "checksum errors: ", " -> receive again") > 0;
        }
        if (!c.echo) {
            EXPECT_GT(complete, 0) << c.name;
            EXPECT_GT(mended, 0) << c.name << ": no run mended a damaged sample";
        }
    }
    EXPECT_GT(noResponse, 0);
}

int sampleRequests(const Rig& rig) { return int(rig.sentStartingWith({ 0xF0, 0x7E, 0x00, 0x03 }).size()); }

// An instrument that forms the checksum of every packet its own way (the sum matches now and then
// by chance): every sample arrives whole, word for word, at one extra reception per procedure at
// most, whatever the sample's length.
TEST(Faults, AnInstrumentWithItsOwnChecksumIsReceivedWhole)
{
    const std::vector<uint32_t> lengths = { 1, 60, 61, 300, 420, 1023, 1500, 1920, 3000 };
    for (uint8_t handshake : { 0, 1 }) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            // One sound with its sample, at each length.
            for (uint32_t length : lengths) {
                const std::string what = "Get Sound, " + std::to_string(length) + " words, handshake "
                    + std::to_string(handshake) + ", seed " + std::to_string(seed);
                Rig rig;
                rig.fill({ 0, length }, seed);
                rig.memory->m_rx_handshake_u8 = handshake;
                rig.sim.misbehaviour.otherSumEvery = 1;
                ASSERT_TRUE(rig.memory->startGetSample(1)) << what;
                ASSERT_GE(rig.run(), 0) << what;
                EXPECT_EQ(rig.memory->m_result_u32, 0u) << what;
                EXPECT_TRUE(sameSampleAndLength(rig, 1)) << what;
                EXPECT_LE(sampleRequests(rig), 2) << what;
            }
            // The whole memory, with every length in the bank.
            const std::string what
                = "Transfer to PC, handshake " + std::to_string(handshake) + ", seed " + std::to_string(seed);
            Rig rig;
            rig.fill(lengths, seed);
            rig.memory->m_rx_handshake_u8 = handshake;
            rig.sim.misbehaviour.otherSumEvery = 1;
            ASSERT_TRUE(rig.memory->startTransfer2PC()) << what;
            ASSERT_GE(rig.run(), 0) << what;
            EXPECT_EQ(rig.memory->m_result_u32, 0u) << what;
            for (int n = 0; n < kSoundCount; ++n)
                EXPECT_TRUE(sameSampleAndLength(rig, n)) << what << ", sample " << n + 1;
            EXPECT_LE(sampleRequests(rig), kSoundCount + 1) << what;
            EXPECT_EQ(linesEndingWith(rig, "sample ", " the instrument is taken to use another sum"), 1) << what;
        }
    }
}

// Damaged packets: a packet that failed its checksum is received again with its sample, and the
// packets that passed are kept; a packet that never arrives intact has the receive fail and
// keep nothing; a reception that lost a packet on the way counts for nothing, as every packet
// after the loss would stand in the wrong place.
TEST(Faults, DamagedPacketsAreMendedAcrossReceptionsOrTheReceiveFails)
{
    const struct {
        const char* name;
        bool wholeMemory;
        uint8_t handshake;
        uint32_t otherSumEvery; // every k-th packet sent fails its checksum (they move between dumps)
        uint32_t garbledPacket; // this packet of every dump arrives damaged, never the same way
        uint32_t losePacket; // this packet of the first dump is lost
        bool completes;
    } cases[] = {
        { "Transfer to PC, every 4th packet, handshake on", true, 1, 4, 0, 0, true },
        { "Get Sound, every 4th packet, handshake off", false, 0, 4, 0, 0, true },
        { "Get Sound, a lost packet and a damaged one", false, 0, 7, 0, 3, true },
        { "Transfer to PC, the same packet damaged every time", true, 0, 0, 5, 0, false },
        { "Get Sound, the same packet damaged every time, handshake on", false, 1, 0, 2, 0, false },
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.fill({ 1023, 0, 61, 0x1000 }, 8);
        giveUserImage(*rig.memory);
        const auto before = std::make_unique<MemoryImage>(static_cast<const MemoryImage&>(*rig.memory));
        rig.memory->m_rx_handshake_u8 = c.handshake;
        rig.sim.misbehaviour.otherSumEvery = c.otherSumEvery;
        rig.sim.misbehaviour.garbledPacket = c.garbledPacket;
        rig.sim.misbehaviour.losePacket = c.losePacket;
        ASSERT_TRUE(c.wholeMemory ? rig.memory->startTransfer2PC() : rig.memory->startGetSample(3)) << c.name;
        ASSERT_GE(rig.run(), 0) << c.name;
        const int firstSample = c.wholeMemory ? 1 : 4;
        const int againLines = linesEndingWith(rig, "checksum errors: ", " -> receive again");
        EXPECT_EQ(linesEndingWith(rig, "sample ", " the instrument is taken to use another sum"), 0) << c.name;
        if (c.completes) {
            EXPECT_EQ(rig.memory->m_result_u32, 0u) << c.name;
            for (int n = c.wholeMemory ? 0 : 3; n <= 3; ++n)
                EXPECT_TRUE(sameSampleAndLength(rig, n)) << c.name << ", sample " << n + 1;
            EXPECT_GT(againLines, 0) << c.name;
        } else {
            EXPECT_EQ(rig.memory->m_result_u32, 2u) << c.name;
            EXPECT_EQ(differingPart(*rig.memory, *before), "") << c.name;
            EXPECT_EQ(againLines, 3) << c.name;
            EXPECT_TRUE(rig.recorder.hasLine("sample " + std::to_string(firstSample) + " failed 3 times")) << c.name;
        }
    }
}

// A cable that damages bytes now and then, over the whole exchange: a receive completes with
// every sample word as the instrument holds it, or fails with the image as it was; never a
// success with a damaged word or a record that claims other words than came. At a rate of a bad
// cable nearly every receive completes.
TEST(Faults, ABadCableNeverBringsDamagedSampleWords)
{
    const struct {
        const char* name;
        bool wholeMemory;
        double rate;
        uint32_t seeds;
        uint32_t mustComplete; // of the seeds
    } cases[] = {
        { "Get Sound, 0.05 %", false, 0.0005, 50, 47 },
        { "Transfer to PC, 0.05 %", true, 0.0005, 50, 47 },
        { "Get Sound, 0.01 %", false, 0.0001, 8, 0 },
        { "Get Sound, 0.2 %", false, 0.002, 8, 0 },
        { "Get Sound, 1 %", false, 0.01, 8, 0 },
        { "Transfer to PC, 0.01 %", true, 0.0001, 4, 0 },
        { "Transfer to PC, 0.2 %", true, 0.002, 4, 0 },
        { "Transfer to PC, 1 %", true, 0.01, 4, 0 },
    };
    const int kGetSound = 2;
    for (const auto& c : cases) {
        uint32_t complete = 0;
        for (uint32_t seed = 1; seed <= c.seeds; ++seed) {
            const std::string what = std::string(c.name) + ", seed " + std::to_string(seed);
            Rig rig;
            if (c.wholeMemory)
                rig.fill({ 1023, 0, 300, 61, 0, 1020 }, seed);
            else
                rig.fill({ 0, 0, 1023 }, seed);
            rig.memory->m_rx_handshake_u8 = uint8_t(seed % 2);
            rig.sim.misbehaviour.seed = seed;
            rig.sim.reseed();
            rig.sim.misbehaviour.corruptRate = c.rate;
            if (!receiveCompletesOrPutsBack(
                    rig,
                    [&] {
                        return c.wholeMemory ? rig.memory->startTransfer2PC() : rig.memory->startGetSample(kGetSound);
                    },
                    what))
                continue;
            ++complete;
            for (int n = 0; n < kSoundCount; ++n) {
                if (!c.wholeMemory && n != kGetSound)
                    continue;
                EXPECT_TRUE(sameSampleAndLength(rig, n)) << what << ": sample " << n + 1 << " differs";
                // A record damaged on the way may differ in other bytes (parameter dumps carry no
                // checksum), but never claims other words of the slot than the instrument's.
                EXPECT_EQ(rig.memory->sampleExtentWords(uint8_t(n)), rig.sim.sample(n).size())
                    << what << ": sound " << n + 1;
            }
        }
        EXPECT_GE(complete, c.mustComplete) << c.name;
    }
}

// Packets lost in a row inside a sample of more than 128 packets, while the instrument goes on
// sending. A loss of fewer than 128 shows in the next packet's number; one of 128 or more may
// bring the number due, and shows in the silence it took. No receive ends with a word out of its
// place; where the instrument waits for no handshake, every one completes.
TEST(Faults, PacketsLostInARowAreSeenWhateverTheirCount)
{
    const struct {
        const char* name;
        Transport transport;
        uint8_t divider; // of the burst interface
        double packetTimeoutMs; // the instrument's wait for a handshake after a packet, -1: its own
        std::vector<uint32_t> lost;
        bool completes;
    } cases[] = {
        { "burst interface /4, no wait", Transport::Serial, 4, 0, { 1, 63, 64, 127, 128, 129 }, true },
        { "burst interface /1", Transport::Serial, 1, -1, { 64, 128 }, false },
        { "MIDI", Transport::Midi, 16, -1, { 128 }, false },
    };
    const uint32_t kWords = 10000; // 167 packets
    for (const auto& c : cases) {
        for (uint32_t lost : c.lost) {
            for (bool wholeMemory : { false, true }) {
                for (uint32_t seed = 1; seed <= 2; ++seed) {
                    const std::string what = std::string(c.name) + ", " + std::to_string(lost) + " lost, "
                        + (wholeMemory ? "Transfer to PC" : "Get Sound") + ", seed " + std::to_string(seed);
                    Rig rig(c.transport);
                    rig.midi->m_divider_u8 = c.divider;
                    rig.fill({ 0, 0, kWords }, seed);
                    rig.memory->m_rx_handshake_u8 = uint8_t(seed % 2);
                    if (c.packetTimeoutMs >= 0)
                        rig.sim.packetTimeoutMs = c.packetTimeoutMs;
                    rig.sim.misbehaviour.losePacket = 5 + 13 * seed;
                    rig.sim.misbehaviour.lostPackets = lost;
                    const bool complete = receiveCompletesOrPutsBack(
                        rig,
                        [&] { return wholeMemory ? rig.memory->startTransfer2PC() : rig.memory->startGetSample(2); },
                        what);
                    if (c.completes) {
                        EXPECT_TRUE(complete) << what;
                    }
                    if (complete) {
                        EXPECT_TRUE(sameSampleAndLength(rig, 2)) << what;
                    }
                }
            }
        }
    }
}

// Bytes of another source between the instrument's frames: a keyboard merged into the input plays
// a note, a device sends active sensing (a real-time byte, which may also stand inside a frame).
// None of them is a frame of the instrument's that was lost: every receive completes with every
// word, and no sample is asked for twice.
TEST(Faults, BytesBetweenFramesNeverCutAReceptionShort)
{
    const struct {
        const char* name;
        Bytes bytes;
        bool insideFrames;
    } strays[] = {
        { "a note on between frames", { 0x90, 0x3C, 0x64 }, false },
        { "active sensing between frames", { 0xFE }, false },
        { "active sensing anywhere, inside frames too", { 0xFE }, true },
        { "a clock byte anywhere, inside frames too", { 0xF8 }, true },
    };
    const int kSound = 1;
    const int kPhases = 5;
    for (const auto& stray : strays) {
        for (double everyMs : { 300.0, 5000.0 }) {
            for (Transport transport : { Transport::Midi, Transport::Serial }) {
                for (bool wholeMemory : { false, true }) {
                    for (int phase = 1; phase <= kPhases; ++phase) {
                        const std::string what = std::string(stray.name) + " every " + std::to_string(int(everyMs))
                            + " ms, " + (transport == Transport::Midi ? "MIDI" : "burst interface") + ", "
                            + (wholeMemory ? "Transfer to PC" : "Get Sound") + ", phase " + std::to_string(phase);
                        Rig rig(transport);
                        rig.fill({ 0, 3000 }, uint32_t(phase));
                        rig.memory->m_rx_handshake_u8 = 1;
                        rig.sim.misbehaviour.strayBytes = stray.bytes;
                        rig.sim.misbehaviour.strayInsideFrames = stray.insideFrames;
                        rig.sim.misbehaviour.strayEveryMs = everyMs;
                        // Spread over the period, so that the rare ones fall into every phase of a receive.
                        rig.sim.misbehaviour.strayFirstMs = everyMs * phase / (kPhases + 1);
                        ASSERT_TRUE(wholeMemory ? rig.memory->startTransfer2PC() : rig.memory->startGetSample(kSound))
                            << what;
                        ASSERT_GE(rig.run(), 0) << what;
                        EXPECT_EQ(rig.memory->m_result_u32, 0u) << what;
                        EXPECT_TRUE(sameSampleAndLength(rig, kSound)) << what;
                        if (wholeMemory) {
                            EXPECT_TRUE(sameRows(rig, true, true, true)) << what;
                        }
                        EXPECT_EQ(sampleRequests(rig), wholeMemory ? kSoundCount : 1) << what;
                    }
                }
            }
        }
    }
}

// One frame of another sender (or of a dump the instrument aborted) among a sample's frames:
// between the header and packet 0, or anywhere among the packets. Its sum passing or failing, no
// packet is taken anywhere but where the dump's own sequence puts it: every receive completes with
// every word, and the frame costs the sample at most one reception, in both procedures.
TEST(Faults, AStrayFrameMovesNoPacketAndCostsASampleOneReceptionAtMost)
{
    enum Kind {
        FailedPacket,
        AnotherDumpsPacket,
        AnyBytes,
        Handshake,
        Header,
        // Another dump's packet behind the one due, numbered as a packet of this reception that
        // failed its sum: neither is taken.
        BehindOverAFailedOne,
        // Another dump's packet numbered as the last one, right after the second header, when the
        // first reception failed only its last packet: it shows a loss, it ends nothing.
        AtTheLastPlaceOfTheSecondDump,
    };
    const struct {
        const char* name;
        Kind kind;
        bool beforePacket0; // else after a packet chosen by the seed
    } cases[] = {
        { "a packet whose sum fails, before packet 0", FailedPacket, true },
        { "another dump's packet, before packet 0", AnotherDumpsPacket, true },
        { "a packet whose sum fails", FailedPacket, false },
        { "bytes between F0 and F7", AnyBytes, false },
        { "a handshake", Handshake, false },
        { "a header", Header, false },
        { "another dump's packet behind, over a packet that failed", BehindOverAFailedOne, false },
        { "another dump's last packet after the second header", AtTheLastPlaceOfTheSecondDump, true },
    };
    const int kSound = 2;
    const uint32_t kWords = 3000; // 50 packets
    const uint32_t kSeeds = 12;
    for (const auto& c : cases) {
        for (bool wholeMemory : { false, true }) {
            for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
                const std::string what = std::string(c.name) + (wholeMemory ? ", Transfer to PC" : ", Get Sound")
                    + ", seed " + std::to_string(seed);
                std::mt19937 rng(seed);
                Rig rig;
                rig.fill({ 0, 0, kWords }, seed);
                rig.memory->m_rx_handshake_u8 = uint8_t(seed % 2);
                uint16_t words[60];
                for (auto& w : words)
                    w = uint16_t(rng() & 0x0FFF);
                Bytes frame;
                switch (c.kind) {
                case FailedPacket:
                    frame = sysex::dataPacket(0, uint8_t(rng() % 128), words, 60);
                    frame[125] ^= uint8_t(1 + rng() % 0x7F);
                    break;
                case AnotherDumpsPacket:
                    frame = sysex::dataPacket(0, uint8_t(rng() % 50), words, 60);
                    break;
                case AnyBytes:
                    frame = { 0xF0 };
                    for (uint32_t k = rng() % 40; k > 0; --k)
                        frame.push_back(uint8_t(rng() & 0x7F));
                    frame.push_back(0xF7);
                    break;
                case Handshake: {
                    const uint8_t types[] = { sysex::kAck, sysex::kNak, sysex::kCancel, sysex::kWait };
                    frame = sysex::handshake(types[rng() % 4], 0, uint8_t(rng() % 128));
                    break;
                }
                case Header:
                    frame = sysex::dumpHeader(0, uint8_t(rng() % 16), sysex::kPeriod31250, rng() % 5000, 0, 0);
                    break;
                case BehindOverAFailedOne:
                case AtTheLastPlaceOfTheSecondDump:
                    break;
                }
                int after = c.beforePacket0 ? 0 : int(1 + rng() % 49);
                uint32_t failed = 0; // the number of this dump's packet that fails, +1
                if (c.kind == BehindOverAFailedOne) {
                    failed = 1 + rng() % 48;
                    after = int(failed + 1 + rng() % (49 - failed));
                    frame = sysex::dataPacket(0, uint8_t(failed - 1), words, 60);
                } else if (c.kind == AtTheLastPlaceOfTheSecondDump) {
                    failed = 50;
                    frame = sysex::dataPacket(0, 49, words, 60);
                    rig.sim.misbehaviour.strayFrameDump = 2;
                }
                rig.sim.misbehaviour.damagedPacket = failed;
                rig.sim.misbehaviour.strayFrame = frame;
                rig.sim.misbehaviour.strayFrameAfter = after;
                ASSERT_TRUE(wholeMemory ? rig.memory->startTransfer2PC() : rig.memory->startGetSample(kSound)) << what;
                ASSERT_GE(rig.run(), 0) << what;
                EXPECT_EQ(rig.sim.misbehaviour.strayFrameAfter, -1) << what << ": the frame never went out";
                EXPECT_EQ(rig.memory->m_result_u32, 0u) << what;
                EXPECT_TRUE(sameSampleAndLength(rig, kSound)) << what;
                // A packet whose sum fails decides no place and costs nothing, unless it comes where
                // the last packet is due: it then ends the reception, as that packet would. A packet
                // that fails costs one reception of its own.
                const int receptions = (c.kind == FailedPacket && after != 49 ? 1 : 2) + (failed != 0);
                const int empty = wholeMemory ? kSoundCount - 1 : 0;
                EXPECT_LE(sampleRequests(rig), empty + receptions) << what;
                if (c.kind == BehindOverAFailedOne) {
                    // The two claims on one place are told in the log.
                    const std::string claimed
                        = "sample 3: two packets numbered " + std::to_string(failed - 1) + " -> neither taken";
                    EXPECT_EQ(rig.count(claimed), 1) << what;
                }
            }
        }
    }
}

// A data packet that lost its 7E and channel byte is rebuilt, and its checksum is checked with the
// channel byte of the instrument's intact packets, or before one has come with the channel the
// program addresses. Undamaged, it passes and the receive needs no second reception; damaged on
// the line, it fails like any packet and is mended by a later reception, so that no receive ends
// as a success with a word that is not the instrument's. A rebuilt packet that comes the same way
// twice is taken, but never shows that the instrument forms its sums another way: the damaged
// packets of the samples after it are still received again.
TEST(Faults, RebuiltPacketsAreCheckedLikeAnyOther)
{
    const struct {
        const char* name;
        bool wholeMemory; // Transfer to PC of sound 1 (one packet) and sound 2, else Get Sound of sound 3
        uint32_t damagedPacketEvery;
        bool firstSampleRebuilt; // every packet of sound 1 comes rebuilt, at every reading
        uint8_t instrumentChannel; // the channel byte of the instrument's packets; the program's is 0
        Transport transport;
        double rate;
        uint32_t seeds;
        uint32_t mustComplete; // of the seeds
        int mostReceptions; // of a sample, in a receive that completes
        // This packet of the first dump has a byte changed by the difference of the two channels:
        // checked with the program's channel, the rebuilt packet would pass.
        uint32_t channelShiftedPacket = 0;
        uint32_t losePacket = 0; // this packet of the first dump is lost
        uint32_t words = 3000; // of the sample received (the second one of Transfer to PC)
    } cases[] = {
        { "every 5th rebuilt, MIDI", false, 5, false, 0, Transport::Midi, 0, 40, 40, 1 },
        { "every 5th rebuilt, burst interface", false, 5, false, 0, Transport::Serial, 0, 8, 8, 1 },
        // No intact packet shows the channel: the one the program addresses is the instrument's.
        { "every packet rebuilt, MIDI", false, 1, false, 0, Transport::Midi, 0, 4, 4, 1 },
        // It is not: the channel their sums name, which they agree on, is.
        { "every packet rebuilt, another channel", false, 1, false, 5, Transport::Midi, 0, 4, 4, 1 },
        { "every packet rebuilt, another channel, a byte changed by the channel difference", false, 1, false, 5,
            Transport::Midi, 0, 4, 4, 2, 3 },
        // A packet lost between them: their numbers show it, and the sample is received again.
        { "every packet rebuilt, a packet lost", false, 1, false, 0, Transport::Midi, 0, 4, 4, 2, 0, 7 },
        { "every packet rebuilt, another channel, a packet lost", false, 1, false, 5, Transport::Midi, 0, 4, 4, 2, 0,
            7 },
        // Lost between the first two: once they agree, both their numbers are checked.
        { "every packet rebuilt, the second packet lost", false, 1, false, 0, Transport::Midi, 0, 4, 4, 2, 0, 2 },
        { "every packet rebuilt, another channel, the second packet lost", false, 1, false, 5, Transport::Midi, 0, 4, 4,
            2, 0, 2 },
        { "every packet rebuilt, 180 words, the second packet lost", false, 1, false, 0, Transport::Midi, 0, 4, 4, 2, 0,
            2, 180 },
        { "every packet rebuilt, another channel, 180 words, the second packet lost", false, 1, false, 5,
            Transport::Midi, 0, 4, 4, 2, 0, 2, 180 },
        { "Transfer to PC, every packet rebuilt, the second packet lost", true, 1, false, 0, Transport::Midi, 0, 4, 4,
            2, 0, 2 },
        { "Transfer to PC, every packet rebuilt, another channel, the second packet lost", true, 1, false, 5,
            Transport::Midi, 0, 4, 4, 2, 0, 2 },
        { "every packet rebuilt, MIDI, 0.05 %", false, 1, false, 0, Transport::Midi, 0.0005, 40, 36, 3 },
        { "every packet rebuilt, another channel, 0.05 %", false, 1, false, 5, Transport::Midi, 0.0005, 40, 36, 3 },
        { "every 5th rebuilt, MIDI, 0.05 %", false, 5, false, 0, Transport::Midi, 0.0005, 40, 34, 3 },
        { "every 5th rebuilt, burst interface, 0.05 %", false, 5, false, 0, Transport::Serial, 0.0005, 40, 34, 3 },
        { "every 5th rebuilt, MIDI, 0.2 %", false, 5, false, 0, Transport::Midi, 0.002, 40, 0, 3 },
        // Alone in its reception: the channel the program addresses, or the same bytes twice.
        { "Transfer to PC, the first sample always rebuilt", true, 0, true, 0, Transport::Midi, 0, 4, 4, 1 },
        { "Transfer to PC, the first sample always rebuilt, another channel", true, 0, true, 5, Transport::Midi, 0, 4,
            4, 2 },
        { "Transfer to PC, the first sample always rebuilt, 0.05 %", true, 0, true, 0, Transport::Midi, 0.0005, 40, 34,
            3 },
        { "Transfer to PC, the first sample always rebuilt, 0.2 %", true, 0, true, 0, Transport::Midi, 0.002, 40, 0,
            3 },
        { "Transfer to PC, the first sample always rebuilt, another channel, 0.05 %", true, 0, true, 5, Transport::Midi,
            0.0005, 40, 32, 3 },
        { "Transfer to PC, the first sample always rebuilt, another channel, 0.2 %", true, 0, true, 5, Transport::Midi,
            0.002, 40, 0, 3 },
    };
    for (const auto& c : cases) {
        uint32_t complete = 0;
        for (uint32_t seed = 1; seed <= c.seeds; ++seed) {
            const std::string what = std::string(c.name) + ", seed " + std::to_string(seed);
            Rig rig(c.transport);
            if (c.wholeMemory)
                rig.fill({ 60, c.words }, seed);
            else
                rig.fill({ 0, 0, c.words }, seed);
            rig.memory->m_rx_handshake_u8 = uint8_t(seed % 2);
            rig.sim.channelByte = c.instrumentChannel;
            rig.sim.misbehaviour.seed = seed;
            rig.sim.reseed();
            rig.sim.misbehaviour.damagedPacketEvery = c.damagedPacketEvery;
            rig.sim.misbehaviour.rebuiltSlot = c.firstSampleRebuilt ? 0 : -1;
            rig.sim.misbehaviour.corruptRate = c.rate;
            rig.sim.misbehaviour.channelShiftedPacket = c.channelShiftedPacket;
            rig.sim.misbehaviour.losePacket = c.losePacket;
            const int sound = c.wholeMemory ? 1 : 2;
            if (!receiveCompletesOrPutsBack(
                    rig,
                    [&] { return c.wholeMemory ? rig.memory->startTransfer2PC() : rig.memory->startGetSample(sound); },
                    what))
                continue;
            ++complete;
            EXPECT_EQ(linesEndingWith(rig, "sample ", " the instrument is taken to use another sum"), 0) << what;
            for (int n = c.wholeMemory ? 0 : sound; n <= sound; ++n)
                EXPECT_TRUE(sameSampleAndLength(rig, n)) << what << ": sample " << n + 1 << " differs";
            const int samples = c.wholeMemory ? 2 : 1;
            const int empty = c.wholeMemory ? kSoundCount - samples : 0;
            EXPECT_LE(sampleRequests(rig), empty + samples * c.mostReceptions) << what;
        }
        EXPECT_GE(complete, c.mustComplete) << c.name;
    }
}

// The dump header carries no checksum. A length that the sound's record does not give is asked
// for again: damaged, it would have the sample cut short or skipped as empty; given again by the
// next header, it is the instrument's.
TEST(Faults, AHeaderLengthTheSoundDoesNotGiveIsTakenOnlyWhenTheNextHeaderGivesItToo)
{
    const struct {
        const char* name;
        uint32_t wrongHeaders; // the first n headers give ...
        uint32_t wrongHeaderLength; // ... this length
        uint32_t soundWords; // the sound record's extent (0: the sample's length)
    } cases[] = {
        { "the first header says 500 words", 1, 500, 0 },
        { "the first header says none", 1, 0, 0 },
        { "the record says 1123 words, every header 1023", 0, 0, 1123 },
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.fill({ 1023 }, 5);
        rig.sim.misbehaviour.wrongLengthHeaders = c.wrongHeaders;
        rig.sim.misbehaviour.wrongHeaderLength = c.wrongHeaderLength;
        if (c.soundWords != 0)
            rig.sim.setSoundAddress(0, 41, rig.sim.soundAddress(0, 20) + c.soundWords);
        ASSERT_TRUE(rig.memory->startTransfer2PC()) << c.name;
        ASSERT_GE(rig.run(), 0) << c.name;
        EXPECT_EQ(rig.memory->m_result_u32, 0u) << c.name;
        EXPECT_TRUE(sameSampleAndLength(rig, 0)) << c.name;
        EXPECT_EQ(rig.count("sample 1: header length unconfirmed -> send Cancel"), 1) << c.name;
        EXPECT_EQ(rig.count("sendSampleDumpRequest(ch:1, sample:1)"), 2) << c.name;
    }
}

// Neither the sound's record nor the sample's header carries a checksum. A record that claims
// other words of the slot than the header brings is asked for again with the header: a record
// damaged on the way is then received right. Given the same way twice, record and header are the
// instrument's own, whatever they differ by: the record is kept as it came, the slot holds the
// words that came and silence where the record claims more. Only two readings that both arrived
// count, compared as they came: two different damages that claim the same words (none, or more
// than the slot holds) are no repetition, nor is a reading whose record was lost on the way.
// Readings that keep changing have the receive fail, with the image as it was.
TEST(Faults, ARecordAtOddsWithItsSampleIsTakenWhenItIsGivenTheSameWayTwice)
{
    const int kSound = 2; // the image holds another sample there before the receive
    const uint32_t kWords = 1023;
    enum Record {
        DamagedOnce,
        Always,
        ChangesEveryTime,
        TwoDamagesClaimingNoWords, // first its finish equals its begin, then its status byte is 0
        TwoDamagesPastTheSlot, // two claims past the slot's end, clamped to the same extent
        DamagedOnceItsReReadingLost, // the answer to the request for it again is lost
        Intact, // only headers are damaged (headerLengths)
    };
    const struct {
        const char* name;
        bool wholeMemory;
        Record record;
        uint32_t recordWords; // the record claims this many words (from its begin address)
        bool hasSample; // the instrument holds the sample's words
        int unconfirmed; // headers found at odds with the record
        // Once record and header are taken, a packet of the sample is lost: the next reception's
        // header gives the length bytes that were confirmed.
        bool losePacketOnceTaken = false;
        // Line damage from the sample's first data packet on, over so many seeds.
        double rate = 0;
        uint32_t seeds = 1;
        uint32_t mustComplete = 1;
        // The sample's headers give these lengths first (they are damaged); the record is intact.
        std::vector<uint32_t> headerLengths = {};
        // With the packet lost once record and header are taken, the next headers give these.
        std::vector<uint32_t> headerLengthsOnceTaken = {};
        // The receive ends with "No response" and the image as it was: it would need a fourth
        // reception of the sample.
        bool fails = false;
    } cases[] = {
        { "Get Sound, the first record claims the whole slot", false, DamagedOnce, 0x80800, true, 1 },
        { "Transfer to PC, the first record claims the whole slot", true, DamagedOnce, 0x80800, true, 1 },
        { "Transfer to PC, the first record claims 500 words", true, DamagedOnce, 500, true, 1 },
        { "Get Sound, the record always claims the whole slot", false, Always, 0x80800, true, 1 },
        { "Get Sound, the record always claims 5000 words past the sample", false, Always, kWords + 5000, true, 1 },
        { "Transfer to PC, the record always claims 5000 words past the sample", true, Always, kWords + 5000, true, 1 },
        { "Transfer to PC, the record always claims 500 words", true, Always, 500, true, 1 },
        { "Get Sound, no sample, the record claims 2000 words", false, Always, 2000, false, 1 },
        { "Transfer to PC, no sample, the record claims 2000 words", true, Always, 2000, false, 1 },
        { "Get Sound, the record claims more at every reading", false, ChangesEveryTime, 2000, true, 0 },
        { "Transfer to PC, the record claims more at every reading", true, ChangesEveryTime, 2000, true, 0 },
        { "Get Sound, two damages that claim no words", false, TwoDamagesClaimingNoWords, 0, true, 2 },
        { "Transfer to PC, two damages that claim no words", true, TwoDamagesClaimingNoWords, 0, true, 2 },
        { "Get Sound, two damages past the slot's end", false, TwoDamagesPastTheSlot, 0x90000, true, 2 },
        { "Transfer to PC, two damages past the slot's end", true, TwoDamagesPastTheSlot, 0x90000, true, 2 },
        { "Get Sound, the first record claims the whole slot, its re-reading lost", false, DamagedOnceItsReReadingLost,
            0x80800, true, 1 },
        { "Transfer to PC, the first record claims the whole slot, its re-reading lost", true,
            DamagedOnceItsReReadingLost, 0x80800, true, 1 },
        { "Get Sound, the record always claims 5000 words past the sample, then a packet lost", false, Always,
            kWords + 5000, true, 1, true },
        { "Transfer to PC, the record always claims 5000 words past the sample, then a packet lost", true, Always,
            kWords + 5000, true, 1, true },
        { "Get Sound, the record always claims 5000 words past the sample, 0.05 %", false, Always, kWords + 5000, true,
            1, false, 0.0005, 40, 34 },
        { "Transfer to PC, the record always claims 5000 words past the sample, 0.05 %", true, Always, kWords + 5000,
            true, 1, false, 0.0005, 40, 34 },
        // Raw, the two lengths differ; clamped to the slot, they are the same.
        { "Get Sound, two headers past the slot's end", false, Intact, kWords, true, 2, false, 0, 1, 1,
            { 0x1FFFFF, 0x100000 } },
        { "Transfer to PC, two headers past the slot's end", true, Intact, kWords, true, 2, false, 0, 1, 1,
            { 0x1FFFFF, 0x100000 } },
        // Once confirmed, a header is compared with the confirmed reading first: damaged to the
        // record's length, it is no reading of the instrument's.
        { "Get Sound, record and header confirmed, then a packet lost and a header damaged to the record's length",
            false, Always, 720, true, 2, true, 0, 1, 1, {}, { 720 }, true },
        { "Transfer to PC, record and header confirmed, then a packet lost and a header damaged to the record's "
          "length",
            true, Always, 720, true, 2, true, 0, 1, 1, {}, { 720 }, true },
    };
    for (const auto& c : cases) {
        uint32_t complete = 0;
        for (uint32_t seed = 1; seed <= c.seeds; ++seed) {
            const std::string what = c.seeds > 1 ? std::string(c.name) + ", seed " + std::to_string(seed) : c.name;
            Rig rig;
            rig.fill({ 0, 61, kWords }, 21);
            giveUserImage(*rig.memory);
            const auto before = std::make_unique<MemoryImage>(static_cast<const MemoryImage&>(*rig.memory));
            const uint32_t begin = rig.sim.soundAddress(kSound, 20);
            const uint32_t finish = rig.sim.soundAddress(kSound, 41);
            const Bytes intact(rig.sim.soundRow(kSound), rig.sim.soundRow(kSound) + kSoundRawBytes);
            if (!c.hasSample)
                rig.sim.setSample(kSound, {});
            // The records the instrument gives one after the other, each until the image holds it;
            // the last one stays.
            std::vector<Bytes> records;
            auto claiming = [&](uint32_t words, uint8_t status) {
                rig.sim.setSoundAddress(kSound, 41, begin + words);
                rig.sim.setSoundByte(kSound, 44, status);
                Bytes row(rig.sim.soundRow(kSound), rig.sim.soundRow(kSound) + kSoundRawBytes);
                std::copy(intact.begin(), intact.end(), rig.sim.soundRow(kSound));
                return row;
            };
            const uint8_t status = rig.sim.soundByte(kSound, 44);
            switch (c.record) {
            case DamagedOnce:
            case DamagedOnceItsReReadingLost:
                records = { claiming(c.recordWords, status), intact };
                break;
            case Always:
            case ChangesEveryTime:
                records = { claiming(c.recordWords, status) };
                break;
            case TwoDamagesClaimingNoWords:
                records = { claiming(0, status), claiming(finish - begin, 0), intact };
                break;
            case TwoDamagesPastTheSlot:
                records = { claiming(c.recordWords, status), claiming(c.recordWords + 0x10000, status), intact };
                break;
            case Intact:
                records = { intact };
                break;
            }
            rig.sim.misbehaviour.seed = seed;
            rig.sim.reseed();
            const uint16_t samplePhase = c.wholeMemory ? 10 : 1;
            const uint16_t packetsStep = c.wholeMemory ? 14 : 5;
            bool headersGiven = false, packetLost = false;
            size_t given = 0;
            auto give = [&](const Bytes& row) { std::copy(row.begin(), row.end(), rig.sim.soundRow(kSound)); };
            give(records[0]);
            bool lost = false;
            rig.eachStep = [&] {
                if (c.record == DamagedOnceItsReReadingLost && !lost
                    && rig.recorder.hasLine("sample 3: header length unconfirmed -> send Cancel")) {
                    lost = true;
                    rig.sim.misbehaviour.ignoreRequests = 1;
                }
                const bool atTheSound = rig.memory->m_loop_u8 == kSound;
                if (!headersGiven && atTheSound && rig.memory->m_step_u16 >= samplePhase) {
                    headersGiven = true;
                    rig.sim.misbehaviour.headerLengths = c.headerLengths;
                }
                if (atTheSound && rig.memory->m_step_u16 == packetsStep) {
                    rig.sim.misbehaviour.corruptRate = c.rate;
                    if (c.losePacketOnceTaken && !packetLost) {
                        packetLost = true;
                        rig.sim.misbehaviour.losePacket = 3;
                        rig.sim.misbehaviour.headerLengths = c.headerLengthsOnceTaken;
                    }
                }
                const uint8_t* held = rig.memory->m_soundparam_au8[kSound];
                if (!std::equal(held, held + kSoundRawBytes, rig.sim.soundRow(kSound)))
                    return;
                if (c.record == ChangesEveryTime) {
                    const uint32_t claimed = rig.sim.soundAddress(kSound, 41) - begin;
                    rig.sim.setSoundAddress(kSound, 41, begin + claimed + 100);
                } else if (given + 1 < records.size()) {
                    give(records[++given]);
                }
            };
            ASSERT_TRUE(c.wholeMemory ? rig.memory->startTransfer2PC() : rig.memory->startGetSample(kSound)) << what;
            ASSERT_GE(rig.run(), 0) << what;
            if (c.record == ChangesEveryTime) {
                EXPECT_EQ(rig.memory->m_result_u32, 2u) << what;
                EXPECT_EQ(differingPart(*rig.memory, *before), "") << what;
                EXPECT_TRUE(rig.recorder.hasLine("sample 3 failed 3 times")) << what;
                continue;
            }
            if ((c.rate > 0 && rig.memory->m_result_u32 != 0) || c.fails) {
                EXPECT_EQ(rig.memory->m_result_u32, 2u) << what;
                EXPECT_EQ(differingPart(*rig.memory, *before), "") << what;
                if (c.fails) {
                    EXPECT_EQ(rig.count("sample 3: header length unconfirmed -> send Cancel"), c.unconfirmed) << what;
                    EXPECT_TRUE(rig.recorder.hasLine("sample 3 failed 3 times")) << what;
                }
                continue;
            }
            ++complete;
            EXPECT_EQ(rig.memory->m_result_u32, 0u) << what;
            EXPECT_TRUE(std::equal(rig.sim.soundRow(kSound), rig.sim.soundRow(kSound) + kSoundRawBytes,
                rig.memory->m_soundparam_au8[kSound]))
                << what << ": the record as the instrument holds it";
            const uint32_t came = c.hasSample ? kWords : 0;
            if (c.hasSample) {
                EXPECT_EQ(rig.memory->m_sample_length_words_au32[kSound], came) << what;
            }
            EXPECT_TRUE(rig.sameSample(kSound)) << what;
            const uint32_t extent = rig.memory->sampleExtentWords(kSound);
            EXPECT_EQ(extent, c.record == Always ? c.recordWords : kWords) << what;
            const uint16_t* slot = rig.memory->m_sample_au16[kSound];
            // The last packet carries the instrument's words up to its end.
            const uint32_t from = std::max(came, std::min((came + 59) / 60 * 60, extent));
            EXPECT_TRUE(
                from >= extent || std::all_of(slot + from, slot + extent, [](uint16_t w) { return w == kSilence; }))
                << what << ": the words the record claims beyond those that came are silence";
            if (c.rate > 0)
                continue; // damage asks for more readings
            EXPECT_EQ(rig.count("sample 3: header length unconfirmed -> send Cancel"), c.unconfirmed) << what;
            // A confirmation holds for its own sample only: the sounds after it are taken at once.
            EXPECT_EQ(linesEndingWith(rig, "sample ", ": header length unconfirmed -> send Cancel"), c.unconfirmed)
                << what;
            const std::string taken = "sound 3: its record gives " + std::to_string(c.recordWords)
                + " words and its sample's header " + std::to_string(came)
                + ", both twice: taken as the instrument holds them";
            EXPECT_EQ(rig.count(taken), c.record == Always ? 1 : 0) << what;
            EXPECT_EQ(linesEndingWith(rig, "sound 3: its record gives ", ": taken as the instrument holds them"),
                c.record == Always ? 1 : 0)
                << what;
            if (c.record == DamagedOnceItsReReadingLost) {
                EXPECT_TRUE(lost) << what;
                EXPECT_EQ(rig.count("TIMEOUT -> retry"), 1) << what;
            }
            if (c.losePacketOnceTaken) {
                EXPECT_TRUE(packetLost) << what;
                EXPECT_TRUE(hasPrefix(rig, " a packet before packet ")) << what;
            }
        }
        if (c.rate > 0) {
            EXPECT_GE(complete, c.mustComplete) << c.name;
        }
    }
}

// A record and header confirmed as the instrument's hold for the rest of their procedure's work on
// that sample, never for the next procedure: the instrument may have been changed meanwhile.
TEST(Faults, AConfirmedRecordAndHeaderHoldNoLongerThanTheirProcedure)
{
    const int kSound = 2;
    Rig rig;
    rig.fill({ 0, 0, 1023 }, 4);
    const uint32_t begin = rig.sim.soundAddress(kSound, 20);
    const uint32_t finish = rig.sim.soundAddress(kSound, 41);
    rig.sim.setSoundAddress(kSound, 41, begin + 720);
    // Once they are confirmed, the instrument falls silent: the receive fails.
    rig.eachStep = [&] {
        if (rig.memory->m_step_u16 == 5)
            rig.sim.misbehaviour.silent = true;
    };
    ASSERT_TRUE(rig.memory->startGetSample(kSound));
    ASSERT_GE(rig.run(), 0);
    ASSERT_EQ(rig.memory->m_result_u32, 2u);
    ASSERT_EQ(rig.count("sample 3: header length unconfirmed -> send Cancel"), 1);

    rig.eachStep = nullptr;
    rig.sim.misbehaviour.silent = false;
    rig.sim.setSoundAddress(kSound, 41, finish);
    rig.recorder.clear();
    ASSERT_TRUE(rig.memory->startGetSample(kSound));
    ASSERT_GE(rig.run(), 0);
    EXPECT_EQ(rig.memory->m_result_u32, 0u);
    EXPECT_TRUE(sameSampleAndLength(rig, kSound));
    EXPECT_EQ(rig.count("sample 3: header length unconfirmed -> send Cancel"), 0);
}

TEST(Faults, ALateReplyToARepeatedRequestIsNotTakenForTheNextItems)
{
    // The reply to one request comes after the PC's time-out, so the repeated request brings a
    // second one. Taken for the next item's reply, that item would never be received (maps and
    // sounds), or the sample would be skipped as empty (the header wait).
    const struct {
        const char* line; // the request whose reply comes late
        int procedure;
    } cases[] = {
        { "Get map 3 parameters", ModeTransfer2PC }, { "Get sound 2 parameters", ModeTransfer2PC },
        { "Select sound 3", ModeTransfer2PC },
        { "sendGenericDumpRequest(selection:100)", ModeTransferParameter2PC }, // map 5
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.fill(kLengths, 17);
        bool armed = false;
        rig.eachStep = [&] {
            if (!armed && rig.recorder.hasLine(c.line)) {
                armed = true;
                rig.sim.misbehaviour.lateReplies = 1;
                rig.sim.misbehaviour.lateReplyMs = 700;
            }
        };
        if (c.procedure == ModeTransfer2PC)
            ASSERT_TRUE(rig.memory->startTransfer2PC());
        else
            ASSERT_TRUE(rig.memory->startTransferParameter2PC());
        ASSERT_GE(rig.run(), 0) << c.line;
        EXPECT_TRUE(armed) << c.line;
        EXPECT_EQ(rig.count("TIMEOUT -> retry"), 1) << c.line;
        EXPECT_EQ(rig.memory->m_result_u32, 0u) << c.line;
        EXPECT_TRUE(sameRows(rig, true, true, true)) << c.line;
        if (c.procedure == ModeTransfer2PC) {
            for (int n = 0; n < kSoundCount; ++n)
                EXPECT_TRUE(rig.sameSample(n)) << c.line << ", sample " << n;
        }
    }
}

// True when every message of the program (MIDI) that starts with `prefix` is one to lose.
std::function<bool(const Bytes&)> startsWith(Bytes prefix)
{
    return [prefix](const Bytes& m) {
        return m.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), m.begin());
    };
}

TEST(Faults, OutputTheLinkMayHaveLostIsSentAgainOrEndsWithAFailureNeverWithSuccess)
{
    // The MIDI output loses messages and reports it (a stalled server, a missed cycle), reports
    // a possible loss of what it did pass on, or does not settle at the end. Parameter dumps are
    // never answered, and a packet whose ACK does not come counts as acknowledged, so only the
    // link can tell; the send then sends the affected item again, a few times at most.
    enum class Fault { Lose, Report, Stall, Unsettled };
    const struct {
        const char* name;
        int procedure;
        const char* line; // the fault appears once a line starting with this is logged (nullptr: at the start)
        Fault fault;
        int lose; // messages lost (Lose)
        uint64_t reportAfterMs; // the loss is reported this long after it (Lose); the stall's length
        Bytes which; // only messages that start with this are lost (empty: any)
        int sentAgain; // "... sending it again" lines
        bool fails;
    } cases[] = {
        { "whole memory, a map dump lost", ModeTransfer2Vestrik, "Send map 3", Fault::Lose, 1, 0, {}, 1, false },
        { "whole memory, a map dump lost, told late", ModeTransfer2Vestrik, "Send map 3", Fault::Lose, 1, 90, {}, 1,
            false },
        { "whole memory, parameters before a sample lost", ModeTransfer2Vestrik, "Select sound 3", Fault::Lose, 1, 0,
            {}, 1, false },
        { "whole memory, a packet lost", ModeTransfer2Vestrik, "Send sample data", Fault::Lose, 1, 0, {}, 1, false },
        { "whole memory, a packet lost, told after its ACK time-out", ModeTransfer2Vestrik, "Send sample data",
            Fault::Lose, 1, 1500, {}, 1, false },
        // The instrument acknowledged the header, so the missing ACK tells.
        { "whole memory, a packet lost unnoticed", ModeTransfer2Vestrik, "Send sample data", Fault::Lose, 1,
            InMemoryLink::kNeverReported, {}, 1, false },
        // The header's ACK waits in the stalled server; the first packet, sent when its ACK timed
        // out, is lost; the late ACK of the header carries the packet's number.
        { "whole memory, a stall after a header", ModeTransfer2Vestrik, "sendDumpHeader(", Fault::Stall, 0, 1500, {}, 1,
            false },
        { "whole memory, parameters after a sample lost", ModeTransfer2Vestrik, "transfered ", Fault::Lose, 1, 0, {}, 1,
            false },
        { "whole memory, the last preset lost, told at the end", ModeTransfer2Vestrik, "Send preset 12", Fault::Lose, 1,
            400, {}, 1, false },
        { "whole memory, a map lost every time", ModeTransfer2Vestrik, "Send map 3", Fault::Lose, 1000, 0,
            { 0xF0, 0x01, 0x11, 0x62 }, 3, true },
        { "whole memory, a packet that arrived", ModeTransfer2Vestrik, "Send sample data", Fault::Report, 0, 0, {}, 0,
            false },
        { "whole memory, maps reported", ModeTransfer2Vestrik, "Send map 3", Fault::Report, 0, 0, {}, 0, false },
        { "whole memory, end", ModeTransfer2Vestrik, "Select preset 1", Fault::Unsettled, 0, 0, {}, 0, true },
        { "all parameters, a preset lost", ModeTransferParameter2Vestrik, "Send preset 4", Fault::Lose, 1, 0, {}, 1,
            false },
        { "all parameters, end", ModeTransferParameter2Vestrik, "Select preset 1", Fault::Unsettled, 0, 0, {}, 0,
            true },
        { "every sound's parameters, one lost", ModeSendSoundParameters, "Select sound 3", Fault::Lose, 1, 0, {}, 1,
            false },
        { "online sound lost", ModeSendSoundOnline, nullptr, Fault::Lose, 1, 0, { 0xF0, 0x01, 0x11, 0x32 }, 1, false },
        { "online sound, end", ModeSendSoundOnline, "sendSoundParamDump(3)", Fault::Unsettled, 0, 0, {}, 0, true },
        { "online map reported", ModeSendMapOnline, "sendMapParamDump(1)", Fault::Report, 0, 0, {}, 1, false },
        { "online preset lost", ModeSendPresetOnline, nullptr, Fault::Lose, 1, 0, { 0xF0, 0x01, 0x11, 0x44 }, 1,
            false },
        { "receiving: requests are repeated anyway", ModeTransfer2PC, "Get map 3 parameters", Fault::Report, 0, 0, {},
            0, false },
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.fill(kLengths, 23);
        if (c.procedure != ModeTransfer2PC) {
            // The image the instrument should get; then the instrument holds something else.
            ASSERT_TRUE(rig.memory->startTransfer2PC());
            ASSERT_GE(rig.run(), 0);
            rig.recorder.clear();
            rig.sim.fillTestPattern(77);
        }
        bool injected = false;
        auto inject = [&] {
            injected = true;
            switch (c.fault) {
            case Fault::Lose:
                rig.link.loseOutput(c.lose, c.reportAfterMs, c.which.empty() ? nullptr : startsWith(c.which));
                break;
            case Fault::Report:
                rig.link.reportOutputFault();
                break;
            case Fault::Stall:
                rig.link.stall(c.reportAfterMs);
                break;
            case Fault::Unsettled:
                rig.link.holdOutputUnsettled(10000);
                break;
            }
        };
        if (!c.line)
            inject();
        rig.eachStep = [&] {
            if (!injected && hasPrefix(rig, c.line))
                inject();
        };
        bool started = false;
        switch (c.procedure) {
        case ModeTransfer2Vestrik:
            started = rig.memory->startTransfer2Vestrik();
            break;
        case ModeTransferParameter2Vestrik:
            started = rig.memory->startTransferParameter2Vestrik();
            break;
        case ModeSendSoundParameters:
            started = rig.memory->startSendSoundParameters();
            break;
        case ModeSendSoundOnline:
            started = rig.memory->startSendSoundOnline(2);
            break;
        case ModeSendMapOnline:
            started = rig.memory->startSendMapOnline(1);
            break;
        case ModeSendPresetOnline:
            started = rig.memory->startSendPresetOnline(4);
            break;
        default:
            started = rig.memory->startTransfer2PC();
            break;
        }
        ASSERT_TRUE(started) << c.name;
        ASSERT_GE(rig.run(), 0) << c.name;
        rig.settle(); // an online send ends as soon as its dump is handed over
        EXPECT_TRUE(injected) << c.name;
        int sentAgain = 0;
        for (const std::string& l : rig.recorder.lines())
            sentAgain
                += l.rfind("MIDI output may have lost ", 0) == 0 && l.find(": sending it again") != std::string::npos;
        EXPECT_EQ(sentAgain, c.sentAgain) << c.name;
        const bool stalledLine
            = rig.recorder.hasLine("MIDI output stalled: what was sent may not have reached the instrument");
        EXPECT_EQ(stalledLine, c.fails) << c.name;
        EXPECT_EQ(rig.memory->m_result_u32, c.fails ? 2u : 0u) << c.name;
        if (c.fails) {
            EXPECT_TRUE(rig.recorder.hasLine("No response")) << c.name;
            EXPECT_FALSE(rig.recorder.hasLine("----------------FINISHED----------------")) << c.name;
            // The end reaches the windows: the user sees "No Response".
            EXPECT_EQ(countRequests(rig, UiRequest::EndTransfer), 1) << c.name;
            continue;
        }
        // Success: the instrument holds what was sent.
        switch (c.procedure) {
        case ModeTransfer2Vestrik:
            EXPECT_TRUE(sameRows(rig, true, true, true, true)) << c.name;
            for (int n = 0; n < kSoundCount; ++n) {
                EXPECT_TRUE(rig.sameSample(n)) << c.name << ", sample " << n;
                EXPECT_EQ(rig.sim.sample(n).size(), rig.memory->sampleExtentWords(uint8_t(n))) << c.name << ", " << n;
            }
            break;
        case ModeTransferParameter2Vestrik:
            EXPECT_TRUE(sameRows(rig, true, true, true, true)) << c.name;
            break;
        case ModeSendSoundParameters:
            EXPECT_TRUE(sameRows(rig, true, false, false, true)) << c.name;
            break;
        case ModeSendSoundOnline:
            EXPECT_TRUE(
                std::equal(rig.sim.soundRow(2), rig.sim.soundRow(2) + kSoundRawBytes, rig.memory->m_soundparam_au8[2]))
                << c.name;
            break;
        case ModeSendMapOnline:
            EXPECT_TRUE(std::equal(rig.sim.mapRow(1), rig.sim.mapRow(1) + kMapRawBytes, rig.memory->m_mapparam_au8[1]))
                << c.name;
            break;
        case ModeSendPresetOnline:
            EXPECT_TRUE(std::equal(
                rig.sim.presetRow(4), rig.sim.presetRow(4) + kPresetRawBytes, rig.memory->m_presetparam_au8[4]))
                << c.name;
            break;
        default:
            EXPECT_TRUE(sameRows(rig, true, true, true)) << c.name;
            break;
        }
    }
}

TEST(Faults, ProcedureNumberOutOfRangeStops)
{
    Rig rig;
    rig.memory->m_mode_u32 = 11;
    ImageLock lock(*rig.memory);
    rig.memory->runTransferStep();
    EXPECT_EQ(rig.memory->m_mode_u32.load(), 0u);
}

} // namespace

/*
 * Tests MidiInterface against fakes that write everything they see into one shared Wire, so the
 * test can still inspect ports, serial traffic and the input handler after the link owns the
 * fakes. The fixture builds links, opens them on either transport, and feeds input either through
 * the captured MIDI handler or by queueing serial bytes and calling pollSerial. It then empties
 * the receive ring with hasInput and readByte. Parameterised suites cover both receive rings, a
 * table of outgoing messages over both transports, open failures, and loading and saving the
 * six-byte settings block through MemoryConfigStream, with Recorder lines checked as log output.
 */
#include "instrument/MidiInterface.h"
#include "instrument/Serial.h"
#include "support/MemoryConfigStream.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// What the ports and the serial port saw, shared with the test after the link owns them.
struct Wire {
    // FakePorts::send and FakeSerial::write both append here, so the message table compares the
    // same vector whichever transport is active.
    std::vector<Bytes> sent; // one entry per MIDI message or serial write
    // Port indexes in call order, recorded even when the open then reports failure.
    std::vector<unsigned> openedInputs, openedOutputs;
    // FakeSerial::read hands these out one byte per call, front first.
    std::deque<uint8_t> serialInput;
    // Counts every read call, including empty reads and reads on a closed port; the pollSerial
    // test depends on exact totals.
    int serialReads = 0;
    int purges = 0;
    bool midiOpenFails = false;
    // Returned by FakeSerial::open; the port only counts as open when this equals SerialOk.
    long serialOpenResult = CSerial::SerialOk;
    // Follows the output port only: openInput never changes it, and closeOutput clears it.
    bool midiOpen = false;
    bool serialOpen = false;
    std::string serialDevice;
    uint32_t baud = 0;
    // Empty until the link calls setInputHandler; receive calls it to stand in for an incoming
    // MIDI message.
    MidiPorts::InputHandler handler;
};

// MidiPorts fake that offers m_count named ports per direction and records opens and sends in the
// Wire.
class FakePorts : public MidiPorts {
public:
    FakePorts(Wire& wire, int count)
        : m_wire(wire)
        , m_count(count)
    {
    }
    std::vector<std::string> inputNames() override { return names("in"); }
    std::vector<std::string> outputNames() override { return names("out"); }
    // Checks the client name the link passes, records the port, then succeeds unless midiOpenFails
    // is set.
    bool openInput(unsigned port, const std::string& name) override
    {
        EXPECT_EQ(name, "RtMidi Input");
        m_wire.openedInputs.push_back(port);
        return !m_wire.midiOpenFails;
    }
    bool openOutput(unsigned port, const std::string& name) override
    {
        EXPECT_EQ(name, "RtMidi Output");
        m_wire.openedOutputs.push_back(port);
        m_wire.midiOpen = !m_wire.midiOpenFails;
        return m_wire.midiOpen;
    }
    void closeInput() override { }
    void closeOutput() override { m_wire.midiOpen = false; }
    // Always succeeds and stores each call as its own entry, so tests can assert message
    // boundaries, not just bytes.
    bool send(const uint8_t* bytes, size_t count) override
    {
        m_wire.sent.emplace_back(bytes, bytes + count);
        return true;
    }
    void setInputHandler(InputHandler handler) override { m_wire.handler = std::move(handler); }

private:
    // Names are the kind followed by the index; a count of 2 gives "in0" and "in1" for inputs.
    std::vector<std::string> names(const char* kind)
    {
        std::vector<std::string> out;
        for (int k = 0; k < m_count; ++k)
            out.push_back(std::string(kind) + std::to_string(k));
        return out;
    }
    Wire& m_wire;
    int m_count;
};

// Never holds a file descriptor: the base destructor must not close anything.
class FakeSerial : public CSerial {
public:
    explicit FakeSerial(Wire& wire)
        : m_wire(wire)
    {
    }
    // A second open fails with SerialAlreadyOpen and leaves the recorded device alone; otherwise
    // the device is recorded and the port opens only on a SerialOk result.
    long open(const char* device, uint32_t, uint32_t, bool) override
    {
        if (m_wire.serialOpen)
            return SerialAlreadyOpen;
        m_wire.serialDevice = device;
        m_wire.serialOpen = m_wire.serialOpenResult == SerialOk;
        return m_wire.serialOpenResult;
    }
    long close() override
    {
        m_wire.serialOpen = false;
        return SerialOk;
    }
    // Keeps only the baud rate; the other line settings are not checked by any test.
    long setup(uint32_t baud, uint8_t, uint8_t, uint8_t) override
    {
        m_wire.baud = baud;
        return SerialOk;
    }
    long setHandshaking() override { return SerialOk; }
    // Refuses while closed, which is why burst frames sent before open leave sent empty; otherwise
    // the whole buffer becomes one entry and is reported fully written.
    long write(const void* data, uint32_t length, uint32_t* written, void*, uint32_t) override
    {
        if (!m_wire.serialOpen)
            return SerialInvalidHandle;
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_wire.sent.emplace_back(p, p + length);
        *written = length;
        return SerialOk;
    }
    // Gives at most one byte per call whatever the buffer size. bytesRead is zeroed first so
    // closed or empty reads report nothing, and the counter rises even on a closed port.
    long read(void* buffer, uint32_t, uint32_t* bytesRead, void*, uint32_t) override
    {
        ++m_wire.serialReads;
        *bytesRead = 0;
        if (!m_wire.serialOpen)
            return SerialInvalidHandle;
        if (!m_wire.serialInput.empty()) {
            *static_cast<uint8_t*>(buffer) = m_wire.serialInput.front();
            m_wire.serialInput.pop_front();
            *bytesRead = 1;
        }
        return SerialOk;
    }
    // Only counts; the flush test compares the count before and after.
    long purge() override
    {
        ++m_wire.purges;
        return SerialOk;
    }
    bool isOpen() const override { return m_wire.serialOpen; }

private:
    Wire& m_wire;
};

class MidiInterfaceTest : public ::testing::Test {
protected:
    // The box callback records "caption: text" in boxes, which the failure tests compare with
    // whole strings.
    std::unique_ptr<MidiInterface> makeLink(int portCount = 2)
    {
        return std::make_unique<MidiInterface>(std::make_unique<FakePorts>(wire, portCount),
            std::make_unique<FakeSerial>(wire),
            [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
    }
    // Builds an open link over MIDI (useMidi) or the burst interface.
    std::unique_ptr<MidiInterface> openLink(bool useMidi)
    {
        auto link = makeLink();
        // Set before open because open picks the transport from this flag.
        link->m_use_midi_u8 = useMidi ? 1 : 0;
        EXPECT_TRUE(link->open());
        // Discards anything opening put on the wire, so each test sees only the traffic it causes.
        wire.sent.clear();
        return link;
    }
    // Puts bytes into the active ring the way they arrive: MIDI callback or serial poll.
    void receive(MidiInterface& link, const Bytes& bytes)
    {
        if (link.m_use_midi_u8) {
            // The whole chunk arrives as one message, as a MIDI callback would deliver it.
            wire.handler(bytes.data(), bytes.size());
        } else {
            // Appended at the back so bytes left from an earlier unfinished frame are read first.
            wire.serialInput.insert(wire.serialInput.end(), bytes.begin(), bytes.end());
            // A poll ends after each frame's F7; the worker polls again on its next turn.
            for (size_t turn = 0; turn <= bytes.size() && !wire.serialInput.empty(); ++turn)
                link.pollSerial();
        }
    }
    // Reads until hasInput turns false, giving the unread bytes in arrival order.
    static Bytes drain(MidiInterface& link)
    {
        Bytes out;
        while (link.hasInput())
            out.push_back(link.readByte());
        return out;
    }

    Wire wire;
    std::vector<std::string> boxes;
    Recorder recorder;
};

// ---- receive rings ----

struct RingCase {
    bool useMidi;
    size_t capacity; // unread bytes a ring holds: its wrap point minus the slot kept free
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << (c.useMidi ? "MIDI ring" : "serial ring"); }

class RingTest : public MidiInterfaceTest, public ::testing::WithParamInterface<RingCase> { };

TEST_P(RingTest, KeepsOrderAcrossItsWrapPointAndFiltersFF)
{
    auto link = openLink(GetParam().useMidi);
    // Chunks of 1000 bytes carry the indices over the wrap point several times.
    Bytes expected;
    Bytes got;
    // Three times the capacity in 1000-byte chunks; a capacity of 2000 would give 6 chunks.
    // Draining after each chunk keeps the ring from filling while the indices wrap.
    for (int chunk = 0; chunk < 3 * int(GetParam().capacity) / 1000; ++chunk) {
        Bytes in;
        for (int i = 0; i < 1000; ++i)
            in.push_back(uint8_t((chunk * 7 + i) % 0x100));
        // The expectation skips 0xFF because the link drops it on arrival.
        for (uint8_t b : in)
            if (b != 0xFF)
                expected.push_back(b);
        receive(*link, in);
        const Bytes part = drain(*link);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(link->takeDroppedCount(), 0u);
}

TEST_P(RingTest, AWriterThatLapsTheReaderLosesOnlyTheNewBytesAndCountsThem)
{
    auto link = openLink(GetParam().useMidi);
    const size_t capacity = GetParam().capacity;
    // Move the indices near the wrap point first, so the full ring straddles it.
    receive(*link, Bytes(capacity - 10, 0x11));
    drain(*link);
    Bytes in;
    // Capacity plus 5 bytes in one delivery: the ring keeps the first capacity bytes and loses the
    // last 5. Values stay below 0x7F, so no 0xFF filtering changes the count.
    for (size_t i = 0; i < capacity + 5; ++i)
        in.push_back(uint8_t(i % 0x7F));
    receive(*link, in);
    EXPECT_EQ(link->takeDroppedCount(), 5u);
    // Taking the count resets it, so a second take reads 0.
    EXPECT_EQ(link->takeDroppedCount(), 0u);
    const Bytes got = drain(*link);
    EXPECT_EQ(got, Bytes(in.begin(), in.begin() + long(capacity)));
}

// Each capacity is the wrap point minus the one slot kept free to tell a full ring from an empty
// one.
INSTANTIATE_TEST_SUITE_P(BothRings, RingTest,
    ::testing::Values(
        RingCase { true, MidiInterface::kMidiRingWrap - 1 }, RingCase { false, MidiInterface::kSerialRingWrap - 1 }),
    [](const ::testing::TestParamInfo<RingCase>& info) { return info.param.useMidi ? "Midi" : "Serial"; });

TEST_F(MidiInterfaceTest, MidiCallbackAppendsWholeMessagesWithoutFF)
{
    auto link = openLink(true);
    receive(*link, { 0xF0, 0x7E, 0xFF, 0x00, 0x7F, 0x00, 0xF7 });
    EXPECT_EQ(drain(*link), (Bytes { 0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7 }));
    // A 0 from readByte cannot be told apart from a received 0x00; only hasInput tells them apart.
    EXPECT_EQ(link->readByte(), 0) << "an empty ring reads as 0";
    receive(*link, { 0x01 });
    EXPECT_EQ(drain(*link), Bytes { 0x01 }) << "reading the empty ring must not have moved its index";
}

TEST_F(MidiInterfaceTest, ClosedMidiLinkReadsNothingAndFlushLeavesTheRing)
{
    auto link = openLink(true);
    receive(*link, { 0x42 });
    // Closing stops reads and makes flushInput leave the ring, so the byte survives until the link
    // reopens.
    link->close();
    EXPECT_EQ(link->readByte(), 0);
    link->flushInput();
    EXPECT_TRUE(link->hasInput());
    ASSERT_TRUE(link->open());
    EXPECT_EQ(link->readByte(), 0x42);
}

TEST_F(MidiInterfaceTest, PollSerialReadsUntilAFrameEndsOrAReadIsEmptyAndOnlyWhileOpen)
{
    auto link = openLink(false);
    wire.serialInput = { 0xF0, 0xFF, 0x01, 0xF7, 0xF0, 0x02 };
    // Reads F0, FF, 01 and F7, stopping at F7: 4 reads, with FF filtered out of the ring.
    link->pollSerial();
    EXPECT_EQ(wire.serialReads, 4) << "the frame's end hands it over at once";
    EXPECT_EQ(drain(*link), (Bytes { 0xF0, 0x01, 0xF7 }));
    // Reads F0 and 02, then one empty read ends the poll: 3 more reads for 7 in all.
    link->pollSerial();
    EXPECT_EQ(wire.serialReads, 7) << "a partial frame is read up to the first empty read";
    EXPECT_EQ(drain(*link), (Bytes { 0xF0, 0x02 }));
    link->close();
    wire.serialInput = { 0x01 };
    link->pollSerial();
    EXPECT_EQ(wire.serialReads, 7) << "no read on a closed port";
    // Switching to MIDI and reopening must stop pollSerial from touching the port.
    link->m_use_midi_u8 = 1;
    ASSERT_TRUE(link->open());
    link->pollSerial();
    EXPECT_EQ(wire.serialReads, 7) << "no serial reads while MIDI is in use";
}

TEST_F(MidiInterfaceTest, FlushEmptiesTheActiveRingAndPurgesTheSerialPort)
{
    // Both links share one Wire, so each is closed before the next opens; otherwise the serial
    // fake would report SerialAlreadyOpen.
    for (bool useMidi : { true, false }) {
        auto link = openLink(useMidi);
        receive(*link, { 1, 2, 3 });
        const int purgesBefore = wire.purges;
        link->flushInput();
        EXPECT_FALSE(link->hasInput());
        EXPECT_EQ(wire.purges - purgesBefore, useMidi ? 0 : 1);
        link->close();
    }
}

// ---- messages sent ----

struct MessageCase {
    const char* name;
    uint8_t channel;
    std::function<void(MidiInterface&)> send;
    // One entry per message expected on the wire, in send order.
    std::vector<Bytes> expected;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageTest : public MidiInterfaceTest, public ::testing::WithParamInterface<std::tuple<MessageCase, bool>> { };

TEST_P(MessageTest, GoesOutByteForByteAsWholeMessages)
{
    const MessageCase& c = std::get<0>(GetParam());
    auto link = openLink(std::get<1>(GetParam()));
    // Set directly; channels 1 to 16 become status nibbles 0 to F, as the table shows.
    link->m_channel_u8 = c.channel;
    c.send(*link);
    EXPECT_EQ(wire.sent, c.expected);
}

// Here channel is the wire nibble 0 to 15, not the 1-based setting.
Bytes programChange(uint8_t channel, uint8_t program) { return { uint8_t(0xC0 | channel), program }; }

// One program change per channel nibble 0 to 15: 16 messages regardless of the link's channel.
std::vector<Bytes> programChangeAll(uint8_t program)
{
    std::vector<Bytes> out;
    for (uint8_t c = 0; c < 16; ++c)
        out.push_back(programChange(c, program));
    return out;
}

// Note 40 is 0x28, 30 is 0x1E, velocity 100 is 0x64, and modulation is controller 1 with value 64
// as 0x40.
const MessageCase kMessages[] = {
    { "NoteOnCh1", 1, [](MidiInterface& m) { m.sendNoteOn(40, 1); }, { { 0x90, 0x28, 0x01 } } },
    { "NoteOnCh16", 16, [](MidiInterface& m) { m.sendNoteOn(40, 1); }, { { 0x9F, 0x28, 0x01 } } },
    { "NoteOffCh16", 16, [](MidiInterface& m) { m.sendNoteOff(40, 1); }, { { 0x8F, 0x28, 0x01 } } },
    { "AbortNoteOff", 1, [](MidiInterface& m) { m.sendNoteOff(30, 100); }, { { 0x80, 0x1E, 0x64 } } },
    { "ModulationCh3", 3, [](MidiInterface& m) { m.sendModulation(64); }, { { 0xB2, 0x01, 0x40 } } },
    { "ProgramChangeAll", 5, [](MidiInterface& m) { m.sendProgramChangeAll(5); }, programChangeAll(5) },
    { "DataBytesKeepBit7Clear", 1, [](MidiInterface& m) { m.sendNoteOn(0x80 | 60, 0xFF); }, { { 0x90, 60, 0x7F } } },
    { "OnlineBurstOn", 1,
        [](MidiInterface& m) {
            // With divider 8, turning the burst on sends 0x08 and turning it off sends 0x10, which
            // is 16.
            m.m_divider_u8 = 8;
            m.setOnlineBurst(1);
        },
        { { 0xF0, 0x01, 0x7A, 0x08, 0xF7 } } },
    { "OnlineBurstOff", 1,
        [](MidiInterface& m) {
            m.m_divider_u8 = 8;
            m.setOnlineBurst(0);
        },
        { { 0xF0, 0x01, 0x7A, 0x10, 0xF7 } } },
    { "Frame", 1,
        [](MidiInterface& m) {
            // A frame passed to sendBytes goes out unchanged as a single entry.
            const uint8_t f[] = { 0xF0, 0x01, 0x00, 0x40, 0xF7 };
            m.sendBytes(f, sizeof f);
        },
        { { 0xF0, 0x01, 0x00, 0x40, 0xF7 } } },
};

// Each table case runs on both transports, with names such as NoteOnCh1Midi and NoteOnCh1Burst.
INSTANTIATE_TEST_SUITE_P(Table, MessageTest, ::testing::Combine(::testing::ValuesIn(kMessages), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<MessageCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Midi" : "Burst");
    });

TEST_F(MidiInterfaceTest, ModulationAndProgramChangeSendNothingWhileClosed)
{
    // The links are never opened, so neither transport may send anything.
    for (uint8_t useMidi : { 1, 0 }) {
        auto link = makeLink();
        link->m_use_midi_u8 = useMidi;
        link->sendProgramChangeAll(5);
        link->sendModulation(3);
        EXPECT_TRUE(wire.sent.empty());
    }
}

TEST_F(MidiInterfaceTest, BurstFramesGoNowhereWhileTheSerialPortIsClosed)
{
    auto link = makeLink();
    link->m_use_midi_u8 = 0;
    link->sendNoteOn(40, 1);
    EXPECT_TRUE(wire.sent.empty());
}

// The recorder shows the divider value each call puts on the wire, and m_online_burst_u8 keeps the
// last setting.
TEST_F(MidiInterfaceTest, OnlineBurstLogsTheDividerItSends)
{
    auto link = openLink(false);
    link->m_divider_u8 = 8;
    link->setOnlineBurst(1);
    link->setOnlineBurst(0);
    EXPECT_EQ(recorder.lines(), (std::vector<std::string> { "sendBaudRate(8)", "sendBaudRate(16)" }));
    EXPECT_EQ(link->m_online_burst_u8, 0);
}

// ---- opening and closing ----

TEST_F(MidiInterfaceTest, OpensTheSelectedPortsAndFallsBackToPortZeroBeyondTheList)
{
    auto link = makeLink(2);
    EXPECT_EQ(link->inputPortNames(), (std::vector<std::string> { "in0", "in1" }));
    // Output port 7 lies beyond the two listed ports, so output port 0 is opened instead.
    link->m_input_port_u8 = 1;
    link->m_output_port_u8 = 7;
    ASSERT_TRUE(link->open());
    // A second open returns true without opening any port, so each list holds one entry.
    EXPECT_TRUE(link->open()) << "open again is true and opens nothing";
    EXPECT_EQ(wire.openedInputs, std::vector<unsigned> { 1 });
    EXPECT_EQ(wire.openedOutputs, std::vector<unsigned> { 0 });
    link->close();
    EXPECT_FALSE(link->isOpen());
    EXPECT_FALSE(wire.midiOpen);
}

TEST_F(MidiInterfaceTest, SerialOpenUsesTheComNumberAt256000Baud)
{
    auto link = makeLink();
    link->m_use_midi_u8 = 0;
    // COM number 3 becomes device "COM3", and the port is set to 256000 baud.
    link->m_com_port_u8 = 3;
    ASSERT_TRUE(link->open());
    EXPECT_EQ(wire.serialDevice, "COM3");
    EXPECT_EQ(wire.baud, 256000u);
    // Changing the port while open closes the link and stores the new number.
    link->setComPort(4);
    EXPECT_FALSE(link->isOpen());
    EXPECT_FALSE(wire.serialOpen);
    EXPECT_EQ(link->m_com_port_u8, 4);
}

struct OpenFailure {
    const char* name;
    bool useMidi;
    bool withPorts;
    const char* box;
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class OpenFailureTest : public MidiInterfaceTest, public ::testing::WithParamInterface<OpenFailure> { };

TEST_P(OpenFailureTest, ShowsTheErrorBoxWithoutHoldingTheSendLock)
{
    const OpenFailure& c = GetParam();
    // Both transports are made to fail so that every case ends in the error box.
    wire.midiOpenFails = true;
    wire.serialOpenResult = 2;
    std::unique_ptr<MidiInterface> link;
    bool sentDuringBox = false;
    // While the box is up, another thread sends a note and waits up to 5 seconds. If open held the
    // send lock during the box, the wait times out and sentDuringBox stays false.
    auto box = [&](const std::string& caption, const std::string& text) {
        boxes.push_back(caption + ": " + text);
        // Another thread sends while the box is up: it must not wait for the box.
        auto sent = std::async(std::launch::async, [&] { link->sendNoteOn(40, 1); });
        sentDuringBox = sent.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    };
    link = std::make_unique<MidiInterface>(
        c.withPorts ? std::make_unique<FakePorts>(wire, 1) : nullptr, std::make_unique<FakeSerial>(wire), box);
    link->m_use_midi_u8 = c.useMidi;
    EXPECT_FALSE(link->open());
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(boxes, std::vector<std::string> { c.box });
    EXPECT_TRUE(sentDuringBox);
    link->sendBytes(reinterpret_cast<const uint8_t*>("\xF0\xF7"), 2); // no crash without ports
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFailureTest,
    ::testing::Values(OpenFailure { "MidiPortRefuses", true, true, "Error: Could not open MIDI device" },
        OpenFailure { "NoPorts", true, false, "Error: Could not open MIDI device" },
        OpenFailure { "SerialRefuses", false, true, "Error: Could not open serial device" }),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return info.param.name; });

TEST_F(MidiInterfaceTest, WithoutAnyMidiSystemThePortListsAreEmptyAndOpenFails)
{
    // Here no ALSA sequencer and no JACK server exist, so the ports take their form without ports.
    unsetenv("JACK_DEFAULT_SERVER");
    setenv("JACK_NO_START_SERVER", "1", 1);
    // Real RtMidi ports and no serial port; the test is skipped when any input port is listed.
    MidiInterface link(createRtMidiPorts(), nullptr,
        [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
    if (!link.inputPortNames().empty())
        GTEST_SKIP() << "a MIDI system is present on this machine";
    EXPECT_FALSE(link.open());
    EXPECT_EQ(boxes, std::vector<std::string> { "Error: Could not open MIDI device" });
    // Sending on a link that never opened must return without effect.
    link.sendNoteOn(40, 1);
}

TEST_F(MidiInterfaceTest, SwitchingToTheBurstInterfaceWhileOpenStillClosesTheMidiPorts)
{
    auto link = openLink(true);
    // The transport flag changes after opening; close must still shut the MIDI ports that are
    // actually open.
    link->m_use_midi_u8 = 0;
    link->close();
    EXPECT_FALSE(wire.midiOpen);
}

// ---- settings block ----

struct SettingsCase {
    const char* name;
    Bytes file;
    // The six settings in file order: input, output, channel, use-MIDI flag, COM number, divider.
    uint8_t input, output, channel, useMidi, com, divider;
    std::vector<std::string> log;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class SettingsTest : public MidiInterfaceTest, public ::testing::WithParamInterface<SettingsCase> { };

TEST_P(SettingsTest, LoadsWhatTheFileHoldsAndKeepsDefaultsForTheRest)
{
    const SettingsCase& c = GetParam();
    auto link = makeLink();
    // loadSettings takes no stream; it reads from the MemoryConfigStream alive in this scope.
    MemoryConfigStream file(c.file);
    link->loadSettings();
    EXPECT_EQ((Bytes { link->m_input_port_u8, link->m_output_port_u8, link->m_channel_u8, link->m_use_midi_u8,
                  link->m_com_port_u8, link->m_divider_u8 }),
        (Bytes { c.input, c.output, c.channel, c.useMidi, c.com, c.divider }));
    EXPECT_EQ(recorder.lines(), c.log);
}

// Missing bytes keep the defaults 0, 0, 1, 1, 1, 16. Use-MIDI maps any non-zero value to 1, and
// the transport is logged only when its byte is present. Channel 0 or 17, COM 0 or 10, and divider
// 3 or 17 are logged and reset to defaults, while dividers 4 and 16 are kept.
INSTANTIATE_TEST_SUITE_P(Files, SettingsTest,
    ::testing::Values(SettingsCase { "Full", { 2, 3, 16, 0, 9, 4 }, 2, 3, 16, 0, 9, 4, { "Use burst HW" } },
        SettingsCase { "UseMidiAnyNonZero", { 0, 0, 1, 7, 1, 16 }, 0, 0, 1, 1, 1, 16, { "Use MIDI" } },
        SettingsCase { "Empty", {}, 0, 0, 1, 1, 1, 16, {} },
        SettingsCase { "EndsAfterChannel", { 1, 1, 5 }, 1, 1, 5, 1, 1, 16, {} },
        SettingsCase { "EndsBeforeDivider", { 1, 1, 5, 0, 2 }, 1, 1, 5, 0, 2, 16, { "Use burst HW" } },
        SettingsCase { "ChannelZero", { 0, 0, 0, 1, 1, 16 }, 0, 0, 1, 1, 1, 16,
            { "Use MIDI", "MIDI channel 0 out of range -> 1" } },
        SettingsCase { "OutOfRange", { 0, 0, 17, 0, 10, 3 }, 0, 0, 1, 0, 1, 16,
            { "Use burst HW", "MIDI channel 17 out of range -> 1", "serial port 10 out of range -> 1",
                "clock divider 3 out of range -> 16" } },
        SettingsCase { "ComZeroDivider17", { 0, 0, 2, 1, 0, 17 }, 0, 0, 2, 1, 1, 16,
            { "Use MIDI", "serial port 0 out of range -> 1", "clock divider 17 out of range -> 16" } }),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST_F(MidiInterfaceTest, LoadingTheBurstInterfaceClosesAnOpenLink)
{
    auto link = openLink(true);
    // Use-MIDI byte 0 selects the burst interface, which closes the open MIDI link.
    MemoryConfigStream file({ 0, 0, 1, 0, 2, 16 });
    link->loadSettings();
    EXPECT_FALSE(link->isOpen());
    EXPECT_TRUE(recorder.hasLine("Use burst HW"));
}

TEST_F(MidiInterfaceTest, SavesTheSixByteBlockAndNothingWithoutAFile)
{
    auto link = makeLink();
    // Called with no stream in scope, so no file exists to write to; the following load runs
    // without a file as well.
    link->saveSettings(); // no file open: nothing happens
    link->loadSettings();
    link->m_input_port_u8 = 4;
    link->m_output_port_u8 = 5;
    link->m_channel_u8 = 16;
    // A non-zero use-MIDI value is saved as 1, as the expected block shows.
    link->m_use_midi_u8 = 3;
    link->m_com_port_u8 = 9;
    link->m_divider_u8 = 4;
    MemoryConfigStream file;
    link->saveSettings();
    EXPECT_EQ(file.bytes(), (Bytes { 4, 5, 16, 1, 9, 4 }));
    // Reloading the saved block into a fresh link restores channel 16 and divider 4.
    MemoryConfigStream again(file.bytes());
    auto reloaded = makeLink();
    reloaded->loadSettings();
    EXPECT_EQ(reloaded->m_channel_u8, 16);
    EXPECT_EQ(reloaded->m_divider_u8, 4);
}

TEST_F(MidiInterfaceTest, OutOfRangeChannelNeverReachesAStatusByte)
{
    auto link = openLink(true);
    // Channels 0 and 200 both go out with status nibble 0, the nibble that channel 1 uses.
    link->m_channel_u8 = 0;
    link->sendNoteOn(40, 1);
    link->m_channel_u8 = 200;
    link->sendNoteOff(40, 1);
    EXPECT_EQ(wire.sent, (std::vector<Bytes> { { 0x90, 40, 1 }, { 0x80, 40, 1 } }));
}

} // namespace

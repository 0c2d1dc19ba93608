#pragma once
// A simulated instrument for link and transfer tests: its own memory (raw parameter rows as the
// instrument holds them, 16 sample slots) and the instrument's side of the protocol. It is a pure
// state machine without threads or a clock of its own: bytes from the PC go in with the time they
// were sent, bytes to the PC come out with the time they are due. Drivers connect it to the
// program's link: InMemoryLink.h (fake ports and serial port on a FakeClock), PtySimulator.h
// (the burst interface through a pseudo-terminal) and JackSimulator.h (MIDI through JACK).
//
// What it answers:
//   F0 01 00 sel F7            generic dump request: sel 0x00-0x0F sound, 0x40-0x4B preset,
//                              0x60-0x6F map; reply F0 01 11 sel <raw row> F7
//   F0 01 11 sel <row> F7      the PC's dump (0x30+n sound, 0x40+n preset, 0x60+n map): stored
//   F0 01 11 7E 12 F7          delete memory: every slot emptied, ACK
//   F0 01 7A d F7              burst speed: output paced at 500000 / d / 10 bytes/s from then on
//   F0 7E ch 03 n 00 F7        sample dump request: CANCEL when slot n is empty, else the header,
//                              then 60-word packets (the last one shorter) with this handshake:
//                              after the header it waits for ACK (2 s, then goes on); after each
//                              packet ACK -> next, NAK -> same packet again, WAIT -> pause until
//                              ACK, CANCEL -> stop, nothing for packetTimeoutMs -> next
//   F0 7E ch 01 ... F7         the PC's header: ACK, then every packet of 127 bytes is checked,
//                              stored and ACKed (NAK on a checksum error) until the length is in
//   note off key 30 velocity 100   aborts a running sample dump; other channel messages are
//                              recorded and harmless (note on/off key 40 velocity 1 included)
// ACK, NAK, WAIT and CANCEL with nothing running are tolerated (counted as stray handshakes).
// Every other frame is unexpected: printed in hex, recorded, and (by default) a test failure.
//
// Usage:
//   InstrumentSimulator sim;                       // empty slots, zero rows, MIDI pacing
//   sim.fillTestPattern(7);                        // every row filled with 7-bit values
//   sim.putSample(2, words, Rate41667);            // slot 2 and sound 2's row describe a sample
//   sim.presetRow(0)[5] = 0x12;                    // raw rows, as the instrument holds them
//   sim.misbehaviour.dropRate = 0.001;             // misbehave (see Misbehaviour)
//   ... run a transfer through a driver ...
//   EXPECT_EQ(sim.sample(2), words);               // read the memory back
//   EXPECT_TRUE(sim.unexpectedFrames().empty());
//
// Threads: not thread-safe; the threaded drivers guard it with their own lock (withSim).

#include "SysexFrames.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

class InstrumentSimulator {
public:
    using Bytes = sysex::Bytes;

    static constexpr int kSlots = 16;
    static constexpr int kSoundRowBytes = 152;
    static constexpr int kMapRowBytes = 44;
    static constexpr int kPresetRowBytes = 94;
    static constexpr uint32_t kSlotCapacityWords = 0x80800;
    static constexpr double kMidiBytesPerSecond = 3125.0; // 31250 baud, 10 bits a byte
    // The burst interface's instrument side: a 500000-baud clock divided by `divider`.
    static double burstBytesPerSecond(int divider) { return 500000.0 / divider / 10.0; }

    enum class HeaderDamage {
        None,
        LostStart, // F0 7E ch missing: the header starts with 01 n 00 0C (18 bytes)
        LostChannel, // the channel byte missing: F0 7E 01 n ... (20 bytes)
    };

    // Change any time (threaded drivers: inside withSim).
    struct Misbehaviour {
        bool silent = false; // handles everything, sends nothing
        bool echo = false; // sends every message of the PC back, before its reply
        double dropRate = 0.0; // probability that an output byte is lost
        double corruptRate = 0.0; // probability that an output byte becomes a random 0x00-0x7F
        uint32_t seed = 1; // for both rates; takes effect at construction or reseed()
        uint32_t ignoreRequests = 0; // the next n requests (dump requests, delete, header) get no answer
        int shortDumps = 0; // the next n sample dumps end early ...
        uint32_t shortDumpWords = 0; // ... after this many words, with a packet shorter than 60 words
        HeaderDamage headerDamage = HeaderDamage::None; // every header sent is damaged this way
        uint32_t wrongLengthHeaders = 0; // the next n headers sent give wrongHeaderLength ...
        uint32_t wrongHeaderLength = 0; // ... as length; the packets carry the whole sample
        // The next headers sent give these lengths, the first first; the packets carry the whole
        // sample.
        std::vector<uint32_t> headerLengths;
        uint32_t damagedPacketEvery = 0; // every k-th packet sent lost its 7E and channel byte (0 = none)
        int rebuiltSlot = -1; // every packet of this slot's dumps lost its 7E and channel byte (-1 = none)
        // Every k-th packet sent carries the 7-bit sum of its bytes instead of their XOR (0 = none,
        // 1 = an instrument that forms its checksum another way). The sum may match by chance.
        uint32_t otherSumEvery = 0;
        // The k-th packet (from 1) of every sample dump has a data byte changed, differently in
        // each dump (0 = none): damage that no reception mends.
        uint32_t garbledPacket = 0;
        // The k-th packet (from 1) of the next sample dump never leaves, and so do the
        // lostPackets - 1 after it; the dump goes on with the next one, as if the line had lost
        // them (0 = none).
        uint32_t losePacket = 0;
        uint32_t lostPackets = 1;
        // The k-th packet (from 1) of the next sample dump has a data byte changed, once (0 = none):
        // its checksum fails.
        uint32_t damagedPacket = 0;
        // The k-th packet (from 1) of the next sample dump has a data byte changed by exactly its
        // channel byte (XOR), once (0 = none): a damage that, were the packet rebuilt and checked
        // with channel byte 0, its checksum would not show.
        uint32_t channelShiftedPacket = 0;
        // A frame of another sender goes out once, right after the header (0) or the k-th packet
        // (from 1) of a sample dump (-1 = none), before whatever the instrument sends next: of the
        // strayFrameDump-th dump from now (1 = the next).
        Bytes strayFrame;
        int strayFrameAfter = -1;
        uint32_t strayFrameDump = 1;
        bool waitOnly = false; // as receiver, answers the PC's header and packets with WAIT only
        // Bytes of another source merged into the output every strayEveryMs, the first at
        // strayFirstMs (0 = none): a keyboard's note on, an active-sensing byte. They go out
        // between frames, or, with strayInsideFrames (real-time bytes, which MIDI lets stand
        // anywhere), where they fall due, inside a frame too. Line damage does not touch them.
        Bytes strayBytes;
        double strayEveryMs = 0;
        double strayFirstMs = 0;
        bool strayInsideFrames = false;
        uint32_t lateReplies = 0; // the next n parameter dump replies leave lateReplyMs late ...
        double lateReplyMs = 0; // ... as if the line had stalled (a repeated request then brings two)
    };
    Misbehaviour misbehaviour;
    uint8_t channelByte = 0; // channel byte of the frames it sends (0..15)
    double packetTimeoutMs = 20.0; // silence after a packet that means "go on"
    double headerAckTimeoutMs = 2000.0; // silence after the header that means "go on"

    InstrumentSimulator();

    // ---- memory ----
    uint8_t* soundRow(int sound); // 152 raw bytes (two per decoded byte)
    uint8_t* mapRow(int map); // 44
    uint8_t* presetRow(int preset); // 94
    const uint8_t* soundRow(int sound) const;
    const uint8_t* mapRow(int map) const;
    const uint8_t* presetRow(int preset) const;
    const std::vector<uint16_t>& sample(int slot) const; // its length is the slot's length in words
    void setSample(int slot, std::vector<uint16_t> words);
    // Fills every row with 7-bit values derived from `seed` (no 0xF7, no bit 7).
    void fillTestPattern(uint32_t seed);
    // Slot `sound` takes the words; the sound's row gets sample_status 0x30, the rate code, and
    // begin, start, end and finish addresses from `beginAddr` (finish - begin = word count).
    void putSample(int sound, std::vector<uint16_t> words, uint8_t rateCode, uint32_t beginAddr = 0x400);
    // Decoded bytes of a sound row (b -> b & 0x0F, (b >> 1) & 0x78) and its 24-bit addresses.
    uint8_t soundByte(int sound, int index) const;
    void setSoundByte(int sound, int index, uint8_t value);
    uint32_t soundAddress(int sound, int index) const;
    void setSoundAddress(int sound, int index, uint32_t address);

    // The last header the PC sent for a slot.
    struct ReceivedHeader {
        bool valid = false;
        uint32_t periodNs = 0, lengthWords = 0, loopStart = 0, loopEnd = 0;
    };
    const ReceivedHeader& receivedHeader(int slot) const;

    // ---- protocol (times in ms on any monotonic scale; virtual or real) ----
    // Output pace in bytes per second (0 = at once). Input reaches it at the same pace.
    void setByteRate(double bytesPerSecond) { m_byte_rate = bytesPerSecond; }
    double byteRate() const { return m_byte_rate; }
    // Bytes the PC sent at nowMs. They are handled by advance() once they have arrived.
    void fromPc(const uint8_t* bytes, size_t count, double nowMs);
    void fromPc(const Bytes& bytes, double nowMs) { fromPc(bytes.data(), bytes.size(), nowMs); }
    // Handles every arrival and time-out due by nowMs, in time order.
    void advance(double nowMs);
    // Serial side: the next output byte when it is due by nowMs.
    bool takeByte(double nowMs, uint8_t* byte);
    // MIDI side: the next whole output message when its last byte is due by nowMs.
    bool takeMessage(double nowMs, Bytes* message);
    // Output nobody receives (port closed): drops what is due by nowMs.
    void discardOutput(double nowMs);
    bool hasOutput() const { return !m_output.empty(); }
    // Bytes of the PC still on their way in (not yet handled by advance()).
    bool hasInputInFlight() const { return !m_input.empty(); }
    // Due time of the next output byte, +infinity when none.
    double nextByteDueMs() const;
    // When advance() or takeByte() next has something to act on: the input has arrived up to the
    // end of its next frame (or its last byte), a time-out falls due or an output byte is due;
    // +infinity when nothing is pending. Bytes inside a frame change nothing on their own.
    double nextEventMs() const;
    // When the next frame from the PC is in (its F7 has arrived); +infinity when none is coming.
    double nextFrameInMs() const;
    // Reseeds the byte loss and corruption from misbehaviour.seed.
    void reseed() { m_rng.seed(misbehaviour.seed); }

    // ---- what happened ----
    bool sendingSample() const { return m_state != State::Idle && m_state != State::Receiving; }
    bool receivingSample() const { return m_state == State::Receiving; }
    const std::vector<std::string>& unexpectedFrames() const { return m_unexpected; }
    void setFailTestOnUnexpected(bool fail) { m_fail_on_unexpected = fail; }
    const std::vector<Bytes>& messagesFromPc() const { return m_from_pc; } // every complete message
    const std::vector<Bytes>& channelMessages() const { return m_channel_messages; }
    const std::vector<uint8_t>& baudDividers() const { return m_dividers; }
    struct Counters {
        int requestsAnswered = 0; // generic and sample dump requests answered
        int dumpsStored = 0; // parameter dumps of the PC stored
        int samplesSent = 0; // sample dumps sent to the end
        int samplesReceived = 0; // the PC's samples received to the end
        int aborted = 0; // sample dumps stopped by CANCEL, note off 30/100 or a new request
        int packetsSent = 0; // data packets sent, resends included
        int packetsResent = 0; // after NAK
        int checksumErrors = 0; // the PC's packets with a wrong checksum (NAKed)
        int strayHandshakes = 0; // ACK/NAK/WAIT/CANCEL with nothing running
        int deletes = 0;
    };
    const Counters& counters() const { return m_counters; }

private:
    enum class State { Idle, HeaderSent, PacketSent, Paused, Receiving };
    struct OutFrame {
        Bytes bytes;
        double startMs;
        double periodMs;
        size_t taken = 0;
        double dueMs(size_t i) const { return startMs + double(i + 1) * periodMs; }
    };
    struct InByte {
        uint8_t byte;
        double arrivalMs;
    };

    void handleByte(uint8_t byte);
    void handleMessage(const Bytes& message);
    void handleSampleDumpFrame(const Bytes& frame);
    void handleMakerFrame(const Bytes& frame);
    void handleHandshake(uint8_t type);
    void handlePcHeader(const Bytes& frame);
    void handlePcPacket(const Bytes& frame);
    void startSampleDump(int slot);
    void sendHeader();
    void sendNextPacket();
    void sendPacket(const Bytes& packet);
    void abortDump();
    // Sends the stray frame when it is due after the header or packet that just left.
    void maybeSendStrayFrame();
    bool ignoreThisRequest();
    double emit(Bytes bytes, double notBeforeMs = 0); // returns the due time of its last byte
    void mergeStrays(Bytes& bytes, double startMs);
    void unexpected(const Bytes& frame, const char* why);
    double periodMs() const { return m_byte_rate > 0 ? 1000.0 / m_byte_rate : 0.0; }

    uint8_t m_sound_rows[kSlots][kSoundRowBytes];
    uint8_t m_map_rows[kSlots][kMapRowBytes];
    uint8_t m_preset_rows[12][kPresetRowBytes];
    std::vector<uint16_t> m_samples[kSlots];
    ReceivedHeader m_received_headers[kSlots];

    double m_byte_rate = kMidiBytesPerSecond;
    double m_now_ms = 0;
    double m_in_free_ms = 0; // when the input line is free again
    double m_out_free_ms = 0; // when the output line is free again
    std::deque<InByte> m_input;
    std::deque<OutFrame> m_output;
    std::mt19937 m_rng;
    double m_next_stray_ms = -1; // when the next stray byte is due, -1: not yet started

    // Message assembly.
    Bytes m_message;
    size_t m_message_need = 0; // bytes of the channel message being assembled, 0 = none
    bool m_in_sysex = false;

    // Sample dump state (sending or receiving).
    State m_state = State::Idle;
    double m_deadline_ms = std::numeric_limits<double>::infinity();
    int m_slot = 0;
    uint32_t m_position = 0; // next word to send or store
    uint32_t m_end_words = 0; // where this dump ends (short dumps end early)
    bool m_short_dump = false;
    uint32_t m_last_packet_words = 0;
    uint8_t m_packet = 0;
    Bytes m_last_packet;
    uint32_t m_receive_length = 0;
    uint32_t m_packet_in_dump = 0; // packets of the running dump sent so far
    bool m_stray_due = false; // the stray frame goes out in the running dump
    bool m_losing = false; // a run of lost packets has begun
    uint32_t m_dumps_started = 0;

    std::vector<std::string> m_unexpected;
    bool m_fail_on_unexpected = true;
    std::vector<Bytes> m_from_pc;
    std::vector<Bytes> m_channel_messages;
    std::vector<uint8_t> m_dividers;
    Counters m_counters;
};

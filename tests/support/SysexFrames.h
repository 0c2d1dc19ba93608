#pragma once
// Builders and readers of the link's system-exclusive frames, written independently of the
// program's own senders so that tests can state the expected bytes (and build the PC's frames)
// without them. The instrument simulator uses the same builders for its replies.
//
//   sample dump standard:  F0 7E ch <type> ... F7   (ch = channel byte 0..15)
//   maker's frames:        F0 01 <cmd> ... F7

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sysex {

using Bytes = std::vector<uint8_t>;

// Handshake types (byte 3 of F0 7E ch type pp F7).
constexpr uint8_t kAck = 0x7F;
constexpr uint8_t kNak = 0x7E;
constexpr uint8_t kCancel = 0x7D;
constexpr uint8_t kWait = 0x7C;
constexpr uint8_t kHeader = 0x01;
constexpr uint8_t kPacket = 0x02;
constexpr uint8_t kDumpRequest = 0x03;

// Sample periods in ns of the three rates (31.250, 41.667, 15.625 kHz).
constexpr uint32_t kPeriod31250 = 32000;
constexpr uint32_t kPeriod41667 = 24000;
constexpr uint32_t kPeriod15625 = 64000;
constexpr int kWordsPerPacket = 60;
constexpr size_t kPacketBytes = 127;

// F0 01 00 sel F7: sound n is n, preset n is 0x40 + n, map n is 0x60 + n.
Bytes genericDumpRequest(uint8_t selection);
// F0 7E 00 03 n 00 F7.
Bytes sampleDumpRequest(uint8_t sample);
// F0 7E ch type pp F7 (kAck, kNak, kCancel, kWait).
Bytes handshake(uint8_t type, uint8_t channel, uint8_t packet);
// The 21-byte dump header; three-byte fields are 7 bits per byte, least significant first.
Bytes dumpHeader(
    uint8_t channel, uint8_t sample, uint32_t periodNs, uint32_t lengthWords, uint32_t loopStart, uint32_t loopEnd);
// F0 7E ch 02 pp, two bytes per word ((w >> 5) & 0x7F, (w & 0x1F) << 2), checksum, F7.
// `count` may be below 60 (the instrument's last packet); the PC always sends 60.
Bytes dataPacket(uint8_t channel, uint8_t packet, const uint16_t* words, size_t count);
// F0 01 11 sel, raw bytes, F7: the PC's dumps carry 0x30 + n for sound n, the instrument's n.
Bytes paramDump(uint8_t selection, const uint8_t* raw, size_t count);
Bytes deleteMemory(); // F0 01 11 7E 12 F7
Bytes baudRate(uint8_t divider); // F0 01 7A d F7

// XOR of bytes 1 .. size-3 of a data packet (what byte size-2 must hold).
uint8_t packetChecksum(const Bytes& packet);
// The words of a data packet (between byte 5 and the checksum).
std::vector<uint16_t> packetWords(const Bytes& packet);
// 21-bit field of three 7-bit bytes at `at`.
uint32_t field21(const Bytes& frame, size_t at);
void putField21(Bytes& frame, size_t at, uint32_t value);

// "F0 7E 00 ..." for messages.
std::string hex(const Bytes& bytes);

} // namespace sysex

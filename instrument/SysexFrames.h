#pragma once
// The system-exclusive frames of the link as pure functions: encoders that return the bytes of
// one frame, and the classifier that names a received frame. No I/O and no state, so every
// frame can be checked byte by byte without a link. Any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frames {

using Frame = std::vector<uint8_t>;

constexpr uint8_t kStart = 0xF0;
constexpr uint8_t kEnd = 0xF7;
constexpr int kPacketWords = 60; // words in one data packet
constexpr int kPacketBytes = 127; // bytes of one full data packet, F0..F7
constexpr int kFullPacketEnd = 126; // index of the F7 of a full data packet
constexpr int kHeaderBytes = 21; // bytes of a sample dump header, F0..F7

// Sample Dump Standard frames. `channelByte` is the wire value 0..15 (configured channel - 1).
Frame sampleDumpRequest(uint8_t sample);
Frame ack(uint8_t channelByte, uint8_t packet);
Frame cancel(uint8_t packet);
Frame wait(uint8_t channelByte, uint8_t packet);
// Header of sample `sample` (0..15): period bytes as the wire carries them, then the length and
// the loop points in words (each kept to 21 bits, 7 bits per byte, least significant first).
Frame dumpHeader(uint8_t sample, const uint8_t period[3], uint32_t lengthWords, uint32_t loopStart, uint32_t loopEnd);
// 60 words of 12 bits, each as (w >> 5) & 0x7F, (w & 0x1F) << 2; checksum over bytes 1..124.
Frame dataPacket(uint8_t channelByte, uint8_t packet, const uint16_t* words60);
// Word i of a received data packet frame (F0 at index 0), its two bytes at 5 + 2i and 6 + 2i.
inline uint16_t packetWord(const uint8_t* frame, uint32_t i)
{
    return uint16_t((uint16_t(frame[5 + 2 * i]) << 5) | (frame[6 + 2 * i] >> 2));
}

// The maker's frames.
Frame genericDumpRequest(uint8_t selection);
// F0 01 11 selection, the raw row, F7.
Frame paramDump(uint8_t selection, const uint8_t* raw, size_t count);
Frame deleteMemory();
Frame baudRate(uint8_t divider);

// Period bytes of a dump header for a sample-rate code (0, 1, 255). Any other code gives the
// 41.667 kHz period and false.
bool periodBytes(uint8_t rateCode, uint8_t out[3]);
// A 21-bit field of three 7-bit bytes, least significant first.
uint32_t read21(const uint8_t* p);
void write21(uint8_t* p, uint32_t value);
// XOR of bytes [first, last] of a frame.
uint8_t xorBytes(const uint8_t* frame, size_t first, size_t last);

// Row of the receiver's classification table (1..16) for a frame held in `buffer` with its F7 at
// `end`. Rows are tried in order and the first match wins; a position past the F7 never matches.
//   1 data packet (any length)   2 generic dump request   3 ACK   4 NACK   5 CANCEL   6 WAIT
//   7 dump request   8 header without F0 7E and channel   9 header without channel   10 header
//   11 map dump   12 preset dump   13 sound dump   14 no F0 at the start (skipped)
//   15 data packet without 7E and channel   16 anything else that starts with F0 (invalid)
int classifyFrameRow(const uint8_t* buffer, uint32_t end);
// The FrameType value of a row (row 14 has none and gives INVALID too).
uint32_t rowFrameType(int row);

} // namespace frames

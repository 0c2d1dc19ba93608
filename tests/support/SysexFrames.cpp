/*
 * Builds the instrument's system-exclusive frames for tests, each a whole frame from 0xF0 to 0xF7,
 * and reads them back through the checksum, word and 21-bit field helpers.
 */
#include "SysexFrames.h"

#include <cstdio>

namespace sysex {

Bytes genericDumpRequest(uint8_t selection) { return { 0xF0, 0x01, 0x00, selection, 0xF7 }; }

Bytes sampleDumpRequest(uint8_t sample) { return { 0xF0, 0x7E, 0x00, kDumpRequest, sample, 0x00, 0xF7 }; }

Bytes handshake(uint8_t type, uint8_t channel, uint8_t packet) { return { 0xF0, 0x7E, channel, type, packet, 0xF7 }; }

Bytes dumpHeader(
    uint8_t channel, uint8_t sample, uint32_t periodNs, uint32_t lengthWords, uint32_t loopStart, uint32_t loopEnd)
{
    Bytes frame = { 0xF0, 0x7E, channel, kHeader, sample, 0x00, 0x0C };
    // The header is 21 bytes long, with four three-byte fields at offsets 7, 10, 13 and 16, then a
    // zero byte and 0xF7.
    frame.resize(21, 0);
    putField21(frame, 7, periodNs);
    putField21(frame, 10, lengthWords);
    putField21(frame, 13, loopStart);
    putField21(frame, 16, loopEnd);
    frame[19] = 0x00;
    frame[20] = 0xF7;
    return frame;
}

Bytes dataPacket(uint8_t channel, uint8_t packet, const uint16_t* words, size_t count)
{
    Bytes frame = { 0xF0, 0x7E, channel, kPacket, packet };
    for (size_t i = 0; i < count; ++i) {
        // Each word carries 12 bits in two 7-bit bytes: bits 5 to 11, then bits 0 to 4 shifted
        // left by 2. For example, 0xABC gives 0x55 and 0x70, which packetWords turns back into
        // 0xABC.
        frame.push_back(uint8_t((words[i] >> 5) & 0x7F));
        frame.push_back(uint8_t((words[i] & 0x1F) << 2));
    }
    frame.push_back(0);
    frame.push_back(0xF7);
    // The checksum is computed while its own slot still holds 0; packetChecksum skips that slot
    // anyway.
    frame[frame.size() - 2] = packetChecksum(frame);
    return frame;
}

Bytes paramDump(uint8_t selection, const uint8_t* raw, size_t count)
{
    Bytes frame(count + 5);
    frame[0] = 0xF0;
    frame[1] = 0x01;
    frame[2] = 0x11;
    frame[3] = selection;
    for (size_t i = 0; i < count; ++i)
        frame[4 + i] = raw[i];
    frame[count + 4] = 0xF7;
    return frame;
}

Bytes deleteMemory() { return { 0xF0, 0x01, 0x11, 0x7E, 0x12, 0xF7 }; }

Bytes baudRate(uint8_t divider) { return { 0xF0, 0x01, 0x7A, divider, 0xF7 }; }

uint8_t packetChecksum(const Bytes& packet)
{
    uint8_t sum = 0;
    // XORs every byte after 0xF0 except the last two, which are the checksum slot and 0xF7.
    for (size_t i = 1; i + 2 < packet.size(); ++i)
        sum ^= packet[i];
    return sum;
}

std::vector<uint16_t> packetWords(const Bytes& packet)
{
    std::vector<uint16_t> words;
    // Stops before the checksum byte, so it only reads byte pairs that lie wholly inside the data.
    for (size_t i = 5; i + 3 < packet.size(); i += 2)
        words.push_back(uint16_t((packet[i] << 5) | (packet[i + 1] >> 2)));
    return words;
}

uint32_t field21(const Bytes& frame, size_t at)
{
    if (at + 3 > frame.size())
        return 0;
    return uint32_t(frame[at]) | uint32_t(frame[at + 1]) << 7 | uint32_t(frame[at + 2]) << 14;
}

void putField21(Bytes& frame, size_t at, uint32_t value)
{
    // Keeps only the low 21 bits. For example, 1000 becomes 0x68, 0x07, 0x00.
    frame[at] = uint8_t(value & 0x7F);
    frame[at + 1] = uint8_t((value >> 7) & 0x7F);
    frame[at + 2] = uint8_t((value >> 14) & 0x7F);
}

std::string hex(const Bytes& bytes)
{
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The four-byte buffer fits a space, two hex digits and the terminator; only the first
        // byte has no leading space.
        std::snprintf(buffer, sizeof buffer, i ? " %02X" : "%02X", bytes[i]);
        out += buffer;
    }
    return out;
}

} // namespace sysex

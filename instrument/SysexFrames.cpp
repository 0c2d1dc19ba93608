/*
 * Encodes each frame of the link as a byte vector, F0 first and F7 last, with the caller's values
 * masked to 7 bits so none can pass for a status byte (paramDump's raw row goes out as given).
 * Twelve-bit sample words go into two 7-bit bytes and 21-bit counts into three, and a data packet
 * ends with the XOR of its bytes from 7E on. The classifier names a received frame by its leading
 * bytes and where its F7 falls, trying an ordered list of rows; rowFrameType then maps a row to a
 * frame type.
 */
#include "instrument/SysexFrames.h"

namespace sysex {

Frame sampleDumpRequest(uint8_t sample) { return { kStart, 0x7E, 0x00, 0x03, uint8_t(sample & 0x7F), 0x00, kEnd }; }

Frame ack(uint8_t channelByte, uint8_t packet)
{
    return { kStart, 0x7E, uint8_t(channelByte & 0x7F), 0x7F, uint8_t(packet & 0x7F), kEnd };
}

Frame cancel(uint8_t packet) { return { kStart, 0x7E, 0x00, 0x7D, uint8_t(packet & 0x7F), kEnd }; }

Frame wait(uint8_t channelByte, uint8_t packet)
{
    return { kStart, 0x7E, uint8_t(channelByte & 0x7F), 0x7C, uint8_t(packet & 0x7F), kEnd };
}

Frame dumpHeader(uint8_t sample, const uint8_t period[3], uint32_t lengthWords, uint32_t loopStart, uint32_t loopEnd)
{
    Frame f(kHeaderBytes, 0);
    f[0] = kStart;
    f[1] = 0x7E;
    f[2] = 0x00;
    f[3] = 0x01;
    f[4] = uint8_t(sample & 0x7F);
    f[5] = 0x00;
    f[6] = 0x0C;
    f[7] = uint8_t(period[0] & 0x7F);
    f[8] = uint8_t(period[1] & 0x7F);
    f[9] = uint8_t(period[2] & 0x7F);
    write21(&f[10], lengthWords);
    write21(&f[13], loopStart);
    write21(&f[16], loopEnd);
    f[19] = 0x00; // forward loop
    f[20] = kEnd;
    return f;
}

Frame dataPacket(uint8_t channelByte, uint8_t packet, const uint16_t* words60)
{
    Frame f(kPacketBytes, 0);
    f[0] = kStart;
    f[1] = 0x7E;
    f[2] = uint8_t(channelByte & 0x7F);
    f[3] = 0x02;
    f[4] = uint8_t(packet & 0x7F);
    for (int i = 0; i < kPacketWords; ++i) {
        const uint16_t w = words60[i];
        // Word 0x0ABC (2748) becomes 0x55 (2748 >> 5) and 0x70 (28 << 2); packetWord reverses it,
        // 0x55 << 5 | 0x70 >> 2 = 2748. Bits above the twelfth are lost.
        f[5 + 2 * i] = uint8_t((w >> 5) & 0x7F);
        f[6 + 2 * i] = uint8_t((w & 0x1F) << 2);
    }
    // XOR of bytes 1..124, from 7E through the last data byte; 5 lead bytes plus 120 data bytes
    // put it at index 125.
    f[125] = xorBytes(f.data(), 1, 124);
    f[126] = kEnd;
    return f;
}

Frame genericDumpRequest(uint8_t selection) { return { kStart, 0x01, 0x00, uint8_t(selection & 0x7F), kEnd }; }

Frame paramDump(uint8_t selection, const uint8_t* raw, size_t count)
{
    Frame f;
    f.reserve(count + 5);
    f.push_back(kStart);
    f.push_back(0x01);
    f.push_back(0x11);
    f.push_back(uint8_t(selection & 0x7F));
    f.insert(f.end(), raw, raw + count);
    f.push_back(kEnd);
    return f;
}

Frame deleteMemory() { return { kStart, 0x01, 0x11, 0x7E, 0x12, kEnd }; }

Frame baudRate(uint8_t divider) { return { kStart, 0x01, 0x7A, uint8_t(divider & 0x7F), kEnd }; }

bool periodBytes(uint8_t rateCode, uint8_t out[3])
{
    switch (rateCode) {
    case 0: // 31.250 kHz, 32000 ns
        out[0] = 0x00, out[1] = 0x7A, out[2] = 0x01;
        return true;
    case 255: // 15.625 kHz, 64000 ns
        out[0] = 0x00, out[1] = 0x74, out[2] = 0x03;
        return true;
    case 1: // 41.667 kHz, 24000 ns
        out[0] = 0x40, out[1] = 0x3B, out[2] = 0x01;
        return true;
    default: // an invalid code plays at 41.667 kHz everywhere else, so the header says so too
        out[0] = 0x40, out[1] = 0x3B, out[2] = 0x01;
        return false;
    }
}

// Bytes 10 02 01 read as 16 + 2·128 + 1·16384 = 16656.
uint32_t read21(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 7) | (uint32_t(p[2]) << 14); }

void write21(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value & 0x7F);
    p[1] = uint8_t((value >> 7) & 0x7F);
    // Bits above the 21st are dropped: 2097152 is written as 00 00 00.
    p[2] = uint8_t((value >> 14) & 0x7F);
}

uint8_t xorBytes(const uint8_t* frame, size_t first, size_t last)
{
    uint8_t x = 0;
    for (size_t k = first; k <= last; ++k)
        x ^= frame[k];
    return x;
}

int classifyFrameRow(const uint8_t* b, uint32_t i)
{
    // at(k, v): position k lies before the F7 and holds v.
    auto at = [&](uint32_t k, uint8_t v) { return k < i && b[k] == v; };
    const bool sdx = at(0, kStart) && at(1, 0x7E);
    if (sdx && at(3, 0x02))
        return 1;
    if (at(0, kStart) && at(1, 0x01) && at(2, 0x00) && i == 4)
        return 2;
    // The length checks compare i, the F7's index, with the frame's size less one: an ACK, F0 7E
    // ch 7F pkt F7, has its F7 at 5.
    if (sdx && at(3, 0x7F) && i == 5)
        return 3;
    if (sdx && at(3, 0x7E) && i == 5)
        return 4;
    if (sdx && at(3, 0x7D) && i == 5)
        return 5;
    if (sdx && at(3, 0x7C) && i == 5)
        return 6;
    if (sdx && at(3, 0x03) && i == 6)
        return 7;
    if (at(0, 0x01) && at(2, 0x00) && at(3, 0x0C) && i == 17)
        return 8;
    if (sdx && at(2, 0x01) && i == 19)
        return 9;
    if (sdx && at(3, 0x01) && i == 20)
        return 10;
    const bool maker = at(0, kStart) && at(1, 0x01) && at(2, 0x11);
    if (maker && i == 48)
        return 11;
    if (maker && i == 98)
        return 12;
    if (maker && i == 156)
        return 13;
    // A frame reaches this only after every earlier row has failed; anything left that does start
    // with F0 is row 16.
    if (!at(0, kStart))
        return 14;
    if (at(1, 0x02) && i == 124)
        return 15;
    return 16;
}

uint32_t rowFrameType(int row)
{
    // Values of FrameType.
    static const uint32_t types[17] = { 0, 7, 8, 1, 2, 3, 5, 4, 6, 6, 6, 11, 10, 9, 0, 7, 0 };
    // Rows outside 1..16 give 0.
    return row >= 1 && row <= 16 ? types[row] : 0;
}

} // namespace sysex

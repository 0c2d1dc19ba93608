#pragma once
// The PC's side of the exchanges, played with hand-built frames through the program's real
// MidiInterface, for link tests over every transport. `turn` is one pass of the worker's loop
// without a transfer step (serial poll, pump or a short sleep); `nowMs` is the clock it runs on.

#include "instrument/MidiInterface.h"
#include "support/SysexFrames.h"

#include <gtest/gtest.h>

#include <functional>

class PcSide {
public:
    using Bytes = sysex::Bytes;

    PcSide(MidiInterface& midi, std::function<void()> turn, std::function<uint64_t()> nowMs)
        : m_midi(midi)
        , m_turn(std::move(turn))
        , m_now(std::move(nowMs))
    {
    }

    void send(const Bytes& frame) { m_midi.sendBytes(frame.data(), frame.size()); }

    // The next complete frame (F0 ... F7) from the active ring, or nothing after `boundMs`.
    Bytes nextFrame(uint64_t boundMs = 5000)
    {
        const uint64_t end = m_now() + boundMs;
        while (m_now() < end) {
            while (m_midi.hasInput()) {
                const uint8_t b = m_midi.readByte();
                if (b == 0xF0)
                    m_partial.clear();
                m_partial.push_back(b);
                if (b == 0xF7) {
                    Bytes frame;
                    frame.swap(m_partial);
                    return frame;
                }
            }
            m_turn();
        }
        return {};
    }

    // Receives sample `slot`: request, ACK the header, then packets until the header's length is
    // in; with the handshake on, every full packet gets WAIT and then ACK.
    std::vector<uint16_t> receiveSample(uint8_t slot, bool handshake, uint64_t boundMs = 5000)
    {
        send(sysex::sampleDumpRequest(slot));
        const Bytes header = nextFrame(boundMs);
        EXPECT_EQ(header.size(), 21u) << sysex::hex(header);
        const uint32_t length = sysex::field21(header, 10);
        send(sysex::handshake(sysex::kAck, 0, 0));
        std::vector<uint16_t> words;
        while (words.size() < length) {
            const Bytes packet = nextFrame(boundMs);
            if (packet.size() < 7 || packet[3] != sysex::kPacket) {
                ADD_FAILURE() << "expected a data packet, got " << sysex::hex(packet);
                break;
            }
            EXPECT_EQ(packet[packet.size() - 2], sysex::packetChecksum(packet));
            const std::vector<uint16_t> w = sysex::packetWords(packet);
            words.insert(words.end(), w.begin(), w.end());
            if (handshake && packet.size() == sysex::kPacketBytes) {
                send(sysex::handshake(sysex::kWait, packet[2], packet[4]));
                send(sysex::handshake(sysex::kAck, 0, packet[4]));
            }
        }
        return words;
    }

    // Sends `words` to slot `slot`: header, then 60-word packets padded with silence, each after
    // the previous one was acknowledged.
    void sendSample(uint8_t slot, const std::vector<uint16_t>& words, uint64_t boundMs = 5000)
    {
        send(sysex::dumpHeader(0, slot, sysex::kPeriod31250, uint32_t(words.size()), 0, 0));
        EXPECT_EQ(nextFrame(boundMs), sysex::handshake(sysex::kAck, 0, 0));
        std::vector<uint16_t> padded = words;
        padded.resize((words.size() + 59) / 60 * 60, 0x0800);
        for (size_t p = 0; p * 60 < padded.size(); ++p) {
            send(sysex::dataPacket(0, uint8_t(p & 0x7F), padded.data() + p * 60, 60));
            EXPECT_EQ(nextFrame(boundMs), sysex::handshake(sysex::kAck, 0, uint8_t(p & 0x7F)));
        }
    }

private:
    MidiInterface& m_midi;
    std::function<void()> m_turn;
    std::function<uint64_t()> m_now;
    Bytes m_partial;
};

// Test words: 12-bit pseudo-random values.
inline std::vector<uint16_t> noiseWords(size_t n, uint32_t seed)
{
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        words[i] = uint16_t((seed >> 16) & 0x0FFF);
    }
    return words;
}

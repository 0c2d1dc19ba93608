#pragma once
// A scripted instrument behind an in-memory MIDI port, and a driver that steps a procedure on a
// fake clock, for the transfer tests. Replies are delivered at once through the link's real
// input path, so the receive rings and the frame receiver run as in the program.

#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/MidiPorts.h"
#include "instrument/Serial.h"
#include "support/FakeClock.h"
#include "support/Recorder.h"

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

struct SentMessage {
    std::vector<uint8_t> bytes;
    uint64_t atMs;
};

// The instrument. It hears the PC through hear() and answers through the transport's callback.
class ScriptedInstrument {
public:
    using ToPc = std::function<void(const uint8_t*, size_t)>;

    // Faults and habits, set by a test before the run.
    bool silent = false;          // answers nothing
    bool echo = false;            // every message of the PC comes back to it as well
    bool shortLastPacket = true;  // the last packet of a sample carries only the words left
    int stopAfterPackets = -1;    // stops sending a sample after this many packets (once)
    int shortSample = -1;         // this sample ends early with a short packet ...
    int shortSampleTimes = 1;     // ... this many times
    bool waitOnly = false;        // answers the PC's header and packets with WAIT only
    double corruptRate = 0.0;     // chance that a byte of a data packet it sends is replaced
    int corruptBudget = 1 << 30;  // bytes that may still be corrupted
    bool handshake = false;       // waits for the PC's ACK after each full packet
    bool acceptDumps = true;

    explicit ScriptedInstrument(FakeClock* clock, unsigned seed = 1)
        : m_clock(clock)
        , m_rng(seed)
    {
        clear();
    }

    // The instrument's memory.
    uint8_t sounds[kSoundCount][kSoundRawBytes];
    uint8_t maps[kMapCount][kMapRawBytes];
    uint8_t presets[kPresetCount][kPresetRawBytes];
    std::vector<uint16_t> samples[kSoundCount];
    std::vector<SentMessage> received; // what the PC sent, in order
    int baudFrames = 0;

    void clear()
    {
        std::memset(sounds, 0, sizeof sounds);
        std::memset(maps, 0, sizeof maps);
        std::memset(presets, 0, sizeof presets);
        for (auto& s : samples)
            s.clear();
    }

    // Fills the memory with a recognisable pattern; `lengths` are the samples' lengths in words.
    void fill(const std::vector<uint32_t>& lengths, unsigned seed)
    {
        std::mt19937 rng(seed);
        auto raw = [&](uint8_t* row, int count) {
            for (int k = 0; k < count; k += 2) {
                row[k] = uint8_t(rng() & 0x0F);
                row[k + 1] = uint8_t(rng() & 0x78);
            }
        };
        for (auto& row : maps)
            raw(row, kMapRawBytes);
        for (auto& row : presets)
            raw(row, kPresetRawBytes);
        for (int n = 0; n < kSoundCount; ++n) {
            raw(sounds[n], kSoundRawBytes);
            SoundParams p;
            decode(sounds[n], sizeof p, p.bytes());
            const uint32_t length = n < int(lengths.size()) ? lengths[n] : 0;
            // Each sound's addresses as the instrument lays them out: block-aligned, status set.
            const uint32_t begin = 0x400 * uint32_t(n) * 4;
            set24(p.begin_addr, begin);
            set24(p.finish_addr, begin + length);
            set24(p.start_point, begin);
            set24(p.end_point, begin + length);
            set24(p.sustain_loop_start, begin + length / 4);
            set24(p.sustain_loop_end, begin + length / 2);
            set24(p.release_loop_start, begin + length / 4);
            set24(p.release_loop_end, begin + length / 2);
            p.sample_status = length ? 0x30 : 0;
            p.sample_rate = uint8_t(n % 2);
            encode(p.bytes(), sizeof p, sounds[n]);
            samples[n].resize(length);
            for (auto& w : samples[n])
                w = uint16_t(rng() & 0x0FFF);
        }
    }

    static void encode(const uint8_t* d, size_t n, uint8_t* raw)
    {
        for (size_t i = 0; i < n; ++i) {
            raw[2 * i] = d[i] & 0x0F;
            raw[2 * i + 1] = (d[i] >> 1) & 0x78;
        }
    }
    static void decode(const uint8_t* raw, size_t n, uint8_t* d)
    {
        for (size_t i = 0; i < n; ++i)
            d[i] = uint8_t(raw[2 * i] | (raw[2 * i + 1] << 1));
    }

    void connect(ToPc toPc) { m_to_pc = std::move(toPc); }
    // One message of the PC.
    void hear(const uint8_t* bytes, size_t count)
    {
        std::vector<uint8_t> m(bytes, bytes + count);
        received.push_back({ m, m_clock->nowMs() });
        if (echo)
            reply(m);
        if (!silent)
            answer(m);
    }

    // Messages of the PC that start with the given bytes.
    std::vector<SentMessage> sentStartingWith(const std::vector<uint8_t>& prefix) const
    {
        std::vector<SentMessage> out;
        for (const SentMessage& s : received)
            if (s.bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.bytes.begin()))
                out.push_back(s);
        return out;
    }

private:
    void reply(std::vector<uint8_t> m, bool mayCorrupt = false)
    {
        if (mayCorrupt && corruptRate > 0.0) {
            std::uniform_real_distribution<double> chance(0.0, 1.0);
            for (auto& b : m)
                if (corruptBudget > 0 && chance(m_rng) < corruptRate) {
                    b = uint8_t(m_rng());
                    --corruptBudget;
                }
        }
        if (m_to_pc)
            m_to_pc(m.data(), m.size());
    }

    static std::vector<uint8_t> dump(uint8_t sel, const uint8_t* raw, int count)
    {
        std::vector<uint8_t> f(size_t(count) + 5, 0);
        f[0] = 0xF0, f[1] = 0x01, f[2] = 0x11, f[3] = sel;
        std::copy(raw, raw + count, f.begin() + 4);
        f.back() = 0xF7;
        return f;
    }

    void sendPacket()
    {
        const std::vector<uint16_t>& s = samples[m_out_sample];
        const uint32_t left = uint32_t(s.size()) - m_out_pos;
        if (m_out_pos >= s.size() || m_out_stop) {
            m_out_active = false;
            return;
        }
        uint32_t words = 60;
        if (shortLastPacket && left < 60)
            words = left;
        if (m_out_sample == shortSample && shortSampleTimes > 0 && m_out_pos + 60 >= s.size() / 2) {
            words = 5; // ends early
            --shortSampleTimes;
            m_out_stop = true;
        }
        std::vector<uint8_t> f = { 0xF0, 0x7E, 0x00, 0x02, m_out_packet };
        for (uint32_t k = 0; k < words; ++k) {
            const uint16_t w = m_out_pos + k < s.size() ? s[m_out_pos + k] : 0x800;
            f.push_back(uint8_t((w >> 5) & 0x7F));
            f.push_back(uint8_t((w & 0x1F) << 2));
        }
        uint8_t x = 0;
        for (size_t k = 1; k < f.size(); ++k)
            x ^= f[k];
        f.push_back(x);
        f.push_back(0xF7);
        m_out_pos += words;
        m_out_packet = uint8_t((m_out_packet + 1) & 0x7F);
        ++m_out_count;
        if (stopAfterPackets >= 0 && m_out_count >= stopAfterPackets) {
            stopAfterPackets = -1;
            m_out_stop = true;
        }
        if (words < 60)
            m_out_stop = true;
        reply(f, true);
    }

    void streamPackets()
    {
        while (m_out_active && !m_out_stop) {
            sendPacket();
            if (handshake)
                break;
        }
        if (m_out_stop)
            m_out_active = false;
    }

    void answer(const std::vector<uint8_t>& m)
    {
        const size_t n = m.size();
        if (n < 2 || m[0] != 0xF0)
            return;
        if (n == 5 && m[1] == 0x01 && m[2] == 0x00) { // generic dump request
            const uint8_t sel = m[3];
            if (sel < 16)
                reply(dump(sel, sounds[sel], kSoundRawBytes));
            else if (sel >= 0x40 && sel < 0x40 + kPresetCount)
                reply(dump(sel, presets[sel - 0x40], kPresetRawBytes));
            else if (sel >= 0x60 && sel < 0x70)
                reply(dump(sel, maps[sel - 0x60], kMapRawBytes));
            return;
        }
        if (n == 5 && m[1] == 0x01 && m[2] == 0x7A) {
            ++baudFrames;
            return;
        }
        if (n == 6 && m[1] == 0x01 && m[2] == 0x11 && m[3] == 0x7E) { // delete
            clear();
            reply({ 0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7 });
            return;
        }
        if (m[1] == 0x01 && m[2] == 0x11 && acceptDumps) {
            const uint8_t sel = m[3];
            if (sel >= 0x30 && sel < 0x40 && n == 157)
                std::memcpy(sounds[sel - 0x30], &m[4], kSoundRawBytes);
            else if (sel >= 0x40 && sel < 0x4C && n == 99)
                std::memcpy(presets[sel - 0x40], &m[4], kPresetRawBytes);
            else if (sel >= 0x60 && sel < 0x70 && n == 49)
                std::memcpy(maps[sel - 0x60], &m[4], kMapRawBytes);
            return;
        }
        if (m[1] != 0x7E || n < 5)
            return;
        switch (m[3]) {
        case 0x03: { // sample dump request
            const uint8_t s = m[4];
            if (s >= 16 || samples[s].empty()) {
                reply({ 0xF0, 0x7E, 0x00, 0x7D, 0x00, 0xF7 });
                return;
            }
            std::vector<uint8_t> h(21, 0);
            h[0] = 0xF0, h[1] = 0x7E, h[2] = 0, h[3] = 1, h[4] = s, h[6] = 0x0C;
            h[7] = 0x00, h[8] = 0x7A, h[9] = 0x01;
            const uint32_t len = uint32_t(samples[s].size());
            h[10] = len & 0x7F, h[11] = (len >> 7) & 0x7F, h[12] = (len >> 14) & 0x7F;
            h[20] = 0xF7;
            m_out_sample = s;
            m_out_pos = 0;
            m_out_packet = 0;
            m_out_count = 0;
            m_out_stop = false;
            m_out_active = false;
            m_out_header = true;
            reply(h);
            return;
        }
        case 0x7F: // ACK
            if (m_out_header) {
                m_out_header = false;
                m_out_active = true;
                streamPackets();
            } else if (m_out_active && handshake) {
                streamPackets();
            } else if (m_in_active) {
                // nothing: the PC's own ACKs only answer the instrument's packets
            }
            return;
        case 0x7D: // CANCEL
            m_out_active = false;
            m_out_header = false;
            return;
        case 0x01: // header from the PC
            if (n == 21) {
                m_in_sample = m[4];
                m_in_length = m[10] | (m[11] << 7) | (m[12] << 14);
                m_in_pos = 0;
                m_in_active = m_in_sample < 16;
                if (m_in_active)
                    samples[m_in_sample].assign(m_in_length, 0);
                reply({ 0xF0, 0x7E, 0x00, uint8_t(waitOnly ? 0x7C : 0x7F), 0x00, 0xF7 });
            }
            return;
        case 0x02: // data packet from the PC
            if (m_in_active && n == 127) {
                for (int k = 0; k < 60 && m_in_pos < m_in_length; ++k, ++m_in_pos)
                    samples[m_in_sample][m_in_pos] = uint16_t((m[5 + 2 * k] << 5) | (m[6 + 2 * k] >> 2));
                reply({ 0xF0, 0x7E, 0x00, uint8_t(waitOnly ? 0x7C : 0x7F), m[4], 0xF7 });
            }
            return;
        default:
            return;
        }
    }

    FakeClock* m_clock;
    std::mt19937 m_rng;
    ToPc m_to_pc;
    uint8_t m_out_sample = 0;
    uint32_t m_out_pos = 0;
    uint8_t m_out_packet = 0;
    int m_out_count = 0;
    bool m_out_stop = false;
    bool m_out_active = false;
    bool m_out_header = false;
    uint8_t m_in_sample = 0;
    uint32_t m_in_length = 0;
    uint32_t m_in_pos = 0;
    bool m_in_active = false;
};

// The instrument behind a pair of MIDI ports: its answers reach the link's MIDI ring at once.
class InstrumentPorts : public MidiPorts {
public:
    explicit InstrumentPorts(ScriptedInstrument* instrument)
        : m_instrument(instrument)
    {
    }
    std::vector<std::string> inputNames() override { return { "in" }; }
    std::vector<std::string> outputNames() override { return { "out" }; }
    bool openInput(unsigned, const std::string&) override { return true; }
    bool openOutput(unsigned, const std::string&) override { return true; }
    void closeInput() override { }
    void closeOutput() override { }
    void setInputHandler(InputHandler handler) override
    {
        m_instrument->connect(handler ? ScriptedInstrument::ToPc(handler) : ScriptedInstrument::ToPc());
    }
    bool send(const uint8_t* bytes, size_t count) override
    {
        m_instrument->hear(bytes, count);
        return true;
    }

private:
    ScriptedInstrument* m_instrument;
};

// The instrument behind the burst interface's serial port: its answers wait in the port until
// the link polls them.
class InstrumentSerial : public CSerial {
public:
    explicit InstrumentSerial(ScriptedInstrument* instrument)
        : m_instrument(instrument)
    {
        m_instrument->connect([this](const uint8_t* b, size_t n) { m_pending.insert(m_pending.end(), b, b + n); });
    }
    long open(const char*, uint32_t, uint32_t, bool) override
    {
        if (m_open)
            return SerialAlreadyOpen;
        m_open = true;
        return SerialOk;
    }
    long close() override
    {
        m_open = false;
        return SerialOk;
    }
    long setup(uint32_t, uint8_t, uint8_t, uint8_t) override { return m_open ? SerialOk : SerialInvalidHandle; }
    long setEventMask(uint32_t) override { return SerialOk; }
    long setHandshaking() override { return SerialOk; }
    long setReadTimeouts() override { return SerialOk; }
    long write(const void* data, uint32_t length, uint32_t* written, void*, uint32_t) override
    {
        if (!m_open)
            return SerialInvalidHandle;
        m_instrument->hear(static_cast<const uint8_t*>(data), length);
        *written = length;
        return SerialOk;
    }
    long read(void* buffer, uint32_t length, uint32_t* bytesRead, void*, uint32_t) override
    {
        *bytesRead = 0;
        if (!m_open)
            return SerialInvalidHandle;
        uint8_t* out = static_cast<uint8_t*>(buffer);
        while (*bytesRead < length && !m_pending.empty()) {
            out[(*bytesRead)++] = m_pending.front();
            m_pending.pop_front();
        }
        return SerialOk;
    }
    long purge() override
    {
        m_pending.clear();
        return m_open ? SerialOk : SerialInvalidHandle;
    }
    bool isOpen() const override { return m_open; }

private:
    ScriptedInstrument* m_instrument;
    std::deque<uint8_t> m_pending;
    bool m_open = false;
};

enum class Transport { Midi, Serial };

// The link, the image and the instrument of one test.
struct Rig {
    FakeClock clock;
    Recorder recorder;
    std::unique_ptr<ScriptedInstrument> owned;
    ScriptedInstrument* instrument;
    std::unique_ptr<MidiInterface> midi;
    std::unique_ptr<InstrumentMemory> memory;

    explicit Rig(unsigned seed = 1, Transport transport = Transport::Midi)
        : owned(std::make_unique<ScriptedInstrument>(&clock, seed))
        , instrument(owned.get())
    {
        auto box = [](const std::string&, const std::string&) { };
        if (transport == Transport::Midi) {
            midi = std::make_unique<MidiInterface>(std::make_unique<InstrumentPorts>(instrument), nullptr, box);
        } else {
            midi = std::make_unique<MidiInterface>(nullptr, std::make_unique<InstrumentSerial>(instrument), box);
            midi->m_use_midi_u8 = 0;
        }
        memory = std::make_unique<InstrumentMemory>(midi.get(), &recorder, &clock);
    }
    ~Rig()
    {
        memory.reset();
        midi.reset();
    }

    // Steps the running procedure until it ends; each step takes 1 ms of the fake clock. Returns
    // the steps taken, or -1 when the bound ran out.
    int run(int maxSteps = 2000000)
    {
        for (int n = 0; n < maxSteps; ++n) {
            if (memory->m_mode_u32.load() == 0)
                return n;
            {
                ImageLock lock(*memory);
                memory->runTransferStep();
            }
            midi->pollSerial(); // as the worker does after each step
            clock.advance(1);
        }
        return -1;
    }

    bool sameSample(int n) const
    {
        const std::vector<uint16_t>& s = instrument->samples[n];
        for (size_t k = 0; k < s.size(); ++k)
            if (memory->m_sample_au16[n][k] != s[k])
                return false;
        return true;
    }

    int count(const std::string& line) const
    {
        int c = 0;
        for (const std::string& l : recorder.lines())
            c += l == line;
        return c;
    }
};

#pragma once
// The image and the link of one transfer test, against the instrument simulator in memory on a
// fake clock, over the MIDI ports or the burst interface's serial port. Every message the
// program sends is recorded with the time it left.

#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/MidiPorts.h"
#include "instrument/Serial.h"
#include "support/FakeClock.h"
#include "support/InMemoryLink.h"
#include "support/InstrumentSimulator.h"
#include "support/Recorder.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

struct SentMessage {
    std::vector<uint8_t> bytes;
    uint64_t atMs;
};

enum class Transport { Midi, Serial };

// Passes the program's messages on and notes them with their time.
class StampingPorts : public MidiPorts {
public:
    StampingPorts(std::unique_ptr<MidiPorts> inner, std::function<void(const uint8_t*, size_t)> note)
        : m_inner(std::move(inner))
        , m_note(std::move(note))
    {
    }
    std::vector<std::string> inputNames() override { return m_inner->inputNames(); }
    std::vector<std::string> outputNames() override { return m_inner->outputNames(); }
    bool openInput(unsigned port, const std::string& name) override { return m_inner->openInput(port, name); }
    bool openOutput(unsigned port, const std::string& name) override { return m_inner->openOutput(port, name); }
    void closeInput() override { m_inner->closeInput(); }
    void closeOutput() override { m_inner->closeOutput(); }
    bool send(const uint8_t* bytes, size_t count) override
    {
        m_note(bytes, count);
        return m_inner->send(bytes, count);
    }
    void setInputHandler(InputHandler handler) override { m_inner->setInputHandler(std::move(handler)); }
    uint64_t sentCount() override { return m_inner->sentCount(); }
    bool takeOutputFault(uint64_t* firstLost) override { return m_inner->takeOutputFault(firstLost); }
    bool outputSettled() override { return m_inner->outputSettled(); }

private:
    std::unique_ptr<MidiPorts> m_inner;
    std::function<void(const uint8_t*, size_t)> m_note;
};

class StampingSerial : public CSerial {
public:
    StampingSerial(std::unique_ptr<CSerial> inner, std::function<void(const uint8_t*, size_t)> note)
        : m_inner(std::move(inner))
        , m_note(std::move(note))
    {
    }
    long open(const char* device, uint32_t in, uint32_t out, bool overlapped) override
    {
        return m_inner->open(device, in, out, overlapped);
    }
    long close() override { return m_inner->close(); }
    long setup(uint32_t baud, uint8_t bits, uint8_t parity, uint8_t stop) override
    {
        return m_inner->setup(baud, bits, parity, stop);
    }
    long setEventMask(uint32_t mask) override { return m_inner->setEventMask(mask); }
    long setHandshaking() override { return m_inner->setHandshaking(); }
    long setReadTimeouts() override { return m_inner->setReadTimeouts(); }
    long write(const void* data, uint32_t length, uint32_t* written, void* ov, uint32_t timeoutMs) override
    {
        m_note(static_cast<const uint8_t*>(data), length);
        return m_inner->write(data, length, written, ov, timeoutMs);
    }
    long read(void* buffer, uint32_t length, uint32_t* bytesRead, void* ov, uint32_t timeoutMs) override
    {
        return m_inner->read(buffer, length, bytesRead, ov, timeoutMs);
    }
    long purge() override { return m_inner->purge(); }
    bool isOpen() const override { return m_inner->isOpen(); }

private:
    std::unique_ptr<CSerial> m_inner;
    std::function<void(const uint8_t*, size_t)> m_note;
};

struct Rig {
    FakeClock clock;
    Recorder recorder;
    InstrumentSimulator sim;
    InMemoryLink link { sim, clock };
    std::unique_ptr<MidiInterface> midi;
    std::unique_ptr<InstrumentMemory> memory;
    std::vector<SentMessage> sent; // every message of the program, with its time
    std::function<void()> eachStep; // runs after every step of run()

    explicit Rig(Transport transport = Transport::Midi)
    {
        auto note = [this](const uint8_t* b, size_t n) {
            sent.push_back({ std::vector<uint8_t>(b, b + n), clock.nowMs() });
        };
        auto box = [](const std::string&, const std::string&) {};
        if (transport == Transport::Midi) {
            midi = std::make_unique<MidiInterface>(
                std::make_unique<StampingPorts>(link.makeMidiPorts(), note), nullptr, box);
        } else {
            midi = std::make_unique<MidiInterface>(
                nullptr, std::make_unique<StampingSerial>(link.makeSerial(), note), box);
            midi->m_use_midi_u8 = 0;
        }
        memory = std::make_unique<InstrumentMemory>(midi.get(), &recorder, &clock);
    }
    ~Rig()
    {
        memory.reset();
        midi.reset();
    }

    // The simulator's memory: a test pattern in every row, no sound with a sample but those with
    // a length here, each at its own place in the bank and with noise for its words.
    void fill(const std::vector<uint32_t>& lengths, uint32_t seed)
    {
        sim.fillTestPattern(seed);
        std::mt19937 rng(seed);
        for (int n = 0; n < kSoundCount; ++n) {
            sim.setSoundByte(n, 44, 0);
            sim.setSample(n, {});
            const uint32_t length = n < int(lengths.size()) ? lengths[size_t(n)] : 0;
            if (length == 0)
                continue;
            std::vector<uint16_t> words(length);
            for (auto& w : words)
                w = uint16_t(rng() & 0x0FFF);
            sim.putSample(n, words, uint8_t(n % 2), 0x1000 * uint32_t(n));
        }
    }

    // Steps the running procedure until it ends, as the worker does: one step, then the serial
    // poll and the simulator's due output. Returns the steps taken, or -1 when the bound ran out.
    int run(int maxSteps = 2000000)
    {
        for (int n = 0; n < maxSteps; ++n) {
            if (memory->m_mode_u32.load() == 0)
                return n;
            {
                ImageLock lock(*memory);
                memory->runTransferStep();
            }
            midi->pollSerial();
            link.pump();
            if (eachStep)
                eachStep();
        }
        return -1;
    }

    // Lets the simulator take in what is still on its way to it (`ms` of the clock).
    void settle(int ms = 500)
    {
        for (int n = 0; n < ms; ++n)
            link.pump();
    }

    std::vector<SentMessage> sentStartingWith(const std::vector<uint8_t>& prefix) const
    {
        std::vector<SentMessage> out;
        for (const SentMessage& s : sent)
            if (s.bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.bytes.begin()))
                out.push_back(s);
        return out;
    }

    bool sameSample(int n) const
    {
        const std::vector<uint16_t>& s = sim.sample(n);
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

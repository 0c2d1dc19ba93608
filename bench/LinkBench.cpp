// The link's receive side and the in-memory simulator link: how fast bytes pass the ring, and how
// much real time a whole-memory sample dump takes in virtual time (what transfer tests pay).
#include "instrument/MidiInterface.h"
#include "support/InMemoryLink.h"

#include <benchmark/benchmark.h>

namespace {

// Packets of 127 bytes through the MIDI callback's append path and back out byte by byte.
void BM_MidiRingAppendAndRead(benchmark::State& state)
{
    FakeClock clock;
    InstrumentSimulator sim;
    InMemoryLink link(sim, clock);
    auto midi = std::make_unique<MidiInterface>(link.makeMidiPorts(), link.makeSerial(), nullptr);
    midi->open();
    std::vector<uint8_t> packet(127, 0x40);
    packet.front() = 0xF0;
    packet.back() = 0xF7;
    uint64_t sum = 0;
    for (auto _ : state) {
        midi->onMidiInput(packet.data(), packet.size());
        while (midi->hasInput())
            sum += midi->readByte();
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(packet.size()));
}
BENCHMARK(BM_MidiRingAppendAndRead);

// Every slot holds range(0) words; the PC side requests each sample, acknowledges the header and
// every packet (with WAIT first), and reads the packets from the ring. range(1): 1 MIDI, 0 burst.
void BM_InMemoryWholeMemoryDump(benchmark::State& state)
{
    const size_t words = size_t(state.range(0));
    const bool useMidi = state.range(1) != 0;
    double virtualMs = 0;
    for (auto _ : state) {
        FakeClock clock;
        InstrumentSimulator sim;
        for (int s = 0; s < 16; ++s)
            sim.putSample(s, std::vector<uint16_t>(words, uint16_t(s)), 0);
        InMemoryLink link(sim, clock);
        auto midi = std::make_unique<MidiInterface>(link.makeMidiPorts(), link.makeSerial(), nullptr);
        midi->m_use_midi_u8 = useMidi ? 1 : 0;
        midi->open();
        const uint64_t start = clock.nowMs();
        auto send = [&](const sysex::Bytes& f) { midi->sendBytes(f.data(), f.size()); };
        std::vector<uint8_t> frame;
        auto next = [&] {
            for (int guard = 0; guard < 100000; ++guard) {
                while (midi->hasInput()) {
                    const uint8_t b = midi->readByte();
                    if (b == 0xF0)
                        frame.clear();
                    frame.push_back(b);
                    if (b == 0xF7)
                        return true;
                }
                midi->pollSerial();
                link.pump();
            }
            return false;
        };
        for (uint8_t s = 0; s < 16; ++s) {
            send(sysex::sampleDumpRequest(s));
            if (!next())
                state.SkipWithError("no header");
            send(sysex::handshake(sysex::kAck, 0, 0));
            for (size_t got = 0; got < words;) {
                if (!next()) {
                    state.SkipWithError("no packet");
                    break;
                }
                got += (frame.size() - 7) / 2;
                send(sysex::handshake(sysex::kWait, 0, frame[4]));
                send(sysex::handshake(sysex::kAck, 0, frame[4]));
            }
        }
        virtualMs = double(clock.nowMs() - start);
        if (midi->takeDroppedCount())
            state.SkipWithError("ring overrun");
    }
    state.counters["virtual_s"] = virtualMs / 1000.0;
}
BENCHMARK(BM_InMemoryWholeMemoryDump)
    ->Args({ 1000, 1 })
    ->Args({ 1000, 0 })
    ->Args({ 60000, 1 })
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

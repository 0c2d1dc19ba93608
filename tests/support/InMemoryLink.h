#pragma once
// Connects an InstrumentSimulator to the program's own link code in memory, on a FakeClock:
// a fake MidiPorts and a fake CSerial hand the program's bytes to the simulator, and the
// simulator's replies come back at their paced time in virtual time, through the real receive
// paths (MidiInterface::onMidiInput for MIDI, MidiInterface::pollSerial for the burst interface).
//
// Usage (one thread, no real time):
//   FakeClock clock;
//   InstrumentSimulator sim;
//   InMemoryLink link(sim, clock);
//   MidiInterface midi(link.makeMidiPorts(), link.makeSerial(), recordBox);
//   InstrumentMemory memory(&midi, &ui, &clock);
//   ... memory.startTransfer2PC() ...
//   for (int i = 0; i < kBound && memory.m_mode_u32; ++i) {
//       memory.runTransferStep();
//       midi.pollSerial(); // burst interface: reads due bytes; an empty 1 ms read moves the clock 1 ms
//       link.pump();       // MIDI: delivers due messages; moves the clock 1 ms when nothing else did
//   }
// For the burst interface set midi.m_use_midi_u8 = 0; the fake serial port opens for any COM
// number. The simulator, the clock and this link must outlive the MidiInterface.

#include "InstrumentSimulator.h"
#include "support/FakeClock.h"

#include "instrument/MidiPorts.h"
#include "instrument/Serial.h"

#include <functional>
#include <memory>
#include <vector>

class InMemoryLink {
public:
    InMemoryLink(InstrumentSimulator& sim, FakeClock& clock);
    ~InMemoryLink();
    InMemoryLink(const InMemoryLink&) = delete;
    InMemoryLink& operator=(const InMemoryLink&) = delete;

    // One input and one output port, both named "Vestrik Simulator" (port 0).
    std::unique_ptr<MidiPorts> makeMidiPorts();
    // A serial port that opens for any name and runs at whatever speed is set.
    std::unique_ptr<CSerial> makeSerial();

    // Lets the simulator handle what is due, delivers its due MIDI messages to the open input
    // port (output due while no port listens is lost), and advances the clock by 1 ms when the
    // clock has not moved since the last pump (the worker's loop takes time too).
    void pump();

    // The MIDI output reports once that it may have lost what was handed over (a stalled
    // server): the last message, or every message from number `first` on. Nothing is lost.
    void reportOutputFault();
    void reportOutputFault(uint64_t first);
    // The MIDI output loses the next `count` messages handed over for which `which` holds (all
    // when it is empty): the simulator never gets them. It reports each loss, naming the first
    // message lost since its last report, `reportAfterMs` of the clock after that one; with
    // kNeverReported it does not notice the loss.
    static constexpr uint64_t kNeverReported = UINT64_MAX;
    void loseOutput(int count, uint64_t reportAfterMs = 0, std::function<bool(const sysex::Bytes&)> which = {});
    // Messages handed to the MIDI output so far; the next one gets this number.
    uint64_t midiSentCount() const;
    // The MIDI server stands still for `ms` of the clock, as a stopped JACK server does: the
    // instrument's messages wait, and the program's messages handed over meanwhile are lost and
    // reported when it runs again. The instrument itself goes on.
    void stall(uint64_t ms);
    // The MIDI output does not settle for `ms` of the clock.
    void holdOutputUnsettled(uint64_t ms);

    // Failure injection for open().
    void setMidiOpenFails(bool fails);
    void setSerialOpenFails(bool fails);

    // Every MIDI message and serial write of the program, in order.
    std::vector<sysex::Bytes> sent() const;
    void clearSent();
    bool midiOpen() const; // both MIDI ports open
    bool serialOpen() const;
    uint32_t serialBaud() const; // last speed set on the fake serial port

    struct State;

private:
    void reportOutputFaultLocked(uint64_t first);

    std::shared_ptr<State> m_state;
};

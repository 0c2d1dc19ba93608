#pragma once
// Runs an InstrumentSimulator as a JACK MIDI client in real time: one virtual input port that
// the program's output connects to, one virtual output port that the program's input connects
// to. Needs the private JACK server of with_jack.sh (JACK_DEFAULT_SERVER); tests that use it
// register with the JACK option of vestrik_add_test.
//
// Usage:
//   InstrumentSimulator sim;
//   sim.packetTimeoutMs = 300;                   // JACK adds a period or two of latency each way
//   JackSimulator jack(sim);
//   ASSERT_TRUE(jack.ok()) << jack.error();
//   MidiInterface midi(createRtMidiPorts(), nullptr, box); // lists the simulator's ports
//   midi.m_input_port_u8 = jack.programInputIndex(midi.inputPortNames());
//   midi.m_output_port_u8 = jack.programOutputIndex(midi.outputPortNames());
//   ASSERT_TRUE(midi.open());
//   ... frames go both ways; jack.withSim(...) reads the simulator while the thread runs ...

#include "SimulatorThread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RtMidiIn;
class RtMidiOut;

class JackSimulator : public SimulatorThread {
public:
    // Client names `name`In and `name`Out.
    explicit JackSimulator(InstrumentSimulator& sim, const std::string& name = "VestrikSim");
    ~JackSimulator();
    JackSimulator(const JackSimulator&) = delete;
    JackSimulator& operator=(const JackSimulator&) = delete;

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }

    // Index of the simulator's output port in the program's input port names, and of its input
    // port in the program's output port names; 0 when not found (open then fails visibly).
    uint8_t programInputIndex(const std::vector<std::string>& programInputNames) const;
    uint8_t programOutputIndex(const std::vector<std::string>& programOutputNames) const;


private:
    static void onInput(double timeStamp, std::vector<unsigned char>* message, void* self);
    void run();

    std::string m_name;
    std::unique_ptr<RtMidiIn> m_in;
    std::unique_ptr<RtMidiOut> m_out;
    bool m_ok = false;
    std::string m_error;
};

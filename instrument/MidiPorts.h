#pragma once
// One MIDI input and one MIDI output port, reached through a MIDI library. The link
// (MidiInterface) keeps the rings and the protocol; this only opens ports and moves messages.
// Implementations: RtMidi (ALSA sequencer, else JACK, else no ports) and test fakes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MidiPorts {
public:
    // Called on the library's own thread with every complete message, system-exclusive included.
    using InputHandler = std::function<void(const uint8_t* bytes, size_t count)>;

    virtual ~MidiPorts() = default;
    virtual std::vector<std::string> inputNames() = 0;
    virtual std::vector<std::string> outputNames() = 0;
    // Open port number `port` under the given port name. False on a library error.
    virtual bool openInput(unsigned port, const std::string& portName) = 0;
    virtual bool openOutput(unsigned port, const std::string& portName) = 0;
    virtual void closeInput() = 0;
    virtual void closeOutput() = 0;
    // Sends one message. False on a library error (caught here, never thrown).
    virtual bool send(const uint8_t* bytes, size_t count) = 0;
    virtual void setInputHandler(InputHandler handler) = 0;

    // Messages handed over so far: the next message handed over is number sentCount(), the first
    // one number 0.
    virtual uint64_t sentCount() { return 0; }
    // True when output handed over since the last call may not have reached the other end: the
    // MIDI server stalled, or missed a cycle, before passing it on. *firstLost (when not null)
    // then names the first message that may be lost; every message after it up to the call may
    // be lost too. Cleared by the call.
    virtual bool takeOutputFault(uint64_t* /*firstLost*/) { return false; }
    // True once everything handed over has been passed on and no later report can concern it
    // (or when that cannot be told).
    virtual bool outputSettled() { return true; }
};

// RtMidi ports with the client names "RtMidi Input Client" and "RtMidi Output Client": the
// default API (ALSA sequencer) first, the JACK API when that cannot be created, and a form
// without ports when neither works. Never throws.
std::unique_ptr<MidiPorts> createRtMidiPorts();

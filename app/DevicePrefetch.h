#pragma once
// Opening the MIDI library's client and initialising the audio library take tens of milliseconds
// (longer with a sound server, or without an ALSA sequencer when the MIDI library tries JACK), and
// neither needs the windows. The program starts both on a helper thread before it builds the main
// window; the panel takes them when it creates the link and the player, waiting for what is not
// done yet. Taken without a start (tests), they are made on the spot, as they always are when
// taken a second time.
//
// Threads: start and take on the GUI thread; the helper thread touches nothing else.

#include "app/AudioBackend.h"
#include "instrument/MidiPorts.h"

#include <memory>

void startDevicePrefetch();
// The MIDI library's ports, as createRtMidiPorts makes them.
std::unique_ptr<MidiPorts> takeMidiPorts();
// PortAudio, initialised already when the prefetch could (AudioBackend::initialize returns the
// outcome then, and tries again after a failure).
std::unique_ptr<AudioBackend> takeAudioBackend();

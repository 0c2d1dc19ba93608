#pragma once
// Opening the MIDI library's client and listing its ports, and initialising the audio library,
// take tens of milliseconds (longer with a sound server, or without an ALSA sequencer, when the
// MIDI library tries JACK for each list), and none of it needs the windows. The program starts
// them on a helper thread before it builds the main window; the panel takes the results when it
// creates the link and the player, waiting for what is not done yet. Taken without a start
// (tests), they are made on the spot, as they always are when taken a second time.
//
// Threads: start and take on the GUI thread; the helper thread touches nothing else.

#include "app/AudioBackend.h"
#include "instrument/MidiPorts.h"

#include <memory>

void startDevicePrefetch();
// The MIDI library's ports, as createRtMidiPorts makes them. Prefetched, their first input and
// first output list are the ones taken on the helper thread; later lists are taken anew.
std::unique_ptr<MidiPorts> takeMidiPorts();
// PortAudio, initialised already when the prefetch could (AudioBackend::initialize returns the
// outcome then, and tries again after a failure).
std::unique_ptr<AudioBackend> takeAudioBackend();

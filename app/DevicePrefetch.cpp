#include "app/DevicePrefetch.h"

#include "app/PortAudioBackend.h"

#include <future>

namespace {

struct Devices {
    std::unique_ptr<MidiPorts> midi;
    std::unique_ptr<AudioBackend> audio;
};

std::future<Devices> g_pending;
Devices g_ready;

void collect()
{
    if (g_pending.valid())
        g_ready = g_pending.get();
}

} // namespace

void startDevicePrefetch()
{
    if (g_pending.valid() || g_ready.midi || g_ready.audio)
        return;
    // One thread for both, one after the other: the two libraries share ALSA's configuration.
    g_pending = std::async(std::launch::async, [] {
        Devices d;
        d.midi = createRtMidiPorts();
        d.audio = createPortAudioBackend();
        d.audio->initialize();
        return d;
    });
}

std::unique_ptr<MidiPorts> takeMidiPorts()
{
    collect();
    if (g_ready.midi)
        return std::move(g_ready.midi);
    return createRtMidiPorts();
}

std::unique_ptr<AudioBackend> takeAudioBackend()
{
    collect();
    if (g_ready.audio)
        return std::move(g_ready.audio);
    return createPortAudioBackend();
}

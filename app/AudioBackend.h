#pragma once
// The sound output that AudioPlayer plays through: a device list and one output stream at a time
// that pulls its samples from a render function. PortAudio serves the program
// (app/PortAudioBackend.h); tests record what is asked of it and pull samples by hand.
//
// Threads: every entry point is called from the GUI thread; the render function is called on the
// audio system's thread while the stream runs.

#include <string>

struct AudioDeviceInfo {
    std::string name;
    int maxOutputChannels = 0;
    double defaultSampleRate = 0.0; // Hz
    double defaultLowOutputLatency = 0.0; // seconds
};

struct AudioStreamRequest {
    int device = 0;
    int channels = 0;
    double sampleRate = 0.0; // Hz
    double suggestedLatency = 0.0; // seconds
    unsigned long framesPerBuffer = 0;
};

class AudioBackend {
public:
    // Fills `frames` interleaved frames of `channels` 32-bit floats. Returns true to keep the
    // stream running. Must not allocate or block.
    using RenderFn = bool (*)(void* user, float* out, unsigned long frames, unsigned channels);

    virtual ~AudioBackend() = default;
    virtual bool initialize() = 0;
    virtual void terminate() = 0;
    // Devices known since initialize (0 when not initialised).
    virtual int deviceCount() = 0;
    // False when there is no such device or the library is not initialised.
    virtual bool deviceInfo(int device, AudioDeviceInfo& info) = 0;
    // Opens the one output-only stream of 32-bit float samples. False when one is open already or
    // the device refuses the request.
    virtual bool openStream(const AudioStreamRequest& request, RenderFn render, void* user) = 0;
    virtual bool startStream() = 0;
    // False also when no stream is open or it is already stopped.
    virtual bool stopStream() = 0;
    virtual bool closeStream() = 0;
};

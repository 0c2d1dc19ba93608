/*
 * Wraps PortAudio behind AudioBackend for output-only playback. initialize must succeed before any
 * device query or stream call does anything. One stream at a time is opened with float32 samples
 * and no input. PortAudio's callback goes to the render function given at openStream, with the
 * user pointer and channel count stored there. The destructor aborts and closes a stream still
 * open and terminates the library if it was initialised.
 */
#include "app/PortAudioBackend.h"

#include <portaudio.h>

namespace {
class PortAudioBackend : public AudioBackend {
public:
    ~PortAudioBackend() override
    {
        if (m_stream) {
            Pa_AbortStream(m_stream);
            Pa_CloseStream(m_stream);
        }
        if (m_initialised)
            Pa_Terminate();
    }

    bool initialize() override
    {
        // A successful call is not repeated, while a failed one can be retried by calling again.
        if (!m_initialised)
            m_initialised = Pa_Initialize() == paNoError;
        return m_initialised;
    }

    void terminate() override
    {
        if (!m_initialised)
            return;
        // Aborting rather than stopping drops any buffered audio instead of waiting for it to play
        // out.
        if (m_stream) {
            Pa_AbortStream(m_stream);
            Pa_CloseStream(m_stream);
            m_stream = nullptr;
        }
        Pa_Terminate();
        m_initialised = false;
    }

    int deviceCount() override
    {
        if (!m_initialised)
            return 0;
        const PaDeviceIndex count = Pa_GetDeviceCount();
        // A negative count is a PortAudio error code, reported here as no devices.
        return count < 0 ? 0 : count;
    }

    bool deviceInfo(int device, AudioDeviceInfo& info) override
    {
        // Pa_GetDeviceInfo must not see paNoDevice or an index beyond the list.
        if (!m_initialised || device < 0 || device >= deviceCount())
            return false;
        const PaDeviceInfo* pa = Pa_GetDeviceInfo(device);
        if (!pa)
            return false;
        info.name = pa->name ? pa->name : "";
        info.maxOutputChannels = pa->maxOutputChannels;
        info.defaultSampleRate = pa->defaultSampleRate;
        info.defaultLowOutputLatency = pa->defaultLowOutputLatency;
        return true;
    }

    bool openStream(const AudioStreamRequest& request, RenderFn render, void* user) override
    {
        // A second open while a stream exists fails; closeStream must come first.
        if (!m_initialised || m_stream)
            return false;
        PaStreamParameters output {};
        output.device = request.device;
        output.channelCount = request.channels;
        output.sampleFormat = paFloat32;
        output.suggestedLatency = request.suggestedLatency;
        output.hostApiSpecificStreamInfo = nullptr;
        // Stored before the stream opens because callback reads them through this; they stay set
        // even when the open fails.
        m_render = render;
        m_user = user;
        m_channels = static_cast<unsigned>(request.channels);
        PaStream* stream = nullptr;
        const PaError error = Pa_OpenStream(&stream, nullptr, &output, request.sampleRate, request.framesPerBuffer,
            paNoFlag, &PortAudioBackend::callback, this);
        if (error != paNoError)
            return false;
        m_stream = stream;
        return true;
    }

    bool startStream() override { return m_stream && Pa_StartStream(m_stream) == paNoError; }
    bool stopStream() override { return m_stream && Pa_StopStream(m_stream) == paNoError; }

    bool closeStream() override
    {
        if (!m_stream)
            return false;
        const PaError error = Pa_CloseStream(m_stream);
        // Cleared even when closing fails, so a later openStream is not refused.
        m_stream = nullptr;
        return error == paNoError;
    }

private:
    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
        PaStreamCallbackFlags, void* user)
    {
        auto* self = static_cast<PortAudioBackend*>(user);
        // A false from render ends the stream with paComplete; true keeps it running.
        return self->m_render(self->m_user, static_cast<float*>(output), frames, self->m_channels) ? paContinue
                                                                                                   : paComplete;
    }

    bool m_initialised = false;
    PaStream* m_stream = nullptr;
    RenderFn m_render = nullptr;
    void* m_user = nullptr;
    unsigned m_channels = 0;
};
} // namespace

std::unique_ptr<AudioBackend> createPortAudioBackend() { return std::make_unique<PortAudioBackend>(); }

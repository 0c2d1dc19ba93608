/*
 * Turns 12-bit words into float buffers and plays them through an AudioBackend, or through a
 * backend with no devices when none is given. The constructor lists usable devices once. play
 * stops and closes any previous stream, rewinds, opens a new stream at the requested rate or at
 * the device's own rate, and starts it. renderPreview then runs on the audio thread: it reads the
 * PreviewState the player inherits and advances the position in 32.32 fixed point. Failures are
 * logged and reported once through the failure handler.
 */
#include "app/AudioPlayer.h"

#include "app/Log.h"

#include <algorithm>
#include <cmath>

namespace {
// One frame as a 32.32 step, which is the step when the stream and preview rates match.
constexpr uint64_t kOneFrame = uint64_t(1) << 32;
constexpr int kMaxDevicesLookedAt = 255;

// Stands in for a missing backend: no devices, nothing opens.
class NoAudioBackend : public AudioBackend {
public:
    bool initialize() override { return false; }
    void terminate() override { }
    int deviceCount() override { return 0; }
    bool deviceInfo(int, AudioDeviceInfo&) override { return false; }
    bool openStream(const AudioStreamRequest&, RenderFn, void*) override { return false; }
    bool startStream() override { return false; }
    bool stopStream() override { return false; }
    bool closeStream() override { return false; }
};

// The sample at a fractional position: a straight line to the next frame, which after the last
// frame is the first again when looping and silence otherwise.
inline float sampleAt(const float* buffer, uint32_t position, uint32_t phase, uint32_t count, bool loop)
{
    const float a = buffer[position];
    if (phase == 0)
        return a;
    const uint32_t next = position + 1;
    const float b = next < count ? buffer[next] : (loop ? buffer[0] : 0.0f);
    // The phase is scaled to 0..1 in double before narrowing: phase 2^31 between 0.2 and 0.6 gives
    // 0.2 + 0.4 * 0.5 = 0.4.
    return a + (b - a) * static_cast<float>(phase * (1.0 / 4294967296.0));
}

// The stream's callback: PortAudio calls it with the player as its user data.
bool audioCallback(void* user, float* out, unsigned long frames, unsigned channels)
{
    // AudioPlayer derives from PreviewState, so the player itself is the state renderPreview works
    // on.
    return renderPreview(*static_cast<AudioPlayer*>(user), out, frames, channels);
}
} // namespace

// Works on local copies of position and phase and stores them back once per call. The position is
// held in 64 bits, so adding a carry cannot wrap before the range check.
bool renderPreview(PreviewState& state, float* out, unsigned long frames, unsigned channels)
{
    const uint32_t count = state.m_frames_u32.load(std::memory_order_relaxed);
    const bool loop = state.m_loop_u8.load(std::memory_order_relaxed) != 0;
    const bool pair = state.m_stereo_u8.load(std::memory_order_relaxed) != 0 && channels == 2;
    const float* left = state.m_left_af32.data();
    const float* right = state.m_right_af32.data();
    const uint64_t step = state.m_step_q32;
    uint64_t position = state.m_position_u32.load(std::memory_order_relaxed);
    uint32_t phase = state.m_phase_u32.load(std::memory_order_relaxed);
    bool ended = false;

    for (unsigned long f = 0; f < frames; ++f, out += channels) {
        // Reached with an empty buffer, or by a one-shot that stopped at count in an earlier call.
        // A looped empty buffer stays silent and never ends.
        if (count == 0 || position >= count) {
            std::fill(out, out + channels, 0.0f);
            ended = ended || !loop;
            continue;
        }
        const uint32_t p = static_cast<uint32_t>(position);
        const float l = sampleAt(left, p, phase, count, loop);
        if (pair) {
            out[0] = l;
            out[1] = sampleAt(right, p, phase, count, loop);
        } else {
            std::fill(out, out + channels, l);
        }
        const uint64_t advanced = phase + step;
        position += advanced >> 32;
        phase = static_cast<uint32_t>(advanced);
        // Looping wraps the position but keeps the phase: with count 100, position 101 goes on at
        // frame 1. A one-shot parks at count, so later frames and later calls fall into the silent
        // branch.
        if (position >= count) {
            if (loop) {
                position %= count;
            } else {
                position = count;
                ended = true;
            }
        }
    }

    state.m_position_u32.store(static_cast<uint32_t>(position), std::memory_order_relaxed);
    state.m_phase_u32.store(phase, std::memory_order_relaxed);
    // This flag is only ever cleared here, never set, so play must set it before the stream
    // starts.
    if (ended)
        state.m_active_u8.store(0, std::memory_order_relaxed);
    return true;
}

AudioPlayer::AudioPlayer(std::unique_ptr<AudioBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<NoAudioBackend>())
{
    // A failed start leaves the device list empty and m_initialised false. openStream then
    // refuses, and terminate is never called.
    m_initialised = m_backend->initialize();
    if (!m_initialised) {
        logMessage("Pa_Initialize() error");
        return;
    }
    // A count above 255 must not wrap to a small one: look at the first 255 devices.
    const int count = std::clamp(m_backend->deviceCount(), 0, kMaxDevicesLookedAt);
    int32_t position = 0;
    // List positions run without gaps over devices with at least two outputs. Devices 0 (one
    // channel), 1 and 2 (two or more) give position 0 -> 1 and position 1 -> 2.
    for (int device = 0; device < count; ++device) {
        AudioDeviceInfo info;
        if (m_backend->deviceInfo(device, info) && info.maxOutputChannels >= 2)
            m_devices[position++] = device;
    }
}

AudioPlayer::~AudioPlayer()
{
    if (m_running_u8)
        stop();
    if (m_open_u8 && !m_backend->closeStream())
        logMessage("Pa_CloseStream() error");
    m_open_u8 = 0;
    if (m_initialised)
        m_backend->terminate();
}

void AudioPlayer::setMonoData(const uint16_t* words, uint32_t count)
{
    // The callback reads these buffers, so they are replaced only while no stream runs.
    if (m_running_u8)
        stop();
    // A null pointer leaves an empty buffer, and the transform then copies nothing.
    if (!words)
        count = 0;
    m_left_af32.resize(count);
    std::transform(words, words + count, m_left_af32.begin(), wordToSample);
    m_frames_u32 = count;
    m_stereo_u8 = 0;
}

void AudioPlayer::setStereoData(const uint16_t* left, const uint16_t* right, uint32_t count)
{
    if (m_running_u8)
        stop();
    if (!left || !right)
        count = 0;
    m_left_af32.resize(count);
    m_right_af32.resize(count);
    std::transform(left, left + count, m_left_af32.begin(), wordToSample);
    std::transform(right, right + count, m_right_af32.begin(), wordToSample);
    m_frames_u32 = count;
    m_stereo_u8 = 1;
}

bool AudioPlayer::openStream(uint32_t rateHz)
{
    if (m_open_u8) {
        m_failure_str = "a stream is open already";
        return false;
    }
    m_rate_u32 = rateHz;
    m_preview_rate_u32 = rateHz;
    const auto entry = m_devices.find(m_device_i32);
    // A position with no entry falls back to backend device 0, which need not be a listed device.
    const int device = entry == m_devices.end() ? 0 : entry->second;

    AudioDeviceInfo info;
    if (!m_initialised || !m_backend->deviceInfo(device, info)) {
        logMessage("Pa_OpenDefaultStream() error");
        m_failure_str = !m_initialised ? "the audio system could not be started"
            : m_devices.empty()        ? "there is no audio output device"
                                       : "the selected audio output device is not there";
        return false;
    }
    // Two channels carry a stereo pair; devices of sound servers report dozens.
    m_channels_u8 = static_cast<uint8_t>(std::clamp(info.maxOutputChannels, 0, 2));
    logMessage("%d", m_channels_u8);

    AudioStreamRequest request;
    request.device = device;
    request.channels = m_channels_u8;
    request.sampleRate = rateHz;
    request.suggestedLatency = info.defaultLowOutputLatency;
    request.framesPerBuffer = kPreviewFramesPerBuffer;
    double streamRate = rateHz;
    // If this open fails, one retry runs at the device's own rate, but only when that rate is at
    // least 1 Hz and differs from the request.
    bool opened = m_backend->openStream(request, audioCallback, this);
    // Some devices run only at their own rate (a JACK server's): play there, converting.
    if (!opened && rateHz > 0 && info.defaultSampleRate >= 1.0 && info.defaultSampleRate != rateHz) {
        request.sampleRate = info.defaultSampleRate;
        opened = m_backend->openStream(request, audioCallback, this);
        if (opened)
            streamRate = info.defaultSampleRate;
    }
    if (!opened) {
        logMessage("Pa_OpenDefaultStream() error");
        m_failure_str = "the audio output device could not be opened";
        return false;
    }
    m_rate_u32 = static_cast<uint32_t>(std::lround(streamRate));
    // The step is preview rate / stream rate in 32.32; equal rates or a zero request keep one
    // frame per output frame. A 31250 Hz preview on a 48000 Hz stream gives 4294967296 * 31250 /
    // 48000 = 2796202667, about 0.65 frame per output frame.
    m_step_q32 = (rateHz == 0 || streamRate == rateHz)
        ? kOneFrame
        : static_cast<uint64_t>(std::llround(rateHz / streamRate * static_cast<double>(kOneFrame)));
    m_open_u8 = 1;
    return true;
}

bool AudioPlayer::play(bool loop, uint32_t rateHz)
{
    // The loop flag is set before any stream starts, because the callback reads it without a lock.
    m_loop_u8 = loop ? 1 : 0;
    if (m_running_u8)
        stop();
    // Every play opens a fresh stream, so the device and rate are looked up again each time.
    if (m_open_u8) {
        if (!m_backend->closeStream())
            logMessage("Pa_CloseStream() error");
        m_open_u8 = 0;
    }
    m_position_u32 = 0;
    m_phase_u32 = 0;
    if (!openStream(rateHz))
        return failed(m_failure_str.c_str());
    // Set before start: a short one-shot may end in the first callback and clear the flag, and
    // storing 1 afterwards would undo that.
    m_active_u8 = 1;
    if (!m_backend->startStream()) {
        m_active_u8 = 0;
        logMessage("Pa_StartStream() error");
        return failed("the audio output could not be started");
    }
    m_running_u8 = 1;
    return true;
}

bool AudioPlayer::failed(const char* reason)
{
    if (m_on_failure)
        m_on_failure(reason);
    return false;
}

bool AudioPlayer::stop()
{
    const bool stopped = m_backend->stopStream();
    if (!stopped)
        logMessage("Pa_StopStream() error");
    // Both flags clear even when the backend reports an error, so later calls treat the stream as
    // stopped.
    m_running_u8 = 0;
    m_active_u8 = 0;
    return stopped;
}

std::vector<std::string> AudioPlayer::deviceNames() const
{
    std::vector<std::string> names;
    names.reserve(m_devices.size());
    for (const auto& entry : m_devices) {
        AudioDeviceInfo info;
        // Map order is list order, so entry i of the result names list position i.
        names.push_back(m_backend->deviceInfo(entry.second, info) ? info.name : std::string());
    }
    return names;
}

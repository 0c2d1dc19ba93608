#pragma once
// Preview playback of one buffer of 12-bit sample words: once or looped, mono or a stereo pair, at
// the instrument's rate (15625, 31250 or 41667 Hz). A device that only runs at its own rate (a
// JACK server, for one) is opened at that rate, and the preview is stepped through at the ratio of
// the two rates with linear interpolation between neighbouring frames.
//
// Threads: every member function runs on the GUI thread; renderPreview runs on the audio thread.
// The GUI thread replaces buffers, frame count and the stereo flag only while no stream runs, and
// sets the loop flag and rewinds before it starts one; the flags the two threads share are atomic.

#include "app/AudioBackend.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr unsigned long kPreviewFramesPerBuffer = 256;

// What the audio callback reads and advances.
struct PreviewState {
    std::atomic<uint8_t> m_loop_u8 { 0 }; // 1 = looped playback
    std::atomic<uint8_t> m_stereo_u8 { 0 }; // 1 = the buffers hold a stereo pair
    // 1 while a preview sounds: set by play, cleared by stop and when a one-shot passes its last frame.
    std::atomic<uint8_t> m_active_u8 { 0 };
    std::atomic<uint32_t> m_frames_u32 { 0 }; // frames in the buffers
    std::atomic<uint32_t> m_position_u32 { 0 }; // next frame to play
    std::atomic<uint32_t> m_phase_u32 { 0 }; // fraction of a frame past the position, 1/2^32 units
    uint64_t m_step_q32 = uint64_t(1) << 32; // preview frames per output frame, 32.32 fixed point
    std::vector<float> m_left_af32; // left (or mono) samples, -1.0 .. +1.0
    std::vector<float> m_right_af32; // right samples (stereo only)
};

// The stream's callback body. Writes `frames` frames of `channels` values: silence without a
// buffer; a stereo pair on its own channels when the stream has exactly two, else the left (mono)
// value on every channel; a one-shot then silence. Always returns true (keep running): a finished
// one-shot goes on producing silence until stop or the next play. Allocates nothing.
bool renderPreview(PreviewState& state, float* out, unsigned long frames, unsigned channels);

// Float value of a 12-bit offset-binary word: (w - 2048) / 2048.
inline float wordToSample(uint16_t word) { return (static_cast<float>(word) - 2048.0f) / 2048.0f; }

class AudioPlayer : public PreviewState {
public:
    // Initialises the backend and lists its usable output devices (at least two output channels;
    // at most the first 255 devices are looked at). A failed initialisation is logged and leaves
    // the list empty; every play then fails.
    explicit AudioPlayer(std::unique_ptr<AudioBackend> backend);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Takes count mono words (stops a running preview first). The right buffer is left as it is.
    void setMonoData(const uint16_t* words, uint32_t count);
    // Takes a stereo pair of count words each (stops a running preview first).
    void setStereoData(const uint16_t* left, const uint16_t* right, uint32_t count);
    // Plays the buffers from the first frame at rateHz, once or looped, on the selected device.
    // Always closes the previous stream and opens a new one. True when the stream runs; else the
    // failure handler hears why, once.
    bool play(bool loop, uint32_t rateHz);
    // Who hears why a play failed, in words a message can show ("there is no audio output
    // device"). The failure is logged as well; with no handler it is only logged.
    void setFailureHandler(std::function<void(const std::string& reason)> handler)
    {
        m_on_failure = std::move(handler);
    }
    // Stops playback; the stream stays open. True when the stream was stopped.
    bool stop();
    // Opens the output stream (used by play only). False when one is open or the device refuses.
    bool openStream(uint32_t rateHz);

    // For the configuration dialog: the name of every listed device in list order (empty when the
    // backend has no information on it), and the selected list position.
    std::vector<std::string> deviceNames() const;
    int32_t selectedDevice() const { return m_device_i32; }
    void setSelectedDevice(int32_t position) { m_device_i32 = position; }

    std::map<int32_t, int> m_devices; // list position -> backend device index
    // Selected list position; the configuration file stores these 4 bytes. A position without an
    // entry plays on device 0.
    int32_t m_device_i32 = 0;
    uint8_t m_open_u8 = 0; // 1 while a stream is open
    uint8_t m_running_u8 = 0; // 1 while the stream is started
    uint8_t m_channels_u8 = 0; // output channels of the open stream: min(device maximum, 2)
    uint32_t m_rate_u32 = 0; // sample rate of the open stream, Hz
    uint32_t m_preview_rate_u32 = 0; // rate the preview was asked to play at, Hz

private:
    bool failed(const char* reason);

    std::unique_ptr<AudioBackend> m_backend;
    bool m_initialised = false;
    std::string m_failure_str; // why the last openStream failed
    std::function<void(const std::string&)> m_on_failure;
};

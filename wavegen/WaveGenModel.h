#pragma once
// The wave generator dialog without its windows: the wave buffer and the dialog's values, the
// render after every change, the preview, the export into a sound, the settings block and the
// edits of the pages. WaveGen (wavegen/WaveGen.h) is this model inside a dialog: it overrides the
// hooks below to redraw the wave, colour the keyboard, refresh the pages and the other views, and
// to run requested renders from its event loop.
//
// A render of the longest wave takes tens of milliseconds, and a slider drag sends a scroll event
// for every thumb position: an edit writes the engine at once but only requests a render, and
// requests made before the render runs come to one. A drag so waits on at most the render under
// way and one more, which shows its last value. The render itself is unchanged: the wave shown
// is the one a render of the current settings gives.
//
// Threads: GUI thread only.

#include "wavegen/WaveRender.h"
#include "wavegen/WaveSettings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class AudioPlayer;
class InstrumentMemory;

// What the dialog needs of the preview player.
class WavePreview {
public:
    virtual ~WavePreview() = default;
    // Takes the words (a running preview stops first).
    virtual void setMonoData(const uint16_t* words, uint32_t count) = 0;
    virtual bool play(bool loop, uint32_t rateHz) = 0;
    virtual bool stop() = 0;
    // A stream was started and not stopped.
    virtual bool running() const = 0;
    // A preview is sounding: running, and looped or a one-shot not yet at its end.
    virtual bool active() const = 0;
};

// The program's preview player behind that interface.
class PlayerPreview : public WavePreview {
public:
    explicit PlayerPreview(AudioPlayer* player)
        : m_player(player)
    {
    }
    void setMonoData(const uint16_t* words, uint32_t count) override;
    bool play(bool loop, uint32_t rateHz) override;
    bool stop() override;
    bool running() const override;
    bool active() const override;

private:
    AudioPlayer* m_player;
};

// Values the pages' controls show, as the engine holds them (not yet fitted to any range).
struct ModelPageValues {
    int64_t model, fmAlgorithm, fmFeedback, sampleLength;
};
struct DcoPageValues {
    int64_t sub, wave, modWave, frequency, modulation, volume, transpose, tune, attack, decay, sustain, mod;
};

class WaveGenModel {
public:
    // Sets the output rate to 41667 Hz and gives the engine its defaults. A null player plays
    // nothing.
    WaveGenModel(InstrumentMemory* memory, AudioPlayer* player);
    virtual ~WaveGenModel();
    WaveGenModel(const WaveGenModel&) = delete;
    WaveGenModel& operator=(const WaveGenModel&) = delete;

    // Another preview instead of the player (tests); not owned, null plays nothing.
    void usePreview(WavePreview* preview) { m_preview = preview; }
    WavePreview* preview() const { return m_preview; }

    // ---- the dialog's operations ----
    // Target sound 0..15 of the export, and the title naming it.
    void setSound(uint8_t sound);
    std::string title() const;
    // Rate index 0..2 (another value plays at 41667 Hz), then setNote with the current note.
    void setSampleRate(uint32_t index);
    // The generator note: marks the keys around it and requests a render.
    void setNote(uint8_t note);
    // Renders the wave again at the current settings, normalises and shows it; a sounding
    // preview restarts with the new wave. A requested render is then no longer pending.
    void regenerate();
    // Asks for a render of the settings as they are when it runs (scheduleRender decides when).
    // Requests before that come to one.
    void requestRender();
    // A requested render has not run yet: the wave shown is older than the settings.
    bool renderPending() const { return m_render_wanted; }
    // Runs a pending render now, as regenerate does; nothing when none is pending.
    void renderPendingNow();
    // The preview toggle: pressed plays the wave looped (rendered first when a render is
    // pending), released stops a running preview.
    void startPreview();
    void stopPreview();
    // Export is refused while a transfer runs.
    bool exportAllowed() const;
    // Stops a running preview, runs a pending render and stores the wave into the target sound
    // (wavegen/WaveExport.h). False, changing nothing, while a transfer runs.
    bool exportToSound();

    // ---- the settings block in the configuration file (g_configFile) ----
    // Nothing when no file is open. Otherwise reads the block, checks it, restores the rate and
    // every period, refreshes the pages and renders at the restored note.
    void loadSettings();
    // Writes the block (after a pending render, which sets the length of an interval mode);
    // false when no file is open or a write failed.
    bool saveSettings();
    WaveDialogSettings dialogSettings() const;

    // ---- edits of the pages; each writes the engine or the dialog and requests a render ----
    void editModel(int selection);
    void editFmAlgorithm(int value);
    void editFmFeedback(int value);
    // Length mode 0..4; a negative selection (typed text) changes nothing.
    void editLengthMode(int selection);
    void editSampleLength(int value);
    void editDcoWave(int dco, int selection);
    void editVolume(int dco, int value);
    void editTranspose(int dco, int value);
    void editTune(int dco, int value);
    void editSub(int dco, int value);
    void editModWave(int dco, int selection);
    void editModulation(int dco, int value);
    // The amplitude LFO's frequency in milli-hertz, through its frequency mode.
    void editModFrequency(int dco, int milliHz);
    void editEnvelope(int dco, int attack, int decay, int sustain, int amount);

    ModelPageValues modelPageValues() const;
    DcoPageValues dcoPageValues(int dco) const;

    std::unique_ptr<uint16_t[]> m_wave_au16; // kWaveBufferWords 12-bit words, 2048 = silence
    uint32_t m_length_u32 = 1000; // words in the wave, at most kWaveBufferWords
    InstrumentMemory* m_memory;
    uint8_t m_note_u8 = 36;
    uint8_t m_sound_u8 = 0;
    uint32_t m_length_mode_u32 = LengthFixed; // WaveLengthMode
    uint32_t m_rate_index_u32 = 2;
    // The shell's transfer flag (MyPanel::m_busy_u8); null: never busy.
    const std::atomic<uint8_t>* m_busy_p = nullptr;

protected:
    // Called when a render is requested and none is scheduled yet: arrange for
    // runScheduledRender to run later on the GUI thread (the dialog: once its event loop has
    // handled the events already waiting). Without an event loop the render runs at once.
    virtual void scheduleRender() { runScheduledRender(); }
    // The scheduled call: runs the pending render, if one still is.
    void runScheduledRender();

    // Hooks for the window; the model works without them.
    virtual void titleChanged() { }
    virtual void markKeys(uint8_t /*note*/, int /*below*/, int /*above*/) { }
    virtual void waveChanged() { }
    // After a load: the length mode, the slider's enabled state and the rate on the model page,
    // then every page from the engine.
    virtual void settingsLoaded() { }
    // After an export: every view, the loop editor's wave and its points.
    virtual void exported() { }

private:
    // Length, render, normalisation, waveChanged; no replay.
    void renderAndShow();

    std::unique_ptr<PlayerPreview> m_player_preview;
    WavePreview* m_preview = nullptr;
    bool m_render_wanted = false; // the settings changed since the wave was rendered
    bool m_render_scheduled = false; // scheduleRender was called and its call has not run
};

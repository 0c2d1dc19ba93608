/*
 * Implements WaveGenModel. Every edit writes an engine global or a dialog field and then calls
 * requestRender. requestRender marks the settings as changed and calls scheduleRender only when no
 * call is already scheduled. runScheduledRender later clears the schedule and regenerates if a
 * render is still wanted. regenerate, the preview and the export all render through renderAndShow,
 * which fits the length, renders, normalises and calls waveChanged. PlayerPreview passes calls on
 * to the AudioPlayer and reads its flags directly. loadSettings restores the engine rate and
 * periods before settingsLoaded and setNote, so the pages and the render see the restored values.
 */
#include "wavegen/WaveGenModel.h"

#include "app/AudioPlayer.h"
#include "app/ConfigStream.h"
#include "instrument/Records.h"
#include "wavegen/SynthEngine.h"
#include "wavegen/WaveExport.h"

#include <algorithm>
#include <cstdio>

using namespace synth;

void PlayerPreview::setMonoData(const uint16_t* words, uint32_t count) { m_player->setMonoData(words, count); }

bool PlayerPreview::play(bool loop, uint32_t rateHz) { return m_player->play(loop, rateHz); }

bool PlayerPreview::stop() { return m_player->stop(); }

bool PlayerPreview::running() const { return m_player->m_running_u8 != 0; }

// Sounding needs both the running flag and the active flag; the active flag is read with an atomic
// load.
bool PlayerPreview::active() const { return m_player->m_running_u8 != 0 && m_player->m_active_u8.load() != 0; }

WaveGenModel::WaveGenModel(InstrumentMemory* memory, AudioPlayer* player)
    : m_wave_au16(new uint16_t[kWaveBufferWords])
    , m_memory(memory)
{
    // Until the first render the whole buffer holds the silence value, so a preview or export of
    // it is silent.
    std::fill(m_wave_au16.get(), m_wave_au16.get() + kWaveBufferWords, kSilence);
    if (player) {
        // The owned preview lives in m_player_preview; m_preview is only a pointer to it, which
        // usePreview can replace.
        m_player_preview = std::make_unique<PlayerPreview>(player);
        m_preview = m_player_preview.get();
    }
    // The engine rate global is set from the default rate index before the engine is reset and
    // initialised.
    g_synthRate_u16 = static_cast<uint16_t>(waveRateHz(m_rate_index_u32));
    synthResetEnvelopes();
    synthResetOscillators();
    synthInit();
}

WaveGenModel::~WaveGenModel() = default;

void WaveGenModel::setSound(uint8_t sound)
{
    m_sound_u8 = sound;
    titleChanged();
}

std::string WaveGenModel::title() const
{
    char text[64];
    // The stored sound is counted from 0 but shown from 1: sound 0 gives the title "Wave Generator
    // (Sound 1)".
    std::snprintf(text, sizeof text, "Wave Generator (Sound %d)", m_sound_u8 + 1);
    return text;
}

void WaveGenModel::setSampleRate(uint32_t index)
{
    m_rate_index_u32 = index;
    g_synthRate_u16 = static_cast<uint16_t>(waveRateHz(index));
    // Passing the current note again marks the keys for the new rate's playable range and requests
    // a render at that rate.
    setNote(m_note_u8);
}

void WaveGenModel::setNote(uint8_t note)
{
    m_note_u8 = note;
    int below = 0;
    int above = 0;
    // When playableRange fails, the keys are left as they were, but the render is still requested.
    if (playableRange(m_rate_index_u32, below, above))
        markKeys(note, below, above);
    requestRender();
}

void WaveGenModel::renderAndShow()
{
    m_render_wanted = false;
    // The result is written back, so an interval mode leaves its computed length in m_length_u32.
    // A length above the buffer is cut to kWaveBufferWords words.
    m_length_u32 = std::min(waveLength(m_length_mode_u32, m_note_u8, m_length_u32), kWaveBufferWords);
    renderWave(m_note_u8, m_length_u32, m_wave_au16.get());
    normalizeWave(m_wave_au16.get(), m_length_u32);
    waveChanged();
}

void WaveGenModel::regenerate()
{
    renderAndShow();
    // The toggle is not consulted: a preview that sounds plays the new wave from its start.
    if (m_preview && m_preview->active()) {
        m_preview->setMonoData(m_wave_au16.get(), m_length_u32);
        m_preview->play(true, waveRateHz(m_rate_index_u32));
    }
}

void WaveGenModel::requestRender()
{
    m_render_wanted = true;
    // One scheduled call covers any number of requests: fifty thumb moves during one render end in
    // a single render of the last value.
    if (m_render_scheduled)
        return; // the scheduled render will take these settings too
    m_render_scheduled = true;
    scheduleRender();
}

void WaveGenModel::runScheduledRender()
{
    // The flag is cleared before rendering, so a request made from here on schedules a new call
    // instead of being absorbed by this one.
    m_render_scheduled = false;
    renderPendingNow();
}

void WaveGenModel::renderPendingNow()
{
    // m_render_scheduled is left alone: a call that is still scheduled later finds nothing wanted
    // and does nothing.
    if (m_render_wanted)
        regenerate();
}

void WaveGenModel::startPreview()
{
    if (!m_preview)
        return;
    // The preview starts below: the render need not start it first.
    if (m_render_wanted)
        renderAndShow();
    m_preview->setMonoData(m_wave_au16.get(), m_length_u32);
    m_preview->play(true, waveRateHz(m_rate_index_u32));
}

void WaveGenModel::stopPreview()
{
    if (m_preview && m_preview->running())
        m_preview->stop();
}

// A null busy pointer counts as never busy.
bool WaveGenModel::exportAllowed() const { return !(m_busy_p && m_busy_p->load() != 0); }

bool WaveGenModel::exportToSound()
{
    // Without instrument memory there is nowhere to store the wave: false is returned and nothing
    // changes.
    if (!exportAllowed() || !m_memory)
        return false;
    stopPreview();
    if (m_render_wanted)
        renderAndShow(); // the preview is stopped: nothing to replay
    exportWave(*m_memory, m_sound_u8, m_wave_au16.get(), m_length_u32, m_note_u8, waveRateHz(m_rate_index_u32));
    exported();
    return true;
}

WaveDialogSettings WaveGenModel::dialogSettings() const
{
    WaveDialogSettings d;
    d.note_u8 = m_note_u8;
    d.length_u32 = m_length_u32;
    d.lengthMode_u32 = m_length_mode_u32;
    d.rateIndex_u32 = m_rate_index_u32;
    return d;
}

void WaveGenModel::loadSettings()
{
    if (!g_configFile)
        return;
    // d starts as the current dialog settings. It is given the block and its item count, then
    // checked, before any member of the model changes.
    WaveSettingsBlock block {};
    const size_t items = readWaveSettings(*g_configFile, block);
    WaveDialogSettings d = dialogSettings();
    applyWaveSettings(block, items, d);
    checkWaveSettings(d);
    m_note_u8 = d.note_u8;
    m_length_u32 = d.length_u32;
    m_length_mode_u32 = d.lengthMode_u32;
    m_rate_index_u32 = d.rateIndex_u32;

    // The rate and the periods are restored before settingsLoaded, so the pages read engine values
    // that match the restored rate.
    g_synthRate_u16 = static_cast<uint16_t>(waveRateHz(m_rate_index_u32));
    synthRecomputePeriods();
    settingsLoaded();
    setNote(m_note_u8);
}

bool WaveGenModel::saveSettings()
{
    if (!g_configFile)
        return false;
    // The pending render runs first, so the saved length is the one renderAndShow computed for the
    // current length mode.
    renderPendingNow();
    return writeWaveSettings(*g_configFile, encodeWaveSettings(dialogSettings()));
}

// ---- edits ----

void WaveGenModel::editModel(int selection)
{
    g_synthModel_u32 = static_cast<uint32_t>(selection);
    requestRender();
}

void WaveGenModel::editFmAlgorithm(int value)
{
    g_fmAlgorithm_u8 = static_cast<uint8_t>(value);
    requestRender();
}

void WaveGenModel::editFmFeedback(int value)
{
    g_fmFeedback_u8 = static_cast<uint8_t>(value);
    requestRender();
}

void WaveGenModel::editLengthMode(int selection)
{
    if (selection < 0)
        return;
    m_length_mode_u32 = static_cast<uint32_t>(selection);
    requestRender();
}

void WaveGenModel::editSampleLength(int value)
{
    // A negative value stores 0, and a value above the buffer stores kWaveBufferWords.
    m_length_u32 = static_cast<uint32_t>(std::clamp(value, 0, static_cast<int>(kWaveBufferWords)));
    requestRender();
}

void WaveGenModel::editDcoWave(int dco, int selection)
{
    g_dcoParams[dco].wave = static_cast<uint32_t>(selection);
    requestRender();
}

void WaveGenModel::editVolume(int dco, int value)
{
    g_dcoParams[dco].level = static_cast<uint8_t>(value);
    requestRender();
}

void WaveGenModel::editTranspose(int dco, int value)
{
    g_dcoTuning[dco].transpose = static_cast<int8_t>(value);
    requestRender();
}

void WaveGenModel::editTune(int dco, int value)
{
    g_dcoTuning[dco].tune = static_cast<int8_t>(value);
    requestRender();
}

void WaveGenModel::editSub(int dco, int value)
{
    g_dcoParams[dco].subLevel = static_cast<uint8_t>(value);
    requestRender();
}

void WaveGenModel::editModWave(int dco, int selection)
{
    g_volLfoParams[dco].wave = static_cast<uint32_t>(selection);
    requestRender();
}

void WaveGenModel::editModulation(int dco, int value)
{
    g_volLfoParams[dco].level = static_cast<uint8_t>(value);
    requestRender();
}

void WaveGenModel::editModFrequency(int dco, int milliHz)
{
    // The frequency is converted through oscSetFrequency at the current engine rate, not stored as
    // given.
    oscSetFrequency(g_volLfoParams[dco], g_volLfoState[dco], static_cast<uint32_t>(milliHz), g_synthRate_u16);
    requestRender();
}

void WaveGenModel::editEnvelope(int dco, int attack, int decay, int sustain, int amount)
{
    EnvelopeParams& p = g_ampEnvParams[dco];
    p.attack = static_cast<uint64_t>(attack);
    p.decay = static_cast<uint64_t>(decay);
    p.sustain = static_cast<uint16_t>(sustain);
    p.amount = static_cast<uint8_t>(amount);
    requestRender();
}

ModelPageValues WaveGenModel::modelPageValues() const
{
    // The sample length comes from m_length_u32, which an interval-mode render may have
    // overwritten.
    return { g_synthModel_u32, g_fmAlgorithm_u8, g_fmFeedback_u8, m_length_u32 };
}

DcoPageValues WaveGenModel::dcoPageValues(int dco) const
{
    DcoPageValues v;
    v.sub = g_dcoParams[dco].subLevel;
    v.wave = g_dcoParams[dco].wave;
    v.modWave = g_volLfoParams[dco].wave;
    v.frequency = g_volLfoParams[dco].frequency;
    v.modulation = g_volLfoParams[dco].level;
    v.volume = g_dcoParams[dco].level;
    v.transpose = g_dcoTuning[dco].transpose;
    v.tune = g_dcoTuning[dco].tune;
    // The sliders take the low 32 bits of the 64-bit times.
    v.attack = static_cast<uint32_t>(g_ampEnvParams[dco].attack);
    v.decay = static_cast<uint32_t>(g_ampEnvParams[dco].decay);
    v.sustain = g_ampEnvParams[dco].sustain;
    v.mod = g_ampEnvParams[dco].amount;
    return v;
}

/*
 * Builds the sample configuration page's display data from one sound record, and turns the page's
 * typed and spun values into writes to the instrument image. sampleConfigViewOf only reads a
 * record copy that the caller passes in. Each write first checks the sound index and its input,
 * and returns a default SoundEdit (written false) when either fails. A valid write goes through
 * writeBoth, which applies one lambda to the sound and, in stereo mode, to its partner under the
 * image lock. writeBoth then re-encodes the parameters and reports an all-views refresh and a send
 * of the sound.
 */
#include "sound/SampleConfig.h"

#include "app/NoteNames.h"
#include "sound/SoundTexts.h"

#include <algorithm>

namespace {

// Writes `apply` into the sound and, in stereo mode, into its partner, then re-encodes.
template <class Apply> SoundEdit writeBoth(InstrumentMemory& memory, uint8_t sound, Apply apply)
{
    {
        // The inner block ends the lock before the SoundEdit is built, so the caller's refresh and
        // send run without it.
        ImageLock lock(memory);
        apply(memory.m_sound_ast[sound]);
        if (stereoMode(memory))
            apply(memory.m_sound_ast[stereoPartner(sound)]);
        // Encoding runs once, after both records have changed, and still under the same lock.
        memory.encodeParameters();
    }
    SoundEdit edit;
    edit.written = true;
    edit.refresh = EditRefresh::AllViews;
    edit.send = EditSend::Sound;
    return edit;
}

} // namespace

// Any code that sampleRateText does not know comes out as "Invalid".
std::string sampleConfigRateText(uint8_t code) { return sampleRateText(code, "Invalid"); }

std::array<bool, kMapRows> usedInMapOf(const SoundParams& record)
{
    std::array<bool, kMapRows> used {};
    for (int k = 0; k < kMapRows; ++k)
        used[size_t(k)] = record.transposeMap(k) != NotInMap;
    return used;
}

SampleConfigView sampleConfigViewOf(const SoundParams& record, uint8_t sound)
{
    SampleConfigView view;
    // The order of this list fixes the order of addressTexts; each field is a 24-bit value read by
    // get24.
    const uint8_t* fields[8]
        = { record.begin_addr, record.start_point, record.sustain_loop_start, record.sustain_loop_end,
              record.release_loop_start, record.release_loop_end, record.end_point, record.finish_addr };
    for (size_t k = 0; k < 8; ++k)
        view.addressTexts[k] = addressText(get24(fields[k]));
    view.sampled = (record.sample_status & SamplePresent) != 0;
    // Excess-128: a stored 128 shows as 0, and a stored 0 shows as -128.
    view.velocitySlider = velocitySliderValue(record.velocity_start_point);
    view.rootKeyText = getNoteName(record.root_key);
    view.tuneSlider = record.tune_table;
    view.rateText = sampleConfigRateText(record.sample_rate);
    view.usedInMap = usedInMapOf(record);
    // The row and toggle labels depend on the sound as well as the row, because each half of the
    // sounds has its own map labels.
    for (int k = 0; k < kMapRows; ++k) {
        const size_t i = size_t(k);
        view.rowLabels[i] = mapRowLabel(sound, k);
        view.toggleLabels[i] = mapToggleLabel(sound, k);
        view.transposeTexts[i] = transposeText(record.transposeMap(k));
        view.highKeyTexts[i] = getNoteName(record.hiKeyMap(k));
        view.volumes[i] = record.relativeMixMap(k);
    }
    return view;
}

SoundEdit writeRootKey(InstrumentMemory& memory, uint8_t sound, const std::string& text)
{
    uint8_t key = 0;
    // The index test comes first, so an out-of-range sound is never parsed; either failure writes
    // nothing and asks for no refresh or send.
    if (sound >= kSoundCount || !parseNoteName(text, key))
        return {};
    return writeBoth(memory, sound, [key](SoundParams& r) { r.root_key = key; });
}

SoundEdit writeMapHighKey(InstrumentMemory& memory, uint8_t sound, int row, const std::string& text)
{
    uint8_t key = 0;
    // Rows outside 0..kMapRows-1 are rejected before the note name is parsed.
    if (sound >= kSoundCount || row < 0 || row >= kMapRows || !parseNoteName(text, key))
        return {};
    return writeBoth(memory, sound, [key, row](SoundParams& r) { r.hiKeyMap(row) = key; });
}

SoundEdit writeMapVolumes(InstrumentMemory& memory, uint8_t sound, const std::array<int, kMapRows>& volumes)
{
    if (sound >= kSoundCount)
        return {};
    // Capturing `volumes` by reference is enough, since writeBoth calls the lambda before it
    // returns.
    return writeBoth(memory, sound, [&volumes](SoundParams& r) {
        for (int k = 0; k < kMapRows; ++k)
            r.relativeMixMap(k) = uint8_t(std::clamp(volumes[size_t(k)], 0, 255));
    });
}

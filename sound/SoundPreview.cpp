/*
 * Builds what the sound page's preview plays and starts it on the audio player. regionStart and
 * regionLength pick a play mode's region from the record, relative to begin_addr. buildPreview
 * holds the regions inside their slots. For in-order playback it points into the slots; reversed
 * and back-and-forth passes are written by writePass into the caller's buffer. startPreview builds
 * the preview and hands it over under the image lock, then starts the player outside it.
 */
#include "sound/SoundPreview.h"

#include "app/AudioPlayer.h"
#include "instrument/MemoryImageOps.h"
#include "sound/SoundPageEdits.h"

#include <algorithm>

namespace {

// The first word of a play mode's region, relative to begin_addr.
int64_t regionStart(const SoundParams& sound, uint32_t playMode)
{
    // Every mode other than the first two falls to the release loop; buildPreview has already
    // refused modes above PlayReleaseLoop.
    switch (playMode) {
    case PlayWholeSample:
        return relativeToBegin(sound, sound.start_point);
    case PlaySustainLoop:
        return relativeToBegin(sound, sound.sustain_loop_start);
    default:
        return relativeToBegin(sound, sound.release_loop_start);
    }
}

// The region's length: end excluded for the whole sample, loop ends included.
int64_t regionLength(const SoundParams& sound, uint32_t playMode)
{
    // Example: start 0 and end 100 give 100 words. A sustain loop 100..199 also gives 100, because
    // its end is included.
    switch (playMode) {
    case PlayWholeSample:
        return int64_t(relativeToBegin(sound, sound.end_point)) - relativeToBegin(sound, sound.start_point);
    case PlaySustainLoop:
        return int64_t(relativeToBegin(sound, sound.sustain_loop_end))
            - relativeToBegin(sound, sound.sustain_loop_start) + 1;
    default:
        return int64_t(relativeToBegin(sound, sound.release_loop_end))
            - relativeToBegin(sound, sound.release_loop_start) + 1;
    }
}

// Writes one channel's pass into `out`: reversed, or back and forth (2n - 2 words).
void writePass(const uint16_t* region, uint32_t n, bool reverse, bool backAndForth, uint16_t* out)
{
    // Called only for reversed or back-and-forth previews, so without back and forth the pass is
    // simply reversed.
    if (!backAndForth) {
        std::reverse_copy(region, region + n, out);
        return;
    }
    if (!reverse) {
        std::copy(region, region + n, out); // 0 .. n-1
        // Example, n = 4 in order: 0 1 2 3, then 2 1, which is six words, or 2n - 2. The turning
        // words are not repeated, so the looped pass joins without a doubled word.
        std::reverse_copy(region + 1, region + n - 1, out + n); // n-2 .. 1
    } else {
        std::reverse_copy(region, region + n, out); // n-1 .. 0
        std::copy(region + 1, region + n - 1, out + n); // 1 .. n-2
    }
}

} // namespace

Preview buildPreview(const MemoryImage& image, uint8_t sound, uint32_t playMode, bool stereo, PreviewBuffer buffer)
{
    Preview preview;
    if (sound >= kSoundCount || playMode > PlayReleaseLoop)
        return preview;
    const SoundParams& record = image.m_sound_ast[sound];
    const bool reverse = (record.sample_status & Reverse) != 0;
    const bool backAndForth = playMode == PlayReleaseLoop && (record.sample_status & ReleaseLoopBackAndForth);

    // Example: sound 11 in stereo gives left sound 3 and right sound 11. Outside stereo the left
    // channel is `sound` itself and the right is unused.
    const int leftSound = stereo ? (sound < 8 ? sound : sound - 8) : sound;
    const int rightSound = leftSound + 8;
    // Each channel from its own sound's point; the length always from `sound`.
    const int64_t leftStart = std::clamp<int64_t>(regionStart(image.m_sound_ast[leftSound], playMode), 0, kSlotWords);
    const int64_t rightStart
        = stereo ? std::clamp<int64_t>(regionStart(image.m_sound_ast[rightSound], playMode), 0, kSlotWords) : 0;
    int64_t n = regionLength(record, playMode);
    // The length shrinks to what fits after both clamped starts; outside stereo, rightStart is 0
    // and that bound is the whole slot.
    n = std::min({ n, int64_t(kSlotWords) - leftStart, int64_t(kSlotWords) - rightStart });
    // Back and forth needs two words, because n = 1 would give 2n - 2 = 0.
    if (n <= 0 || (backAndForth && n <= 1))
        return preview;

    const uint16_t* left = image.m_sample_au16[leftSound] + leftStart;
    const uint16_t* right = stereo ? image.m_sample_au16[rightSound] + rightStart : nullptr;
    const uint32_t words = uint32_t(n);
    if (reverse || backAndForth) {
        writePass(left, words, reverse, backAndForth, buffer[0]);
        left = buffer[0];
        if (stereo) {
            writePass(right, words, reverse, backAndForth, buffer[1]);
            right = buffer[1];
        }
    }
    preview.left = left;
    preview.right = right;
    preview.count = backAndForth ? 2 * words - 2 : words;
    preview.rateHz = previewRateHz(record.sample_rate);
    preview.loop = playMode != PlayWholeSample;
    preview.stereo = stereo;
    return preview;
}

PreviewStart startPreview(
    AudioPlayer& player, InstrumentMemory& memory, uint8_t sound, uint32_t playMode, PreviewBuffer buffer)
{
    Preview preview;
    {
        // In-order previews point into the slots: the player copies them under the lock.
        ImageLock lock(memory);
        preview = buildPreview(memory, sound, playMode, stereoMode(memory), buffer);
        if (preview.count && preview.stereo)
            player.setStereoData(preview.left, preview.right, preview.count);
        else if (preview.count)
            player.setMonoData(preview.left, preview.count);
    }
    // play is called outside the lock. When it fails, or there is nothing to play, a running
    // stream is stopped so that no older preview keeps sounding.
    if (!preview.count || !player.play(preview.loop, preview.rateHz)) {
        if (player.m_running_u8)
            player.stop();
        return PreviewStart::Nothing;
    }
    return preview.loop ? PreviewStart::Looped : PreviewStart::OneShot;
}

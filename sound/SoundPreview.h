#pragma once
// What the sound page's preview plays: the region of a play mode (whole sample, sustain loop,
// release loop), in order, reversed or back and forth, mono or as a stereo pair, and its rate.
//
// Threads: GUI thread, with the image lock held while the result is built and handed to the
// player (in-order results point into the slots).

#include "instrument/InstrumentMemory.h"

#include <cstdint>

class AudioPlayer;

// Words per channel of the preview buffer: room for a back-and-forth pass over a whole slot
// (2n - 2 words, n at most one slot).
constexpr uint32_t kPreviewWords = 0x101000;
// Two channels of kPreviewWords words each: uint16_t[2][kPreviewWords], passed as its first row.
using PreviewBuffer = uint16_t (*)[kPreviewWords];

// The loop editor's play-mode choice.
enum PlayMode : uint32_t {
    PlayWholeSample = 0, // start point up to end point, end excluded, once
    PlaySustainLoop = 1, // sustain loop start to end, both included, looped
    PlayReleaseLoop = 2, // release loop start to end, both included, looped (back and forth with 0x04)
};

struct Preview {
    const uint16_t* left = nullptr; // left channel, or the mono words
    const uint16_t* right = nullptr; // right channel; null outside stereo mode
    uint32_t count = 0; // words per channel; 0 = nothing to play
    uint32_t rateHz = 0;
    bool loop = false;
    bool stereo = false;
};

// Builds the preview of `sound` for `playMode`. In stereo mode the left channel is the lower sound
// of the pair and the right the upper, each from its own relative point, both with the length of
// `sound`. In-order previews point into the slots; reversed and back-and-forth ones are written
// into `buffer` (channel 0 left or mono, channel 1 right). Every region is held inside its slot:
// starts below 0 count as 0, and the length shrinks until both regions fit. An unknown mode, an
// empty or inverted region, and back and forth over fewer than two words give count 0.
Preview buildPreview(const MemoryImage& image, uint8_t sound, uint32_t playMode, bool stereo, PreviewBuffer buffer);

enum class PreviewStart {
    Nothing, // nothing to play (or no stream): nothing sounds any more
    OneShot, // the whole sample plays once, to its end
    Looped, // a loop plays until it is stopped
};

// Builds the preview of `sound` (stereo from the image's option) under the image lock, hands it to
// the player and starts it. Whatever played before is replaced; when nothing can play, a running
// stream is stopped too, so that no preview goes on sounding unseen.
PreviewStart startPreview(
    AudioPlayer& player, InstrumentMemory& memory, uint8_t sound, uint32_t playMode, PreviewBuffer buffer);

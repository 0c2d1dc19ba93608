#pragma once
// The loop editor's controls other than the address spins, without their window: what the four
// loop-flag boxes, the two sliders and the two read-only texts show for a record, the flag edit,
// and the play-mode choice.
//
// Threads: GUI thread (pure functions, and edits that take the image lock themselves).

#include "sound/SoundEdits.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The four loop-flag boxes, in the order their bits are rebuilt.
enum class LoopFlagBox : uint8_t { SustainLoop, ReleaseLoop, BackForward, Reverse };
constexpr int kLoopFlagBoxCount = 4;

struct CheckBoxState {
    bool ticked = false;
    bool enabled = true;
};
using LoopFlagBoxes = std::array<CheckBoxState, kLoopFlagBoxCount>;

inline CheckBoxState& box(LoopFlagBoxes& boxes, LoopFlagBox which) { return boxes[size_t(which)]; }
inline const CheckBoxState& box(const LoopFlagBoxes& boxes, LoopFlagBox which) { return boxes[size_t(which)]; }

// The boxes for a status. A record with both the sustain and the back-and-forth bit shows
// "Back/Forward" ticked and both boxes disabled; a sound without a sample (status 0) shows all
// four disabled, so no flag edit can give it one.
LoopFlagBoxes loopFlagBoxesOf(uint8_t sampleStatus);

// The boxes after the user clicked `which` (its ticked state already flipped by the click):
// ticking "Sustain Loop" unticks and disables "Back/Forward", and the other way round.
LoopFlagBoxes clickLoopFlag(LoopFlagBoxes boxes, LoopFlagBox which);

// The status the boxes give: the four loop bits from the ticked states, every other bit kept.
// A status of 0 (no sample) stays 0.
uint8_t loopStatusFrom(const LoopFlagBoxes& boxes, uint8_t oldStatus);

// The flag edit: the status of the sound and, in stereo mode, of its partner rebuilt from the
// boxes (each keeping its own other bits, neither turning a 0 into a sample). Refresh: the page;
// the send names the sound; a looped preview restarts after the send.
SoundEdit writeLoopFlags(InstrumentMemory& memory, uint8_t sound, const LoopFlagBoxes& boxes);

// Sample rate as the loop editor writes it: "31.250kHz", "41.667kHz", "15.625kHz", else "invalid".
std::string loopRateText(uint8_t code);

// Everything the page's refresh loads besides the spins.
struct LoopControlsView {
    std::string sizeText; // "%d" of finish_addr - begin_addr as stored (0 without a sample)
    std::string rateText;
    LoopFlagBoxes flags;
    int velocitySlider = 0; // -127..127 for the stored 1..255; other bytes handed over as they are
    int tuneSlider = 0; // 0..22
};
LoopControlsView loopControlsViewOf(const SoundParams& sound);

// The play-mode choice: "whole sample", "sustain loop", "release loop" shade the view with
// WaveShadeStartEnd, WaveShadeSustainLoop, WaveShadeReleaseLoop; any other selection changes
// nothing. The page stops a running preview first.
std::optional<uint32_t> viewModeForPlayMode(int selection);

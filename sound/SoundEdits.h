#pragma once
// The road of an edit on the three sound sub-pages, without their windows: each function writes
// the decoded record byte(s) of one sound and, in stereo mode, of its partner (n +- 8), re-encodes
// the raw parameter areas and says what the page does next (which refresh, what to send). The
// window then only refreshes and hands the send to ShellController::sendEditOnline, which checks
// "Online" itself.
//
// Threads: GUI thread. Every function that takes an InstrumentMemory takes its image lock itself
// and has released it when it returns, so the page may refresh and start the send afterwards.
// Functions on a MemoryImage are pure; their caller holds the lock.

#include "instrument/InstrumentMemory.h"

#include <array>
#include <cstdint>

class ShellController;

// What the page refreshes after a write.
enum class EditRefresh : uint8_t {
    Page, // its own controls only (loop editor, analogue settings)
    AllViews, // MyPanel::updateAllViews (sample configuration; an analogue edit copied to all)
};

// What the page hands to ShellController::sendEditOnline after its refresh.
enum class EditSend : uint8_t {
    None,
    Sound, // the online send of the edited sound (the send carries the stereo partner itself)
    AllSoundParameters, // every sound's parameters, after a copy to all sounds
};

// A looped preview that is playing (MySoundParam::m_playing_u8) follows an edit of the points it
// plays: address edits restart it before the send, flag edits after it. Slider edits keep it.
enum class PreviewRestart : uint8_t { Keep, BeforeSend, AfterSend };

struct SoundEdit {
    bool written = false; // false: nothing was written, nothing to refresh or send
    EditRefresh refresh = EditRefresh::Page;
    EditSend send = EditSend::None;
    PreviewRestart preview = PreviewRestart::Keep;
};

// Stereo mode: the first options byte is 1.
inline bool stereoMode(const MemoryImage& image) { return image.m_options_au8[0] == 1; }

// A copy of sound `sound`'s record, read under the image lock: what the pages' refreshes build their
// views from (a default record for an index out of range).
SoundParams soundSnapshot(InstrumentMemory& memory, uint8_t sound);

// Sends what the edit asks for (nothing when it wrote nothing); true when a send started or was
// remembered. Call after the page's refresh, without the image lock.
bool forwardEditOnline(ShellController& controller, const SoundEdit& edit, uint8_t sound);

// ---- velocity start and tune (loop editor and sample configuration) ----

// Slider value -127..127 <-> velocity_start_point (excess 128): byte = (v + 128) mod 256.
inline int velocitySliderValue(uint8_t stored) { return int(stored) - 128; }
inline uint8_t velocityStored(int slider) { return uint8_t((slider + 128) & 0xFF); }

// The moved slider writes its own byte into the sound; in stereo mode the partner receives both
// bytes as the sound now holds them, so a value the sound holds outside a slider's range is never
// replaced by the other slider's clamped position. Scope is the page's own (loop editor: Page,
// sample configuration: AllViews); the send names the sound.
SoundEdit writeVelocityStart(InstrumentMemory& memory, uint8_t sound, int sliderValue, EditRefresh refresh);
SoundEdit writeTune(InstrumentMemory& memory, uint8_t sound, int sliderValue, EditRefresh refresh);

// ---- copy to all sounds ----

// "Apply parameter changes to all" and "Copy Parameters to all": record bytes 0..19 and
// velocity_start_point of `from` into every sound, then the raw areas re-encoded. Addresses, key
// mapping, rate, status and names stay. Caller holds the image lock.
void copyParametersToAllSounds(MemoryImage& image, uint8_t from);

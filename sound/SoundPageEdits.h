#pragma once
// The sound page's own edits on the memory image: the key mapping and high key of the sound
// keyboard, copy of parameters to all sounds, sound copy, purge and delete. Each says, as the
// sub-pages' edits do (sound/SoundEdits.h), what the page refreshes and sends online afterwards;
// the windows only forward.
//
// Threads: GUI thread. Every function takes the image lock itself and has released it when it
// returns; none shows a window, touches a file or starts a transfer.

#include "sound/SoundEdits.h"

#include <cstdint>

// A sound has sample data when its status is not 0 and its finish address differs from its begin.
bool hasSampleData(const SoundParams& sound);

// Preview rate in Hz of a rate code: 255 gives 15625, 0 gives 31250, every other code 41667.
uint32_t previewRateHz(uint8_t rateCode);

// Highest key above the low key of a map by rate code: 24 semitones at 15.625 kHz, 12 at
// 31.250 kHz, 7 at 41.667 kHz and for every other code.
int highKeySpan(uint8_t rateCode);

// Edit modes of the page's "Edit:" choice: 0 the root key, 1..8 the key mapping in map slot 1..8
// of the sound's half.
constexpr uint32_t kEditRootKey = 0;
constexpr uint32_t kEditMapSlots = 8;

// Left click on `key` (36..96). Mode 0: the root key. Mode n: map n's transpose becomes
// (key - root) mod 256, or 88 (not in the map) when it already held that value. In stereo mode
// the partner gets the same value. Other modes write nothing, but the edit still re-encodes,
// refreshes every view and sends the sound, as every key edit does.
SoundEdit setKeyMapping(InstrumentMemory& memory, uint8_t sound, uint32_t mode, uint8_t key);

// Right click on `key`. Mode n: map n's high key = key, limited to low + span by the sound's rate,
// where low is the root key moved by map n's transpose (the root itself when not in the map); no
// lower limit. Other modes write nothing. Partner, encode and send as setKeyMapping.
SoundEdit setHiKey(InstrumentMemory& memory, uint8_t sound, uint32_t mode, uint8_t key);

// "Copy Parameters to all": record bytes 0..19 and velocity_start_point of every sound become those
// of `sound` (copyParametersToAllSounds). Sends every sound's parameters.
SoundEdit copyParametersToAll(InstrumentMemory& memory, uint8_t sound);

// Copies sound `from` into sound `to`. Parameters only: bytes 0..19 and velocity_start_point,
// encoded; sends `to` (the caller names it). Full: bytes 0..47 and sample_rate, the sample words
// (move-safe) and the name, then the banks laid out anew; sends nothing. The key mapping of `to`
// stays. A full copy of a sound onto itself changes no byte. Every view is refreshed either way.
SoundEdit copySound(InstrumentMemory& memory, uint8_t from, uint8_t to, bool parametersOnly);

// Keeps start point to end point of the sound's sample, normalised to full scale with the last
// four words silent, at the start of its slot; loops keep their distance from the start point.
// Then encodes and lays out the banks. Counts are held inside the slot; a region of fewer than
// four words becomes that many silent words, an empty or inverted one leaves everything as it is.
void purgeSample(InstrumentMemory& memory, uint8_t sound);
// purgeSample of the sound and, in stereo mode, of its partner.
void purgeSampleAndPartner(InstrumentMemory& memory, uint8_t sound);

// Empties the name and record of the sound and, in stereo mode, of its partner. The slot's words
// stay. Sends nothing.
void deleteSample(InstrumentMemory& memory, uint8_t sound);

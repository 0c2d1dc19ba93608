#pragma once
// The sound page's edits as functions on the memory image: the key mapping and high key of the
// sound keyboard, copy of parameters to all sounds, sound copy, purge and delete. Each returns what
// the caller then sends online (after it released the image lock); the windows only forward.
//
// Threads: GUI thread. Call every function with the image lock held (ImageLock); none shows a
// window, touches a file or starts a transfer.

#include "instrument/InstrumentMemory.h"

#include <cstdint>

// What an edit asks to send to the instrument when "Online" is checked.
struct SoundSend {
    enum class What { Nothing, Sound, AllSoundParameters };
    What what = What::Nothing;
    uint8_t sound = 0; // 0..15, for What::Sound

    static SoundSend nothing() { return {}; }
    static SoundSend ofSound(uint8_t s) { return { What::Sound, s }; }
    static SoundSend allSoundParameters() { return { What::AllSoundParameters, 0 }; }
    bool operator==(const SoundSend& o) const { return what == o.what && sound == o.sound; }
};

// Stereo mode: byte 0 of the options block is 1.
inline bool stereoMode(const MemoryImage& image) { return image.m_options_au8[0] == 1; }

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
// the partner gets the same value. Other modes write nothing. Encodes and always asks to send s.
SoundSend setKeyMapping(InstrumentMemory& memory, uint8_t sound, uint32_t mode, uint8_t key);

// Right click on `key`. Mode n: map n's high key = key, limited to low + span by the sound's rate,
// where low is the root key moved by map n's transpose (the root itself when not in the map); no
// lower limit. Other modes write nothing. Partner, encode and send as setKeyMapping.
SoundSend setHiKey(InstrumentMemory& memory, uint8_t sound, uint32_t mode, uint8_t key);

// Record bytes 0..19 and velocity_start_point of every sound become those of `sound`, encoding
// after each. Asks to send every sound's parameters.
SoundSend copyParametersToAll(InstrumentMemory& memory, uint8_t sound);

// Copies sound `from` into sound `to`. Parameters only: bytes 0..19 and velocity_start_point,
// encoded; asks to send `to`. Full: bytes 0..47 and sample_rate, the sample words (move-safe) and
// the name, then the banks laid out anew; sends nothing. The key mapping of `to` stays. A full
// copy of a sound onto itself changes no byte.
SoundSend copySound(InstrumentMemory& memory, uint8_t from, uint8_t to, bool parametersOnly);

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

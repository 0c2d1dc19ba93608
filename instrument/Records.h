#pragma once
// The instrument's decoded parameter records, in the instrument's own byte order and encodings.
// Pages edit them byte by byte; InstrumentMemory::encodeParameters then rebuilds the raw
// (system-exclusive) rows. Every field is one byte, so the structs have no padding.

#include <cstddef>
#include <cstdint>

constexpr int kSoundCount = 16;
constexpr int kMapCount = 16;
constexpr int kPresetCount = 12;
constexpr uint32_t kSlotWords = 0x80800; // capacity of one sample slot, in words
constexpr uint16_t kSilence = 0x0800; // 12-bit offset binary zero
constexpr uint8_t NotInMap = 88; // transpose value: the sound is not used in that map
constexpr int kNameBytes = 255; // one sound name, NUL-terminated
constexpr int kOptionBytes = 34;
constexpr int kSoundRawBytes = 152;
constexpr int kMapRawBytes = 44;
constexpr int kPresetRawBytes = 94;

// Bits of SoundParams::sample_status.
enum SampleStatus : uint8_t {
    SustainLoopOn = 0x01,
    ReleaseLoopOn = 0x02,
    ReleaseLoopBackAndForth = 0x04,
    Reverse = 0x08,
    SamplePresent = 0x10,
    Sampled = 0x20,
};

// SoundParams::sample_rate. Every other value is invalid.
enum SampleRateCode : uint8_t {
    Rate31250 = 0,
    Rate41667 = 1,
    Rate15625 = 255,
};

enum KeyboardMode : uint8_t {
    Merge = 0,
    Split = 1,
    RightOnly = 2,
    LeftOnly = 3,
    Layer = 4,
    PositionalCrossfade = 5,
    VelocitySwitch = 6,
    VelocityCrossfade = 7,
    ModWheelCrossfade = 8,
};

struct SoundParams {
    uint8_t amp_release_rate; // 0
    uint8_t amp_2nd_release_rate; // 1
    uint8_t amp_decay_rate; // 2
    uint8_t amp_sustain_level; // 3
    uint8_t amp_attack_rate; // 4
    uint8_t amp_peak_vel_sensitivity; // 5, excess-128
    uint8_t filt_release_rate; // 6
    uint8_t filt_2nd_release_rate; // 7
    uint8_t filt_decay_rate; // 8
    uint8_t filt_sustain_level; // 9
    uint8_t filt_attack_rate; // 10
    uint8_t filt_peak_vel_sensitivity; // 11, excess-128
    uint8_t filt_resonance[2]; // 12-13, big-endian word (v << 6) + 63
    uint8_t filt_cutoff[2]; // 14-15, big-endian word (v << 7) + 127
    uint8_t filt_env_amount; // 16, excess-128
    uint8_t filt_key_tracking; // 17
    uint8_t attack_vel_sensitivity; // 18, excess-128
    uint8_t release_vel_sensitivity; // 19, excess-128
    // 24-bit big-endian word addresses in the instrument's sample memory.
    uint8_t begin_addr[3]; // 20
    uint8_t start_point[3]; // 23
    uint8_t sustain_loop_start[3]; // 26
    uint8_t sustain_loop_end[3]; // 29
    uint8_t release_loop_start[3]; // 32
    uint8_t release_loop_end[3]; // 35
    uint8_t end_point[3]; // 38
    uint8_t finish_addr[3]; // 41, last word of the sample's 1024-word blocks
    uint8_t sample_status; // 44, SampleStatus bits
    uint8_t velocity_start_point; // 45, excess-128
    uint8_t root_key; // 46
    uint8_t tune_table; // 47
    uint8_t transpose_map1, transpose_map2, transpose_map3, transpose_map4; // 48
    uint8_t transpose_map5, transpose_map6, transpose_map7, transpose_map8;
    uint8_t hi_key_map1, hi_key_map2, hi_key_map3, hi_key_map4; // 56
    uint8_t hi_key_map5, hi_key_map6, hi_key_map7, hi_key_map8;
    uint8_t relative_mix_map1, relative_mix_map2, relative_mix_map3, relative_mix_map4; // 64
    uint8_t relative_mix_map5, relative_mix_map6, relative_mix_map7, relative_mix_map8;
    uint8_t sample_rate; // 72, SampleRateCode
    uint8_t reserved[3]; // 73-75, carried like the others

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    // Per-map fields by map slot k = map mod 8 (0..7).
    uint8_t& transposeMap(int k) { return bytes()[48 + k]; }
    uint8_t& hiKeyMap(int k) { return bytes()[56 + k]; }
    uint8_t& relativeMixMap(int k) { return bytes()[64 + k]; }
    uint8_t transposeMap(int k) const { return bytes()[48 + k]; }
    uint8_t hiKeyMap(int k) const { return bytes()[56 + k]; }
    uint8_t relativeMixMap(int k) const { return bytes()[64 + k]; }
};

struct MapParams {
    uint8_t scale[20]; // 0-19: excess-128 scale of SoundParams byte 0..19
    uint8_t flags; // 20: bit 3 (0x08) plays every sample of the map reversed
    uint8_t velocity_start_scale; // 21: excess-128 scale of velocity_start_point

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

struct PresetParams {
    uint8_t left_map; // 0: map within its bank, 0..7
    uint8_t left_map_bank; // 1: 0 = maps 1-8, 1 = maps 9-16
    uint8_t right_map; // 2
    uint8_t right_map_bank; // 3
    uint8_t lfo_frequency; // 4
    uint8_t initial_amount; // 5
    uint8_t velocity_amount; // 6, excess-128
    uint8_t pitch_target; // 7: 0 off, 1 LFO, 2 inverse LFO
    uint8_t vcf_target; // 8
    uint8_t vca_target; // 9
    uint8_t keyboard_mode; // 10, KeyboardMode
    uint8_t map_split_point; // 11, key number
    uint8_t key_transpose; // 12, signed -12..12
    uint8_t dynamic_allocation; // 13
    uint8_t velocity_threshold; // 14
    uint8_t voices_stacking; // 15: bits 0-1 voices, bit 5 stacking on
    uint8_t stack_delay; // 16
    uint8_t stack_detune; // 17
    uint8_t arp_mode; // 18: bits 0-2 mode, bit 4 on
    uint8_t arp_octaves; // 19
    uint8_t arp_repeats; // 20
    uint8_t arp_rate; // 21
    uint8_t arp_latch; // 22
    uint8_t reserved23; // 23
    uint8_t arp_split_point; // 24
    uint8_t arp_split_type; // 25
    uint8_t wheel_range; // 26
    uint8_t midi_mode; // 27
    uint8_t midi_flags; // 28: bits 0-3 transmit, bits 4-7 receive
    uint8_t right_channel; // 29: 0..15
    uint8_t left_channel; // 30: 0..15
    uint8_t reserved[16]; // 31-46

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

static_assert(sizeof(SoundParams) == 76, "a sound record is 76 bytes");
static_assert(sizeof(MapParams) == 22, "a map record is 22 bytes");
static_assert(sizeof(PresetParams) == 47, "a preset record is 47 bytes");
static_assert(offsetof(SoundParams, begin_addr) == 20 && offsetof(SoundParams, finish_addr) == 41, "addresses");
static_assert(offsetof(SoundParams, sample_status) == 44 && offsetof(SoundParams, transpose_map1) == 48, "status");
static_assert(offsetof(SoundParams, relative_mix_map5) == 68 && offsetof(SoundParams, sample_rate) == 72, "mixes");
static_assert(offsetof(PresetParams, midi_flags) == 28 && offsetof(PresetParams, left_channel) == 30, "preset");

// 24-bit big-endian address fields.
inline uint32_t get24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }
inline void set24(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

// The partner of a sound or map in stereo mode.
inline int stereoPartner(int index) { return index < 8 ? index + 8 : index - 8; }

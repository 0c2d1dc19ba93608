// Temporary stand-in for the memory image's own methods (construction, clearing, codec and
// relative addresses) so the transfer tests link before that work is on main. Built only while
// instrument/InstrumentMemory.cpp does not exist; removed once it does.
#include "app/Log.h"
#include "instrument/InstrumentMemory.h"

#include <algorithm>
#include <cstring>

// m_clock_p falls back to systemClock() when no clock is given. The five timers are built from
// m_clock_p, so it must be declared before them for them to see the chosen clock. The constructor
// ends in clearMemory, so a new image starts cleared, with its raw rows already encoded.
InstrumentMemory::InstrumentMemory(MidiInterface* midi, TransferUi* ui, Clock* clock)
    : m_midi_p(midi)
    , m_ui_p(ui)
    , m_clock_p(clock ? clock : &systemClock())
    , m_select_first_u8(1)
    , m_stereo_partner_u8(0)
    , m_packet_u8(0)
    , m_pending_u8(0)
    , m_words_received_u32(0)
    , m_mode_u32(0)
    , m_started_mode_u32(0)
    , m_step_u16(0)
    , m_item_u8(0)
    , m_frame_complete_u32(0)
    , m_rx_buffer_au8 {}
    , m_rx_index_u16(0)
    , m_rate_timer(m_clock_p)
    , m_reply_timer(m_clock_p)
    , m_ack_timer(m_clock_p)
    , m_total_timer(m_clock_p)
    , m_sample_timer(m_clock_p)
    , m_retry_u8(0)
    , m_result_u32(0)
    , m_frame_type_u32(0)
    , m_store_u8(0)
    , m_current_u8(0)
    , m_loop_u8(0)
    , m_invalid_count_u16(0)
    , m_frame_end_u8(0)
    , m_words_done_u32(0)
    , m_rate_f32(0.0f)
    , m_total_words_u32(0)
    , m_extended_memory_u8(0)
    , m_baud_set_u8(0)
    , m_rx_handshake_u8(0)
{
    std::memset(m_options_au8, 0, sizeof m_options_au8);
    clearMemory();
}

InstrumentMemory::~InstrumentMemory() = default;

// Resets the transfer state, zeroes the parameter structs, raw rows, lengths and names, and fills
// every sample slot with kSilence before the defaults are laid in.
void InstrumentMemory::clearMemory()
{
    m_mode_u32 = 0;
    m_step_u16 = 0;
    m_item_u8 = 0;
    std::memset(m_sound_ast, 0, sizeof m_sound_ast);
    std::memset(m_map_ast, 0, sizeof m_map_ast);
    std::memset(m_preset_ast, 0, sizeof m_preset_ast);
    std::memset(m_soundparam_au8, 0, sizeof m_soundparam_au8);
    std::memset(m_mapparam_au8, 0, sizeof m_mapparam_au8);
    std::memset(m_presetparam_au8, 0, sizeof m_presetparam_au8);
    std::memset(m_sample_length_words_au32, 0, sizeof m_sample_length_words_au32);
    std::memset(m_sound_name_au8, 0, sizeof m_sound_name_au8);
    std::fill(&m_sample_au16[0][0], &m_sample_au16[0][0] + kSoundCount * kSlotWords, kSilence);
    // This table is copied over the start of every sound's bytes. The named assignments after it
    // run later, so they take precedence wherever they touch the same bytes.
    static const uint8_t head[] = { 1, 1, 63, 255, 0, 128, 1, 1, 63, 255, 0, 128, 0, 0x3F, 0x7F, 0xFF, 128, 0, 128, 128 };
    for (SoundParams& s : m_sound_ast) {
        std::memcpy(s.bytes(), head, sizeof head);
        s.velocity_start_point = 128;
        s.root_key = 60;
        for (int k = 0; k < 8; ++k) {
            s.transposeMap(k) = NotInMap;
            s.relativeMixMap(k) = 255;
        }
    }
    for (MapParams& m : m_map_ast)
        std::memset(m.bytes(), 128, sizeof m);
    for (PresetParams& p : m_preset_ast) {
        p.right_map_bank = 1;
        p.velocity_amount = 128;
        p.map_split_point = 60;
        p.arp_octaves = 1;
        p.wheel_range = 2;
        p.midi_mode = 2;
        p.midi_flags = 0x77;
    }
    // Must come last: it rebuilds the raw rows, zeroed above, from the defaults just written, so
    // rows and structs agree.
    encodeParameters();
}

void InstrumentMemory::encodeParameters()
{
    // Splits each byte into two bytes below 0x80: the low nibble, and the high nibble moved down
    // one bit into bits 3 to 6. 0xFF becomes 0x0F, 0x78, and 0x80 becomes 0x00, 0x40. Each raw row
    // is therefore twice its struct's size.
    auto enc = [](const uint8_t* d, size_t n, uint8_t* raw) {
        for (size_t i = 0; i < n; ++i) {
            raw[2 * i] = d[i] & 0x0F;
            raw[2 * i + 1] = (d[i] >> 1) & 0x78;
        }
    };
    for (int n = 0; n < kSoundCount; ++n)
        enc(m_sound_ast[n].bytes(), sizeof(SoundParams), m_soundparam_au8[n]);
    for (int n = 0; n < kMapCount; ++n)
        enc(m_map_ast[n].bytes(), sizeof(MapParams), m_mapparam_au8[n]);
    for (int n = 0; n < kPresetCount; ++n)
        enc(m_preset_ast[n].bytes(), sizeof(PresetParams), m_presetparam_au8[n]);
}

void InstrumentMemory::decodeParameters()
{
    // Inverse of the encoder: 0x0F, 0x78 gives back 0x0F | 0xF0 = 0xFF.
    auto dec = [](const uint8_t* raw, size_t n, uint8_t* d) {
        for (size_t i = 0; i < n; ++i)
            d[i] = uint8_t(raw[2 * i] | (raw[2 * i + 1] << 1));
    };
    for (int n = 0; n < kSoundCount; ++n)
        dec(m_soundparam_au8[n], sizeof(SoundParams), m_sound_ast[n].bytes());
    for (int n = 0; n < kMapCount; ++n)
        dec(m_mapparam_au8[n], sizeof(MapParams), m_map_ast[n].bytes());
    for (int n = 0; n < kPresetCount; ++n)
        dec(m_presetparam_au8[n], sizeof(PresetParams), m_preset_ast[n].bytes());
}

namespace {
// Positions are the 24-bit field minus begin_addr, so they are relative to the sample's start and
// can be negative. A sound whose sample_status is 0 gives 0. Begin 0x400 and finish 0x7FF give a
// length of 0x3FF, 1023.
int32_t rel(const SoundParams& s, const uint8_t* field)
{
    return s.sample_status ? int32_t(get24(field)) - int32_t(get24(s.begin_addr)) : 0;
}
} // namespace

// These getters index m_sound_ast with n as given, so n must be below kSoundCount.
// sampleExtentWords is the one that checks it.
int32_t InstrumentMemory::getSampleLength(uint8_t n) const { return rel(m_sound_ast[n], m_sound_ast[n].finish_addr); }
int32_t InstrumentMemory::getStartPoint(uint8_t n) const { return rel(m_sound_ast[n], m_sound_ast[n].start_point); }
int32_t InstrumentMemory::getEndPoint(uint8_t n) const { return rel(m_sound_ast[n], m_sound_ast[n].end_point); }
int32_t InstrumentMemory::getSustainLoopStart(uint8_t n) const
{
    return rel(m_sound_ast[n], m_sound_ast[n].sustain_loop_start);
}
int32_t InstrumentMemory::getSustainLoopEnd(uint8_t n) const { return rel(m_sound_ast[n], m_sound_ast[n].sustain_loop_end); }
int32_t InstrumentMemory::getReleaseLoopStart(uint8_t n) const
{
    return rel(m_sound_ast[n], m_sound_ast[n].release_loop_start);
}
int32_t InstrumentMemory::getReleaseLoopEnd(uint8_t n) const { return rel(m_sound_ast[n], m_sound_ast[n].release_loop_end); }

// Gives 0 for an index past the sounds or for a length of 0 or less, and clamps any longer length
// to kSlotWords.
uint32_t InstrumentMemory::sampleExtentWords(uint8_t sound) const
{
    if (sound >= kSoundCount)
        return 0;
    const int32_t length = getSampleLength(sound);
    return length <= 0 ? 0 : std::min<uint32_t>(uint32_t(length), kSlotWords);
}

// The memory image itself: construction, clearing, the record codec, sound names, relative
// addresses, the laying out of the banks and the storing of an imported sample. The data file
// and the WAV export are in DataFile.cpp; the protocol and the transfers in their own files.

#include "instrument/InstrumentMemory.h"

#include "app/Log.h"
#include "instrument/MemoryImageOps.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The pages of slot words that operator new mapped as silence, for the constructor of the image
// it has just made.
struct SilentPages {
    const void* image = nullptr;
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
};
thread_local SilentPages t_silentPages;

constexpr size_t kSilenceFileBytes = 256 * 1024; // mapped again and again over the slots

std::array<uint16_t, 4096> silentBlock()
{
    std::array<uint16_t, 4096> block;
    block.fill(kSilence);
    return block;
}

size_t pageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

uint8_t* pageUp(uint8_t* at, size_t page)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(at) + page - 1) / page * page);
}

uint8_t* pageDown(uint8_t* at, size_t page)
{
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(at) / page * page);
}

// Maps a file of silent words privately over the whole pages [begin, end). Every page boundary
// falls between two words, so every page of the file is a page of silence wherever it lies.
bool mapSilence(uint8_t* begin, uint8_t* end, size_t page)
{
    if (kSilenceFileBytes % page != 0)
        return false;
    const int fd = memfd_create("vestrik-silence", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    static const std::array<uint16_t, 4096> block = silentBlock();
    bool ok = true;
    for (size_t at = 0; ok && at < kSilenceFileBytes; at += sizeof block)
        ok = pwrite(fd, block.data(), sizeof block, off_t(at)) == ssize_t(sizeof block);
    for (uint8_t* at = begin; ok && at < end; at += kSilenceFileBytes) {
        const size_t length = std::min(kSilenceFileBytes, size_t(end - at));
        ok = mmap(at, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) != MAP_FAILED;
    }
    close(fd); // the mappings keep the file
    return ok;
}

} // namespace

void* InstrumentMemory::operator new(std::size_t size)
{
    const size_t page = pageBytes();
    void* image
        = mmap(nullptr, (size + page - 1) / page * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (image == MAP_FAILED)
        throw std::bad_alloc();
    // Where the slot words will lie; the constructor checks it against where they do lie.
    uint8_t* words = static_cast<uint8_t*>(image) + offsetof(MemoryImage, m_sample_au16);
    uint8_t* begin = pageUp(words, page);
    uint8_t* end = pageDown(words + sizeof(MemoryImage::m_sample_au16), page);
    t_silentPages = {};
    if (begin < end && mapSilence(begin, end, page))
        t_silentPages = { image, begin, end };
    return image;
}

void InstrumentMemory::operator delete(void* image, std::size_t size) noexcept
{
    const size_t page = pageBytes();
    munmap(image, (size + page - 1) / page * page);
}

InstrumentMemory::InstrumentMemory(MidiInterface* midi, TransferUi* ui, Clock* clock)
    : m_midi_p(midi)
    , m_ui_p(ui)
    , m_clock_p(clock ? clock : &systemClock())
    , m_select_first_u8(1)
    , m_stereo_partner_u8(0)
    , m_packet_u8(0)
    , m_pending_u8(0)
    , m_words_received_u32(0)
    , m_mode_u32(ModeIdle)
    , m_started_mode_u32(ModeIdle)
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
    , m_frame_type_u32(INVALID)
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
    m_packet_gap_timer.setClock(m_clock_p);
    std::memset(m_options_au8, 0, sizeof m_options_au8);
    const SilentPages silent = t_silentPages;
    t_silentPages = {};
    uint8_t* words = reinterpret_cast<uint8_t*>(m_sample_au16);
    uint8_t* wordsEnd = words + sizeof m_sample_au16;
    if (silent.image != this || silent.begin < words || silent.end > wordsEnd) {
        clearMemory(); // also empties the 16 names
        return;
    }
    // As clearMemory, writing only the slot words outside the pages that are silence already.
    clearImage(*this, false);
    std::fill(reinterpret_cast<uint16_t*>(words), reinterpret_cast<uint16_t*>(silent.begin), kSilence);
    std::fill(reinterpret_cast<uint16_t*>(silent.end), reinterpret_cast<uint16_t*>(wordsEnd), kSilence);
}

// The progress dialog belongs to the GUI, which builds it from the posted requests.
InstrumentMemory::~InstrumentMemory() = default;

void InstrumentMemory::clearMemory()
{
    m_mode_u32 = ModeIdle;
    m_step_u16 = 0;
    m_item_u8 = 0;
    clearImage(*this);
}

void InstrumentMemory::clearSound(uint8_t sound)
{
    if (sound >= kSoundCount)
        return;
    std::memset(m_sound_name_au8[sound], 0, kNameBytes);
    SoundParams& s = m_sound_ast[sound];
    for (int k = 0; k < 8; ++k)
        s.transposeMap(k) = NotInMap;
    set24(s.begin_addr, 0);
    set24(s.start_point, 0);
    set24(s.end_point, 0);
    set24(s.sustain_loop_start, 1);
    set24(s.sustain_loop_end, 2);
    set24(s.release_loop_start, 1);
    set24(s.release_loop_end, 3);
    set24(s.finish_addr, 0x3FF);
    s.sample_status = 0;
    encodeParameters();
    remapMemory();
}

void InstrumentMemory::encodeParameters() { encodeImage(*this); }

void InstrumentMemory::decodeParameters() { decodeImage(*this); }

void InstrumentMemory::setSoundName(const char* name, uint8_t sound)
{
    if (sound >= kSoundCount)
        return;
    // Through a copy, so that a name taken from a name slot (even this one) survives the clearing.
    char copy[kNameBytes] = {};
    if (name)
        std::memcpy(copy, name, strnlen(name, kNameBytes - 1)); // never reads past the limit
    std::memcpy(m_sound_name_au8[sound], copy, kNameBytes);
}

int32_t InstrumentMemory::getSampleLength(uint8_t sound) const
{
    return sound < kSoundCount ? relativeToBegin(m_sound_ast[sound], m_sound_ast[sound].finish_addr) : 0;
}

int32_t InstrumentMemory::getStartPoint(uint8_t sound) const
{
    return sound < kSoundCount ? relativeToBegin(m_sound_ast[sound], m_sound_ast[sound].start_point) : 0;
}

int32_t InstrumentMemory::getEndPoint(uint8_t sound) const
{
    return sound < kSoundCount ? relativeToBegin(m_sound_ast[sound], m_sound_ast[sound].end_point) : 0;
}

int32_t InstrumentMemory::getSustainLoopStart(uint8_t sound) const
{
    return sound < kSoundCount ? relativeToBegin(m_sound_ast[sound], m_sound_ast[sound].sustain_loop_start) : 0;
}

int32_t InstrumentMemory::getSustainLoopEnd(uint8_t sound) const
{
    return sound < kSoundCount ? relativeToBegin(m_sound_ast[sound], m_sound_ast[sound].sustain_loop_end) : 0;
}

int32_t InstrumentMemory::getReleaseLoopStart(uint8_t sound) const
{
    return sound < kSoundCount ? relativeToBegin(m_sound_ast[sound], m_sound_ast[sound].release_loop_start) : 0;
}

int32_t InstrumentMemory::getReleaseLoopEnd(uint8_t sound) const
{
    return sound < kSoundCount ? relativeToBegin(m_sound_ast[sound], m_sound_ast[sound].release_loop_end) : 0;
}

uint32_t InstrumentMemory::sampleExtentWords(uint8_t sound) const
{
    return sound < kSoundCount ? sampleExtentOf(m_sound_ast[sound]) : 0;
}

void InstrumentMemory::remapMemory()
{
    logMessage("remapMemory()");
    decodeParameters();
    layoutBanks(*this, m_extended_memory_u8 == 1);
    encodeParameters();
}

void InstrumentMemory::importSample(uint8_t slot, const uint16_t* words, uint32_t count, uint32_t rateHz)
{
    if (slot >= kSoundCount)
        return;
    count = std::min<uint32_t>(count, m_extended_memory_u8 == 1 ? 0x40000 : 0x20000);
    if (!words)
        count = 0;
    // The words first and then the silence after them: the same result as filling first, and
    // still right when the words come from this very slot.
    uint16_t* target = m_sample_au16[slot];
    if (count)
        std::memmove(target, words, count * sizeof(uint16_t));
    std::fill(target + count, target + kSlotWords, kSilence);

    SoundParams& s = m_sound_ast[slot];
    s.sample_rate = rateHz == 15625 ? Rate15625 : rateHz == 31250 ? Rate31250 : Rate41667;
    const uint32_t finish = blockEnd(count);
    set24(s.begin_addr, 0);
    set24(s.start_point, 0);
    set24(s.sustain_loop_start, 0);
    set24(s.release_loop_start, 0);
    set24(s.end_point, count);
    set24(s.finish_addr, finish);
    set24(s.sustain_loop_end, finish);
    set24(s.release_loop_end, finish);
    s.sample_status = SamplePresent | Sampled;
    encodeParameters();
    remapMemory();
}

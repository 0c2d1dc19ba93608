/*
 * Carries out the sound page's edits on the memory image, each under the image lock it takes
 * itself: key mapping and high key writes, parameter copies, full sound copies, purge and delete.
 * The key edits write single record bytes, mirrored into the stereo partner when stereo mode is
 * on, and then re-encode the parameters. Edits that move sample words also call remapMemory after
 * encoding. The key and copy edits return a SoundEdit asking for every view to be refreshed and
 * naming what to send; purge and delete return nothing.
 */
#include "sound/SoundPageEdits.h"

#include "instrument/MemoryImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// These are byte counts into the record's byte view, so they hold only while SoundParams keeps its
// field order; the two offsetof values follow the layout by themselves.
constexpr size_t kSynthBytes = 20; // envelopes, filter and velocity: record bytes 0..19
constexpr size_t kVelocityStart = offsetof(SoundParams, velocity_start_point);
constexpr size_t kFullCopyBytes = offsetof(SoundParams, transpose_map1); // bytes 0..47
constexpr int kPurgeSilentTail = 4;

bool validSound(uint8_t sound) { return sound < kSoundCount; }

bool mapMode(uint32_t mode) { return mode >= 1 && mode <= kEditMapSlots; }

// Writes one record byte of the sound and, in stereo mode, the same value into its partner.
void writeWithPartner(InstrumentMemory& memory, uint8_t sound, size_t offset, uint8_t value)
{
    memory.m_sound_ast[sound].bytes()[offset] = value;
    if (stereoMode(memory))
        memory.m_sound_ast[stereoPartner(sound)].bytes()[offset] = value;
}

// Holds an address to 0..kSlotWords inclusive, so a purge never reads outside the slot, however
// the record's points lie.
int64_t clampToSlot(int64_t v) { return std::clamp<int64_t>(v, 0, kSlotWords); }

// Key edits and copies refresh every view.
SoundEdit allViews(EditSend send)
{
    SoundEdit edit;
    edit.written = true;
    edit.refresh = EditRefresh::AllViews;
    edit.send = send;
    return edit;
}

} // namespace

bool hasSampleData(const SoundParams& sound)
{
    return sound.sample_status != 0 && get24(sound.finish_addr) != get24(sound.begin_addr);
}

uint32_t previewRateHz(uint8_t rateCode)
{
    return rateCode == Rate15625 ? 15625 : rateCode == Rate31250 ? 31250 : 41667;
}

int highKeySpan(uint8_t rateCode) { return rateCode == Rate15625 ? 24 : rateCode == Rate31250 ? 12 : 7; }

SoundEdit setKeyMapping(InstrumentMemory& memory, uint8_t sound, uint32_t mode, uint8_t key)
{
    if (!validSound(sound))
        return {};
    ImageLock lock(memory);
    const SoundParams& record = memory.m_sound_ast[sound];
    if (mode == kEditRootKey) {
        writeWithPartner(memory, sound, offsetof(SoundParams, root_key), key);
    } else if (mapMode(mode)) {
        const int slot = int(mode) - 1;
        // Wraps mod 256: root 60 with key 64 gives 4, with key 50 gives 246.
        const uint8_t transpose = uint8_t(key - record.root_key);
        // A second click where the transposed root already sits takes the sound out of the map.
        const uint8_t value = record.transposeMap(slot) == transpose ? NotInMap : transpose;
        writeWithPartner(memory, sound, offsetof(SoundParams, transpose_map1) + slot, value);
    }
    // Encoded even when the mode wrote nothing, so every key edit ends the same way.
    memory.encodeParameters();
    return allViews(EditSend::Sound);
}

SoundEdit setHiKey(InstrumentMemory& memory, uint8_t sound, uint32_t mode, uint8_t key)
{
    if (!validSound(sound))
        return {};
    ImageLock lock(memory);
    const SoundParams& record = memory.m_sound_ast[sound];
    if (mapMode(mode)) {
        const int slot = int(mode) - 1;
        const uint8_t transpose = record.transposeMap(slot);
        // The low key wraps mod 256 too: root 60 with transpose 4 gives 64, with transpose 246
        // gives 50.
        const int low = transpose == NotInMap ? record.root_key : uint8_t(record.root_key + transpose);
        // Example: low 64 at Rate15625 gives limit 88, so a right click on key 90 stores 88 and on
        // key 40 stores 40.
        const int limit = low + highKeySpan(record.sample_rate);
        // Compared as integers; only the stored value wraps. No lower limit.
        const uint8_t value = int(key) > limit ? uint8_t(limit) : key;
        writeWithPartner(memory, sound, offsetof(SoundParams, hi_key_map1) + slot, value);
    }
    memory.encodeParameters();
    return allViews(EditSend::Sound);
}

SoundEdit copyParametersToAll(InstrumentMemory& memory, uint8_t sound)
{
    if (!validSound(sound))
        return {};
    ImageLock lock(memory);
    copyParametersToAllSounds(memory, sound);
    return allViews(EditSend::AllSoundParameters);
}

SoundEdit copySound(InstrumentMemory& memory, uint8_t from, uint8_t to, bool parametersOnly)
{
    if (!validSound(from) || !validSound(to))
        return {};
    ImageLock lock(memory);
    const SoundParams& source = memory.m_sound_ast[from];
    SoundParams& target = memory.m_sound_ast[to];
    if (parametersOnly) {
        std::memcpy(target.bytes(), source.bytes(), kSynthBytes);
        target.bytes()[kVelocityStart] = source.bytes()[kVelocityStart];
        memory.encodeParameters();
        return allViews(EditSend::Sound);
    }
    // Onto itself every step below copies a value onto itself, and the layout would only move a
    // sample whose addresses came from elsewhere: the copy leaves the image as it is.
    if (from == to)
        return allViews(EditSend::None);
    std::memcpy(target.bytes(), source.bytes(), kFullCopyBytes);
    target.sample_rate = source.sample_rate;
    memory.encodeParameters();
    // The record is encoded and decoded again before the source's sample extent is taken and its
    // words are moved.
    memory.decodeParameters();
    const uint32_t words = memory.sampleExtentWords(from);
    // memmove rather than memcpy, so the copy holds even where the two ranges overlap.
    std::memmove(memory.m_sample_au16[to], memory.m_sample_au16[from], words * sizeof(uint16_t));
    memory.setSoundName(memory.m_sound_name_au8[from], to);
    memory.remapMemory();
    return allViews(EditSend::None);
}

namespace {

// purgeSample with the image lock held.
void purgeLocked(InstrumentMemory& memory, uint8_t sound)
{
    SoundParams& record = memory.m_sound_ast[sound];
    if (!hasSampleData(record))
        return;
    // Both points are held inside the slot before the length is taken; when end does not lie after
    // start, the purge changes nothing.
    const int64_t start = clampToSlot(memory.getStartPoint(sound));
    const int64_t end = clampToSlot(memory.getEndPoint(sound));
    const int64_t n = end - start;
    if (n <= 0)
        return;
    // Read before the record is rewritten, because each loop point is moved by the old start point
    // afterwards.
    const int64_t loops[4] = { memory.getSustainLoopStart(sound), memory.getSustainLoopEnd(sound),
        memory.getReleaseLoopStart(sound), memory.getReleaseLoopEnd(sound) };

    uint16_t* slot = memory.m_sample_au16[sound];
    // The region is set aside first, because the whole slot is filled with silence before the kept
    // words return to its beginning.
    std::vector<uint16_t> kept(slot + start, slot + start + n);
    std::fill(slot, slot + kSlotWords, kSilence);
    // Example: n = 100 copies 96 words, leaving words 96..99 silent; n = 3 copies none.
    const int64_t copied = std::max<int64_t>(n - kPurgeSilentTail, 0);
    std::copy(kept.begin(), kept.begin() + copied, slot);

    // Centres a word on 2048 through a 16-bit wrap: 2048 gives 0, 3048 gives 1000, 1048 gives
    // -1000.
    auto centred = [](uint16_t word) { return int16_t(uint16_t(word - 2048)); };
    int lo = 0;
    int hi = 0;
    for (int64_t i = 0; i < copied; ++i) {
        lo = std::min<int>(lo, centred(slot[i]));
        hi = std::max<int>(hi, centred(slot[i]));
    }
    // Taken over the copied words only. Because lo and hi start at 0, a silent region gives peak 0
    // and is left unscaled.
    const int peak = std::max(hi, -lo);
    if (peak != 0) {
        // Example: peak 1000 gives scale 2.0475. Then 3048 becomes 2047 + 2048 = 4095, and 1048
        // becomes -2047 + 2048 = 1, truncated toward zero. The loop below scales all n words, the
        // silent tail included.
        const float scale = float(2047.5 / peak);
        for (int64_t i = 0; i < n; ++i)
            slot[i] = uint16_t(int(std::trunc(double(centred(slot[i])) * double(scale))) + 2048);
    }

    // The kept region now starts at word 0: begin and start become 0, end becomes n, and finish
    // comes from blockEnd(n). Each loop point moves down by the old start point.
    set24(record.begin_addr, 0);
    set24(record.start_point, 0);
    set24(record.end_point, uint32_t(n));
    set24(record.finish_addr, blockEnd(uint32_t(n)));
    set24(record.sustain_loop_start, uint32_t(loops[0] - start));
    set24(record.sustain_loop_end, uint32_t(loops[1] - start));
    set24(record.release_loop_start, uint32_t(loops[2] - start));
    set24(record.release_loop_end, uint32_t(loops[3] - start));
    memory.encodeParameters();
    memory.remapMemory();
}

} // namespace

void purgeSample(InstrumentMemory& memory, uint8_t sound)
{
    if (!validSound(sound))
        return;
    ImageLock lock(memory);
    purgeLocked(memory, sound);
}

void purgeSampleAndPartner(InstrumentMemory& memory, uint8_t sound)
{
    if (!validSound(sound))
        return;
    ImageLock lock(memory);
    purgeLocked(memory, sound);
    if (stereoMode(memory))
        purgeLocked(memory, uint8_t(stereoPartner(sound)));
}

void deleteSample(InstrumentMemory& memory, uint8_t sound)
{
    if (!validSound(sound))
        return;
    ImageLock lock(memory);
    const bool stereo = stereoMode(memory);
    // The partner is visited only in stereo mode; otherwise the loop stops after the first sound.
    for (uint8_t t : { sound, uint8_t(stereoPartner(sound)) }) {
        memory.setSoundName("", t);
        memory.clearSound(t);
        if (!stereo)
            break;
    }
}

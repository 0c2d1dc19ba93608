/*
 * Answers the questions the Samples page asks of the memory image, without touching any window:
 * whether a slot holds a sample, its rate, how full each bank is, and whether a send is blocked.
 * It also builds export file names and the data a slot's preview plays. In stereo mode, preview
 * and delete act on a pair: slot k of Bank A together with slot k + kSlotsPerBank. Most functions
 * only read a MemoryImage, and the caller holds the lock. The two that change names or sounds take
 * ImageLock themselves.
 */
#include "samples/SamplesRules.h"

#include "instrument/MemoryImageOps.h"

#include <cstdio>
#include <cstring>

bool stereoModeOn(const MemoryImage& image) { return image.m_options_au8[0] == 1; }

bool slotHoldsSample(const SoundParams& sound)
{
    return sound.sample_status != 0 && get24(sound.finish_addr) != get24(sound.begin_addr);
}

// Only the two named codes map to their own rate; every other code gives 41667.
uint32_t rateHzOfCode(uint8_t code) { return code == Rate15625 ? 15625 : code == Rate31250 ? 31250 : 41667; }

std::string rateText(const SoundParams& sound)
{
    if (!slotHoldsSample(sound))
        return std::string();
    return sound.sample_rate == Rate15625 ? "15.625kHz" : sound.sample_rate == Rate31250 ? "31.250kHz" : "41.667kHz";
}

std::string nameForBox(const char* name, size_t bytes)
{
    if (!name)
        return std::string();
    return std::string(name, strnlen(name, std::min(bytes, kNameBoxChars)));
}

BankFill bankFill(const MemoryImage& image, int bank, bool extendedMemory)
{
    BankFill fill;
    // Bank 1 covers slots 8 to 15.
    for (int n = bank * kSlotsPerBank; n < (bank + 1) * kSlotsPerBank; ++n) {
        const SoundParams& sound = image.m_sound_ast[n];
        if (sound.sample_status == 0)
            continue;
        const uint32_t begin = get24(sound.begin_addr), finish = get24(sound.finish_addr);
        if (finish > begin)
            fill.sum += finish - begin;
    }
    const uint64_t d = extendedMemory ? 0x3FFFF : 0x1FFFF;
    // The division rounds down, so a sum just past D still gives 100 and no overflow. For example,
    // 0x20000 * 100 / 0x1FFFF is 100.
    fill.percent = fill.sum * 100 / d;
    fill.gauge = fill.percent > 100 ? 100 : int(fill.percent);
    fill.overflow = fill.percent > 100;
    return fill;
}

SendRule sendRule(bool busy, bool overflowA, bool overflowB)
{
    SendRule rule;
    rule.apply = !busy;
    rule.blocked = overflowA || overflowB;
    return rule;
}

std::string exportPath(const std::string& chosen)
{
    return chosen.find(".wav") == std::string::npos ? chosen + ".wav" : chosen;
}

std::string saveAllBase(const std::string& chosen)
{
    const size_t slash = chosen.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The search starts after the last slash, so ".wav" in a directory name is ignored. For
    // example, "/x.wav/song.wav" gives "/x.wav/song".
    const size_t wav = chosen.find(".wav", nameStart);
    return wav == std::string::npos ? chosen : chosen.substr(0, wav);
}

std::string saveAllFileName(const std::string& base, int slot)
{
    char number[32];
    // Slot 0 becomes "_01.wav" and slot 15 becomes "_16.wav".
    std::snprintf(number, sizeof number, "_%.2d.wav", slot + 1);
    return base + number;
}

SlotPreview slotPreview(const MemoryImage& image, uint8_t k)
{
    SlotPreview preview;
    if (k >= kSoundCount || !slotHoldsSample(image.m_sound_ast[k]))
        return preview;
    const SoundParams& sound = image.m_sound_ast[k];
    preview.rateHz = rateHzOfCode(sound.sample_rate);
    preview.count = sampleExtentOf(sound);
    if (stereoModeOn(image)) {
        // For example, k = 11 gives bankA = 3: left is slot 3 and right is slot 11, while count
        // and rate come from slot 11.
        const int bankA = k < kSlotsPerBank ? k : k - kSlotsPerBank;
        preview.stereo = true;
        preview.left = image.m_sample_au16[bankA];
        preview.right = image.m_sample_au16[bankA + kSlotsPerBank];
    } else {
        preview.left = image.m_sample_au16[k];
    }
    return preview;
}

std::vector<uint8_t> slotsToDelete(const MemoryImage& image, uint8_t k)
{
    if (k >= kSoundCount)
        return {};
    if (!stereoModeOn(image))
        return { k };
    const uint8_t bankA = k < kSlotsPerBank ? k : uint8_t(k - kSlotsPerBank);
    return { bankA, uint8_t(bankA + kSlotsPerBank) };
}

void deleteSlotSamples(InstrumentMemory& memory, uint8_t k)
{
    // The lock is taken before slotsToDelete reads the stereo flag, so the flag and both clears
    // see one state of the image.
    ImageLock lock(memory);
    for (uint8_t sound : slotsToDelete(memory, k)) {
        memory.setSoundName("", sound);
        memory.clearSound(sound);
    }
}

void storeSlotName(InstrumentMemory& memory, uint8_t k, const std::string& name)
{
    if (k >= kSoundCount)
        return;
    ImageLock lock(memory);
    memory.setSoundName(name.c_str(), k);
}

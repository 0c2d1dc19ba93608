#pragma once
// The rules of the " Samples " page without its window: what each row shows, the fill of the two
// banks, when the whole-memory send is blocked, the names of exported files, the preview of a
// slot, and the row operations that change the memory image.
//
// Threads: GUI thread. Functions taking a MemoryImage read it and expect the caller to hold the
// image lock; functions taking an InstrumentMemory take the lock themselves.

#include "instrument/InstrumentMemory.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSlotsPerBank = 8;
// Longest name a name box takes (typing stops there; longer names are cut for the box).
constexpr size_t kNameBoxChars = 15;

bool stereoModeOn(const MemoryImage& image);
// A slot holds a sample when its status is not 0 and its finish differs from its begin.
bool slotHoldsSample(const SoundParams& sound);
// Rate of a rate code in Hz: 255 -> 15625, 0 -> 31250, every other code -> 41667.
uint32_t rateHzOfCode(uint8_t code);
// "15.625kHz", "31.250kHz" or "41.667kHz" for a slot that holds a sample, else "".
std::string rateText(const SoundParams& sound);
// The name as the name box shows it: up to the first zero byte, cut to 15 bytes.
std::string nameForBox(const char* name, size_t bytes = kNameBytes);

struct BankFill {
    uint64_t sum = 0; // words of the bank's samples
    uint64_t percent = 0; // sum * 100 / D, rounded down (may exceed 100)
    int gauge = 0; // percent, at most 100
    bool overflow = false; // percent above 100
};
// Bank 0 is sounds 1-8, bank 1 sounds 9-16. D is 0x1FFFF, or 0x3FFFF with extended memory. A
// sound with status 0, or whose finish lies below its begin, adds nothing.
BankFill bankFill(const MemoryImage& image, int bank, bool extendedMemory);

// Whether the page sets the "&Transfer to Vestrik" item and the send-blocked flag, and to what.
struct SendRule {
    bool apply = false; // false while a transfer runs: both are left alone
    bool blocked = false; // true: item disabled, flag 1
};
SendRule sendRule(bool busy, bool overflowA, bool overflowB);

// Export: ".wav" is appended when the path holds it nowhere (case-sensitive).
std::string exportPath(const std::string& chosen);
// Save all: the chosen path up to its first ".wav" in the file-name component (the whole path
// when there is none), and the numbered file of slot 0..15: base_01.wav .. base_16.wav.
std::string saveAllBase(const std::string& chosen);
std::string saveAllFileName(const std::string& base, int slot);

// What Play hands the player for slot k: the slot, or in stereo mode its pair (Bank A left),
// count and rate from slot k. count is 0 when the slot holds no sample; it never exceeds a slot.
struct SlotPreview {
    bool stereo = false;
    const uint16_t* left = nullptr;
    const uint16_t* right = nullptr;
    uint32_t count = 0;
    uint32_t rateHz = 0;
};
SlotPreview slotPreview(const MemoryImage& image, uint8_t k);

// The sounds Delete clears for slot k, in order: the pair (Bank A first) in stereo mode, else k.
std::vector<uint8_t> slotsToDelete(const MemoryImage& image, uint8_t k);
// Delete: empties the name and clears each of those sounds.
void deleteSlotSamples(InstrumentMemory& memory, uint8_t k);
// The name box's text becomes sound k's name (at most 254 bytes kept).
void storeSlotName(InstrumentMemory& memory, uint8_t k, const std::string& name);

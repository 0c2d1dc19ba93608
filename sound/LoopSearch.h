#pragma once
// The loop editor's zero-crossing and turning-point searches as pure functions of one slot's words.
// Indices are word indices relative to the sample's begin_addr (slot index). Every word is read
// through SlotReader: an index outside the slot is absent, and a test that would need an absent
// word counts as not met, so no search reads outside the slot whatever bounds a damaged record
// gives it. Each search is one linear walk at most.
//
// Threads: any (pure). The caller holds the image lock while the words may change.

#include "instrument/Records.h"

#include <cstdint>

// Words of one sample slot with a bounds check (12-bit offset binary, 2048 = the zero line).
class SlotReader {
public:
    SlotReader() = default;
    explicit SlotReader(const uint16_t* words, int32_t count = int32_t(kSlotWords))
        : m_words(words)
        , m_count(words ? count : 0)
    {
    }
    // False for an index outside 0..count-1.
    bool read(int32_t i, int32_t& word) const
    {
        if (i < 0 || i >= m_count)
            return false;
        word = m_words[i];
        return true;
    }
    int32_t count() const { return m_count; }

private:
    const uint16_t* m_words = nullptr;
    int32_t m_count = 0;
};

namespace loopsearch {

// s[i - 1], s[i] not both below and not both above 2048 (a word of 2048 always crosses).
bool crossingAt(const SlotReader& s, int32_t i);
// Slope sign at i: positive when s[i] + s[i + 3] > 4096. A level sum, not a difference, on
// purpose: the loop-end searches match loop starts by this sign, and loop points found with it
// must stay where they were found. False also when a word is absent.
bool slopePositive(const SlotReader& s, int32_t i);
// i matches the loop start ls: both slope signs can be read and are equal.
bool slopeMatches(const SlotReader& s, int32_t i, int32_t ls);
// Turning point: p = s[i - 1], c = s[i], n = s[i + 1]; (p < c and n <= c) or p = c or
// (p > c and n >= c).
bool turningAt(const SlotReader& s, int32_t i);
// Word i within 9 of the zero line (2039..2057): where the start snaps to.
bool nearSilence(const SlotReader& s, int32_t i);

// Forward crossing from v: the first word after a sign change, at least v + 1; stops at `bound`.
int32_t forwardCrossing(const SlotReader& s, int32_t v, int32_t bound);
// Backward crossing: tests from index `from` down, stops at `floor`.
int32_t backwardCrossing(const SlotReader& s, int32_t from, int32_t floor);
// Forward loop end from v: the last word before a sign change (at least v + 1), not past
// length - 1. With `intelligent` the crossing must also match the slope at loop start ls.
int32_t forwardLoopEnd(const SlotReader& s, int32_t v, int32_t length, bool intelligent, int32_t ls);
// Backward loop end from v down to the floor ls + 1; the last word before the change.
int32_t backwardLoopEnd(const SlotReader& s, int32_t v, int32_t ls, bool intelligent);
// Release loop start forward with back-and-forth play: the next turning point, not past `bound`.
// A first step of +1 counts as falling.
int32_t forwardTurn(const SlotReader& s, int32_t v, int32_t bound);
// The same backward from v - 1, down to 1; it stops one word short of the turning point.
int32_t backwardTurn(const SlotReader& s, int32_t v);
// Release loop end forward with back-and-forth: the first turning point at least 20 steps on from
// v + 2, not past length - 1.
int32_t forwardTurningEnd(const SlotReader& s, int32_t v, int32_t length);
// The same backward from v - 1, down to the floor rs + 1.
int32_t backwardTurningEnd(const SlotReader& s, int32_t v, int32_t rs);

} // namespace loopsearch

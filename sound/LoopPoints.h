#pragma once
// The loop editor's six sample addresses without their window: for each of start, end, sustain
// loop start and end, release loop start and end the spin's value, its lower and upper bound and
// the value remembered from its last handled change; the six spin handlers, the jump and step
// buttons with their searches, the nine ordering rules and the write step. The page's spins only
// mirror the model: after every operation the page gives each spin spinRange() and then value().
//
// Values are word indices relative to the sample's begin_addr. A spin holds its value inside its
// bounds as min(max(v, lower), upper), so contradictory bounds give the upper bound.
//
// An operation returns whether it wrote (the ordering ran with events enabled). When it did, the
// record gets the six values (writeLoopAddresses), the view its markers, a looped preview restarts
// and the sound is sent, in that order; then the page refreshes its other controls. runLoopEdit
// does the model step and the record write under the image lock in one call.
//
// Threads: GUI thread only. Operations that read sample words take a LoopContext built while the
// image lock is held.

#include "sound/LoopSearch.h"
#include "sound/SoundEdits.h"

#include <array>
#include <cstdint>
#include <functional>

struct WaveView;

// The six addresses, in the order of the remembered values and of the view's markers.
enum class LoopPoint : uint8_t { Start, End, SustainStart, SustainEnd, ReleaseStart, ReleaseEnd };
constexpr int kLoopPointCount = 6;
using LoopValues = std::array<int32_t, kLoopPointCount>;

enum class SearchDirection : uint8_t { Backward, Forward };

// What the model loads from a record.
struct LoopRecord {
    int32_t length = 0; // finish_addr - begin_addr, 0 without a sample; may be negative or too long
    LoopValues values {}; // relative to begin_addr, 0 without a sample
};
inline bool operator==(const LoopRecord& a, const LoopRecord& b)
{
    return a.length == b.length && a.values == b.values;
}
inline bool operator!=(const LoopRecord& a, const LoopRecord& b) { return !(a == b); }
LoopRecord loopRecordOf(const SoundParams& sound);

// What the searches need besides the spins.
struct LoopContext {
    SlotReader words; // the current sound's slot
    bool backForward = false; // release loop plays back and forth: status bit 0x04 of the record
    bool intelligent = false; // "Intelligent Loop Points": loop ends match the slope at their start
};
// The context of sound `sound`; call with the image lock held and use it inside the lock.
LoopContext loopContextOf(const MemoryImage& image, uint8_t sound, bool intelligent);

struct LoopOutcome {
    bool written = false; // the ordering ran with events enabled: record, markers, preview and send follow
};

struct SpinRange {
    int32_t min;
    int32_t max;
};

class LoopPointModel {
public:
    static constexpr int32_t kLoopUpper = 0x40000; // upper bound of the loop spins, words
    static constexpr int32_t kJump = 2000; // "<<" and ">>" move this far before they search
    // Highest length the start and end spins and the searches use: the last index of a slot.
    static constexpr int32_t kMaxLength = int32_t(kSlotWords) - 1;

    LoopPointModel();

    // Loads a sound (setSound) or its reloaded addresses (updateLoopPoints): the bounds are
    // rebuilt as for a new sound (start and end up to the usable length, the loop spins up to
    // kLoopUpper; end above start, each loop end above its start), the values loaded and held in
    // those bounds, and the remembered values set to them. Writes nothing.
    void load(const LoopRecord& record);
    // The usable length changed without a reload (the page's refresh): the start and end spins'
    // upper bound follows it.
    void setLength(int32_t length);

    // While false (the page or its owner reloading controls), handlers still correct their spin
    // but write nothing.
    void setEventsEnabled(bool enabled) { m_events_enabled = enabled; }
    bool eventsEnabled() const { return m_events_enabled; }

    // A spin reported a change to `value` (arrows, keys, wheel, typed text on Enter or focus loss).
    LoopOutcome spinChanged(LoopPoint point, int32_t value, const LoopContext& context);
    // "<" and ">": the row's search.
    LoopOutcome search(LoopPoint point, SearchDirection direction, const LoopContext& context);
    // "<<" and ">>": the value moves kJump words (held in its bounds, never below 0), then the search.
    LoopOutcome jump(LoopPoint point, SearchDirection direction, const LoopContext& context);

    int32_t value(LoopPoint point) const { return spin(point).value; }
    int32_t lower(LoopPoint point) const { return spin(point).lower; }
    int32_t upper(LoopPoint point) const { return spin(point).upper; }
    int32_t remembered(LoopPoint point) const { return spin(point).remembered; }
    // The range to hand the spin control: [min(lower, upper), upper], never inverted.
    SpinRange spinRange(LoopPoint point) const;
    LoopValues values() const;
    // Length as the record gives it ("Sample Size"), and as the spins, searches and view use it:
    // clamped to 0..kMaxLength.
    int32_t length() const { return m_length; }
    int32_t effectiveLength() const { return m_effective_length; }
    // S < SS < SE < E, S < RS < RE < E and SE < RE.
    bool orderHolds() const;

private:
    struct Spin {
        int32_t value = 0;
        int32_t lower = 0;
        int32_t upper = 10;
        int32_t remembered = 0;
        void set(int32_t v);
        void setLower(int32_t l);
        void setUpper(int32_t u);
    };

    Spin& spin(LoopPoint point) { return m_spins[size_t(point)]; }
    const Spin& spin(LoopPoint point) const { return m_spins[size_t(point)]; }
    int32_t v(LoopPoint point) const { return spin(point).value; }
    void set(LoopPoint point, int32_t value) { spin(point).set(value); }

    void snapStart(const LoopContext& context);
    int32_t searchResult(LoopPoint point, SearchDirection direction, const LoopContext& context) const;
    void searchOrderRule(LoopPoint point);
    LoopOutcome applyAddressChanges();
    void orderingPass();
    void repairOrder();

    std::array<Spin, kLoopPointCount> m_spins;
    int32_t m_length = 0;
    int32_t m_effective_length = 0;
    bool m_events_enabled = true;
    bool m_sustain_end_capped = false; // the release end handler narrowed the sustain end's upper bound
};

// The write step: every address field of `sound` = begin_addr + value (mod 2^24); in stereo mode
// the partner's = the partner's own begin_addr + value. Then the raw areas are re-encoded. Caller
// holds the image lock.
void writeLoopAddresses(MemoryImage& image, uint8_t sound, const LoopValues& values);

// One loop-editor address operation under the image lock: builds the context of `sound`, runs
// `operation` on the model and, when it wrote, writes the record. The result names the send and
// the preview restart (before the send) when written. Releases the lock before it returns.
SoundEdit runLoopEdit(InstrumentMemory& memory, uint8_t sound, LoopPointModel& model, bool intelligent,
    const std::function<LoopOutcome(LoopPointModel&, const LoopContext&)>& operation);

// The view's markers from the model (S, E, SS, SE, RS, RE), its length (the usable length) and
// the two loop-on flags from the status bits.
void setLoopMarkers(WaveView& view, const LoopPointModel& model, uint8_t sampleStatus);

/*
 * Holds the loop editor's six addresses as spins, each with bounds and the value remembered from
 * its last handled change. Records are converted to values relative to begin_addr (loopRecordOf),
 * and the values are written back as 24-bit absolute addresses (writeLoopAddresses). Spin
 * handlers, searches and jumps move one value, apply that point's pair rule, and then call
 * applyAddressChanges. That step runs the ordering passes and, when needed, repairOrder, but only
 * while events are enabled, and it reports whether anything should be written. runLoopEdit runs
 * one such operation and the record write under the image lock, and setLoopMarkers copies the
 * result to the view.
 */
#include "sound/LoopPoints.h"

#include "instrument/MemoryImageOps.h"
#include "widgets/WaveView.h"

#include <algorithm>

namespace {

using P = LoopPoint;

// Applies max before min, so when lo > hi the result is hi.
int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

uint8_t* addressField(SoundParams& sound, LoopPoint point)
{
    switch (point) {
    case P::Start:
        return sound.start_point;
    case P::End:
        return sound.end_point;
    case P::SustainStart:
        return sound.sustain_loop_start;
    case P::SustainEnd:
        return sound.sustain_loop_end;
    case P::ReleaseStart:
        return sound.release_loop_start;
    case P::ReleaseEnd:
        return sound.release_loop_end;
    }
    // Reached only for a value outside the six enumerators; it falls back to the start field.
    return sound.start_point;
}

const uint8_t* addressField(const SoundParams& sound, LoopPoint point)
{
    // The const_cast only serves to reuse the mutable lookup; callers of this overload only read
    // the returned field.
    return addressField(const_cast<SoundParams&>(sound), point);
}

void writeAddresses(SoundParams& sound, const LoopValues& values)
{
    // Each value is added to the sound's own begin_addr and masked to 24 bits, so begin 0x10000
    // with value 5 gives 0x10005 and a negative value wraps around.
    const uint32_t begin = get24(sound.begin_addr);
    for (int k = 0; k < kLoopPointCount; ++k)
        set24(addressField(sound, LoopPoint(k)), (begin + uint32_t(values[size_t(k)])) & 0xFFFFFF);
}

} // namespace

LoopRecord loopRecordOf(const SoundParams& sound)
{
    LoopRecord record;
    record.length = relativeToBegin(sound, sound.finish_addr);
    for (int k = 0; k < kLoopPointCount; ++k)
        record.values[size_t(k)] = relativeToBegin(sound, addressField(sound, LoopPoint(k)));
    return record;
}

LoopContext loopContextOf(const MemoryImage& image, uint8_t sound, bool intelligent)
{
    LoopContext context;
    // An out-of-range sound gives a default context, whose flags are all false, including
    // intelligent.
    if (sound >= kSoundCount)
        return context;
    context.words = SlotReader(image.m_sample_au16[sound]);
    context.backForward = (image.m_sound_ast[sound].sample_status & ReleaseLoopBackAndForth) != 0;
    context.intelligent = intelligent;
    return context;
}

// ---- spins ----

void LoopPointModel::Spin::set(int32_t v) { value = std::min(std::max(v, lower), upper); }

// Changing a bound re-clamps the current value at once. If the new lower bound is above the upper
// one, the value becomes the upper bound.
void LoopPointModel::Spin::setLower(int32_t l)
{
    lower = l;
    set(value);
}

void LoopPointModel::Spin::setUpper(int32_t u)
{
    upper = u;
    set(value);
}

LoopPointModel::LoopPointModel() = default;

SpinRange LoopPointModel::spinRange(LoopPoint point) const
{
    const Spin& s = spin(point);
    // With lower 12 and upper 10 the control gets [10, 10], which matches the value that set()
    // holds.
    return { std::min(s.lower, s.upper), s.upper };
}

LoopValues LoopPointModel::values() const
{
    LoopValues out {};
    for (int k = 0; k < kLoopPointCount; ++k)
        out[size_t(k)] = m_spins[size_t(k)].value;
    return out;
}

bool LoopPointModel::orderHolds() const
{
    const int32_t s = v(P::Start), e = v(P::End), ss = v(P::SustainStart), se = v(P::SustainEnd),
                  rs = v(P::ReleaseStart), re = v(P::ReleaseEnd);
    return s < ss && ss < se && se < e && s < rs && rs < re && re < e && se < re;
}

// ---- loading ----

void LoopPointModel::load(const LoopRecord& record)
{
    m_length = record.length;
    m_effective_length = clampTo(record.length, 0, kMaxLength);
    m_sustain_end_capped = false;
    // Bounds of a fresh sound first, so that no value is held by the previous sample's bounds.
    // Start and end get their usable upper bound before their values, so that a long sample's
    // points are not cut at the loop spins' limit.
    for (int k = 0; k < kLoopPointCount; ++k) {
        Spin& s = m_spins[size_t(k)];
        s.lower = 0;
        s.upper = kLoopUpper;
    }
    spin(P::Start).upper = m_effective_length;
    spin(P::End).upper = m_effective_length;
    for (int k = 0; k < kLoopPointCount; ++k)
        m_spins[size_t(k)].set(record.values[size_t(k)]);
    // The lower bounds are set after the values, so a broken order in the record is corrected
    // here. For example, start 100 and end 50 give end a lower bound of 101 and a value of 101,
    // unless the usable length is smaller, in which case the upper bound wins.
    spin(P::End).setLower(v(P::Start) + 1);
    spin(P::SustainEnd).setLower(v(P::SustainStart) + 1);
    spin(P::ReleaseEnd).setLower(v(P::ReleaseStart) + 1);
    // Remembered values belong to what is shown now: a later change to a value that an earlier
    // state happened to hold must not be taken for "nothing changed".
    for (Spin& s : m_spins)
        s.remembered = s.value;
}

void LoopPointModel::setLength(int32_t length)
{
    m_length = length;
    // The record length can be negative or longer than a slot; only the clamped copy bounds the
    // spins.
    m_effective_length = clampTo(length, 0, kMaxLength);
    spin(P::Start).setUpper(m_effective_length);
    spin(P::End).setUpper(m_effective_length);
}

// ---- spin handlers ----

LoopOutcome LoopPointModel::spinChanged(LoopPoint point, int32_t value, const LoopContext& context)
{
    set(point, value);
    // set() has already clamped the value, so the check below compares the clamped value with the
    // remembered one. A typed value beyond a bound that clamps to the old value therefore writes
    // nothing.
    Spin& changed = spin(point);
    switch (point) {
    case P::Start:
        // Each pair's lower bound is refreshed before the unchanged check, so the bound follows
        // even when the handler returns early.
        if (m_events_enabled)
            spin(P::End).setLower(v(P::Start) + 1);
        if (changed.value == changed.remembered)
            return {};
        // Snapping runs only after a real change, so the difference snapStart sees is never 0.
        snapStart(context);
        if (v(P::Start) >= v(P::End))
            set(P::Start, v(P::End) - 1);
        break;
    case P::End:
        if (m_events_enabled)
            spin(P::End).setLower(v(P::Start) + 1);
        if (changed.value == changed.remembered)
            return {};
        if (v(P::End) <= v(P::Start))
            set(P::End, v(P::Start) + 1);
        break;
    case P::SustainStart:
        if (m_events_enabled)
            spin(P::SustainEnd).setLower(v(P::SustainStart) + 1);
        if (changed.value == changed.remembered)
            return {};
        if (v(P::SustainStart) >= v(P::SustainEnd))
            set(P::SustainStart, v(P::SustainEnd) - 1);
        break;
    case P::SustainEnd:
        if (m_events_enabled)
            spin(P::SustainEnd).setLower(v(P::SustainStart) + 1);
        if (changed.value == changed.remembered)
            return {};
        if (v(P::SustainEnd) <= v(P::SustainStart))
            set(P::SustainEnd, v(P::SustainStart) + 1);
        break;
    case P::ReleaseStart:
        if (m_events_enabled)
            spin(P::ReleaseEnd).setLower(v(P::ReleaseStart) + 1);
        if (changed.value == changed.remembered)
            return {};
        if (v(P::ReleaseStart) >= v(P::ReleaseEnd))
            set(P::ReleaseStart, v(P::ReleaseEnd) - 1);
        break;
    case P::ReleaseEnd:
        // The release end goes on even when unchanged, and keeps the sustain end below itself.
        if (m_events_enabled) {
            spin(P::ReleaseEnd).setLower(v(P::ReleaseStart) + 1);
            // Narrowing the sustain end's upper bound is remembered in m_sustain_end_capped, so
            // that repairOrder keeps the cap in step with the release end it chooses.
            spin(P::SustainEnd).setUpper(v(P::ReleaseEnd) - 1);
            m_sustain_end_capped = true;
        }
        if (v(P::ReleaseEnd) <= v(P::ReleaseStart))
            set(P::ReleaseEnd, v(P::ReleaseStart) + 1);
        break;
    }
    const LoopOutcome outcome = applyAddressChanges();
    // While events are disabled, applyAddressChanges leaves the remembered values alone, so only
    // the changed spin's remembered value is updated here.
    changed.remembered = changed.value;
    return outcome;
}

// A small move of the start (one arrow click) snaps to the next word near silence, in the
// direction away from the remembered value; a larger move is taken as it is.
void LoopPointModel::snapStart(const LoopContext& context)
{
    const Spin& s = spin(P::Start);
    // A positive d means the value went down. For example, remembered 500 and new 501 give d = -1,
    // so the scan goes forward from 501 up to at most end - 1. A move of 20 skips the snap.
    const int32_t d = s.remembered - s.value;
    if (d < -10 || d > 10)
        return;
    int32_t i = s.value;
    // The scan stops at the first index that nearSilence accepts, or at the limit when none is
    // found.
    if (d < 0) {
        while (!loopsearch::nearSilence(context.words, i) && i < v(P::End) - 1)
            ++i;
    } else {
        while (!loopsearch::nearSilence(context.words, i) && i > 0)
            --i;
    }
    set(P::Start, i);
}

// ---- searches ----

int32_t LoopPointModel::searchResult(LoopPoint point, SearchDirection direction, const LoopContext& c) const
{
    using namespace loopsearch;
    const SlotReader& w = c.words;
    const bool forward = direction == SearchDirection::Forward;
    const int32_t x = v(point);
    // Backward searches start one word below the value, never below 0.
    const int32_t from = std::max(x - 1, 0);
    switch (point) {
    case P::Start:
        return forward ? forwardCrossing(w, x, v(P::End) - 1) : backwardCrossing(w, from, 1);
    case P::End:
        // The backward end search starts at least at word 5 and stops at start + 4.
        return forward ? forwardCrossing(w, x, m_effective_length - 1)
                       : backwardCrossing(w, std::max(x - 1, 5), v(P::Start) + 4);
    case P::SustainStart:
        return forward ? forwardCrossing(w, x, v(P::SustainEnd) - 1) : backwardCrossing(w, from, 1);
    case P::SustainEnd:
        return forward ? forwardLoopEnd(w, x, m_effective_length, c.intelligent, v(P::SustainStart))
                       : backwardLoopEnd(w, x, v(P::SustainStart), c.intelligent);
    case P::ReleaseStart:
        // When the release loop plays back and forth, both release searches use the turn searches
        // instead of the crossing and loop-end searches.
        if (c.backForward)
            return forward ? forwardTurn(w, x, v(P::ReleaseEnd) - 1) : backwardTurn(w, x);
        return forward ? forwardCrossing(w, x, v(P::ReleaseEnd) - 1) : backwardCrossing(w, from, 1);
    case P::ReleaseEnd:
        if (c.backForward)
            return forward ? forwardTurningEnd(w, x, m_effective_length) : backwardTurningEnd(w, x, v(P::ReleaseStart));
        return forward ? forwardLoopEnd(w, x, m_effective_length, c.intelligent, v(P::ReleaseStart))
                       : backwardLoopEnd(w, x, v(P::ReleaseStart), c.intelligent);
    }
    // Reached only for a value outside the six enumerators; the point keeps its value.
    return x;
}

// Only the searched point's own pair rule applies here; the nine ordering rules follow later in
// applyAddressChanges.
void LoopPointModel::searchOrderRule(LoopPoint point)
{
    switch (point) {
    case P::Start:
        if (v(P::Start) >= v(P::End))
            set(P::Start, v(P::End) - 1);
        break;
    case P::End:
        if (v(P::End) <= v(P::Start))
            set(P::End, v(P::Start) + 1);
        break;
    case P::SustainStart:
        if (v(P::SustainStart) >= v(P::SustainEnd))
            set(P::SustainStart, v(P::SustainEnd) - 1);
        break;
    case P::SustainEnd:
        if (v(P::SustainEnd) <= v(P::SustainStart))
            set(P::SustainEnd, v(P::SustainStart) + 1);
        break;
    case P::ReleaseStart:
        if (v(P::ReleaseStart) >= v(P::ReleaseEnd))
            set(P::ReleaseStart, v(P::ReleaseEnd) - 1);
        break;
    case P::ReleaseEnd:
        if (v(P::ReleaseEnd) <= v(P::ReleaseStart))
            set(P::ReleaseEnd, v(P::ReleaseStart) + 1);
        break;
    }
}

// set() clamps the search result to the point's bounds, so a result past a bound lands on that
// bound.
LoopOutcome LoopPointModel::search(LoopPoint point, SearchDirection direction, const LoopContext& context)
{
    set(point, searchResult(point, direction, context));
    // The backward start search has no rule of its own: nothing below the start can pass it.
    if (!(point == P::Start && direction == SearchDirection::Backward))
        searchOrderRule(point);
    const LoopOutcome outcome = applyAddressChanges();
    // This covers the disabled-events case too, where applyAddressChanges leaves the remembered
    // values unchanged.
    spin(point).remembered = v(point);
    return outcome;
}

LoopOutcome LoopPointModel::jump(LoopPoint point, SearchDirection direction, const LoopContext& context)
{
    // Backward jumps stop at 0, so 1500 becomes 0. Forward jumps are held only by the spin's upper
    // bound, and the search then starts from the new value.
    if (direction == SearchDirection::Backward)
        set(point, std::max(v(point) - kJump, 0));
    else
        set(point, v(point) + kJump);
    return search(point, direction, context);
}

// ---- ordering and the write step ----

void LoopPointModel::orderingPass()
{
    // Every rule writes through set(), so a spin's own bounds can keep a rule from taking effect.
    // That is why applyAddressChanges checks orderHolds after both passes.
    if (v(P::SustainStart) >= v(P::End))
        set(P::SustainStart, v(P::End) - 1);
    if (v(P::SustainEnd) >= v(P::End))
        set(P::SustainEnd, v(P::End) - 1);
    if (v(P::SustainStart) >= v(P::SustainEnd))
        set(P::SustainStart, v(P::SustainEnd) - 1);
    if (v(P::ReleaseStart) >= v(P::End))
        set(P::ReleaseStart, v(P::End) - 1);
    if (v(P::ReleaseEnd) >= v(P::End))
        set(P::ReleaseEnd, v(P::End) - 1);
    if (v(P::ReleaseStart) >= v(P::ReleaseEnd))
        set(P::ReleaseStart, v(P::ReleaseEnd) - 1);
    if (v(P::SustainStart) <= v(P::Start))
        set(P::SustainStart, v(P::Start) + 1);
    if (v(P::ReleaseStart) <= v(P::Start))
        set(P::ReleaseStart, v(P::Start) + 1);
    if (v(P::SustainEnd) >= v(P::ReleaseEnd))
        set(P::SustainEnd, v(P::ReleaseEnd) - 1);
}

// The rules write through the spins, whose lower bounds come from earlier handlers: lowering the
// end below the sustain start can leave the sustain end held above the end. Where the rules left
// the order broken and there is room for it (end - start >= 4), the loop points are put back in
// order inside start..end and the bounds re-derived from them.
void LoopPointModel::repairOrder()
{
    // Each point is clamped inside the room the points before it leave. For s = 0 and e = 10, with
    // ss 20, se 30, re 40 and rs 35, this gives 7, 8, 9 and 8, which satisfy orderHolds.
    const int32_t s = v(P::Start), e = v(P::End);
    const int32_t ss = clampTo(v(P::SustainStart), s + 1, e - 3);
    const int32_t se = clampTo(v(P::SustainEnd), ss + 1, e - 2);
    const int32_t re = clampTo(v(P::ReleaseEnd), se + 1, e - 1);
    const int32_t rs = clampTo(v(P::ReleaseStart), s + 1, re - 1);
    // The bounds are assigned directly, without re-clamping, so the set() calls below are held by
    // bounds that already admit the repaired values.
    spin(P::End).lower = s + 1;
    spin(P::SustainEnd).lower = ss + 1;
    spin(P::ReleaseEnd).lower = rs + 1;
    if (m_sustain_end_capped)
        spin(P::SustainEnd).upper = re - 1;
    set(P::SustainStart, ss);
    set(P::SustainEnd, se);
    set(P::ReleaseEnd, re);
    set(P::ReleaseStart, rs);
}

LoopOutcome LoopPointModel::applyAddressChanges()
{
    LoopOutcome outcome;
    // With events disabled, no ordering runs, nothing is reported as written, and the remembered
    // values stay as they were.
    if (m_events_enabled) {
        // The second pass settles what a later rule of the first broke: keeping the sustain end
        // below the release end can lower it to or below the sustain start.
        orderingPass();
        orderingPass();
        if (!orderHolds() && v(P::End) - v(P::Start) >= 4)
            repairOrder();
        // Every remembered value now matches what is shown, so the next handler compares against
        // the corrected state.
        for (Spin& s : m_spins)
            s.remembered = s.value;
        outcome.written = true;
    }
    // The page's refresh, also while events are held off.
    spin(P::Start).setUpper(m_effective_length);
    // This runs after the ordering, so a value beyond the usable length is cut back even when
    // events are disabled.
    spin(P::End).setUpper(m_effective_length);
    return outcome;
}

void writeLoopAddresses(MemoryImage& image, uint8_t sound, const LoopValues& values)
{
    // An out-of-range sound writes nothing and skips the re-encode.
    if (sound >= kSoundCount)
        return;
    writeAddresses(image.m_sound_ast[sound], values);
    // The partner gets the same relative values, laid over its own begin_addr.
    if (stereoMode(image))
        writeAddresses(image.m_sound_ast[stereoPartner(sound)], values);
    encodeImage(image);
}

SoundEdit runLoopEdit(InstrumentMemory& memory, uint8_t sound, LoopPointModel& model, bool intelligent,
    const std::function<LoopOutcome(LoopPointModel&, const LoopContext&)>& operation)
{
    if (sound >= kSoundCount)
        return {};
    LoopOutcome outcome;
    {
        // The context's sample words are read only while this lock is held, and the lock is
        // released before the SoundEdit is built.
        ImageLock lock(memory);
        const LoopContext context = loopContextOf(memory, sound, intelligent);
        outcome = operation(model, context);
        if (outcome.written)
            writeLoopAddresses(memory, sound, model.values());
    }
    SoundEdit edit;
    // Without a write, the default SoundEdit asks for no refresh, send or preview restart.
    if (outcome.written) {
        edit.written = true;
        edit.refresh = EditRefresh::Page;
        edit.send = EditSend::Sound;
        edit.preview = PreviewRestart::BeforeSend;
    }
    return edit;
}

void setLoopMarkers(WaveView& view, const LoopPointModel& model, uint8_t sampleStatus)
{
    view.m_start_u32 = uint32_t(model.value(P::Start));
    view.m_end_u32 = uint32_t(model.value(P::End));
    // The view gets the clamped usable length, not the record's length, and each value is cast to
    // uint32_t unchanged.
    view.m_length_u32 = uint32_t(model.effectiveLength());
    view.m_sustain_start_u32 = uint32_t(model.value(P::SustainStart));
    view.m_sustain_end_u32 = uint32_t(model.value(P::SustainEnd));
    view.m_sustain_on_u8 = (sampleStatus & SustainLoopOn) ? 1 : 0;
    view.m_release_start_u32 = uint32_t(model.value(P::ReleaseStart));
    view.m_release_end_u32 = uint32_t(model.value(P::ReleaseEnd));
    view.m_release_on_u8 = (sampleStatus & ReleaseLoopOn) ? 1 : 0;
}

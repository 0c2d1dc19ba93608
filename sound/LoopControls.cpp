/*
 * Turns a record's sample status into the four loop-flag boxes and back, applies the one coupling
 * between the "Sustain Loop" and "Back/Forward" boxes, writes the rebuilt status into the record
 * under the image lock, and gathers the loop editor's read-only texts and sliders. loopFlagBoxesOf
 * feeds the boxes, clickLoopFlag adjusts them after a click, and writeLoopFlags turns them back
 * into status bits through loopStatusFrom.
 */
#include "sound/LoopControls.h"

#include "instrument/MemoryImageOps.h"
#include "sound/SoundTexts.h"
#include "widgets/WaveView.h"

namespace {

using B = LoopFlagBox;

// Indexed by LoopFlagBox, so this order must match the enum's order for loopStatusFrom to put each
// ticked box on its own bit.
constexpr uint8_t kBoxBits[kLoopFlagBoxCount] = { SustainLoopOn, ReleaseLoopOn, ReleaseLoopBackAndForth, Reverse };
constexpr uint8_t kLoopBits = SustainLoopOn | ReleaseLoopOn | ReleaseLoopBackAndForth | Reverse;

} // namespace

LoopFlagBoxes loopFlagBoxesOf(uint8_t status)
{
    LoopFlagBoxes boxes;
    // The back-and-forth block below runs after the sustain block and can undo it. With both bits
    // set, the sustain block disables "Back/Forward", and the back-and-forth block then ticks it
    // and disables "Sustain Loop", so both boxes end up disabled.
    CheckBoxState& sustain = box(boxes, B::SustainLoop);
    CheckBoxState& backForward = box(boxes, B::BackForward);
    sustain.ticked = (status & SustainLoopOn) != 0;
    if (sustain.ticked) {
        backForward.ticked = false;
        backForward.enabled = false;
    } else {
        backForward.enabled = true;
    }
    box(boxes, B::ReleaseLoop).ticked = (status & ReleaseLoopOn) != 0;
    // Back-and-forth wins over the sustain loop, after it.
    if (status & ReleaseLoopBackAndForth) {
        backForward.ticked = true;
        sustain.ticked = false;
        sustain.enabled = false;
    } else {
        backForward.ticked = false;
        sustain.enabled = true;
    }
    box(boxes, B::Reverse).ticked = (status & Reverse) != 0;
    // Status 0 means no sample, so every box is disabled, which overrides the enabled states set
    // above.
    if (status == 0) {
        for (CheckBoxState& b : boxes)
            b.enabled = false;
    } else {
        box(boxes, B::ReleaseLoop).enabled = true;
        box(boxes, B::Reverse).enabled = true;
    }
    return boxes;
}

LoopFlagBoxes clickLoopFlag(LoopFlagBoxes boxes, LoopFlagBox which)
{
    if (which == B::SustainLoop || which == B::BackForward) {
        const bool ticked = box(boxes, which).ticked;
        CheckBoxState& other = box(boxes, which == B::SustainLoop ? B::BackForward : B::SustainLoop);
        if (ticked) {
            other.ticked = false;
            other.enabled = false;
        } else {
            other.enabled = true;
        }
    }
    return boxes;
}

uint8_t loopStatusFrom(const LoopFlagBoxes& boxes, uint8_t oldStatus)
{
    // The early return of 0 keeps a sound without a sample from gaining loop bits, even when boxes
    // are ticked.
    if (oldStatus == 0)
        return 0;
    // Only the four loop bits are cleared here; every other status bit passes through from
    // oldStatus.
    uint8_t status = oldStatus & uint8_t(~kLoopBits);
    for (int k = 0; k < kLoopFlagBoxCount; ++k)
        if (boxes[size_t(k)].ticked)
            status |= kBoxBits[k];
    return status;
}

SoundEdit writeLoopFlags(InstrumentMemory& memory, uint8_t sound, const LoopFlagBoxes& boxes)
{
    // An out-of-range sound gets a default SoundEdit, which reports nothing written.
    if (sound >= kSoundCount)
        return {};
    {
        ImageLock lock(memory);
        SoundParams& record = memory.m_sound_ast[sound];
        record.sample_status = loopStatusFrom(boxes, record.sample_status);
        if (stereoMode(memory)) {
            SoundParams& partner = memory.m_sound_ast[stereoPartner(sound)];
            // The partner is rebuilt from its own old status, so its other bits and its 0 (no
            // sample) are kept separately from the sound's.
            partner.sample_status = loopStatusFrom(boxes, partner.sample_status);
        }
        memory.encodeParameters();
    }
    SoundEdit edit;
    edit.written = true;
    edit.refresh = EditRefresh::Page;
    edit.send = EditSend::Sound;
    // The preview restarts after the send, whereas runLoopEdit in LoopPoints restarts it before
    // the send.
    edit.preview = PreviewRestart::AfterSend;
    return edit;
}

std::string loopRateText(uint8_t code) { return sampleRateText(code, "invalid"); }

LoopControlsView loopControlsViewOf(const SoundParams& sound)
{
    LoopControlsView view;
    view.sizeText = std::to_string(relativeToBegin(sound, sound.finish_addr));
    view.rateText = loopRateText(sound.sample_rate);
    view.flags = loopFlagBoxesOf(sound.sample_status);
    view.velocitySlider = velocitySliderValue(sound.velocity_start_point);
    view.tuneSlider = sound.tune_table;
    return view;
}

// Selection is the choice's index: 0, 1 and 2 map to the three shades, and any other index gives
// nullopt.
std::optional<uint32_t> viewModeForPlayMode(int selection)
{
    switch (selection) {
    case 0:
        return WaveShadeStartEnd;
    case 1:
        return WaveShadeSustainLoop;
    case 2:
        return WaveShadeReleaseLoop;
    default:
        return std::nullopt;
    }
}

/*
 * Reads and writes one sound's decoded record under the image lock, and turns a finished edit into
 * its online send. The writers return a SoundEdit that tells the page what to refresh and what to
 * send; forwardEditOnline acts on it after the lock has been released. copyParametersToAllSounds
 * works on a MemoryImage whose lock its caller already holds.
 */
#include "sound/SoundEdits.h"

#include "app/ShellController.h"
#include "instrument/MemoryImageOps.h"

SoundParams soundSnapshot(InstrumentMemory& memory, uint8_t sound)
{
    SoundParams copy {};
    // An index out of range returns the value-initialised record without taking the lock.
    if (sound >= kSoundCount)
        return copy;
    ImageLock lock(memory);
    copy = memory.m_sound_ast[sound];
    return copy;
}

bool forwardEditOnline(ShellController& controller, const SoundEdit& edit, uint8_t sound)
{
    if (!edit.written)
        return false;
    switch (edit.send) {
    case EditSend::None:
        return false;
    case EditSend::Sound:
        return controller.sendEditOnline(ShellController::OnlineItem::Sound, sound);
    case EditSend::AllSoundParameters:
        return controller.sendEditOnline(ShellController::OnlineItem::AllSoundParameters);
    }
    // Reached only for an EditSend value outside the enumerators.
    return false;
}

namespace {

// Byte offsets inside the record, so that one writer can store either slider's field through
// bytes().
constexpr size_t kVelocityByte = offsetof(SoundParams, velocity_start_point);
constexpr size_t kTuneByte = offsetof(SoundParams, tune_table);

SoundEdit writeSliderByte(InstrumentMemory& memory, uint8_t sound, size_t byte, uint8_t value, EditRefresh refresh)
{
    if (sound >= kSoundCount)
        return {};
    {
        ImageLock lock(memory);
        SoundParams& record = memory.m_sound_ast[sound];
        record.bytes()[byte] = value;
        if (stereoMode(memory)) {
            SoundParams& partner = memory.m_sound_ast[stereoPartner(sound)];
            partner.velocity_start_point = record.velocity_start_point;
            partner.tune_table = record.tune_table;
        }
        memory.encodeParameters();
    }
    SoundEdit edit;
    edit.written = true;
    edit.refresh = refresh;
    edit.send = EditSend::Sound;
    return edit;
}

} // namespace

SoundEdit writeVelocityStart(InstrumentMemory& memory, uint8_t sound, int sliderValue, EditRefresh refresh)
{
    return writeSliderByte(memory, sound, kVelocityByte, velocityStored(sliderValue), refresh);
}

SoundEdit writeTune(InstrumentMemory& memory, uint8_t sound, int sliderValue, EditRefresh refresh)
{
    // The value is truncated to a byte; the loop editor's tune slider spans 0..22.
    return writeSliderByte(memory, sound, kTuneByte, uint8_t(sliderValue), refresh);
}

void copyParametersToAllSounds(MemoryImage& image, uint8_t from)
{
    if (from >= kSoundCount)
        return;
    // The source is copied first because the loop also passes over the source record itself.
    const SoundParams source = image.m_sound_ast[from];
    for (SoundParams& target : image.m_sound_ast) {
        // Bytes 0..19 are copied one by one, followed by velocity_start_point.
        for (size_t b = 0; b < 20; ++b)
            target.bytes()[b] = source.bytes()[b];
        target.velocity_start_point = source.velocity_start_point;
    }
    encodeImage(image);
}

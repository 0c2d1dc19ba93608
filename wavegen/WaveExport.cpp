#include "wavegen/WaveExport.h"

#include "app/NoteNames.h"
#include "instrument/InstrumentMemory.h"

#include <algorithm>
#include <string>

void exportWave(
    InstrumentMemory& memory, uint8_t sound, const uint16_t* words, uint32_t length, uint8_t note, uint32_t rateHz)
{
    if (sound >= kSoundCount)
        return;
    const std::string name = "WaveGen " + getNoteName(note);
    // One lock from the name to the final decode: importSample remaps every sound's sample, which
    // a running transfer step must not see half done.
    ImageLock lock(memory);
    memory.setSoundName(name.c_str(), sound);
    memory.importSample(sound, words, length, rateHz);

    SoundParams& s = memory.m_sound_ast[sound];
    s.sample_status |= ReleaseLoopOn;
    s.root_key = note;

    // importSample cut the wave to the slot capacity; the loop stays inside what was stored.
    const uint32_t capacity = memory.m_extended_memory_u8 == 1 ? 0x40000 : 0x20000;
    const uint32_t stored = std::min(length, capacity);
    const uint32_t begin = get24(s.begin_addr); // absolute once importSample has remapped
    set24(s.release_loop_start, stored >= 2 ? begin + 1 : begin);
    memory.encodeParameters();
    set24(s.release_loop_end, stored >= 2 ? begin + stored - 1 : begin);
    memory.encodeParameters();
    memory.decodeParameters();
}

// libFuzzer target: arbitrary bytes as a sound file. What parses is committed into a sound, and
// then every operation of the sound page that reads or writes its slot runs on that record:
// previews in each play mode (mono and stereo), the sound file and WAV images, a full copy and a
// purge. None may touch memory outside the slots.
#include "sound/SoundFile.h"
#include "sound/SoundPageEdits.h"
#include "sound/SoundPreview.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct World {
    std::unique_ptr<InstrumentMemory> memory { new InstrumentMemory(nullptr, nullptr, nullptr) };
    std::unique_ptr<uint16_t[][kPreviewWords]> preview { new uint16_t[2][kPreviewWords] };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    InstrumentMemory& m = *world.memory;
    SoundFileImage image;
    std::string reason;
    if (!parseSoundFileBytes(data, size, image, reason))
        return 0;
    const uint8_t sound = data[0] & 0x0F;
    m.m_options_au8[0] = data[1] & 1;
    commitSoundFile(m, sound, image);
    for (uint32_t mode = 0; mode <= 3; ++mode)
        for (bool stereo : { false, true })
            buildPreview(m, sound, mode, stereo, world.preview.get());
    buildSoundFileBytes(m, sound);
    buildSampleWavBytes(m, sound);
    copySound(m, sound, uint8_t((sound + 3) & 0x0F), false);
    purgeSampleAndPartner(m, sound);
    return 0;
}

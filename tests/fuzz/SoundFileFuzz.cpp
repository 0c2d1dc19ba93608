// libFuzzer target: arbitrary bytes as a sound file (".vrs"). What parses is committed into a
// sound, and then every operation of the sound page that reads or writes its slot runs on that
// record: an operation of the loop editor, previews in each play mode (mono and stereo), the sound
// file and WAV images, a full copy and a purge, and the texts, labels and curves the page shows.
// None may touch memory outside the slots. The file's first bytes also choose the sound (low four
// bits of byte 0), stereo mode (bit 0 of byte 1) and the loop editor's operation (bytes 2 and 3).
#include "FuzzSupport.h"
#include "sound/AnalogueTable.h"
#include "sound/LoopControls.h"
#include "sound/LoopPoints.h"
#include "sound/SampleConfig.h"
#include "sound/SoundEnvelopes.h"
#include "sound/SoundFile.h"
#include "sound/SoundLabels.h"
#include "sound/SoundPageEdits.h"
#include "sound/SoundPreview.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kWrittenWords = 0x4000;

struct World {
    ReusedImage image;
    std::unique_ptr<uint16_t[][kPreviewWords]> preview { new uint16_t[2][kPreviewWords] };
    uint32_t dirtySlots = 0; // slots the last input may have written, up to dirtyWords
    uint32_t dirtyWords = 0;
};

// Reads the first and the last word of a region the player would get, so that the sanitizer
// sees a region that reaches outside its buffer.
void touchEnds(const uint16_t* words, uint32_t count)
{
    if (!count)
        return;
    volatile uint16_t sink = words[0];
    sink = words[count - 1];
    (void)sink;
}

// One operation of the loop editor on the loaded addresses, chosen by two bytes of the file: a
// search, a jump and a step of one of the six points, each written back as the page writes it.
void editLoop(InstrumentMemory& m, uint8_t sound, uint8_t which, uint8_t how)
{
    LoopPointModel model;
    model.load(loopRecordOf(m.m_sound_ast[sound]));
    const LoopPoint point = LoopPoint(which % kLoopPointCount);
    const SearchDirection direction = how & 1 ? SearchDirection::Forward : SearchDirection::Backward;
    const LoopContext context = loopContextOf(m, sound, how & 2);
    if (how & 4)
        model.jump(point, direction, context);
    else
        model.search(point, direction, context);
    model.spinChanged(point, model.value(point) + (how & 8 ? 1 : -1), context);
    for (int p = 0; p < kLoopPointCount; ++p) {
        const SpinRange range = model.spinRange(LoopPoint(p));
        FUZZ_CHECK(range.min <= range.max);
        FUZZ_CHECK(model.value(LoopPoint(p)) >= 0 || model.lower(LoopPoint(p)) < 0);
    }
    writeLoopAddresses(m, sound, model.values());
}

// The page's views of a sound: they read every byte of the record.
void showPage(const InstrumentMemory& m, uint8_t sound)
{
    const SoundParams& record = m.m_sound_ast[sound];
    for (uint32_t mode = 0; mode < 4; ++mode)
        soundKeyLabels(record, sound, mode);
    sampleConfigViewOf(record, sound);
    loopControlsViewOf(record);
    vcaCurveOf(record, sound);
    vcfCurveOf(record, sound, false);
    vcfCurveOf(record, sound, true);
    for (int byte = 0; byte < 20; ++byte)
        if (const AnalogueField* field = analogueFieldAt(uint8_t(byte))) {
            analogueSliderOf(*field, record);
            analogueTextOf(*field, record);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    world.image.reset(world.dirtySlots, world.dirtyWords);
    world.dirtySlots = 0;
    InstrumentMemory& m = world.image.memory();
    SoundFileImage file;
    std::string reason;
    if (!parseSoundFileBytes(data, size, file, reason)) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    FUZZ_CHECK(file.words.size() <= kSlotWords && file.name[kNameBytes - 1] == 0);
    const uint8_t sound = data[0] & 0x0F;
    const uint8_t copy = uint8_t((sound + 3) & 0x0F);
    m.m_options_au8[0] = data[1] & 1;
    // What this input may write: its sound, the copy's target and their partners, from word 0 up
    // to the longest extent any of them reaches.
    world.dirtySlots = (1u << sound) | (1u << stereoPartner(sound)) | (1u << copy) | (1u << stereoPartner(copy));
    auto widest = [&] {
        uint32_t words = uint32_t(file.words.size());
        for (uint8_t s : { sound, uint8_t(stereoPartner(sound)), copy, uint8_t(stereoPartner(copy)) })
            words = std::max(words, m.sampleExtentWords(s));
        return words;
    };
    world.dirtyWords = kSlotWords; // until the extents are known
    commitSoundFile(m, sound, file);
    const uint32_t afterCommit = widest();
    editLoop(m, sound, data[2], data[3]);
    for (uint32_t mode = 0; mode <= 3; ++mode)
        for (bool stereo : { false, true }) {
            const Preview p = buildPreview(m, sound, mode, stereo, world.preview.get());
            FUZZ_CHECK(p.count <= kPreviewWords);
            touchEnds(p.left, p.count);
            if (p.right)
                touchEnds(p.right, p.count);
        }
    showPage(m, sound);
    // The file writers copy word by word; past a few thousand words they would cost more than all
    // the rest, and the extent they use is the one checked here.
    const uint32_t extent = m.sampleExtentWords(sound);
    FUZZ_CHECK(extent <= kSlotWords);
    if (extent <= kWrittenWords) {
        FUZZ_CHECK(buildSoundFileBytes(m, sound).size() == kSoundFileFixedBytes + 2 * size_t(extent));
        buildSampleWavBytes(m, sound);
    }
    copySound(m, sound, copy, false);
    purgeSampleAndPartner(m, sound);
    showPage(m, sound);
    world.dirtyWords = std::max(afterCommit, widest());
    return 0;
}

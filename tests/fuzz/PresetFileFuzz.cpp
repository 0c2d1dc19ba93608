// libFuzzer target: arbitrary bytes as a preset file (".vrp"), loaded by the preset page's editor
// through its reader, with the sounds taken from the input as well (the preset keyboard and the
// sound bars read the sounds' records, which may come from any file). Then the page's views and
// edits run on the loaded record: every control's state, the map buttons, their sound bars and the
// maps they open, the keyboard picture, and the edits that store the controls back.
//
// Input: one control byte (preset = byte mod 12), then the preset file, then raw sound rows of
// 152 bytes for sounds 1 to 16 in order. A file of 94 bytes or more stands for its first 94.
#include "FuzzSupport.h"
#include "preset/PresetEditor.h"
#include "preset/PresetRecord.h"
#include "preset/PresetZones.h"

#include <algorithm>
#include <string>

namespace {

class QuietHub : public PresetHub {
public:
    void updateAllViews() override { }
    void sendPresetOnline(uint8_t) override { }
    void showMessage(const std::string&, const std::string&) override { std::abort(); } // a read never fails here
    bool askYesNo(const std::string&, const std::string&) override { return false; }
};

void showMaps(const PresetParams& p, const SoundParams (&sounds)[kSoundCount])
{
    for (bool right : { false, true }) {
        const uint8_t bank = right ? p.right_map_bank : p.left_map_bank;
        const uint8_t position = right ? p.right_map : p.left_map;
        const std::optional<uint8_t> opens = presetMapIndex(bank, position);
        const std::string label = presetMapLabel(bank, position);
        const SoundBar bar = soundBarFor(bank, position, sounds);
        FUZZ_CHECK(!opens || (*opens < kMapCount && label == std::string("Map ") + "123456789ABCDEFG"[*opens]));
        FUZZ_CHECK(opens || label == "Map");
        FUZZ_CHECK(bool(opens) == bool(bar.pressed));
        for (uint8_t toggle = 0; toggle < 8; ++toggle)
            FUZZ_CHECK(soundForToggle(bank, toggle) < kSoundCount);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ReusedImage image;
    static InputFile input;
    static QuietHub hub;
    if (size < 1)
        return 0;
    image.reset(0); // the preset page writes no sample words
    InstrumentMemory& m = image.memory();
    PresetEditor editor(&m, &hub);
    const uint8_t preset = data[0] % kPresetCount;
    ++data;
    --size;
    const size_t fileBytes = std::min<size_t>(size, kPresetRawBytes);
    for (size_t at = fileBytes, s = 0; s < kSoundCount && at + kSoundRawBytes <= size; at += kSoundRawBytes, ++s)
        std::memcpy(m.m_soundparam_au8[s], data + at, kSoundRawBytes);
    m.decodeParameters();
    m.remapMemory();

    editor.loadPresetFile(preset, input.write(data, fileBytes));
    const PresetParams loaded = editor.record(preset);
    const PresetControls shown = controlsFromRecord(loaded);
    showMaps(loaded, m.m_sound_ast);
    mapButtonStates(loaded.keyboard_mode);
    presetKeyPicture(loaded, m.m_sound_ast);
    for (size_t c = 0; c < kPresetChoiceCount; ++c)
        if (shown.choices[c] && *shown.choices[c] != kNoSelection)
            FUZZ_CHECK(*shown.choices[c] >= 0 && *shown.choices[c] < presetChoiceItemCount(PresetChoice(c)));

    // The controls stored back, as the page's handlers store them.
    editor.editChoices(preset, shown);
    editor.editChecks(preset, shown);
    for (int s = 0; s < kPresetSliderCount; ++s) {
        const SliderRange range = presetSliderRange(PresetSlider(s));
        editor.editSlider(preset, PresetSlider(s), std::clamp(shown.sliders[size_t(s)], range.min, range.max));
    }
    editor.editSplitText(preset, SplitTarget::Map, shown.mapSplitText);
    editor.editSplitText(preset, SplitTarget::Arp, shown.arpSplitText);
    editor.setSplitPointFromKey(preset, int(loaded.map_split_point % 3) - 1, loaded.arp_split_point);
    editor.editLeftMap(preset, shown.choice(PresetChoice::LeftMap).value_or(kNoSelection));
    const PresetParams edited = editor.record(preset);
    showMaps(edited, m.m_sound_ast);
    presetKeyPicture(edited, m.m_sound_ast);
    return 0;
}

// The preset page's edits against a real memory image and a recording hub: what each edit stores,
// how it ends (refresh, send), and the whole-preset operations with files.

#include "preset/PresetEditor.h"

#include "instrument/InstrumentMemory.h"
#include "instrument/TempFolder.h" // tests/instrument
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Bytes = std::vector<uint8_t>;
using Calls = std::vector<std::string>;

// Records each hub call as one string, in call order, so a case can compare the whole sequence;
// askYesNo answers with `answer`.
class RecordingHub : public PresetHub {
public:
    Calls calls;
    bool answer = true;
    void updateAllViews() override { calls.push_back("refresh"); }
    void sendPresetOnline(uint8_t preset) override { calls.push_back("send " + std::to_string(preset)); }
    void showMessage(const std::string& caption, const std::string& text) override
    {
        calls.push_back(caption + ": " + text);
    }
    bool askYesNo(const std::string& caption, const std::string& text) override
    {
        calls.push_back("ask " + caption + ": " + text);
        return answer;
    }
};

class PresetEditorTest : public ::testing::Test {
protected:
    // Members are built in declaration order (recorder, memory, hub, editor), so the editor
    // receives live pointers to the memory and the hub.
    PresetEditorTest()
        : memory(std::make_unique<InstrumentMemory>(nullptr, &recorder))
        , editor(memory.get(), &hub)
    {
    }
    PresetParams& record(int preset) { return memory->m_preset_ast[preset]; }
    Bytes raw(int preset)
    {
        // The encoded row of a preset, kPresetRawBytes long, as it sits in the memory image.
        return Bytes(memory->m_presetparam_au8[preset], memory->m_presetparam_au8[preset] + kPresetRawBytes);
    }
    // The two-byte form of a record, as the instrument's dump carries it.
    static Bytes encoded(const PresetParams& p)
    {
        // Each record byte becomes two: the low nibble, then the high nibble moved down to bits 3
        // to 6. For example 0xF4 gives 0x04 and (0xF4 >> 1) & 0x78 = 0x78.
        Bytes out;
        for (size_t i = 0; i < sizeof p; ++i) {
            out.push_back(p.bytes()[i] & 0x0F);
            out.push_back((p.bytes()[i] >> 1) & 0x78);
        }
        return out;
    }
    void setRecord(int preset, uint8_t seed)
    {
        // Fills the record with seed + 11·i (wrapping at 256), so neighbouring bytes differ and
        // two seeds give different rows. encodeParameters() then rewrites the raw rows from the
        // records.
        for (size_t i = 0; i < sizeof(PresetParams); ++i)
            record(preset).bytes()[i] = uint8_t(seed + i * 11);
        memory->encodeParameters();
    }

    Recorder recorder;
    std::unique_ptr<InstrumentMemory> memory;
    RecordingHub hub;
    PresetEditor editor;
    TempFolder folder;
};

TEST_F(PresetEditorTest, EachEditEndsAsItsControlNeeds)
{
    // The slider value -12 is stored as the byte 0xF4; a slider edit only sends the preset and
    // refreshes no view.
    editor.editSlider(3, PresetSlider::KeyTranspose, -12);
    EXPECT_EQ(record(3).key_transpose, 0xF4);
    EXPECT_EQ(raw(3), encoded(record(3))) << "re-encoded";
    EXPECT_EQ(hub.calls, (Calls { "send 3" })) << "a slider refreshes no other view";

    hub.calls.clear();
    // The controls start from the record's current values, so each edit below changes only the
    // field it names.
    PresetControls controls = controlsFromRecord(record(3));
    controls.choice(PresetChoice::KeyboardMode) = Split;
    editor.editChoices(3, controls);
    EXPECT_EQ(record(3).keyboard_mode, Split);
    controls.check(PresetCheck::ArpEnable) = true;
    editor.editChecks(3, controls);
    EXPECT_EQ(record(3).arp_mode, 0x10);
    // Map index 11 is stored as bank 1, map 3 (11 = 1·8 + 3).
    editor.editLeftMap(3, 11);
    EXPECT_EQ(record(3).left_map, 3);
    EXPECT_EQ(record(3).left_map_bank, 1);
    EXPECT_EQ(raw(3), encoded(record(3)));
    // The choice, check and map edits each end with a refresh followed by a send.
    EXPECT_EQ(hub.calls, (Calls { "refresh", "send 3", "refresh", "send 3", "refresh", "send 3" }));

    // A map choice without a selection stores nothing but still ends with the tail.
    hub.calls.clear();
    // -1 stands for no selection: the map bytes keep what they held, and the refresh and send
    // still run.
    editor.editRightMap(3, -1);
    EXPECT_EQ(record(3).right_map_bank, 1);
    EXPECT_EQ(hub.calls, (Calls { "refresh", "send 3" }));
}

TEST_F(PresetEditorTest, SplitPointTexts)
{
    // Note names ignore case and put C3 at 60, so "d#3" is 60 + 3 = 63 and "C4" is 72.
    EXPECT_TRUE(editor.editSplitText(0, SplitTarget::Map, "d#3"));
    EXPECT_EQ(record(0).map_split_point, 63);
    EXPECT_TRUE(editor.editSplitText(0, SplitTarget::Arp, "C4"));
    EXPECT_EQ(record(0).arp_split_point, 72);
    EXPECT_EQ(hub.calls, (Calls { "refresh", "send 0", "refresh", "send 0" }));

    // A name that is no note changes nothing at all.
    hub.calls.clear();
    const Bytes before = raw(0);
    // Each text is rejected before anything is stored: "H" is not a note letter, "" and "C" lack
    // an octave, and on this scale "C-3" would be -12 and "C9" would be 132. The raw row stays as
    // it was and the hub is never called.
    for (const char* text : { "H2", "", "C", "C-3", "C9" })
        EXPECT_FALSE(editor.editSplitText(0, SplitTarget::Map, text)) << text;
    EXPECT_EQ(record(0).map_split_point, 63);
    EXPECT_EQ(raw(0), before);
    EXPECT_TRUE(hub.calls.empty());
}

TEST_F(PresetEditorTest, KeyboardClickSetsTheSplitPointTheComboNames)
{
    // The target is passed as the combo's selection index; the map split point keeps its 60.
    editor.setSplitPointFromKey(5, int(SplitTarget::Arp), 72);
    EXPECT_EQ(record(5).arp_split_point, 72);
    EXPECT_EQ(record(5).map_split_point, 60);
    editor.setSplitPointFromKey(5, int(SplitTarget::Map), 40);
    EXPECT_EQ(record(5).map_split_point, 40);
    // Text typed into the combo box selects nothing: nothing is stored, the tail still runs.
    hub.calls.clear();
    // Selection -1 (typed text) stores nothing, but the refresh and send still follow.
    editor.setSplitPointFromKey(5, -1, 90);
    EXPECT_EQ(record(5).map_split_point, 40);
    EXPECT_EQ(record(5).arp_split_point, 72);
    EXPECT_EQ(hub.calls, (Calls { "refresh", "send 5" }));
}

TEST_F(PresetEditorTest, SaveAndLoadMoveTheRawRow)
{
    setRecord(2, 3);
    const Bytes saved = raw(2);
    const std::string chosen = folder.path("bank");
    // The chosen name has no extension, so the file is written as bank.vrp.
    editor.savePresetFile(2, chosen);
    EXPECT_EQ(fileBytes(chosen + ".vrp"), saved);
    EXPECT_TRUE(hub.calls.empty()) << "a save sends nothing";

    // Loading into a different preset gives a raw row and a decoded record that both equal preset
    // 2's; the recorder shows that the load remaps memory.
    editor.loadPresetFile(7, chosen + ".vrp");
    EXPECT_EQ(raw(7), saved);
    EXPECT_EQ(0, std::memcmp(&record(7), &record(2), sizeof(PresetParams)));
    EXPECT_EQ(hub.calls, (Calls { "refresh", "send 7" }));
    EXPECT_TRUE(recorder.hasLine("remapMemory()"));
}

TEST_F(PresetEditorTest, AShortFileReplacesOnlyItsLeadingBytes)
{
    // Cut at every length: the rest of the row keeps its bytes.
    setRecord(0, 200);
    const Bytes file = raw(0);
    const std::string path = folder.path("short.vrp");
    // For every length from 0 to kPresetRawBytes, the file's bytes replace only that many leading
    // raw bytes and the rest of the row keeps its bytes; the row also stays the exact encoding of
    // the decoded record.
    for (size_t length = 0; length <= kPresetRawBytes; ++length) {
        // Preset 1 is reset every round so that one load cannot leak into the next expected row.
        setRecord(1, 9);
        Bytes expected = raw(1);
        std::copy(file.begin(), file.begin() + length, expected.begin());
        writeBytes(path, Bytes(file.begin(), file.begin() + length));
        hub.calls.clear();
        editor.loadPresetFile(1, path);
        EXPECT_EQ(raw(1), expected) << length;
        EXPECT_EQ(raw(1), encoded(record(1))) << length;
        // A short file is loaded without any message.
        EXPECT_EQ(hub.calls, (Calls { "refresh", "send 1" })) << "nothing is reported; length " << length;
    }
}

TEST_F(PresetEditorTest, LoadedBytesComeBackInTwoByteForm)
{
    // Raw bytes a file may hold that no encode would write: the load's remap encodes them anew.
    const std::string path = folder.path("odd.vrp");
    // 0xFF in every byte decodes to keyboard_mode 0xFF, and re-encoding then writes 0x0F, 0x78 for
    // each byte instead of the file's 0xFF, 0xFF.
    writeBytes(path, Bytes(kPresetRawBytes, 0xFF));
    editor.loadPresetFile(4, path);
    EXPECT_EQ(record(4).keyboard_mode, 0xFF);
    EXPECT_EQ(raw(4), encoded(record(4)));
}

TEST_F(PresetEditorTest, MapButtonsOfALoadedFileNameTheMapTheyOpen)
{
    // The file's first eight raw bytes are the two-byte forms of left map, left bank, right map and
    // right bank; the rest is whatever the file holds.
    const struct {
        // The first eight file bytes: two per value, in the order left map, left bank, right map,
        // right bank.
        Bytes head;
        const char* left;
        std::optional<uint8_t> leftOpens;
        const char* right;
        std::optional<uint8_t> rightOpens;
    } cases[] = {
        { { 0x03, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00 }, "Map C", 11, "Map 8", 7 },
        { { 0x0F, 0x00, 0x09, 0x08, 0x05, 0x00, 0x09, 0x08 }, "Map A", 9, "Map", std::nullopt }, // banks 25
        { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, "Map", std::nullopt, "Map", std::nullopt },
    };
    const std::string path = folder.path("maps.vrp");
    for (const auto& c : cases) {
        // Every byte after the head is 0xA5, so the labels depend on the head alone.
        Bytes file(kPresetRawBytes, 0xA5);
        std::copy(c.head.begin(), c.head.end(), file.begin());
        writeBytes(path, file);
        editor.loadPresetFile(3, path);
        const PresetParams p = editor.record(3);
        EXPECT_EQ(presetMapLabel(p.left_map_bank, p.left_map), c.left) << c.left;
        EXPECT_EQ(presetMapIndex(p.left_map_bank, p.left_map), c.leftOpens) << c.left;
        EXPECT_EQ(presetMapLabel(p.right_map_bank, p.right_map), c.right) << c.right;
        EXPECT_EQ(presetMapIndex(p.right_map_bank, p.right_map), c.rightOpens) << c.right;
    }
}

TEST_F(PresetEditorTest, FailuresLeaveMemoryAndFilesAsTheyWere)
{
    setRecord(0, 1);
    const Bytes before = raw(0);
    // Loading a directory named like a preset file, and loading a missing path, each report one
    // error and leave the row untouched.
    std::filesystem::create_directory(folder.path("dir.vrp"));
    for (const std::string& path : { folder.path("dir.vrp"), folder.path("missing.vrp") })
        editor.loadPresetFile(0, path);
    EXPECT_EQ(raw(0), before);
    EXPECT_EQ(hub.calls, (Calls { "Error: Could not load Preset File", "Error: Could not load Preset File" }));

    hub.calls.clear();
    // Saving into a folder that does not exist reports the save error.
    editor.savePresetFile(0, folder.path("none/bank"));
    EXPECT_EQ(hub.calls, (Calls { "Error: Could not save Preset File" }));
}

TEST_F(PresetEditorTest, SavingOverAFileOnlyTheExtensionNamesAsks)
{
    const std::string target = folder.path("bank.vrp");
    writeBytes(target, Bytes { 1, 2, 3 });
    hub.answer = false;
    // "bank" becomes "bank.vrp", which already exists, so the user is asked; answering no keeps
    // the old bytes.
    editor.savePresetFile(0, folder.path("bank"));
    EXPECT_EQ(hub.calls, (Calls { "ask Save Preset File: The file bank.vrp exists. Replace it?" }));
    EXPECT_EQ(fileBytes(target), (Bytes { 1, 2, 3 }));

    hub.calls.clear();
    hub.answer = true;
    editor.savePresetFile(0, folder.path("bank"));
    EXPECT_EQ(fileBytes(target), raw(0));
    // The dialog itself asked about the path it returned.
    hub.calls.clear();
    // A path that already ends in the extension is saved without a question.
    editor.savePresetFile(0, target);
    EXPECT_TRUE(hub.calls.empty());
}

TEST_F(PresetEditorTest, CopySendsTheDestination)
{
    setRecord(2, 7);
    // Preset 11 becomes a byte-for-byte copy of preset 2, and only the destination is sent.
    editor.copyPreset(2, 11);
    EXPECT_EQ(raw(11), raw(2));
    EXPECT_EQ(0, std::memcmp(&record(11), &record(2), sizeof(PresetParams)));
    EXPECT_EQ(hub.calls, (Calls { "refresh", "send 11" }));

    // Onto itself: nothing changes, but it is still sent.
    hub.calls.clear();
    const Bytes before = raw(2);
    editor.copyPreset(2, 2);
    EXPECT_EQ(raw(2), before);
    EXPECT_EQ(hub.calls, (Calls { "refresh", "send 2" }));

    hub.calls.clear();
    // Index 12 lies past the last preset, so nothing happens and the hub is never called.
    editor.copyPreset(2, 12);
    EXPECT_TRUE(hub.calls.empty()) << "no preset 13";
}

} // namespace

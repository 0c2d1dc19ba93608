/*
 * Drives a ShellController against an InstrumentMemory and a MidiInterface built over recording
 * MIDI ports and a fake window, and checks what it asks the window to do, what it sends and what
 * it logs. The fixture shares the busy and online flags with memory and controller by pointer, so
 * a test sets them directly and plays the worker's part by writing m_mode_u32, m_result_u32 and
 * m_started_mode_u32 by hand. A transfer runs as beginTransfer, then the procedure's end, then
 * endTransfer. The FakeView's call list is compared to fixed sequences, so the order of window
 * calls is part of what is checked.
 */
#include "app/ShellController.h"
#include "app/ConfigFile.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/Serial.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Bytes = std::vector<uint8_t>;

// MIDI ports that record what is sent.
class RecordingPorts : public MidiPorts {
public:
    // Keeps a pointer to a vector the fixture owns, which is declared before the interface and so
    // outlives these ports.
    explicit RecordingPorts(std::vector<Bytes>* sent)
        : m_sent(sent)
    {
    }
    std::vector<std::string> inputNames() override { return { "in" }; }
    std::vector<std::string> outputNames() override { return { "out" }; }
    bool openInput(unsigned, const std::string&) override { return true; }
    bool openOutput(unsigned, const std::string&) override { return true; }
    void closeInput() override { }
    void closeOutput() override { }
    // Copies each message into its own element, so a note-on followed by a note-off shows up as
    // two separate byte vectors.
    bool send(const uint8_t* bytes, size_t count) override
    {
        m_sent->emplace_back(bytes, bytes + count);
        return true;
    }
    // Incoming data is never delivered, so nothing reaches the interface from the instrument side.
    void setInputHandler(InputHandler) override { }

private:
    std::vector<Bytes>* m_sent;
};

// Records the controller's window calls in order, and answers file choices from a script.
class FakeView : public ShellView {
public:
    // Each window call appends one string here in call order; tests clear it or slice it with
    // callsFrom to look only at what one step produced.
    std::vector<std::string> calls;
    std::string title;
    std::string openPath, savePath;
    // Returned by every askYesNo; the save test sets it to false to refuse the overwrite question.
    bool answerYes = true;

    void lockMenus() override { calls.push_back("lockMenus"); }
    void unlockMenus() override { calls.push_back("unlockMenus"); }
    void setTitle(const std::string& t) override
    {
        title = t;
        calls.push_back("title " + t);
    }
    void setStereoCheck(bool c) override { calls.push_back(c ? "stereo on" : "stereo off"); }
    void setOnlineCheck(bool c) override { calls.push_back(c ? "online on" : "online off"); }
    void setExtendedMemoryCheck(bool c) override { calls.push_back(c ? "extended on" : "extended off"); }
    void setIntelligentLoopPoints(bool on) override { calls.push_back(on ? "intelligent on" : "intelligent off"); }
    void setKeyboardBlocked(bool b) override { calls.push_back(b ? "keyboard blocked" : "keyboard free"); }
    void setEditsBlocked(bool b) override { calls.push_back(b ? "edits blocked" : "edits free"); }
    void disablePlayButtons() override { calls.push_back("play off"); }
    void enablePlayButtons() override { calls.push_back("play on"); }
    void updateAllViews() override { calls.push_back("updateAllViews"); }
    void updateSoundPage() override { calls.push_back("updateSoundPage"); }
    void updateSamplesPage() override { calls.push_back("updateSamplesPage"); }
    void resetWaveView() override { calls.push_back("resetWaveView"); }
    void updateLoopPoints() override { calls.push_back("updateLoopPoints"); }
    void setLoopEventsEnabled(bool e) override { calls.push_back(e ? "loop events on" : "loop events off"); }
    void showPresetOnPages(uint8_t p) override { calls.push_back("preset " + std::to_string(p)); }
    void showMessage(const std::string& caption, const std::string& text) override
    {
        calls.push_back("box " + caption + ": " + text);
    }
    bool askYesNo(const std::string& caption, const std::string&) override
    {
        calls.push_back("ask " + caption);
        return answerYes;
    }
    // The file dialogs are replaced by these scripted paths, which a test sets before calling
    // saveDataFile or loadDataFile.
    std::string chooseOpenPath() override { return openPath; }
    std::string chooseSavePath() override { return savePath; }
};

class ShellControllerTest : public ::testing::Test {
protected:
    // Builds the chain in dependency order: interface over the recording ports, memory over the
    // interface, then the controller over all of them. Link messages land in the same call list as
    // window calls, prefixed "link box", so their order against the window calls can be checked.
    ShellControllerTest()
    {
        m_midi = std::make_unique<MidiInterface>(std::make_unique<RecordingPorts>(&m_sent), std::make_unique<CSerial>(),
            [this](auto&, auto& text) { m_view.calls.push_back("link box " + text); });
        m_memory.reset(new InstrumentMemory(m_midi.get(), &m_recorder));
        m_memory->setBusyFlag(&m_busy);
        m_controller = std::make_unique<ShellController>(m_memory.get(), m_midi.get(), &m_view, &m_busy, &m_online);
    }

    // Returns the calls made since index start, so a test can skip the lock calls of its own
    // setup; start must not exceed the current size.
    std::vector<std::string> callsFrom(size_t start) const
    {
        return std::vector<std::string>(m_view.calls.begin() + long(start), m_view.calls.end());
    }

    Recorder m_recorder;
    std::vector<Bytes> m_sent;
    std::unique_ptr<MidiInterface> m_midi;
    std::unique_ptr<InstrumentMemory> m_memory;
    // Shared with memory and controller: beginTransfer sets it to 1 and the last endTransfer of a
    // chain returns it to 0.
    std::atomic<uint8_t> m_busy { 0 };
    // Read by the controller through its pointer; tests change it directly to switch online sends
    // on or off.
    uint8_t m_online = 0;
    FakeView m_view;
    // Declared last, so it is destroyed first, before the view, flags and memory it holds pointers
    // to.
    std::unique_ptr<ShellController> m_controller;
};

} // namespace

TEST_F(ShellControllerTest, BeginLocksThenEndUnlocksInOrder)
{
    m_controller->beginTransfer();
    EXPECT_EQ(m_busy.load(), 1);
    m_controller->beginTransfer(); // an online start counted as pending calls it again
    EXPECT_EQ(m_busy.load(), 1);
    // Marks where the lock calls end, so only the unlock sequence is compared below.
    const size_t start = m_view.calls.size();
    // Result 0 after a transfer to the PC: no message box, and the refresh ends with the samples
    // page.
    m_memory->m_result_u32 = 0;
    m_memory->m_started_mode_u32 = ModeTransfer2PC;
    m_controller->endTransfer(true);
    EXPECT_EQ(m_busy.load(), 0);
    EXPECT_EQ(callsFrom(start),
        (std::vector<std::string> {
            "unlockMenus", "keyboard free", "play on", "updateAllViews", "updateSamplesPage" }));
    // The lock calls mirror the unlock sequence in the same order: menus, keyboard, play buttons.
    EXPECT_EQ(m_view.calls[0], "lockMenus");
    EXPECT_EQ(m_view.calls[1], "keyboard blocked");
    EXPECT_EQ(m_view.calls[2], "play off");
}

TEST_F(ShellControllerTest, NoResponseBoxComesOnceAfterUnlockAndBeforeRefresh)
{
    // The link is opened first, so the no-response end can be seen closing it.
    ASSERT_TRUE(m_midi->open());
    m_controller->beginTransfer();
    // Result 2 is the no-response case: the link is closed and logged, the box follows the unlock,
    // and then the views refresh; ending a sound receive also refreshes the loop points.
    m_memory->m_result_u32 = 2;
    m_memory->m_started_mode_u32 = ModeGetSound;
    const size_t start = m_view.calls.size();
    m_controller->endTransfer(true);
    EXPECT_FALSE(m_midi->isOpen());
    EXPECT_TRUE(m_recorder.hasLine("Closing MIDI IF"));
    EXPECT_EQ(callsFrom(start),
        (std::vector<std::string> { "unlockMenus", "keyboard free", "play on",
            "box No Response: Communication Problem! Please check Settings and Cables!", "updateAllViews",
            "updateLoopPoints", "updateSamplesPage" }));
}

TEST_F(ShellControllerTest, OnlineSendsKeepTheLinkOpen)
{
    ASSERT_TRUE(m_midi->open());
    m_controller->beginTransfer();
    // Ended with false, the controller leaves the open link as it is and logs no closing.
    m_controller->endTransfer(false);
    EXPECT_TRUE(m_midi->isOpen());
    EXPECT_FALSE(m_recorder.hasLine("Closing MIDI IF"));
}

// Every procedure as it starts from its command: whether the image must stay as it is until the
// procedure ends. Whole-memory and parameter transfers and the receives of one sound block every
// edit from their start to their end; online sends leave the pages usable, and an edit made
// meanwhile is sent after them.
TEST_F(ShellControllerTest, EditsAreBlockedFromTheStartOfATransferToItsEndButNotDuringAnOnlineSend)
{
    using Start = std::function<bool(InstrumentMemory&)>;
    // start begins the procedure on the memory before the controller hears of it; blocks says
    // whether edits must be blocked while it runs.
    const struct {
        const char* name;
        Start start;
        bool blocks;
    } cases[] = {
        { "transfer to PC", [](InstrumentMemory& m) { return m.startTransfer2PC(); }, true },
        { "transfer to Vestrik", [](InstrumentMemory& m) { return m.startTransfer2Vestrik(); }, true },
        { "get all parameter", [](InstrumentMemory& m) { return m.startTransferParameter2PC(); }, true },
        { "send all parameter", [](InstrumentMemory& m) { return m.startTransferParameter2Vestrik(); }, true },
        { "get sound", [](InstrumentMemory& m) { return m.startGetSample(2); }, true },
        { "get sound parameters", [](InstrumentMemory& m) { return m.startGetSound(2); }, true },
        { "sound online", [](InstrumentMemory& m) { return m.startSendSoundOnline(2); }, false },
        { "map online", [](InstrumentMemory& m) { return m.startSendMapOnline(9); }, false },
        { "preset online", [](InstrumentMemory& m) { return m.startSendPresetOnline(4); }, false },
        { "every sound's parameters online", [](InstrumentMemory& m) { return m.startSendSoundParameters(); },
            false },
    };
    for (const auto& c : cases) {
        m_view.calls.clear();
        // One memory and controller serve every case; the mode reset and endTransfer below leave
        // both idle, so each case starts from the same state.
        ASSERT_TRUE(c.start(*m_memory)) << c.name;
        m_controller->beginTransfer();
        // An online start that finds it running only counts as pending and begins once more.
        m_controller->beginTransfer();
        // Counted over both begins: exactly one block for a blocking procedure and none for an
        // online send.
        const auto blocked = std::count(m_view.calls.begin(), m_view.calls.end(), "edits blocked");
        EXPECT_EQ(blocked, c.blocks ? 1 : 0) << c.name;
        EXPECT_EQ(m_controller->editsBlocked(), c.blocks) << c.name;
        if (c.blocks) {
            // Before the worker may step: no moment of the procedure finds the pages usable.
            EXPECT_LT(std::find(m_view.calls.begin(), m_view.calls.end(), "edits blocked") - m_view.calls.begin(),
                std::find(m_view.calls.begin(), m_view.calls.end(), "play off") - m_view.calls.begin())
                << c.name;
        }

        // The worker ends the procedure; the GUI ends the transfer.
        m_memory->m_mode_u32 = 0;
        // Only what endTransfer adds is counted, so the earlier block is not mistaken for a
        // release.
        const size_t end = m_view.calls.size();
        m_controller->endTransfer(false);
        const auto freed = std::count(m_view.calls.begin() + long(end), m_view.calls.end(), "edits free");
        EXPECT_EQ(freed, c.blocks ? 1 : 0) << c.name;
        EXPECT_FALSE(m_controller->editsBlocked()) << c.name;
        // Blocking or not, each case ends with the busy flag back at 0.
        EXPECT_EQ(m_busy.load(), 0) << c.name;
    }
}

// Online sends asked for while a procedure ran: after its end they go out one at a time while
// "Online" is checked, and are dropped with a log line when it is not or after "No response".
struct PendingCase {
    const char* name;
    // Copied into m_online before the procedure ends; result is written to m_result_u32, where 2
    // is the no-response result.
    uint8_t online;
    uint32_t result;
    bool sent;
};

// Reuses the fixture with one PendingCase per instance.
class PendingSendsTest : public ShellControllerTest, public ::testing::WithParamInterface<PendingCase> { };

TEST_P(PendingSendsTest, GoOutOneAtATimeOrAreDropped)
{
    m_online = GetParam().online;
    m_controller->beginTransfer();
    ASSERT_TRUE(m_memory->startSendMapOnline(5)); // counted only
    // Map 5 is asked for before sound 3, yet sounds go out first once the procedure ends.
    ASSERT_TRUE(m_memory->startSendSoundOnline(3));
    EXPECT_EQ(m_memory->m_mode_u32.load(), 0u);
    m_memory->m_result_u32 = GetParam().result;
    m_controller->endTransfer(true);

    PendingSends left;
    {
        // The pending sends are read while an ImageLock on the memory is held.
        ImageLock lock(*m_memory);
        left = m_memory->pendingSends();
    }
    if (!GetParam().sent) {
        EXPECT_EQ(m_busy.load(), 0);
        EXPECT_EQ(m_memory->m_mode_u32.load(), 0u);
        EXPECT_TRUE(left.empty());
        // The log numbers items from 1 and lists sounds first: sound index 3 shows as 4 and map
        // index 5 as 6.
        EXPECT_TRUE(m_recorder.hasLine("pending sends dropped: sound 4, map 6"));
        return;
    }
    // Sounds first; the menus are locked again for it.
    EXPECT_EQ(m_busy.load(), 1);
    EXPECT_EQ(m_memory->m_mode_u32.load(), uint32_t(ModeSendSoundOnline));
    EXPECT_EQ(m_memory->m_item_u8, 3);
    EXPECT_EQ(m_view.calls.back(), "play off");
    // maps is a bit mask by index, so map 5 is 1 << 5 = 32; the sound's bit was cleared when its
    // send started.
    EXPECT_EQ(left.maps, 1u << 5);
    EXPECT_EQ(left.sounds, 0u);

    // Each send's end starts the next, and the last end leaves the interface unlocked.
    m_memory->m_mode_u32 = 0;
    // With the mode cleared as the worker leaves it, this end starts the map send; the next end
    // finds nothing left and unlocks.
    m_controller->endTransfer(false);
    EXPECT_EQ(m_memory->m_mode_u32.load(), uint32_t(ModeSendMapOnline));
    EXPECT_EQ(m_memory->m_item_u8, 5);
    m_memory->m_mode_u32 = 0;
    m_controller->endTransfer(false);
    EXPECT_EQ(m_busy.load(), 0);
    EXPECT_EQ(m_memory->m_mode_u32.load(), 0u);
    // A chain that runs to its end logs no dropped line.
    EXPECT_FALSE(m_recorder.hasLine("pending sends dropped: sound 4, map 6"));
}

// The third argument names each instance after its name field, which gtest requires to be made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Ends, PendingSendsTest,
    ::testing::Values(PendingCase { "OnlineAfterSuccess", 1, 0, true }, PendingCase { "Offline", 0, 0, false },
        PendingCase { "AfterNoResponse", 1, 2, false }),
    [](const ::testing::TestParamInfo<PendingCase>& info) { return std::string(info.param.name); });

TEST_F(ShellControllerTest, EditsGoOnlineOnlyWhenOnlineAndWaitForARunningProcedure)
{
    using Item = ShellController::OnlineItem;
    // Offline, an edit is refused and nothing starts or locks.
    EXPECT_FALSE(m_controller->sendEditOnline(Item::Sound, 2));
    EXPECT_EQ(m_memory->m_mode_u32.load(), 0u);
    EXPECT_EQ(m_busy.load(), 0);

    m_online = 1;
    // Each item selects its own mode and its index is stored in m_item_u8; AllSoundParameters
    // takes index 0.
    const struct {
        Item item;
        uint8_t index;
        uint32_t mode;
    } cases[] = { { Item::Sound, 2, ModeSendSoundOnline }, { Item::Map, 15, ModeSendMapOnline },
        { Item::Preset, 11, ModeSendPresetOnline }, { Item::AllSoundParameters, 0, ModeSendSoundParameters } };
    for (const auto& c : cases) {
        EXPECT_TRUE(m_controller->sendEditOnline(c.item, c.index));
        EXPECT_EQ(m_memory->m_mode_u32.load(), c.mode);
        EXPECT_EQ(m_memory->m_item_u8, c.index);
        EXPECT_EQ(m_busy.load(), 1);
        EXPECT_EQ(m_view.calls.back(), "play off");
        // Reset by hand, as no worker runs here, so the next item finds the memory idle.
        m_memory->m_mode_u32 = 0;
        m_busy = 0;
    }

    // While a procedure runs the edit is remembered and follows its end.
    m_controller->beginTransfer();
    ASSERT_TRUE(m_memory->startTransfer2PC() || m_memory->procedureRunning());
    // Accepted though nothing starts: the map edit is kept as bit 4 of the pending maps.
    EXPECT_TRUE(m_controller->sendEditOnline(Item::Map, 4));
    PendingSends left;
    {
        ImageLock lock(*m_memory);
        left = m_memory->pendingSends();
    }
    EXPECT_EQ(left.maps, 1u << 4);
    // Index 16, which the numbering from 1 would show as sound 17, is refused even while a
    // procedure runs.
    EXPECT_FALSE(m_controller->sendEditOnline(Item::Sound, 16)) << "no sound 17";
}

// online and busy are written to the shared flags before selectPreset is called; sends is the
// expected outcome.
struct PresetCase {
    uint8_t online;
    uint8_t busy;
    bool sends;
};

class SelectPresetTest : public ShellControllerTest, public ::testing::WithParamInterface<PresetCase> { };

TEST_P(SelectPresetTest, SendsProgramChangeOnlyOnlineAndIdle)
{
    m_online = GetParam().online;
    m_busy = GetParam().busy;
    // Cleared so the test sees selectPreset set it to 1, whether or not anything is sent.
    m_memory->m_select_first_u8 = 0;
    m_controller->selectPreset(5);
    EXPECT_EQ(m_view.calls.front(), "preset 5");
    EXPECT_EQ(m_memory->m_select_first_u8, 1);
    std::vector<Bytes> expected;
    // One program change per channel: status 0xC0 ORed with channel 0 to 15, then the preset, so
    // the sixth channel gets C5 05. Offline or busy, nothing is sent, yet the preset is still
    // shown.
    if (GetParam().sends)
        for (uint8_t c = 0; c < 16; ++c)
            expected.push_back({ uint8_t(0xC0 | c), 5 });
    EXPECT_EQ(m_sent, expected);
}

INSTANTIATE_TEST_SUITE_P(States, SelectPresetTest,
    ::testing::Values(PresetCase { 1, 0, true }, PresetCase { 1, 1, false }, PresetCase { 0, 0, false }));

TEST_F(ShellControllerTest, PanicSendsNoteOnAndOffOfKey40)
{
    // A channel stored as 16 gives the low nibble F: 0x90 | 15 = 0x9F for note on and 0x8F for
    // note off, both with velocity 1.
    m_midi->m_channel_u8 = 16;
    m_controller->sendPanic();
    EXPECT_EQ(m_sent, (std::vector<Bytes> { { 0x9F, 40, 1 }, { 0x8F, 40, 1 } }));
}

TEST_F(ShellControllerTest, StereoDefaultsAndDiscard)
{
    // Preset 3 is changed first, so the check below shows stereo mode rewrites every preset;
    // stereo on is also stored in the first option byte.
    m_memory->m_preset_ast[3].keyboard_mode = 0;
    m_controller->setStereoMode(true);
    EXPECT_EQ(m_memory->m_options_au8[0], 1);
    for (const PresetParams& p : m_memory->m_preset_ast) {
        EXPECT_EQ(p.keyboard_mode, 4);
        EXPECT_EQ(p.midi_mode, 3);
    }
    m_memory->m_select_first_u8 = 0;
    m_controller->discardAll();
    EXPECT_EQ(m_view.title, "Vestrik 2012");
    EXPECT_EQ(m_memory->m_select_first_u8, 1);
    for (const PresetParams& p : m_memory->m_preset_ast) {
        EXPECT_EQ(p.keyboard_mode, 4) << "discard in stereo mode keeps the stereo defaults";
        EXPECT_EQ(p.midi_mode, 3);
    }

    // Without stereo mode, discard gives the defaults of a cleared image.
    std::unique_ptr<InstrumentMemory> fresh(new InstrumentMemory(m_midi.get(), &m_recorder));
    fresh->clearMemory();
    m_controller->setStereoMode(false);
    m_controller->discardAll();
    for (int i = 0; i < kPresetCount; ++i)
        EXPECT_EQ(m_memory->m_preset_ast[i].keyboard_mode, fresh->m_preset_ast[i].keyboard_mode);
}

TEST_F(ShellControllerTest, OptionsApplyOnlyAsFarAsTheFileReached)
{
    // present_u8 says how many option bytes the file held, and only options up to that count are
    // applied.
    OptionFlags options;
    options.online_u8 = 1;
    options.extended_memory_u8 = 1;
    options.intelligent_loop_points_u8 = 0;
    options.rx_handshake_u8 = 1;
    options.present_u8 = 1;
    m_controller->applyOptions(options);
    EXPECT_EQ(m_online, 1);
    EXPECT_EQ(m_memory->m_extended_memory_u8, 0);
    EXPECT_EQ(m_view.calls, (std::vector<std::string> { "online on" }));

    // With all four present every option applies; RX handshake changes no window state, only the
    // memory and the log.
    options.present_u8 = 4;
    m_view.calls.clear();
    m_controller->applyOptions(options);
    EXPECT_EQ(m_memory->m_extended_memory_u8, 1);
    EXPECT_EQ(m_memory->m_rx_handshake_u8, 1);
    EXPECT_TRUE(m_recorder.hasLine("Extended memory"));
    EXPECT_TRUE(m_recorder.hasLine("RX handshake active"));
    EXPECT_EQ(m_view.calls,
        (std::vector<std::string> {
            "online on", "extended on", "updateSoundPage", "updateSamplesPage", "intelligent off" }));
}

TEST_F(ShellControllerTest, SaveLoadRoundTripAndTitles)
{
    const std::string folder = ::testing::TempDir();
    const std::string typed = folder + "/shell_bank";
    // Any file left by an earlier run is removed, so the first save asks no overwrite question.
    std::remove((typed + ".vrk").c_str());
    m_memory->setSoundName("KICK", 0);
    m_view.savePath = typed;
    // The save appends .vrk to the typed name, while the title shows the name as it was typed.
    m_controller->saveDataFile();
    EXPECT_EQ(m_view.title, "Vestrik 2012 - shell_bank") << "the name as typed";

    m_memory->setSoundName("OTHER", 0);
    m_view.openPath = typed + ".vrk";
    m_view.calls.clear();
    // Loading restores the saved name over the later change, and the title now carries the
    // extension from the opened path.
    m_controller->loadDataFile();
    EXPECT_STREQ(m_memory->m_sound_name_au8[0], "KICK");
    EXPECT_EQ(m_view.title, "Vestrik 2012 - shell_bank.vrk");
    // A load turns loop events off first and ends with the stereo check.
    EXPECT_EQ(m_view.calls.front(), "loop events off");
    EXPECT_EQ(m_view.calls.back(), "stereo off");

    // Saving to the typed name again appends ".vrk", which now exists: asked once more.
    m_view.answerYes = false;
    m_view.calls.clear();
    // Refusing the question ends the save with no further window call.
    m_controller->saveDataFile();
    EXPECT_EQ(m_view.calls, (std::vector<std::string> { "ask Save Data File" }));
}

TEST_F(ShellControllerTest, FailedLoadsLeaveImageAndTitle)
{
    const std::string junk = ::testing::TempDir() + "/shell_junk.vrk";
    // An existing file whose bytes are not a data file, so the load gets past choosing a path and
    // then fails.
    FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a data file", f);
    std::fclose(f);
    m_memory->setSoundName("KEEP", 2);
    m_view.title = "before";

    m_view.openPath = junk;
    // Loading from the menu reports the failure in a message box.
    m_controller->loadDataFile();
    EXPECT_NE(
        std::find(m_view.calls.begin(), m_view.calls.end(), "box Error: Could not load Data File"), m_view.calls.end());

    m_view.calls.clear();
    // Drops and loads by path fail without a box.
    m_controller->dropFiles({ junk, "/second/ignored.vrk" });
    EXPECT_FALSE(m_controller->loadDataFileByPath(junk));
    for (const std::string& call : m_view.calls)
        EXPECT_EQ(call.rfind("box", 0), std::string::npos) << "drops and the command line stay silent";
    // A failed load changes neither the image nor the title.
    EXPECT_STREQ(m_memory->m_sound_name_au8[2], "KEEP");
    EXPECT_EQ(m_view.title, "before");

    // While a transfer runs a drop is not even looked at.
    m_busy = 1;
    m_view.calls.clear();
    m_controller->dropFiles({ junk });
    EXPECT_TRUE(m_view.calls.empty());
}

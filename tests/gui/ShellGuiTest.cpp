#include "app/AboutDlg.h"
#include "app/ConfigDlg.h"
#include "app/ConfigFile.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "map/MapPanelImpl.h"
#include "map/MyMapParam.h"
#include "preset/MyPresetParam.h"
#include "preset/PresetPanelImpl.h"
#include "samples/Samples.h"
#include "sound/MySoundParam.h"
#include "sound/SoundLoopPanelImpl.h"
#include "support/MainWindowFixture.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A silent instrument on the burst interface: a pseudo-terminal whose far end never answers.
struct SilentBurstLink {
    int master = -1, slave = -1;
    SilentBurstLink()
    {
        char name[256];
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            setenv("VESTRIK_SERIAL_DEVICE", name, 1);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~SilentBurstLink()
    {
        close(master);
        close(slave);
    }
};

// A small instrument memory: test-pattern rows and three short samples (one of them a single
// word past a packet), so that a whole-memory transfer takes a few seconds.
void putSmallMemory(InstrumentSimulator& sim, uint32_t seed)
{
    sim.fillTestPattern(seed);
    for (int n = 0; n < kSoundCount; ++n)
        sim.setSoundByte(n, 44, 0); // sample_status: no sample
    std::mt19937 rng(seed);
    const std::pair<int, size_t> samples[] = { { 0, 700 }, { 3, 61 }, { 9, 1500 } };
    for (auto [sound, length] : samples) {
        std::vector<uint16_t> words(length);
        for (uint16_t& w : words)
            w = uint16_t(rng() & 0x0FFF);
        sim.putSample(sound, words, 0, 0x1000 * uint32_t(sound));
    }
}

// Copies the simulator's memory into the image, as a transfer from it would leave it.
void copyIntoImage(const InstrumentSimulator& sim, InstrumentMemory& memory)
{
    ImageLock lock(memory);
    for (int n = 0; n < kSoundCount; ++n) {
        std::copy(sim.soundRow(n), sim.soundRow(n) + kSoundRawBytes, memory.m_soundparam_au8[n]);
        std::copy(sim.mapRow(n), sim.mapRow(n) + kMapRawBytes, memory.m_mapparam_au8[n]);
        const std::vector<uint16_t>& words = sim.sample(n);
        std::copy(words.begin(), words.end(), memory.m_sample_au16[n]);
    }
    for (int n = 0; n < kPresetCount; ++n)
        std::copy(sim.presetRow(n), sim.presetRow(n) + kPresetRawBytes, memory.m_presetparam_au8[n]);
    memory.decodeParameters();
}

// The image and the instrument hold the same raw parameter rows and sample words. Sound rows of
// sounds without a sample are compared only when `allSoundRows` (a send leaves them out).
void expectSameMemory(InstrumentMemory& memory, const InstrumentSimulator& sim, bool allSoundRows)
{
    ImageLock lock(memory);
    for (int n = 0; n < kSoundCount; ++n) {
        const bool hasSample = memory.m_sound_ast[n].sample_status != 0;
        if (allSoundRows || hasSample) {
            EXPECT_TRUE(std::equal(sim.soundRow(n), sim.soundRow(n) + kSoundRawBytes, memory.m_soundparam_au8[n]))
                << "sound row " << n;
        }
        EXPECT_TRUE(std::equal(sim.mapRow(n), sim.mapRow(n) + kMapRawBytes, memory.m_mapparam_au8[n]))
            << "map row " << n;
        const uint16_t* image = memory.m_sample_au16[n];
        EXPECT_EQ(sim.sample(n), std::vector<uint16_t>(image, image + memory.sampleExtentWords(n))) << "sample " << n;
    }
    for (int n = 0; n < kPresetCount; ++n)
        EXPECT_TRUE(std::equal(sim.presetRow(n), sim.presetRow(n) + kPresetRawBytes, memory.m_presetparam_au8[n]))
            << "preset row " << n;
}

bool transferDialogShown()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && window->GetLabel() == "Transfer")
            return true;
    return false;
}

// Notes every showing of the "Transfer" dialog while it lives, however short: a phase that ends
// before the test looks still showed it.
class TransferDialogShowings : public wxEventFilter {
public:
    TransferDialogShowings() { wxEvtHandler::AddFilter(this); }
    ~TransferDialogShowings() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            if (auto* window = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow);
                window && window->GetLabel() == "Transfer")
                ++m_count;
        return Event_Skip;
    }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

class ShellGui : public MainWindowTest {
protected:
    bool enabled(int id) { return m_frame->m_menu_bar->IsEnabled(id); }

    // The simulator on the burst interface at divider 4, receive handshake on.
    void openFrameOnSimulator()
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::openFrameOnSimulator());
        ASSERT_EQ(m_frame->m_panel->m_midi_p->m_use_midi_u8, 0);
        ASSERT_EQ(m_frame->m_panel->m_midi_p->m_divider_u8, 4);
    }

    // Runs a transfer chosen from the menu to its end. Records each showing of the "Transfer"
    // dialog on the way.
    void runTransferFromMenu(int id)
    {
        m_dialog_showings = std::make_unique<TransferDialogShowings>();
        InstrumentMemory* memory = m_frame->m_panel->m_memory_p;
        {
            ImageLock lock(*memory);
            memory->m_select_first_u8 = 0;
        }
        menu(id);
        ASSERT_EQ(m_frame->m_panel->m_busy_u8.load(), 1);
        {
            ImageLock lock(*memory);
            EXPECT_EQ(memory->m_select_first_u8, 1) << "the next online send selects its item first";
        }
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Transfer in Progress");
        EXPECT_FALSE(enabled(id));
        ASSERT_TRUE(pumpUntil([&] { return m_frame->m_panel->m_busy_u8.load() == 0; }, 120000))
            << "the transfer did not end";
        ASSERT_NO_FATAL_FAILURE(waitForQueuedRequests()); // the requests queued behind the end
        m_pty->stop(); // from here on the simulator is read directly
    }

    // After a transfer: no box, the dialog gone, every locked item usable again, status empty.
    void expectInterfaceUnlocked()
    {
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_GE(m_dialog_showings->count(), 1) << "the \"Transfer\" dialog never showed";
        EXPECT_FALSE(transferDialogShown());
        EXPECT_FALSE(m_frame->m_panel->m_progress.shown());
        for (const MenuState& item : transferMenuStates(false, false))
            EXPECT_TRUE(enabled(item.id)) << item.id;
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "");
        EXPECT_EQ(m_frame->m_panel->m_memory_p->m_result_u32, 0u);
        EXPECT_EQ(m_frame->m_panel->m_memory_p->m_mode_u32.load(), 0u);
        EXPECT_FALSE(m_frame->m_panel->m_midi_p->isOpen());
        EXPECT_TRUE(m_sim.unexpectedFrames().empty());
    }

    std::unique_ptr<TransferDialogShowings> m_dialog_showings;
};

} // namespace

TEST_F(ShellGui, StartsWithItsWindowMenusAndTitle)
{
    openFrame();
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012");
    EXPECT_EQ(m_frame->GetMaxSize(), wxSize(1015, 705));
    EXPECT_FALSE(m_frame->HasFlag(wxMAXIMIZE_BOX));
    ASSERT_NE(m_frame->GetStatusBar(), nullptr);
    EXPECT_EQ(m_frame->GetStatusBar()->GetFieldsCount(), 1);

    wxMenuBar* bar = m_frame->m_menu_bar;
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    const char* titles[] = { "&File", "&Transfer", "&Options", "&View" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
    const std::pair<int, const char*> items[] = { { ID_LOAD, "&Load" }, { ID_SAVE, "&Save" },
        { ID_DISCARD, "&Discard" }, { ID_ABOUT, "&About" }, { ID_TRANSFER_TO_PC, "&Transfer to PC" },
        { ID_TRANSFER_TO_VESTRIK, "&Transfer to Vestrik" }, { ID_GET_ALL_PARAMETER, "&Get all parameter" },
        { ID_SEND_ALL_PARAMETER, "&Send all parameter" }, { ID_SEND_PANIC, "&Send Panic" }, { ID_ONLINE, "Online" },
        { ID_EXTENDED_MEMORY, "Extended Memory (512MW)" }, { ID_INTELLIGENT_LOOP_POINTS, "Intelligent Loop Points" },
        { ID_APPLY_TO_ALL, "Apply parameter changes to all" }, { ID_STEREO_MODE, "Stereo mode" },
        { ID_CONFIG, "&Config" }, { ID_MIDI_KEYBOARD, "MIDI Keyboard" }, { ID_SHOW_LOG, "Show Log" } };
    for (auto [id, label] : items) {
        ASSERT_NE(bar->FindItem(id), nullptr) << label;
        EXPECT_EQ(bar->GetLabel(id), label);
    }
    // No configuration file: defaults.
    EXPECT_FALSE(bar->IsChecked(ID_ONLINE));
    EXPECT_FALSE(bar->IsChecked(ID_EXTENDED_MEMORY));
    EXPECT_TRUE(bar->IsChecked(ID_INTELLIGENT_LOOP_POINTS));
    EXPECT_EQ(m_frame->m_font_size_u8, 8);

    wxNotebook* notebook = m_frame->m_panel->m_notebook;
    ASSERT_EQ(notebook->GetPageCount(), 4u);
    EXPECT_EQ(notebook->GetPageText(0), " Samples ");
    EXPECT_EQ(notebook->GetPageText(3), " Presets ");
    EXPECT_EQ(notebook->GetSelection(), 0);

    // The one screenshot of the main window, kept as a test artifact.
    screenshot(m_frame, "main-window");
}

TEST_F(ShellGui, FrameSizeSetsScrollBarsAndPanelSize)
{
    openFrame();
    MyPanel* panel = m_frame->m_panel;
    panel->onFrameSize(600, 800);
    EXPECT_EQ(panel->GetSize(), wxSize(790, 524));
    int px, py;
    panel->GetScrollPixelsPerUnit(&px, &py);
    EXPECT_EQ(wxSize(px, py), wxSize(20, 20));
    // The scrolled area always covers the whole notebook, so every page can be reached.
    const wxSize notebook = panel->m_notebook->GetSize();
    EXPECT_GE(panel->GetVirtualSize().GetWidth(), notebook.GetWidth());
    EXPECT_GE(panel->GetVirtualSize().GetHeight(), notebook.GetHeight());
    panel->onFrameSize(705, 1015);
    EXPECT_EQ(panel->GetSize(), wxSize(1015, 625));
}

TEST_F(ShellGui, ConfigurationSurvivesARestart)
{
    openFrame();
    m_frame->m_font_size_u8 = 10;
    checkMenu(ID_ONLINE, true);
    checkMenu(ID_EXTENDED_MEMORY, true);
    checkMenu(ID_INTELLIGENT_LOOP_POINTS, false);
    m_frame->m_panel->m_midi_p->m_divider_u8 = 10; // stored on disk as 0D 0A
    closeFrame();

    const Bytes file = readFile(m_config);
    const Bytes data = decodeConfigBytes(file);
    ASSERT_EQ(data.size(), kConfigDataBytes);
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[6], 10);
    EXPECT_EQ(Bytes(data.end() - 4, data.end()), (Bytes { 1, 1, 0, 0 }));
    EXPECT_GT(file.size(), kConfigDataBytes);

    openFrame();
    EXPECT_EQ(m_frame->m_font_size_u8, 10);
    EXPECT_EQ(m_frame->m_panel->m_midi_p->m_divider_u8, 10);
    EXPECT_TRUE(m_frame->isMenuChecked(ID_ONLINE));
    EXPECT_EQ(m_frame->m_panel->m_online_u8, 1);
    EXPECT_TRUE(m_frame->isMenuChecked(ID_EXTENDED_MEMORY));
    EXPECT_EQ(m_frame->m_panel->m_memory_p->m_extended_memory_u8, 1);
    EXPECT_FALSE(m_frame->isMenuChecked(ID_INTELLIGENT_LOOP_POINTS));
    closeFrame();
    EXPECT_EQ(decodeConfigBytes(readFile(m_config)), data) << "a second run writes the same bytes";
}

TEST_F(ShellGui, SilentInstrumentGivesNoResponseAndUnlocksMenus)
{
    SilentBurstLink link;
    writeFile(m_config, burstConfig({ 16, false })); // slow, no receive handshake
    openFrame();
    ASSERT_EQ(m_frame->m_panel->m_midi_p->m_use_midi_u8, 0);

    menu(ID_TRANSFER_TO_PC);
    EXPECT_EQ(m_frame->m_panel->m_busy_u8.load(), 1);
    EXPECT_FALSE(enabled(ID_TRANSFER_TO_PC));
    EXPECT_FALSE(enabled(ID_LOAD));
    EXPECT_TRUE(enabled(ID_SEND_PANIC));
    EXPECT_TRUE(enabled(ID_CONFIG));
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Transfer in Progress");

    ASSERT_TRUE(pumpUntil([&] { return !m_boxes.empty(); }));
    EXPECT_EQ(m_boxes,
        (std::vector<std::string> { "No Response: Communication Problem! Please check Settings and Cables!" }));
    EXPECT_EQ(m_frame->m_panel->m_busy_u8.load(), 0);
    EXPECT_TRUE(enabled(ID_TRANSFER_TO_PC));
    EXPECT_TRUE(enabled(ID_DISCARD));
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "");
    EXPECT_FALSE(m_frame->m_panel->m_midi_p->isOpen());
    ASSERT_NO_FATAL_FAILURE(waitForQueuedRequests());
    EXPECT_FALSE(m_frame->m_panel->m_progress.shown());
}

// Closing the window while a transfer runs ends the transfer where it stands. The instrument
// answers each packet of a long sample with WAIT, so that the send would go on for a quarter of
// an hour: a close that waited for the transfer would never return.
TEST_F(ShellGui, ClosingDuringATransferEndsPromptly)
{
    m_sim.misbehaviour.waitOnly = true;
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    InstrumentSimulator source;
    source.fillTestPattern(17);
    for (int n = 0; n < kSoundCount; ++n)
        source.setSoundByte(n, 44, 0); // sample_status: no sample
    source.putSample(0, std::vector<uint16_t>(60000, 0x234), 0); // 1000 packets, each waited for
    copyIntoImage(source, *m_memory);
    menu(ID_TRANSFER_TO_VESTRIK);
    ASSERT_EQ(m_panel->m_busy_u8.load(), 1);
    // The sample's send has begun, and the instrument keeps it waiting.
    ASSERT_TRUE(pumpUntil([&] {
        return m_pty->withSim([](InstrumentSimulator& sim) { return sim.receivingSample(); });
    })) << "the sample's send never began";

    closeFrame();
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
    EXPECT_EQ(decodeConfigBytes(readFile(m_config)).size(), kConfigDataBytes);
    m_pty->stop();
    EXPECT_EQ(m_sim.counters().samplesReceived, 0) << "the send was not ended by the close";
}

TEST_F(ShellGui, LoadAndSaveThroughTheMenu)
{
    openFrame();
    InstrumentMemory* memory = m_frame->m_panel->m_memory_p;
    memory->setSoundName("SNARE", 1);
    m_save = wxString::FromUTF8((m_folder + "/bank").c_str());
    menu(ID_SAVE);
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012 - bank");
    ASSERT_FALSE(readFile(m_folder + "/bank.vrk").empty());

    menu(ID_DISCARD);
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012");
    EXPECT_STRNE(memory->m_sound_name_au8[1], "SNARE");

    m_open = wxString::FromUTF8((m_folder + "/bank.vrk").c_str());
    menu(ID_LOAD);
    EXPECT_STREQ(memory->m_sound_name_au8[1], "SNARE");
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012 - bank.vrk");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ShellGui, DroppedNonDataFileLeavesTheImage)
{
    openFrame();
    InstrumentMemory* memory = m_frame->m_panel->m_memory_p;
    memory->setSoundName("KEEP", 4);
    const std::string junk = m_folder + "/song.vrk";
    writeFile(junk, Bytes { 'R', 'I', 'F', 'F', 0, 0, 0, 0 });
    // The event owns the array and deletes it.
    auto* files = new wxString[2] { wxString::FromUTF8(junk.c_str()), "/nonexistent.vrk" };
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, files);
    m_frame->ProcessWindowEvent(drop);
    EXPECT_STREQ(memory->m_sound_name_au8[4], "KEEP");
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ShellGui, APipeOrDeviceGivenAsDataFileIsRefusedWithoutBlocking)
{
    // A named pipe would block the open for good, a device would stream without end.
    const std::string fifo = m_folder + "/pipe.vrk";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    g_commandLineFile = fifo;
    openFrame();
    g_commandLineFile.clear();
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012");
    InstrumentMemory* memory = m_frame->m_panel->m_memory_p;
    memory->setSoundName("KEEP", 4);

    for (const std::string& path : { fifo, std::string("/dev/zero") }) {
        auto* files = new wxString[1] { wxString::FromUTF8(path.c_str()) }; // the event deletes it
        wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
        m_frame->ProcessWindowEvent(drop);
        m_open = wxString::FromUTF8(path.c_str());
        menu(ID_LOAD);
    }
    EXPECT_STREQ(memory->m_sound_name_au8[4], "KEEP");
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012");
    EXPECT_EQ(
        m_boxes, (std::vector<std::string> { "Error: Could not load Data File", "Error: Could not load Data File" }))
        << "only the menu says so; the command line and drops stay silent";
}

TEST_F(ShellGui, TheProgramStartedWithAPipeShowsItsWindow)
{
    const std::string fifo = m_folder + "/song.vrk";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const char* argv[] = { VESTRIK_PROGRAM, fifo.c_str(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VESTRIK_PROGRAM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Its main window, with the plain title: nothing was loaded.
    const std::string command = "xwininfo -root -tree 2>/dev/null | grep -c '\"Vestrik 2012\": (\"vestrik\"'";
    const bool shown = pumpUntil([&] { return std::system(command.c_str()) == 0; });
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(shown) << "the program did not show its window";
}

TEST_F(ShellGui, ConfigurationDialogEditsTheLink)
{
    openFrame();
    CfgDlg* dialog = m_frame->m_panel->m_config_dialog;
    MidiInterface* midi = m_frame->m_panel->m_midi_p;
    EXPECT_EQ(dialog->GetTitle(), "Configuration");
    EXPECT_EQ(dialog->m_speed_text->GetValue(), "31250 baud (100%)");
    EXPECT_TRUE(dialog->m_midi_in_combo->IsEnabled());
    EXPECT_FALSE(dialog->m_divider_slider->IsEnabled());
    EXPECT_EQ(dialog->m_com_port_combo->GetCount(), 9u);
    EXPECT_EQ(dialog->m_font_size_combo->GetSelection(), 2);

    tick(dialog->m_burst_check, true);
    EXPECT_EQ(midi->m_use_midi_u8, 0);
    EXPECT_FALSE(dialog->m_midi_in_combo->IsEnabled());
    EXPECT_TRUE(dialog->m_divider_slider->IsEnabled());
    EXPECT_TRUE(dialog->m_online_burst_check->IsEnabled());

    scrollSlider(dialog->m_divider_slider, 7);
    EXPECT_EQ(midi->m_divider_u8, 7);
    EXPECT_EQ(dialog->m_speed_text->GetValue(), "71428 baud (228%)");

    choose(dialog->m_com_port_combo, 2);
    EXPECT_EQ(midi->m_com_port_u8, 3);

    choose(dialog->m_font_size_combo, 3);
    EXPECT_EQ(m_frame->m_font_size_u8, 10);
    EXPECT_EQ(m_boxes, (std::vector<std::string> { "Remark: Please restart application to make settings active" }));
}

TEST_F(ShellGui, AboutShowsVersionAndBuild)
{
    openFrame();
    About* about = m_frame->m_about_dialog;
    EXPECT_EQ(about->GetTitle(), "About");
    EXPECT_EQ(about->m_version_label->GetLabel(), "Version 1.4");
    EXPECT_EQ(about->m_build_label->GetLabel(), "Jul 31 2018");
    for (int i = 0; i < 2; ++i) {
        wxTheApp->CallAfter([about] { about->EndModal(wxID_OK); });
        EXPECT_EQ(about->ShowModal(), wxID_OK);
    }
}

TEST_F(ShellGui, TransferToPcFillsTheImageFromTheInstrument)
{
    putSmallMemory(m_sim, 11);
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    InstrumentMemory* memory = m_frame->m_panel->m_memory_p;
    memory->setSoundName("OLD", 5);

    ASSERT_NO_FATAL_FAILURE(runTransferFromMenu(ID_TRANSFER_TO_PC));
    expectInterfaceUnlocked();
    expectSameMemory(*memory, m_sim, true);
    EXPECT_EQ(m_sim.baudDividers(), (Bytes { 4, 16 })) << "fast for the transfer, back to normal after it";
    EXPECT_STRNE(memory->m_sound_name_au8[5], "OLD") << "the image was cleared first";
}

TEST_F(ShellGui, TransferToVestrikMovesTheImageIntoTheInstrument)
{
    // The instrument holds something else, a sample in a slot the image leaves empty included.
    m_sim.fillTestPattern(5);
    m_sim.putSample(7, std::vector<uint16_t>(90, 0x123), 0);
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    InstrumentMemory* memory = m_frame->m_panel->m_memory_p;
    InstrumentSimulator source;
    putSmallMemory(source, 23);
    copyIntoImage(source, *memory);

    ASSERT_NO_FATAL_FAILURE(runTransferFromMenu(ID_TRANSFER_TO_VESTRIK));
    expectInterfaceUnlocked();
    expectSameMemory(*memory, m_sim, false);
    EXPECT_TRUE(m_sim.sample(7).empty()) << "the instrument's memory was deleted first";
    EXPECT_EQ(m_sim.counters().samplesReceived, 3);
}

namespace {

// A press of the real mouse at the middle of `control` once it stands still, made only when the
// middle lies on the main window's screen, and handled to its end when this returns: nothing of
// it is left to happen later. True when it was made.
bool pressWithMouse(wxWindow* control, wxWindow* frame)
{
    waitUntilPlaced(control);
    const wxRect r = control->GetScreenRect();
    const wxPoint middle(r.x + r.width / 2, r.y + r.height / 2);
    if (!control->IsShownOnScreen() || !frame->GetScreenRect().Contains(middle))
        return false;
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(middle);
        mouse.MouseClick();
    }
    settleInput();
    return true;
}

} // namespace

// A user presses the pages' commands while "Transfer to PC" runs, from its start to just before
// its end: whether the "Transfer" dialog is up or gone between two phases, no command opens
// anything or changes the image, and the image ends as the instrument holds it.
TEST_F(ShellGui, TransferRefusesEveryEditFromItsStartToItsEnd)
{
    // Samples in sounds 1 and 12 only: the ten sounds between them are looked at without the
    // dialog, as the four after the last one, after which the transfer ends.
    putSmallMemory(m_sim, 31);
    for (int n = 0; n < kSoundCount; ++n) {
        m_sim.setSoundByte(n, 44, 0);
        m_sim.setSample(n, {});
    }
    m_sim.putSample(0, std::vector<uint16_t>(700, 0x456), 0);
    m_sim.putSample(11, std::vector<uint16_t>(400, 0x789), 0, 0x20000);
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    MyPanel* panel = m_frame->m_panel;
    Samples* samples = panel->m_samples_page;
    const std::string bank = m_folder + "/dropped.vrk";
    {
        ImageLock lock(*panel->m_memory_p);
        ASSERT_TRUE(panel->m_memory_p->writeDataFile(bank));
    }

    // What each press would do if the page took it.
    struct Command {
        const char* name;
        int page;
        std::function<wxWindow*()> control;
        bool types; // a name box: a letter follows the press
    };
    const Command commands[] = {
        { "Import of row 2", 0, [&] { return samples->m_import_button[1]; }, false },
        { "Delete of row 1", 0, [&] { return samples->m_delete_button[0]; }, false },
        { "Generate of row 4", 0, [&] { return samples->m_generate_button[3]; }, false },
        { "Export of row 1", 0, [&] { return samples->m_export_button[0]; }, false },
        { "Save all", 0, [&] { return samples->m_save_all_button; }, false },
        { "name of row 1", 0, [&] { return samples->m_name_box[0]; }, true },
        { "Reverse of the loop editor", 1, [&] { return panel->m_sound_page->m_loop_panel->m_reverse_check; }, false },
        { "cutoff scale of the map", 2, [&] { return panel->m_map_page->m_map_panel->m_cutoff_slider; }, false },
        { "LFO frequency of the preset", 3,
            [&] { return panel->m_preset_page->m_preset_panel->m_lfo_frequency_slider; }, false },
    };
    // A dialog that opens anyway is recorded and closed at once, so that the presses go on.
    m_drive_dialog = [](wxDialog* dialog) { dialog->SetReturnCode(wxID_CANCEL); };
    std::vector<MenuState> locked = transferMenuStates(true, false);
    for (const MenuState& item : imageMenuStates(true))
        locked.push_back(item);

    // The moments of the presses, each marked by the program's dump request (F0 01 00 sel F7)
    // that the instrument sees first there. At each the window is held at the requests the
    // program queued before that request: the transfer goes on meanwhile, but the window shows
    // no step of it beyond that moment, its end included, until every command has been pressed.
    struct Moment {
        const char* name;
        bool (*reached)(const Bytes& request, const InstrumentSimulator& sim); // after the moment before
        bool dropsTheBank; // a bank file dropped on the window as well
    };
    const Moment moments[] = {
        { "at the start, before the first reply", [](const Bytes&, const InstrumentSimulator&) { return true; },
            false },
        // The dialog is up from the first preset to the end of sample 1.
        { "at the first map", [](const Bytes& request, const InstrumentSimulator&) { return request[3] >= 0x60; },
            false },
        // The end of sample 1 hid the dialog; sample 12 shows it again.
        { "between sample 1 and sample 12",
            [](const Bytes&, const InstrumentSimulator& sim) { return sim.counters().samplesSent >= 1; }, true },
        // The end of sample 12 hid it; the end of the transfer waits for the requests after this one.
        { "after sample 12, before the end",
            [](const Bytes&, const InstrumentSimulator& sim) { return sim.counters().samplesSent >= 2; }, false },
    };
    std::vector<int> pressed(std::size(commands), 0);
    int betweenPhases = 0, underTheDialog = 0;
    bool dropped = false;
    std::vector<const char*> held;
    auto pressEveryCommand = [&](const Moment& moment) {
        held.push_back(moment.name);
        EXPECT_EQ(panel->m_busy_u8.load(), 1) << moment.name;
        const bool dialogUp = transferDialogShown();
        for (size_t n = 0; n < std::size(commands); ++n) {
            const Command& c = commands[n];
            if (panel->m_notebook->GetSelection() != c.page)
                panel->m_notebook->SetSelection(size_t(c.page)); // the tabs stay usable
            wxWindow* control = c.control();
            EXPECT_FALSE(control->IsEnabled()) << c.name << ", " << moment.name;
            for (const MenuState& item : locked)
                EXPECT_FALSE(enabled(item.id)) << c.name << ", " << moment.name << ": menu item " << item.id;
            if (!pressWithMouse(control, m_frame))
                continue;
            if (c.types) {
                {
                    wxUIActionSimulator keys;
                    keys.Char('x');
                }
                settleInput();
            }
            ++pressed[n];
            ++(dialogUp ? underTheDialog : betweenPhases);
        }
        if (moment.dropsTheBank && !dialogUp) {
            // The event owns the array and deletes it.
            auto* files = new wxString[1] { wxString::FromUTF8(bank.c_str()) };
            wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
            m_frame->ProcessWindowEvent(drop);
            dropped = true;
        }
    };
    // The instrument's thread only: the messages looked at (those before the transfer need no
    // look), the moment to come.
    size_t looked = m_pty->withSim([](InstrumentSimulator& sim) { return sim.messagesFromPc().size(); });
    size_t next = 0;
    struct Unwatch {
        PtySimulator& pty;
        ~Unwatch() { pty.watch(nullptr); }
    } unwatch { *m_pty };
    m_pty->watch([&](InstrumentSimulator& sim) {
        const std::vector<Bytes>& messages = sim.messagesFromPc();
        for (; looked < messages.size() && next < std::size(moments); ++looked) {
            const Bytes& m = messages[looked];
            if (m.size() != 5 || m[1] != 0x01 || m[2] != 0x00 || !moments[next].reached(m, sim))
                continue;
            const Moment& moment = moments[next++];
            holdQueueAt([&pressEveryCommand, &moment] { pressEveryCommand(moment); });
        }
    });

    menu(ID_TRANSFER_TO_PC);
    ASSERT_EQ(panel->m_busy_u8.load(), 1);
    ASSERT_TRUE(pumpUntil([&] { return panel->m_busy_u8.load() == 0; }, 120000)) << "the transfer did not end";
    ASSERT_NO_FATAL_FAILURE(waitForQueuedRequests()); // the requests queued behind the end
    m_pty->stop();

    EXPECT_EQ(held.size(), std::size(moments)) << ::testing::PrintToString(held);
    for (size_t k = 0; k < std::size(commands); ++k)
        EXPECT_GE(pressed[k], 1) << commands[k].name << " was never pressed";
    EXPECT_GE(betweenPhases, 3) << "too few presses while the dialog was gone between two phases";
    EXPECT_GE(underTheDialog, 1) << "no press while the dialog was up";
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(m_dialog_titles.empty()) << ::testing::PrintToString(m_dialog_titles);
    EXPECT_TRUE(m_file_dialogs.empty()) << ::testing::PrintToString(m_file_dialogs);
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012") << "the dropped file was not loaded";
    expectSameMemory(*panel->m_memory_p, m_sim, true);
    for (int n = 0; n < kSoundCount; ++n)
        EXPECT_STREQ(panel->m_memory_p->m_sound_name_au8[n], "") << "name " << n;

    // At the end every command is usable again.
    for (const Command& c : commands)
        EXPECT_TRUE(c.control()->IsEnabled() || c.types) << c.name; // a name box follows its slot
    EXPECT_TRUE(samples->m_name_box[0]->IsEnabled()) << "slot 1 holds a sample";
    for (const MenuState& item : locked)
        EXPECT_TRUE(enabled(item.id)) << item.id;
}

// Nothing stops a transfer from its dialog: a window manager's close leaves it up, showing the
// progress, until the procedure's phase ends and the program hides it.
TEST_F(ShellGui, TransferDialogIgnoresTheWindowManagersClose)
{
    openFrame();
    TransferProgress& progress = m_frame->m_panel->m_progress;
    progress.update("Receiving map #3", 18, true);
    wxTopLevelWindow* dialog = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && window->GetLabel() == "Transfer")
            dialog = dynamic_cast<wxTopLevelWindow*>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->Close()) << "the close was not refused";
    pumpFor(100);
    EXPECT_TRUE(dialog->IsShown());
    progress.update("Receiving map #4", 25, true);
    EXPECT_EQ(progress.text(), "Receiving map #4");
    progress.hide();
    pumpFor(100);
    EXPECT_FALSE(transferDialogShown());
}

namespace {

struct FailedReceiveCase {
    const char* name;
    bool silentFromTheStart; // else the instrument falls silent in the middle of a sample
};

class FailedReceiveGui : public ShellGui, public ::testing::WithParamInterface<FailedReceiveCase> { };

} // namespace

// A bank the user loaded and worked on survives a "Transfer to PC" that gets no answer, or whose
// instrument falls silent in the middle of a sample: after "No Response" the image is the one
// from before, byte for byte, the pages show it and the title still names its file.
TEST_P(FailedReceiveGui, PutsBackTheBankAndShowsIt)
{
    putSmallMemory(m_sim, 41);
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    MyPanel* panel = m_frame->m_panel;
    InstrumentMemory* memory = panel->m_memory_p;
    InstrumentSimulator own;
    putSmallMemory(own, 42);
    copyIntoImage(own, *memory);
    memory->setSoundName("MY KICK", 0);
    m_save = wxString::FromUTF8((m_folder + "/mine").c_str());
    menu(ID_SAVE);
    ASSERT_EQ(m_frame->GetTitle(), "Vestrik 2012 - mine");
    panel->updateAllViews();
    std::unique_ptr<MemoryImage> before;
    {
        ImageLock lock(*memory);
        before = std::make_unique<MemoryImage>(static_cast<const MemoryImage&>(*memory));
    }

    // What the page shows when the "No Response" box comes up over it.
    Samples* samples = panel->m_samples_page;
    wxString nameUnderTheBox;
    guiHooks().showMessage
        = [&, record = guiHooks().showMessage](wxWindow* parent, const wxString& caption, const wxString& text) {
              nameUnderTheBox = samples->m_name_box[0]->GetValue();
              record(parent, caption, text);
          };
    if (GetParam().silentFromTheStart)
        m_pty->withSim([](InstrumentSimulator& sim) { return sim.misbehaviour.silent = true; });
    menu(ID_TRANSFER_TO_PC);
    ASSERT_EQ(panel->m_busy_u8.load(), 1);
    if (!GetParam().silentFromTheStart) {
        ASSERT_TRUE(pumpUntil(
            [&] { return m_pty->withSim([](InstrumentSimulator& sim) { return sim.counters().packetsSent >= 3; }); }));
        m_pty->withSim([](InstrumentSimulator& sim) { return sim.misbehaviour.silent = true; });
    }
    ASSERT_TRUE(pumpUntil([&] { return !m_boxes.empty() && panel->m_busy_u8.load() == 0; }, 120000));
    ASSERT_NO_FATAL_FAILURE(waitForQueuedRequests());
    EXPECT_EQ(m_boxes,
        (std::vector<std::string> { "No Response: Communication Problem! Please check Settings and Cables!" }));

    {
        ImageLock lock(*memory);
        const MemoryImage& now = *memory;
        EXPECT_EQ(std::memcmp(now.m_sound_ast, before->m_sound_ast, sizeof now.m_sound_ast), 0);
        EXPECT_EQ(std::memcmp(now.m_map_ast, before->m_map_ast, sizeof now.m_map_ast), 0);
        EXPECT_EQ(std::memcmp(now.m_preset_ast, before->m_preset_ast, sizeof now.m_preset_ast), 0);
        EXPECT_EQ(std::memcmp(now.m_soundparam_au8, before->m_soundparam_au8, sizeof now.m_soundparam_au8), 0);
        EXPECT_EQ(std::memcmp(now.m_mapparam_au8, before->m_mapparam_au8, sizeof now.m_mapparam_au8), 0);
        EXPECT_EQ(std::memcmp(now.m_presetparam_au8, before->m_presetparam_au8, sizeof now.m_presetparam_au8), 0);
        EXPECT_EQ(std::memcmp(now.m_sound_name_au8, before->m_sound_name_au8, sizeof now.m_sound_name_au8), 0);
        EXPECT_EQ(std::memcmp(now.m_sample_au16, before->m_sample_au16, sizeof now.m_sample_au16), 0);
        EXPECT_EQ(std::memcmp(now.m_sample_length_words_au32, before->m_sample_length_words_au32,
                      sizeof now.m_sample_length_words_au32),
            0);
    }
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012 - mine");
    EXPECT_EQ(nameUnderTheBox, "MY KICK");
    EXPECT_EQ(samples->m_name_box[0]->GetValue(), "MY KICK");
    EXPECT_EQ(samples->m_length_box[9]->GetValue(), wxString::Format("%d", memory->getSampleLength(9)));
    EXPECT_NE(memory->getSampleLength(9), 0);
    EXPECT_TRUE(samples->m_import_button[0]->IsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedReceiveGui,
    ::testing::Values(FailedReceiveCase { "NoAnswerAtAll", true }, FailedReceiveCase { "SilenceInASample", false }),
    [](const ::testing::TestParamInfo<FailedReceiveCase>& info) { return std::string(info.param.name); });

namespace {

// Gives a window and everything in it a font of `points`, as a larger desktop font would: the
// program's dialogs do not take the main window's font.
void setFontEverywhere(wxWindow* window, int points)
{
    wxFont font = window->GetFont();
    font.SetPointSize(points);
    window->SetFont(font);
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        setFontEverywhere(child, points);
}

// At the default font and at the largest the configuration offers.
class ShellLayout : public ShellGui, public ::testing::WithParamInterface<int> {
protected:
    // Shows a top-level window without modality at the test's font size, checks that each of its
    // controls is whole and keeps a screenshot.
    void expectWhole(wxTopLevelWindow* window, const std::string& name)
    {
        window->Hide();
        if (GetParam() != 8)
            setFontEverywhere(window, GetParam());
        window->Show();
        ASSERT_TRUE(pumpUntil([&] { return window->IsShownOnScreen(); }));
        pumpFor(150);
        expectAllVisible(window, name);
        EXPECT_TRUE(saveScreenshot(window, name + "-" + std::to_string(GetParam())));
    }
};

} // namespace

TEST_P(ShellLayout, EveryWindowShowsEachControlWhole)
{
    writeFile(m_config, Bytes { uint8_t(GetParam()) });
    openFrame();
    ASSERT_EQ(m_frame->m_font_size_u8, GetParam());
    pumpFor(150);
    expectAllVisible(m_frame, "main window");
    EXPECT_TRUE(saveScreenshot(m_frame, "main-window-" + std::to_string(GetParam())));
    // Every page of the notebook, each seen whole within the main window or scrolled to.
    for (size_t page = 1; page < m_panel->m_notebook->GetPageCount(); ++page) {
        m_panel->m_notebook->SetSelection(page);
        pumpFor(400);
        expectAllVisible(m_frame, "main window, page " + m_panel->m_notebook->GetPageText(page).ToStdString());
    }
    m_panel->m_notebook->SetSelection(0);

    CfgDlg* config = m_frame->m_panel->m_config_dialog;
    expectWhole(config, "configuration-dialog");
    EXPECT_GE(config->GetSize().GetWidth(), 415);
    EXPECT_GE(config->GetSize().GetHeight(), 394);
    config->Hide();

    About* about = m_frame->m_about_dialog;
    expectWhole(about, "about-dialog");
    about->Hide();

    TransferProgress& progress = m_frame->m_panel->m_progress;
    progress.update("Receiving sample #16 (100.0)", 50, true);
    wxTopLevelWindow* transfer = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel() == "Transfer")
            transfer = dynamic_cast<wxTopLevelWindow*>(window);
    ASSERT_NE(transfer, nullptr);
    expectWhole(transfer, "transfer-dialog");
    progress.hide();

    wxFrame* log = m_frame->logWindow()->GetFrame();
    expectWhole(log, "log-window");
    log->Hide();
}

// GTK warns when a control is given less room than its content needs ("Negative content width
// ... GtkToggleButton"): no start lays a page out that way, not even before the page is first shown.
TEST_P(ShellLayout, StartsWithoutAControlSqueezedBelowItsContent)
{
    ToolkitWarnings warnings;
    writeFile(m_config, Bytes { uint8_t(GetParam()) });
    openFrame();
    ASSERT_TRUE(waitForFirstPaint());
    EXPECT_EQ(warnings.take(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(FontSizes, ShellLayout, ::testing::Values(8, 12));

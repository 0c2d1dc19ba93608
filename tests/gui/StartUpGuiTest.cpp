// The main window builds at start-up only what its first paint shows: the " Samples " page. The
// other pages, the dialogs and the log window are built when first shown, and must then show what
// they would have shown had they been built at start-up; the configuration file comes out the same
// whether they were ever built or not.

#include "app/ConfigDlg.h"
#include "app/ConfigFile.h"
#include "app/Log.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "map/MyMapParam.h"
#include "preset/MIDIKeyboardDlg.h"
#include "preset/MyPresetParam.h"
#include "samples/Samples.h"
#include "sound/MySoundParam.h"
#include "sound/SoundSynthPanelImpl.h"
#include "support/MainWindowFixture.h"
#include "wavegen/WaveGen.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/odcombo.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One line per control of `window` and of its children, in window order: what it shows, its
// font weight and colours where set, and whether it can be used. Dialogs of the window are left out.
void describeControls(wxWindow* window, const std::string& path, std::vector<std::string>& out)
{
    int index = 0;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        const std::string where = path + "/" + std::to_string(index++);
        std::string line = where + " " + wxString(child->GetClassInfo()->GetClassName()).ToStdString() + ": ";
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            line += "\"" + text->GetValue().ToStdString() + "\"";
        else if (auto* spin = dynamic_cast<wxSpinCtrl*>(child))
            line += std::to_string(spin->GetValue()) + " of " + std::to_string(spin->GetMin()) + ".."
                + std::to_string(spin->GetMax());
        else if (auto* slider = dynamic_cast<wxSlider*>(child))
            line += std::to_string(slider->GetValue());
        else if (auto* combo = dynamic_cast<wxComboBox*>(child))
            line += std::to_string(combo->GetSelection()) + " \"" + combo->GetValue().ToStdString() + "\" of "
                + std::to_string(combo->GetCount());
        else if (auto* drawn = dynamic_cast<wxOwnerDrawnComboBox*>(child))
            line += std::to_string(drawn->GetSelection()) + " of " + std::to_string(drawn->GetCount());
        else if (auto* choice = dynamic_cast<wxChoice*>(child))
            line += std::to_string(choice->GetSelection()) + " of " + std::to_string(choice->GetCount());
        else if (auto* radio = dynamic_cast<wxRadioBox*>(child))
            line += std::to_string(radio->GetSelection());
        else if (auto* toggle = dynamic_cast<wxToggleButton*>(child))
            line += "\"" + toggle->GetLabel().ToStdString() + "\" " + (toggle->GetValue() ? "pressed" : "released");
        else if (auto* check = dynamic_cast<wxCheckBox*>(child))
            line += check->GetValue() ? "checked" : "unchecked";
        else if (auto* gauge = dynamic_cast<wxGauge*>(child))
            line += std::to_string(gauge->GetValue());
        else if (auto* control = dynamic_cast<wxControl*>(child))
            line += "\"" + control->GetLabel().ToStdString() + "\"";
        line += " weight " + std::to_string(int(child->GetFont().GetWeight()));
        if (child->UseBackgroundColour())
            line += " background " + child->GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
        if (child->UseForegroundColour())
            line += " text " + child->GetForegroundColour().GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
        if (!child->IsEnabled())
            line += " (disabled)";
        out.push_back(line);
        describeControls(child, where, out);
    }
}

std::vector<std::string> controlStates(wxWindow* window)
{
    std::vector<std::string> out;
    if (window)
        describeControls(window, "", out);
    return out;
}

// The lines that differ, at most a few of them; "" when the two are the same.
std::string differences(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::string out;
    if (expected.size() != actual.size())
        out += std::to_string(expected.size()) + " controls, now " + std::to_string(actual.size()) + "\n";
    int shown = 0;
    for (size_t i = 0; i < std::min(expected.size(), actual.size()) && shown < 8; ++i) {
        if (expected[i] != actual[i]) {
            out += "  " + expected[i] + "\n  now " + actual[i] + "\n";
            ++shown;
        }
    }
    return out;
}

// A bank with samples in sounds 1 and 4, their names, and a map and a preset away from their defaults.
void writeBank(const std::string& path)
{
    std::unique_ptr<InstrumentMemory> bank(new InstrumentMemory(nullptr, nullptr));
    std::vector<uint16_t> words(3000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(0x800 + (i % 200) * 8 - 800);
    bank->importSample(0, words.data(), 3000, 31250);
    bank->importSample(3, words.data(), 1200, 15625);
    bank->setSoundName("Choir", 0);
    bank->setSoundName("Bass", 3);
    bank->m_map_ast[0].bytes()[0] = 200;
    bank->m_map_ast[0].bytes()[20] = 0x08; // reverse
    PresetParams& preset = bank->m_preset_ast[4];
    preset.left_map = 3;
    preset.map_split_point = 72;
    preset.key_transpose = 5;
    bank->encodeParameters();
    ASSERT_TRUE(bank->writeDataFile(path));
}

class StartUpGui : public MainWindowTest {
protected:
    void openLazily()
    {
        m_build_all_windows = false;
        openFrame();
        m_build_all_windows = true;
    }

    // As a click on the tab selects it.
    void selectTab(int page)
    {
        m_panel->m_notebook->SetSelection(page);
        pumpFor(20);
    }

    struct Windows {
        std::vector<std::string> samples, sounds, maps, presets, keyboard, config, waveGenerator;
    };

    Windows windowStates()
    {
        Windows w;
        w.samples = controlStates(m_panel->m_samples_page);
        w.sounds = controlStates(m_panel->m_notebook->GetPage(kSoundsPage));
        w.maps = controlStates(m_panel->m_map_page);
        w.presets = controlStates(m_panel->m_preset_page);
        w.keyboard = controlStates(m_panel->m_keyboard_dialog);
        w.config = controlStates(m_panel->m_config_dialog);
        w.waveGenerator = controlStates(m_panel->m_wave_gen);
        return w;
    }
};

} // namespace

TEST_F(StartUpGui, OnlyTheFirstPageIsBuiltAtStartUp)
{
    openLazily();
    EXPECT_NE(m_panel->m_samples_page, nullptr);
    EXPECT_EQ(m_panel->m_sound_page, nullptr);
    EXPECT_EQ(m_panel->m_selection_bar, nullptr);
    EXPECT_EQ(m_panel->m_map_page, nullptr);
    EXPECT_EQ(m_panel->m_preset_page, nullptr);
    EXPECT_EQ(m_panel->m_config_dialog, nullptr);
    EXPECT_EQ(m_panel->m_wave_gen, nullptr);
    EXPECT_EQ(m_panel->m_keyboard_dialog, nullptr);
    EXPECT_EQ(m_frame->m_about_dialog, nullptr);
    EXPECT_EQ(m_frame->m_log_window, nullptr);
    ASSERT_EQ(m_panel->m_notebook->GetPageCount(), 4u);
    EXPECT_EQ(m_panel->m_notebook->GetPageText(kSoundsPage), " Sounds ");

    // Each tab gets its page when first shown; the dialogs and windows when first opened.
    selectTab(kPresetsPage);
    EXPECT_NE(m_panel->m_preset_page, nullptr);
    EXPECT_EQ(m_panel->m_map_page, nullptr);
    m_panel->showMap(2);
    ASSERT_NE(m_panel->m_map_page, nullptr);
    EXPECT_EQ(m_panel->m_map_page->m_map_u8, 2);
    m_panel->showSound(5);
    ASSERT_NE(m_panel->m_sound_page, nullptr);
    EXPECT_EQ(m_panel->m_sound_page->m_sound_u8, 5);
    menu(ID_MIDI_KEYBOARD);
    ASSERT_NE(m_panel->m_keyboard_dialog, nullptr);
    EXPECT_TRUE(m_panel->m_keyboard_dialog->IsShown());
    m_drive_dialog = [](wxDialog*) {}; // shown and closed at once
    m_panel->openWaveGenerator(3);
    ASSERT_NE(m_panel->m_wave_gen, nullptr);
    EXPECT_EQ(m_panel->m_wave_gen->m_sound_u8, 3);
    EXPECT_EQ(m_dialog_titles, (std::vector<std::string> { "Wave Generator (Sound 4)" }));
}

TEST_F(StartUpGui, WindowsBuiltLaterShowWhatWindowsBuiltAtStartShow)
{
    const std::string bank = m_folder + "/bank.vrk";
    ASSERT_NO_FATAL_FAILURE(writeBank(bank));
    // What a user does before the other tabs are first shown, then the tabs and dialogs shown.
    auto session = [&] {
        m_open = bank;
        menu(ID_LOAD);
        m_panel->selectPreset(4); // as the "MIDI Keyboard" dialog's preset buttons do
        checkMenu(ID_APPLY_TO_ALL, true);
        checkMenu(ID_INTELLIGENT_LOOP_POINTS, false);
        checkMenu(ID_EXTENDED_MEMORY, true);
        for (int page : { kSoundsPage, kMapsPage, kPresetsPage, kSamplesPage })
            selectTab(page);
        m_frame->ensureAllWindows();
        pumpFor(100);
    };

    openFrame(); // everything built at start-up, as before
    session();
    const Windows atStart = windowStates();
    closeFrame();
    std::remove(m_config.c_str());

    openLazily();
    session();
    const Windows later = windowStates();
    EXPECT_EQ(m_frame->GetTitle(), "Vestrik 2012 - bank.vrk");
    EXPECT_EQ(m_panel->m_sound_page->m_intelligent_loop_points_u8, 0);
    EXPECT_EQ(m_panel->m_sound_page->m_synth_panel->m_apply_to_all_u8, 1);
    EXPECT_EQ(m_panel->m_preset_page->m_preset_u8, 4);
    EXPECT_TRUE(m_panel->m_sound_page->m_play_button->IsEnabled()) << "sound 1 holds a sample";

    EXPECT_FALSE(atStart.sounds.empty());
    EXPECT_EQ(differences(atStart.samples, later.samples), "") << "the \" Samples \" page";
    EXPECT_EQ(differences(atStart.sounds, later.sounds), "") << "the \" Sounds \" page";
    EXPECT_EQ(differences(atStart.maps, later.maps), "") << "the \" Maps \" page";
    EXPECT_EQ(differences(atStart.presets, later.presets), "") << "the \" Presets \" page";
    EXPECT_EQ(differences(atStart.keyboard, later.keyboard), "") << "the \"MIDI Keyboard\" dialog";
    EXPECT_EQ(differences(atStart.config, later.config), "") << "the configuration dialog";
    EXPECT_EQ(differences(atStart.waveGenerator, later.waveGenerator), "") << "the wave generator";
}

TEST_F(StartUpGui, ASoundPageBuiltDuringATransferKeepsItsPlayButtonsOffUntilTheEnd)
{
    m_sim.fillTestPattern(5);
    for (int n = 0; n < kSoundCount; ++n)
        m_sim.setSoundByte(n, 44, 0); // no samples but the one below
    m_sim.putSample(0, std::vector<uint16_t>(700, 0x900), 0);
    m_build_all_windows = false;
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    ASSERT_EQ(m_panel->m_sound_page, nullptr);

    menu(ID_TRANSFER_TO_PC);
    ASSERT_EQ(m_panel->m_busy_u8.load(), 1);
    m_panel->ensurePage(kSoundsPage); // the tab itself cannot be clicked under the progress dialog
    ASSERT_NE(m_panel->m_sound_page, nullptr);
    EXPECT_FALSE(m_panel->m_sound_page->m_play_button->IsThisEnabled()) << "while the transfer runs";
    ASSERT_TRUE(pumpUntil([&] { return m_panel->m_busy_u8.load() == 0; }, 120000));
    ASSERT_NO_FATAL_FAILURE(waitForQueuedRequests());
    m_pty->stop();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(m_panel->m_sound_page->m_play_button->IsThisEnabled()) << "sound 1 holds the sample received";
}

TEST_F(StartUpGui, TheConfigurationFileComesOutTheSameWhateverWasBuilt)
{
    // A file with its fields away from their defaults, written by a run that built everything.
    openFrame();
    m_frame->m_font_size_u8 = 10;
    checkMenu(ID_ONLINE, true);
    checkMenu(ID_EXTENDED_MEMORY, true);
    checkMenu(ID_INTELLIGENT_LOOP_POINTS, false);
    m_panel->m_midi_p->m_divider_u8 = 10;
    WaveGen* generator = m_panel->m_wave_gen;
    generator->editModel(2);
    generator->editDcoWave(1, 3);
    generator->editVolume(2, 50);
    generator->editLengthMode(1);
    generator->setSampleRate(1);
    generator->setNote(48);
    m_panel->showKeyboardDialog();
    closeFrame();
    const Bytes written = readFile(m_config);
    ASSERT_EQ(decodeConfigBytes(written).size(), kConfigDataBytes);

    struct Run {
        const char* what;
        std::function<void()> between;
    };
    const Run runs[] = { { "nothing shown but the keyboard dialog the file asks for", [] {} },
        { "the wave generator built", [&] { m_panel->waveGenerator(); } },
        { "every tab shown", [&] {
             for (int page : { kSoundsPage, kMapsPage, kPresetsPage })
                 selectTab(page);
         } } };
    for (const Run& run : runs) {
        writeFile(m_config, written);
        openLazily();
        ASSERT_NE(m_panel->m_keyboard_dialog, nullptr) << run.what;
        EXPECT_TRUE(m_panel->m_keyboard_dialog->IsShown()) << run.what;
        run.between();
        closeFrame();
        EXPECT_EQ(readFile(m_config), written) << run.what;
    }

    // A file cut inside the wave generator's block: a run that never built the wave generator
    // writes what a run that built it at start-up writes.
    Bytes cut = decodeConfigBytes(written);
    cut.resize(12 + 1000);
    writeFile(m_config, encodeConfigBytes(cut));
    openFrame();
    closeFrame();
    const Bytes eager = readFile(m_config);
    writeFile(m_config, encodeConfigBytes(cut));
    openLazily();
    closeFrame();
    EXPECT_EQ(readFile(m_config), eager);
}

TEST_F(StartUpGui, TheLogWindowShowsTheLinesLoggedBeforeIt)
{
    openLazily();
    logMessage("a line before the window");
    EXPECT_EQ(m_frame->m_log_window, nullptr);
    menu(ID_SHOW_LOG);
    ASSERT_NE(m_frame->m_log_window, nullptr);
    wxFrame* window = m_frame->m_log_window->GetFrame();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    logMessage("a line after it");

    wxTextCtrl* text = nullptr;
    for (wxWindow* child : window->GetChildren())
        if (auto* t = dynamic_cast<wxTextCtrl*>(child))
            text = t;
    ASSERT_NE(text, nullptr);
    const std::string shown = text->GetValue().ToStdString();
    size_t at = 0;
    for (const char* line :
        { "Version 1.4", "Could not read config file", "a line before the window", "a line after it" }) {
        const size_t found = shown.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" in order in:\n" << shown;
        at = found;
    }
}

// A page built when its tab is first shown is laid out at the tab's own size, as one built at
// start: every control within the main window, the sound page's keyboard included.
TEST_F(StartUpGui, APageBuiltWhenFirstShownFitsTheWindow)
{
    openLazily();
    const std::pair<int, const char*> tabs[] = { { kSoundsPage, "sounds" }, { kMapsPage, "maps" },
        { kPresetsPage, "presets" } };
    for (auto [page, name] : tabs) {
        selectTab(page);
        pumpFor(300);
        expectAllVisible(m_frame, std::string("lazily built ") + name + " page");
    }
}

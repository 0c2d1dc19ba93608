// The wave generator dialog in the real main window: opened through the panel, its controls
// driven, previewed, exported into the memory image, and its block in the configuration file.

#include "ModelFixture.h"

#include "app/ConfigFile.h"
#include "app/GuiSupport.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "samples/Samples.h"
#include "sound/SoundSelectionPanelImpl.h"
#include "support/MainWindowFixture.h"
#include "wavegen/WaveGen.h"
#include "wavegen/WaveGenPages.h"
#include "widgets/WaveDisp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace synth;

namespace {

class WaveGenGui : public MainWindowTest {
protected:
    void frameOpened() override
    {
        m_gen = m_panel->m_wave_gen;
        ASSERT_NE(m_gen, nullptr);
        m_gen->usePreview(&m_preview);
    }
    // Every page of the dialog shown in turn: no control clipped or squeezed. wxGTK gives a
    // notebook page's position in the dialog's coordinates, so a page itself is checked by its
    // size against the notebook's client area; everything inside it as usual.
    void expectEveryPageFits()
    {
        wxNotebook* book = m_gen->m_notebook;
        for (size_t index = 0; index < book->GetPageCount(); ++index) {
            book->SetSelection(index);
            pumpFor(50);
            wxWindow* page = book->GetPage(index);
            for (const std::string& s : controlsOutsideClientArea(m_gen))
                if (s != gui_test_detail::describe(page))
                    ADD_FAILURE() << "page " << index << ": clipped or squeezed: " << s;
            EXPECT_LE(page->GetSize().GetWidth(), book->GetClientSize().GetWidth()) << index;
            EXPECT_LE(page->GetSize().GetHeight(), book->GetClientSize().GetHeight()) << index;
            wxWindow* content
                = index == 0 ? static_cast<wxWindow*>(m_gen->m_model_page) : m_gen->m_dco_pages[index - 1];
            EXPECT_LE(content->GetRect().GetRight(), page->GetClientSize().GetWidth()) << index;
            EXPECT_LE(content->GetRect().GetBottom(), page->GetClientSize().GetHeight()) << index;
        }
        book->SetSelection(0);
    }

    WaveGen* m_gen = nullptr;
    RecordingPreview m_preview;
};

TEST_F(WaveGenGui, OpenEditPreviewAndExportIntoASound)
{
    openFrame();
    MyPanel* panel = m_frame->m_panel;
    EXPECT_TRUE(m_gen->IsKindOf(wxCLASSINFO(wxDialog)));
    EXPECT_EQ(m_gen->GetParent(), panel);
    EXPECT_FALSE(m_gen->IsShown());
    EXPECT_FALSE(m_gen->HasFlag(wxRESIZE_BORDER));
    EXPECT_GE(m_gen->GetSize().GetWidth(), 1024);
    EXPECT_GE(m_gen->GetSize().GetHeight(), 690);

    int shown = 0;
    guiHooks().showModal = [&](wxDialog* dialog) {
        ++shown;
        EXPECT_EQ(dialog, m_gen);
        EXPECT_EQ(m_gen->GetTitle(), "Wave Generator (Sound 3)");
        m_gen->Show();
        // Shown, and laid out at its size (the toolkit allocates it a little later).
        EXPECT_TRUE(pumpUntil([&] { return m_gen->IsShownOnScreen() && m_gen->m_notebook->GetSize().GetWidth() > 1; }));
        EXPECT_EQ(m_gen->m_notebook->GetPageCount(), 5u);
        const char* titles[] = { "SynModel", "DCO 1", "DCO 2", "DCO 3", "DCO 4" };
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(m_gen->m_notebook->GetPageText(i), titles[i]);
        // The engine's defaults on the controls from the start.
        EXPECT_EQ(m_gen->m_model_page->m_model_radio->GetStringSelection(), "Additive");
        EXPECT_EQ(m_gen->m_model_page->m_rate_radio->GetStringSelection(), "41.667 kHz");
        EXPECT_EQ(m_gen->m_model_page->m_length_mode_combo->GetValue(), "fixed length");
        EXPECT_EQ(m_gen->m_model_page->m_fm_feedback_slider->GetValue(), 127);
        EXPECT_EQ(m_gen->m_dco_pages[0]->m_volume_slider->GetValue(), 127);
        EXPECT_EQ(m_gen->m_dco_pages[0]->m_sustain_slider->GetValue(), 32767);
        EXPECT_TRUE(pumpUntil([&] { return !m_gen->renderPending(); })) << "the first wave is rendered";
        EXPECT_EQ(m_gen->m_wave_disp->m_length_u32, 1000u);
        // Key 36 red, the marked keys pale, an unmarked one white.
        EXPECT_EQ(m_gen->m_keyboard->m_upper_colours[36], Rgb(255, 0, 0));
        EXPECT_EQ(m_gen->m_keyboard->m_upper_colours[43], Rgb(255, 210, 210));
        EXPECT_EQ(m_gen->m_keyboard->m_upper_colours[45], Rgb(255, 255, 255));
        expectEveryPageFits();
        screenshot(m_gen, "wavegen-dialog");

        // A note from the keyboard, then DCO 1 to "Sine" and DCO 2 mixed in.
        const std::vector<uint16_t> before(m_gen->m_wave_au16.get(), m_gen->m_wave_au16.get() + 1000);
        for (const KeyRect& key : m_gen->m_keyboard->m_key_rects)
            if (key.note == 60)
                m_gen->m_keyboard->leftDown(key.x + key.width / 2, key.y + key.height - 5);
        m_gen->m_keyboard->leftUp();
        EXPECT_EQ(m_gen->m_note_u8, 60);
        EXPECT_EQ(m_gen->m_keyboard->m_upper_colours[60], Rgb(255, 0, 0));
        m_gen->m_notebook->SetSelection(1);
        choose(m_gen->m_dco_pages[0]->m_wave_radio, 3);
        EXPECT_EQ(g_dcoParams[0].wave, static_cast<uint32_t>(WaveSine));
        scrollSlider(m_gen->m_dco_pages[1]->m_volume_slider, 64);
        EXPECT_EQ(g_dcoParams[1].level, 64);
        // The edits wrote the engine at once; their render follows from the event loop.
        EXPECT_TRUE(m_gen->renderPending());
        EXPECT_TRUE(pumpUntil([&] { return !m_gen->renderPending(); }));
        const std::vector<uint16_t> after(m_gen->m_wave_au16.get(), m_gen->m_wave_au16.get() + 1000);
        EXPECT_NE(after, before);
        m_gen->m_notebook->SetSelection(2);
        screenshot(m_gen, "wavegen-dialog-dco2");

        // Play: the wave loops at the dialog's rate; a change while it sounds restarts it.
        m_gen->m_play_button->SetValue(true);
        fireCommand(m_gen->m_play_button, wxEVT_TOGGLEBUTTON);
        EXPECT_EQ(m_preview.calls, (std::vector<std::string> { "data 1000", "loop 41667" }));
        m_preview.calls.clear();
        choose(m_gen->m_model_page->m_rate_radio, 1);
        EXPECT_TRUE(pumpUntil([&] { return !m_gen->renderPending(); }));
        EXPECT_EQ(m_preview.calls, (std::vector<std::string> { "data 1000", "loop 31250" }));

        // Export stops the preview, releases the toggle and closes the dialog.
        m_preview.calls.clear();
        m_gen->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(m_gen->m_export_button->IsEnabled());
        clickButton(m_gen->m_export_button);
        EXPECT_EQ(m_preview.calls, (std::vector<std::string> { "stop" }));
        EXPECT_FALSE(m_gen->m_play_button->GetValue());
        EXPECT_FALSE(m_gen->IsShown());
        return wxID_OK;
    };
    // The samples page's "Generate" of the third slot.
    ASSERT_NE(panel->m_samples_page, nullptr);
    clickButton(panel->m_samples_page->m_generate_button[2]);
    EXPECT_EQ(shown, 1);

    // The samples page and the sound selection bar show the new sample and its name.
    EXPECT_EQ(panel->m_samples_page->m_name_box[2]->GetValue(), "WaveGen C3");
    EXPECT_EQ(panel->m_samples_page->rateText(2), "31.250kHz");
    ASSERT_NE(panel->m_selection_bar, nullptr);
    wxToggleButton* soundButton = panel->m_selection_bar->soundButton(2);
    EXPECT_EQ(soundButton->GetToolTipText(), "WaveGen C3");
    EXPECT_EQ(soundButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << "bold: the sound holds a sample";

    InstrumentMemory& memory = *panel->m_memory_p;
    ImageLock lock(memory);
    EXPECT_STREQ(memory.m_sound_name_au8[2], "WaveGen C3");
    const SoundParams& s = memory.m_sound_ast[2];
    EXPECT_EQ(s.sample_status, 0x32);
    EXPECT_EQ(s.root_key, 60);
    EXPECT_EQ(s.sample_rate, Rate31250);
    EXPECT_EQ(memory.getReleaseLoopEnd(2), 999);
    EXPECT_TRUE(std::equal(m_gen->m_wave_au16.get(), m_gen->m_wave_au16.get() + 1000, memory.m_sample_au16[2]));
    EXPECT_TRUE(m_boxes.empty());
}

// A window manager on the test's display for as long as it lives, when one is installed: a
// title bar takes its height from a window only once the window manager shows it.
class WindowManager {
public:
    WindowManager()
    {
        if (std::system("command -v openbox > /dev/null 2>&1") != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Managing once it has announced itself on the root window.
        m_running = m_pid > 0 && pumpUntil([] {
            return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0;
        });
    }
    ~WindowManager()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool running() const { return m_running; }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

// The dialog at every font size the configuration dialog offers, under a window manager: every
// page shows each control whole (or scrolls to it), the wave view, the buttons and the keyboard
// included.
class WaveGenLayout : public WaveGenGui, public ::testing::WithParamInterface<int> { };

TEST_P(WaveGenLayout, EveryPageShowsItsControlsWhole)
{
    WindowManager windowManager;
    if (!windowManager.running())
        std::printf("no window manager: the dialog is checked without a title bar\n");
    writeFile(m_config, Bytes { uint8_t(GetParam()) });
    ASSERT_NO_FATAL_FAILURE(openFrame());
    ASSERT_EQ(m_frame->m_font_size_u8, GetParam());
    EXPECT_EQ(m_gen->m_dco_pages[0]->m_wave_radio->GetFont().GetPointSize(), GetParam()) << "the program's font";
    m_gen->Show();
    ASSERT_TRUE(pumpUntil([&] { return m_gen->IsShownOnScreen() && !m_gen->renderPending(); }));
    pumpFor(300);
    // The window manager resizes the window when asked, a moment later.
    EXPECT_TRUE(pumpUntil([&] {
        const wxSize client = m_gen->GetClientSize(), least = m_gen->GetSizer()->GetMinSize();
        return client.GetWidth() >= least.GetWidth() && client.GetHeight() >= least.GetHeight();
    })) << "the client area holds the controls";
    const std::string size = std::to_string(GetParam());
    wxNotebook* book = m_gen->m_notebook;
    for (size_t index = 0; index < book->GetPageCount(); ++index) {
        book->SetSelection(index);
        pumpFor(200);
        expectAllVisible(m_gen, book->GetPageText(index).ToStdString() + " at " + size + " points");
        EXPECT_EQ(m_gen->m_keyboard->GetSize(), m_gen->m_keyboard->GetMinSize()) << "the keyboard whole";
        if (index == 0)
            screenshot(m_gen, "wavegen-dialog-" + size);
        else if (index == 2)
            screenshot(m_gen, "wavegen-dialog-dco2-" + size);
    }
    m_gen->Hide();
}

INSTANTIATE_TEST_SUITE_P(FontSizes, WaveGenLayout, ::testing::Values(4, 6, 8, 10, 12));

// Scroll events that arrive faster than the wave renders (a drag's thumb moves queued behind a
// render) each write the engine; the dialog then renders once, with the last value, and a
// sounding preview restarts once with that wave.
TEST_F(WaveGenGui, QueuedScrollEventsComeToOneRender)
{
    openFrame();
    m_gen->Show();
    ASSERT_TRUE(pumpUntil([&] { return m_gen->IsShownOnScreen() && !m_gen->renderPending(); }));
    m_gen->m_notebook->SetSelection(1);
    m_gen->startPreview();
    m_preview.calls.clear();
    const std::vector<uint16_t> before(m_gen->m_wave_au16.get(), m_gen->m_wave_au16.get() + 1000);

    wxSlider* volume = m_gen->m_dco_pages[0]->m_volume_slider;
    for (int value = 127; value >= 20; --value)
        scrollSlider(volume, value);
    scrollSlider(volume, 20, wxEVT_SCROLL_THUMBRELEASE);
    scrollSlider(volume, 20, wxEVT_SCROLL_CHANGED);
    EXPECT_EQ(g_dcoParams[0].level, 20);
    EXPECT_TRUE(m_gen->renderPending());
    EXPECT_TRUE(m_preview.calls.empty()) << "nothing rendered while the events came in";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), m_gen->m_wave_au16.get()));

    ASSERT_TRUE(pumpUntil([&] { return !m_gen->renderPending(); }));
    pumpFor(100);
    EXPECT_EQ(m_preview.calls, (std::vector<std::string> { "data 1000", "loop 41667" })) << "one render";
    const std::vector<uint16_t> shown(m_gen->m_wave_au16.get(), m_gen->m_wave_au16.get() + 1000);
    EXPECT_NE(shown, before);
    // A render of the same settings made now gives the same wave: the one shown has the last value.
    m_gen->regenerate();
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), m_gen->m_wave_au16.get()));
    m_gen->Hide();
}

TEST_F(WaveGenGui, ExportWaitsWhileATransferRuns)
{
    openFrame();
    MyPanel* panel = m_frame->m_panel;
    panel->m_busy_u8 = 1;
    m_gen->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(m_gen->m_export_button->IsEnabled());
    clickButton(m_gen->m_export_button); // a click that got through anyway
    {
        ImageLock lock(*panel->m_memory_p);
        EXPECT_EQ(panel->m_memory_p->m_sound_ast[0].sample_status, 0);
    }
    panel->m_busy_u8 = 0;
    m_gen->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_gen->m_export_button->IsEnabled());
}

// The first start writes the engine's defaults; a changed setting survives a restart; a block no
// run of the program wrote shows valid choices.
TEST_F(WaveGenGui, SettingsBlockInTheConfigurationFile)
{
    openFrame();
    closeFrame();
    Bytes data = decodeConfigBytes(readFile(m_config));
    ASSERT_EQ(data.size(), kConfigDataBytes);
    EXPECT_EQ(data[12 + 10], 127) << "DCO 1's level";
    EXPECT_EQ(data[12 + 2125 + 40], 127) << "DCO 1's envelope amount";
    EXPECT_EQ(data[12 + 3021], 36) << "the note";
    EXPECT_EQ(data[12 + 3030], 2) << "the rate index";

    openFrame();
    scrollSlider(m_gen->m_dco_pages[2]->m_tune_slider, 10); // the byte 0x0A
    choose(m_gen->m_model_page->m_model_radio, 5);
    choose(m_gen->m_model_page->m_length_mode_combo, 3);
    EXPECT_FALSE(m_gen->m_model_page->m_sample_length_slider->IsEnabled());
    closeFrame();

    openFrame();
    EXPECT_EQ(m_gen->m_dco_pages[2]->m_tune_slider->GetValue(), 10);
    EXPECT_EQ(m_gen->m_model_page->m_model_radio->GetSelection(), 5);
    EXPECT_EQ(m_gen->m_model_page->m_length_mode_combo->GetSelection(), 3);
    EXPECT_FALSE(m_gen->m_model_page->m_sample_length_slider->IsEnabled());
    closeFrame();

    // Every byte of the block 0xFF.
    std::fill(data.begin() + 12, data.begin() + 12 + kWaveGenBlockBytes, 0xFF);
    writeFile(m_config, encodeConfigBytes(data));
    openFrame();
    SynModel* model = m_gen->m_model_page;
    EXPECT_EQ(model->m_model_radio->GetSelection(), 4);
    EXPECT_EQ(model->m_rate_radio->GetSelection(), 2);
    EXPECT_EQ(model->m_length_mode_combo->GetSelection(), 0);
    EXPECT_TRUE(model->m_sample_length_slider->IsEnabled());
    EXPECT_EQ(model->m_sample_length_slider->GetValue(), 1023) << "a length of 1000, shown at the range's end";
    EXPECT_EQ(model->m_fm_algorithm_slider->GetValue(), 13);
    for (DCOSet* page : m_gen->m_dco_pages) {
        EXPECT_EQ(page->m_wave_radio->GetSelection(), 0);
        EXPECT_EQ(page->m_mod_wave_radio->GetSelection(), 0);
        EXPECT_EQ(page->m_volume_slider->GetValue(), 127);
        EXPECT_EQ(page->m_transpose_slider->GetValue(), -1);
        EXPECT_EQ(page->m_attack_slider->GetValue(), 127);
        EXPECT_EQ(page->m_sustain_slider->GetValue(), 32767);
        EXPECT_EQ(page->m_frequency_slider->GetValue(), 10000);
    }
    EXPECT_EQ(m_gen->m_length_u32, 1000u);
}

} // namespace

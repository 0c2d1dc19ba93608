// The " Presets " page and the "MIDI Keyboard" dialog in the real main window: controls shown from
// the record, edits reaching the instrument simulator online (burst interface on a
// pseudo-terminal), preset copy and files, the page keyboard, and the dialog's keys played with
// the real mouse.

#include "app/ConfigFile.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "preset/MIDIKeyboardDlg.h"
#include "preset/MyPresetParam.h"
#include "preset/PresetCopyDlg.h"
#include "preset/PresetKeyboard.h"
#include "preset/PresetPanelImpl.h"
#include "support/GuiTestUtil.h"
#include "support/PtySimulator.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path)
{
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A configuration file that selects the burst interface at the given clock divider.
Bytes burstConfig(uint8_t divider)
{
    Bytes data(kConfigDataBytes, 0);
    const uint8_t head[7] = { 8, 0, 0, 1, 0, 1, divider };
    std::copy(head, head + 7, data.begin());
    return encodeConfigBytes(data);
}

void saveScreenshot(const std::string& name)
{
    pumpFor(300);
    const std::string artifacts = std::string(VESTRIK_TEST_BINARY_DIR) + "/../artifacts";
    mkdir(artifacts.c_str(), 0777);
    const std::string command = "import -window root '" + artifacts + "/" + name + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Raises a control's own event as a user's action would, after its value was set.
void fire(wxWindow* control, wxEventType type, int intValue = 0)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(intValue);
    control->GetEventHandler()->ProcessEvent(event);
}

void choose(wxChoice* choice, int selection)
{
    choice->SetSelection(selection);
    fire(choice, wxEVT_CHOICE, selection);
}

void toggle(wxToggleButton* button)
{
    button->SetValue(!button->GetValue());
    fire(button, wxEVT_TOGGLEBUTTON, button->GetValue());
}

void scroll(wxSlider* slider, int value, wxEventType type = wxEVT_SCROLL_THUMBTRACK)
{
    slider->SetValue(value);
    wxScrollEvent event(type, slider->GetId(), value);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// A sound that plays in map slot `slot` up to `hiKey`.
void putSound(InstrumentMemory& memory, int sound, int slot, uint8_t hiKey)
{
    ImageLock lock(memory);
    SoundParams& s = memory.m_sound_ast[sound];
    s.sample_status = SamplePresent | Sampled;
    s.transposeMap(slot) = 0;
    s.hiKeyMap(slot) = hiKey;
    memory.encodeParameters();
}

class PresetGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = ::testing::TempDir() + "/presetgui_" + info->name();
        mkdir(m_folder.c_str(), 0777);
        m_config = m_folder + "/Vestrik2012.cfg";
        std::remove(m_config.c_str());
        setenv("VESTRIK_CONFIG_PATH", m_config.c_str(), 1);
        guiHooks().showMessage = [this](wxWindow*, const wxString& caption, const wxString& text) {
            m_boxes.push_back((caption + ": " + text).ToStdString());
        };
        guiHooks().askYesNo = [](wxWindow*, const wxString&, const wxString&) { return true; };
        guiHooks().chooseOpenPath = [this](wxWindow*, const wxString&, const wxString&) { return m_open; };
        guiHooks().chooseSavePath = [this](wxWindow*, const wxString&, const wxString&) { return m_save; };
    }
    void TearDown() override
    {
        closeFrame();
        resetGuiHooks();
        unsetenv("VESTRIK_CONFIG_PATH");
        unsetenv("VESTRIK_SERIAL_DEVICE");
    }

    void openFrame()
    {
        m_frame = new MyFrame(kProgramTitle, wxSize(1015, 705), "frame");
        m_frame->Move(0, 0);
        m_frame->Show(true);
        ASSERT_TRUE(pumpUntil([&] { return m_frame->IsShownOnScreen(); }));
        m_panel = m_frame->m_panel;
        m_memory = m_panel->m_memory_p;
        m_page = m_panel->m_preset_page;
        m_editor = m_page->m_preset_panel;
        m_dialog = m_panel->m_keyboard_dialog;
        ASSERT_NE(m_page, nullptr);
        ASSERT_NE(m_dialog, nullptr);
    }
    void closeFrame()
    {
        if (!m_frame)
            return;
        m_frame->Close(true);
        m_frame = nullptr;
        pumpFor(20);
    }
    // The instrument simulator on a pseudo-terminal that the program opens as its serial port.
    void openFrameOnSimulator()
    {
        m_pty = std::make_unique<PtySimulator>(m_sim);
        ASSERT_TRUE(m_pty->ok());
        setenv("VESTRIK_SERIAL_DEVICE", m_pty->devicePath().c_str(), 1);
        writeFile(m_config, burstConfig(16));
        ASSERT_NO_FATAL_FAILURE(openFrame());
    }
    void menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    void setOnline()
    {
        m_frame->checkMenu(ID_ONLINE, true);
        wxCommandEvent event(wxEVT_MENU, ID_ONLINE);
        event.SetInt(1);
        m_frame->ProcessWindowEvent(event);
    }
    void showPresetsPage()
    {
        m_panel->m_notebook->SetSelection(3);
        pumpFor(100);
    }
    // Waits until every online send has ended.
    bool idle(int timeoutMs = 20000)
    {
        return pumpUntil([&] { return m_panel->m_busy_u8.load() == 0; }, timeoutMs);
    }
    Bytes rawRow(int preset)
    {
        ImageLock lock(*m_memory);
        return Bytes(m_memory->m_presetparam_au8[preset], m_memory->m_presetparam_au8[preset] + kPresetRawBytes);
    }
    Bytes simRow(int preset)
    {
        Bytes row;
        m_pty->withSim([&](InstrumentSimulator& sim) {
            row.assign(sim.presetRow(preset), sim.presetRow(preset) + kPresetRawBytes);
        });
        return row;
    }
    std::vector<Bytes> channelMessages()
    {
        std::vector<Bytes> out;
        m_pty->withSim([&](InstrumentSimulator& sim) { out = sim.channelMessages(); });
        return out;
    }
    PresetParams record(int preset)
    {
        ImageLock lock(*m_memory);
        return m_memory->m_preset_ast[preset];
    }
    void setRecord(int preset, const std::function<void(PresetParams&)>& change)
    {
        {
            ImageLock lock(*m_memory);
            change(m_memory->m_preset_ast[preset]);
            m_memory->encodeParameters();
        }
        m_panel->updateAllViews();
    }
    // Screen position of the middle of a white key's lower part.
    wxPoint keyOnScreen(PresetKeyboard* keyboard, int note)
    {
        for (const KeyRect& r : keyboard->m_key_rects)
            if (r.note == note)
                return keyboard->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height * 3 / 4));
        ADD_FAILURE() << "no key " << note;
        return wxPoint();
    }

    std::string m_folder, m_config;
    std::vector<std::string> m_boxes;
    wxString m_open, m_save;
    MyFrame* m_frame = nullptr;
    MyPanel* m_panel = nullptr;
    InstrumentMemory* m_memory = nullptr;
    MyPresetParam* m_page = nullptr;
    PresetPanelImpl* m_editor = nullptr;
    MIDIKeyboardDlg* m_dialog = nullptr;
    InstrumentSimulator m_sim;
    std::unique_ptr<PtySimulator> m_pty;
};

} // namespace

TEST_F(PresetGui, PageShowsTheClearedPresetAndEveryControlFits)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    // Zones for the picture: left map 1 with sounds 1 and 2, right map 9 with sounds 9 and 10.
    putSound(*m_memory, 0, 0, 50);
    putSound(*m_memory, 1, 0, 72);
    putSound(*m_memory, 8, 0, 55);
    putSound(*m_memory, 9, 0, 84);
    m_panel->updateAllViews();
    showPresetsPage();

    EXPECT_EQ(m_editor->m_left_map_button->GetLabel(), "Map 1");
    EXPECT_EQ(m_editor->m_right_map_button->GetLabel(), "Map 9");
    EXPECT_EQ(m_editor->m_left_sound_toggles[0]->GetLabel(), "1");
    EXPECT_EQ(m_editor->m_right_sound_toggles[0]->GetLabel(), "9");
    EXPECT_TRUE(m_editor->m_left_sound_toggles[0]->GetValue()) << "sound 1 plays in map 1 and holds a sample";
    EXPECT_FALSE(m_editor->m_left_sound_toggles[2]->GetValue());
    EXPECT_EQ(m_editor->m_map_split_text->GetValue(), "C3");
    EXPECT_EQ(m_editor->m_arp_split_text->GetValue(), "C-2");
    EXPECT_EQ(m_editor->m_arp_octaves_choice->GetStringSelection(), "1");
    EXPECT_EQ(m_editor->m_wheel_range_slider->GetValue(), 2);
    EXPECT_EQ(m_editor->m_velocity_threshold_slider->GetValue(), 0) << "the record, not the control's start value";
    EXPECT_EQ(m_editor->m_arp_rate_slider->GetValue(), 0);
    EXPECT_EQ(m_editor->m_midi_mode_choice->GetStringSelection(), "Mode 3A");
    for (wxCheckBox* box : { m_editor->m_rx_mod_wheel_check, m_editor->m_tx_mod_wheel_check,
             m_editor->m_rx_pitch_wheel_check, m_editor->m_tx_pitch_wheel_check, m_editor->m_rx_prg_change_check,
             m_editor->m_tx_prg_change_check })
        EXPECT_TRUE(box->GetValue()) << box->GetLabel();
    EXPECT_FALSE(m_editor->m_rx_pressure_check->GetValue());
    EXPECT_FALSE(m_editor->m_tx_pressure_check->GetValue());
    EXPECT_TRUE(m_editor->m_preset_toggles[0]->GetValue());
    EXPECT_EQ(m_page->m_edit_combo->GetSelection(), 0);

    // Split mode for the screenshot: the keyboard shows both maps and the red "S".
    choose(m_editor->m_keyboard_mode_choice, Split);
    EXPECT_EQ(record(0).keyboard_mode, Split);
    std::vector<std::string> outside = controlsOutsideClientArea(m_frame);
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    saveScreenshot("presets-page.png");

    menu(ID_MIDI_KEYBOARD);
    ASSERT_TRUE(pumpUntil([&] { return m_dialog->IsShownOnScreen(); }));
    EXPECT_EQ(m_dialog->GetTitle(), "MIDI Keyboard");
    EXPECT_TRUE(m_dialog->m_preset_row->m_preset_buttons[0]->GetValue());
    outside = controlsOutsideClientArea(m_dialog);
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    saveScreenshot("midi-keyboard.png");
}

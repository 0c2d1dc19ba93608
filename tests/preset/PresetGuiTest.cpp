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
#include "support/MainWindowFixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

// A sound that plays in map slot `slot` up to `hiKey`.
void putSound(InstrumentMemory& memory, int sound, int slot, uint8_t hiKey)
{
    // The image is locked while the record is changed and the raw rows are re-encoded.
    ImageLock lock(memory);
    SoundParams& s = memory.m_sound_ast[sound];
    // The sample flags make the sound's toggle show as on.
    s.sample_status = SamplePresent | Sampled;
    s.transposeMap(slot) = 0;
    s.hiKeyMap(slot) = hiKey;
    memory.encodeParameters();
}

class PresetGui : public MainWindowTest {
protected:
    // The frame sits at the screen origin, so mouse positions are computed from it and the point
    // (1250, 1000) lies off both windows.
    PresetGui() { m_frame_at = wxPoint(0, 0); }
    void frameOpened() override
    {
        m_page = m_panel->m_preset_page;
        ASSERT_NE(m_page, nullptr);
        m_editor = m_page->m_preset_panel;
        m_dialog = m_panel->m_keyboard_dialog;
        ASSERT_NE(m_dialog, nullptr);
    }
    // The simulator on the burst interface at divider 16, without the receive handshake.
    void openFrameOnSimulator() { ASSERT_NO_FATAL_FAILURE(MainWindowTest::openFrameOnSimulator({ 16, false })); }
    void showPresetsPage()
    {
        // Notebook page 3 is the presets page; pumping lets it lay out and paint.
        m_panel->m_notebook->SetSelection(3);
        pumpFor(100);
    }
    Bytes rawRow(int preset)
    {
        // The image is locked while the row is copied out.
        ImageLock lock(*m_memory);
        return Bytes(m_memory->m_presetparam_au8[preset], m_memory->m_presetparam_au8[preset] + kPresetRawBytes);
    }
    Bytes simRow(int preset)
    {
        Bytes row;
        // The simulator's state is read inside withSim's callback.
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
        // The point is the key's horizontal middle at three quarters of its height; for a key 100
        // pixels tall that is y + 75.
        for (const KeyRect& r : keyboard->m_key_rects)
            if (r.note == note)
                return keyboard->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height * 3 / 4));
        // ADD_FAILURE does not stop the case, so the origin is returned.
        ADD_FAILURE() << "no key " << note;
        return wxPoint();
    }

    MyPresetParam* m_page = nullptr;
    PresetPanelImpl* m_editor = nullptr;
    MIDIKeyboardDlg* m_dialog = nullptr;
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
    // Sound 3 (index 2) is in no map, so its toggle stays off.
    EXPECT_FALSE(m_editor->m_left_sound_toggles[2]->GetValue());
    // The cleared record holds map split 60, shown as C3, and arp split 0, shown as C-2.
    EXPECT_EQ(m_editor->m_map_split_text->GetValue(), "C3");
    EXPECT_EQ(m_editor->m_arp_split_text->GetValue(), "C-2");
    EXPECT_EQ(m_editor->m_arp_octaves_choice->GetStringSelection(), "1");
    EXPECT_EQ(m_editor->m_wheel_range_slider->GetValue(), 2);
    EXPECT_EQ(m_editor->m_velocity_threshold_slider->GetValue(), 0) << "the record, not the control's start value";
    EXPECT_EQ(m_editor->m_arp_rate_slider->GetValue(), 0);
    EXPECT_EQ(m_editor->m_midi_mode_choice->GetStringSelection(), "Mode 3A");
    for (wxCheckBox* box :
        { m_editor->m_rx_mod_wheel_check, m_editor->m_tx_mod_wheel_check, m_editor->m_rx_pitch_wheel_check,
            m_editor->m_tx_pitch_wheel_check, m_editor->m_rx_prg_change_check, m_editor->m_tx_prg_change_check })
        EXPECT_TRUE(box->GetValue()) << box->GetLabel();
    EXPECT_FALSE(m_editor->m_rx_pressure_check->GetValue());
    EXPECT_FALSE(m_editor->m_tx_pressure_check->GetValue());
    EXPECT_TRUE(m_editor->m_preset_toggles[0]->GetValue());
    EXPECT_EQ(m_page->m_edit_combo->GetSelection(), 0);
    // The lists and ranges on screen are the ones the record's codec counts with.
    const PresetControls gathered = m_editor->gatherControls();
    const std::pair<wxChoice*, PresetChoice> choices[] = { { m_editor->m_left_map_choice, PresetChoice::LeftMap },
        { m_editor->m_keyboard_mode_choice, PresetChoice::KeyboardMode },
        { m_editor->m_voices_choice, PresetChoice::Voices }, { m_editor->m_arp_mode_choice, PresetChoice::ArpMode },
        { m_editor->m_arp_repeats_choice, PresetChoice::ArpRepeats },
        { m_editor->m_midi_mode_choice, PresetChoice::MidiMode },
        { m_editor->m_right_channel_choice, PresetChoice::RightChannel },
        { m_editor->m_pitch_target_choice, PresetChoice::PitchTarget } };
    // Each list's item count and each slider's range must match the codec, so that an index or
    // value from a control means the same field value.
    for (auto [choice, which] : choices)
        EXPECT_EQ(int(choice->GetCount()), presetChoiceItemCount(which)) << int(which);
    const std::pair<wxSlider*, PresetSlider> sliders[]
        = { { m_editor->m_mod_velocity_slider, PresetSlider::ModVelocity },
              { m_editor->m_key_transpose_slider, PresetSlider::KeyTranspose },
              { m_editor->m_arp_rate_slider, PresetSlider::ArpRate },
              { m_editor->m_stack_detune_slider, PresetSlider::StackDetune },
              { m_editor->m_wheel_range_slider, PresetSlider::WheelRange } };
    for (auto [slider, which] : sliders) {
        EXPECT_EQ(slider->GetMin(), presetSliderRange(which).min) << int(which);
        EXPECT_EQ(slider->GetMax(), presetSliderRange(which).max) << int(which);
    }
    // Right map choice 8 is "Map 9".
    EXPECT_EQ(gathered.choice(PresetChoice::RightMap), 8);

    // Split mode for the screenshot: the keyboard shows both maps and the red "S".
    choose(m_editor->m_keyboard_mode_choice, Split);
    EXPECT_EQ(record(0).keyboard_mode, Split);
    expectAllVisible(m_frame);
    expectNoScrolling(m_panel->m_notebook->GetPage(3), "the presets page");
    screenshot(m_frame, "presets-page");

    // Values no list holds: no selection shown, and a keyboard mode above 8 leaves the map
    // buttons as they were.
    setRecord(0, [](PresetParams& p) {
        p.keyboard_mode = 9;
        p.left_map_bank = 1;
        p.left_map = 3;
        p.arp_octaves = 0;
    });
    EXPECT_EQ(m_editor->m_keyboard_mode_choice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(m_editor->m_arp_octaves_choice->GetSelection(), wxNOT_FOUND);
    // The map choice still shows bank 1, map 3 as "Map C", but with a mode above 8 the button
    // keeps "Map 1".
    EXPECT_EQ(m_editor->m_left_map_choice->GetStringSelection(), "Map C");
    EXPECT_EQ(m_editor->m_left_map_button->GetLabel(), "Map 1");
    // An edit of another choice keeps those bytes.
    choose(m_editor->m_vca_target_choice, 2);
    EXPECT_EQ(record(0).vca_target, 2);
    EXPECT_EQ(record(0).keyboard_mode, 9);
    EXPECT_EQ(record(0).arp_octaves, 0);
    // A normal record is restored before the dialog is opened and photographed.
    setRecord(0, [](PresetParams& p) {
        p.keyboard_mode = Split;
        p.left_map_bank = 0;
        p.left_map = 0;
        p.arp_octaves = 1;
    });

    menu(ID_MIDI_KEYBOARD);
    ASSERT_TRUE(pumpUntil([&] { return m_dialog->IsShownOnScreen(); }));
    EXPECT_EQ(m_dialog->GetTitle(), "MIDI Keyboard");
    EXPECT_TRUE(m_dialog->m_preset_row->m_preset_buttons[0]->GetValue());
    expectAllVisible(m_dialog);
    screenshot(m_dialog, "midi-keyboard");
}

namespace {

// The page at every font size the configuration offers, and the copy and "MIDI Keyboard" dialogs
// at the same size of the desktop's font, which they take.
class PresetLayout : public PresetGui, public ::testing::WithParamInterface<int> {
protected:
    std::string named(const std::string& name) const { return name + "-" + std::to_string(GetParam()); }
};

TEST_P(PresetLayout, PageAndDialogsShowEveryControlWhole)
{
    // The desktop font size and the configuration byte are both set to the parameter; the frame
    // must read that byte back as its font size.
    DesktopFontSize font(GetParam());
    writeFile(m_config, Bytes { uint8_t(GetParam()) });
    ASSERT_NO_FATAL_FAILURE(openFrame());
    ASSERT_EQ(m_frame->m_font_size_u8, GetParam());
    putSound(*m_memory, 0, 0, 50);
    putSound(*m_memory, 8, 0, 84);
    m_panel->updateAllViews();
    showPresetsPage();
    choose(m_editor->m_keyboard_mode_choice, Split);
    pumpFor(300);
    expectAllVisible(m_frame, named("presets-page"));
    // Up to the default font the page fits; at the largest it is larger than its place and
    // scrolls.
    if (GetParam() <= 8)
        expectNoScrolling(m_panel->m_notebook->GetPage(3), named("presets-page"));
    if (GetParam() == 12) {
        EXPECT_NE(scrollNeeded(m_panel->m_notebook->GetPage(3)), "");
    }
    screenshot(m_frame, named("presets-page"));

    bool copyShown = false;
    // This hook replaces the modal run: it shows the copy dialog modelessly, checks that it uses
    // the parameter font size, photographs it and returns wxID_CANCEL, so nothing is copied.
    guiHooks().showModal = [&](wxDialog* dialog) {
        copyShown = true;
        EXPECT_EQ(dialog->GetFont().GetPointSize(), GetParam());
        dialog->Show();
        EXPECT_TRUE(pumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
        pumpFor(150);
        expectAllVisible(dialog, named("preset-copy-dialog"));
        screenshot(dialog, named("preset-copy-dialog"));
        dialog->Hide();
        return wxID_CANCEL;
    };
    m_page->copyPreset();
    EXPECT_TRUE(copyShown);

    menu(ID_MIDI_KEYBOARD);
    ASSERT_TRUE(pumpUntil([&] { return m_dialog->IsShownOnScreen(); }));
    pumpFor(300);
    expectAllVisible(m_dialog, named("midi-keyboard"));
    // With its frame it fits a screen 1024 pixels wide, and every white key is drawn whole.
    EXPECT_LE(m_dialog->GetSize().GetWidth(), 1024);
    PresetKeyboard* keyboard = m_dialog->m_keyboard;
    for (const KeyRect& key : keyboard->m_key_rects)
        EXPECT_LE(key.x + key.width, keyboard->GetClientSize().GetWidth()) << "key " << key.note;
    screenshot(m_dialog, named("midi-keyboard"));
}

// Five font sizes, from 4 to 12 points.
INSTANTIATE_TEST_SUITE_P(FontSizes, PresetLayout, ::testing::Values(4, 6, 8, 10, 12));

} // namespace

TEST_F(PresetGui, SelectionAndEditsReachTheInstrumentOnline)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    // Online mode must be on for edits to be sent to the simulator.
    checkMenu(ID_ONLINE, true);
    showPresetsPage();

    // A preset toggle on the page selects everywhere and sends the program change on every channel.
    clickToggle(m_editor->m_preset_toggles[3]);
    EXPECT_EQ(m_page->m_preset_u8, 3);
    EXPECT_EQ(m_editor->m_preset_u8, 3);
    EXPECT_EQ(m_page->m_keyboard->m_preset_u8, 3);
    EXPECT_EQ(m_dialog->m_keyboard->m_preset_u8, 3);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(m_editor->m_preset_toggles[size_t(i)]->GetValue(), i == 3) << i;
        EXPECT_EQ(m_dialog->m_preset_row->m_preset_buttons[size_t(i)]->GetValue(), i == 3) << i;
    }
    // One program change to 3 is sent on each of the 16 channels: status 0xC0 | channel, in
    // channel order.
    ASSERT_TRUE(pumpUntil([&] { return channelMessages().size() >= 16; }));
    std::vector<Bytes> programChanges;
    for (uint8_t c = 0; c < 16; ++c)
        programChanges.push_back({ uint8_t(0xC0 | c), 3 });
    EXPECT_EQ(channelMessages(), programChanges);

    // A choice: stored, refreshed, and the preset's dump reaches the instrument.
    choose(m_editor->m_keyboard_mode_choice, VelocityCrossfade);
    EXPECT_EQ(record(3).keyboard_mode, VelocityCrossfade);
    // Once the sends finish, the simulator's row must equal the local raw row.
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(simRow(3), rawRow(3));

    // A slider drag: every step is stored; steps made while the send runs follow it.
    for (int value = -127; value <= 127; value += 50)
        scrollSlider(m_editor->m_mod_velocity_slider, value);
    scrollSlider(m_editor->m_mod_velocity_slider, 127, wxEVT_SCROLL_THUMBRELEASE);
    EXPECT_EQ(record(3).velocity_amount, 255);
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(simRow(3), rawRow(3));

    // A typed split point.
    m_editor->m_map_split_text->ChangeValue("f#2");
    fireCommand(m_editor->m_map_split_text, wxEVT_TEXT_ENTER);
    EXPECT_EQ(record(3).map_split_point, 54);
    EXPECT_EQ(m_editor->m_map_split_text->GetValue(), "F#2");
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(simRow(3), rawRow(3));
    EXPECT_TRUE(m_boxes.empty());
    // The simulator saw no frame it did not expect.
    m_pty->withSim([](InstrumentSimulator& sim) { EXPECT_TRUE(sim.unexpectedFrames().empty()); });
}

TEST_F(PresetGui, CopyThroughTheDialogSendsTheDestination)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    // Preset 2 is made current and changed, so that a copy can be told apart from the
    // destination's old contents.
    m_panel->selectPreset(2);
    setRecord(2, [](PresetParams& p) {
        p.keyboard_mode = Layer;
        p.lfo_frequency = 200;
        p.left_channel = 9;
    });
    checkMenu(ID_ONLINE, true);

    // The dialog is driven from inside its modal run: destination 12, then "Copy".
    wxTheApp->CallAfter([] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<PresetCopyDialog*>(window);
            if (!dialog)
                continue;
            EXPECT_EQ(dialog->GetTitle(), "Copy Preset");
            EXPECT_EQ(dialog->m_destination_spin->GetValue(), 1);
            EXPECT_TRUE(controlsOutsideClientArea(dialog).empty());
            dialog->m_destination_spin->SetValue(12);
            clickToggle(dialog->m_copy_button);
        }
    });
    // Sends the page its copy command directly, with its numeric id.
    wxCommandEvent copy(wxEVT_MENU, 3009); // the page's own command id
    m_page->GetEventHandler()->ProcessEvent(copy);

    EXPECT_EQ(rawRow(11), rawRow(2));
    EXPECT_EQ(record(11).lfo_frequency, 200);
    EXPECT_EQ(m_page->m_preset_u8, 2) << "the current preset stays current";
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(simRow(11), rawRow(2));
    // Only the destination is sent, so the simulator's row 2 still differs from the changed local
    // row.
    EXPECT_NE(simRow(2), rawRow(2)) << "the source is not sent";

    // "Copy" of a section's context menu leads to the same dialog; "Cancel" there changes nothing.
    setRecord(2, [](PresetParams& p) { p.lfo_frequency = 1; });
    bool opened = false;
    wxTheApp->CallAfter([&opened] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<PresetCopyDialog*>(window)) {
                opened = true;
                clickToggle(dialog->m_cancel_button);
            }
    });
    // The fourth item of the MIDI section's menu is delivered to that panel and travels up to the
    // page.
    wxCommandEvent sectionCopy(wxEVT_MENU, m_editor->m_midi_menu->FindItemByPosition(3)->GetId());
    sectionCopy.SetEventObject(m_editor->m_midi_panel);
    m_editor->m_midi_panel->ProcessWindowEvent(sectionCopy); // travels up to the page
    EXPECT_TRUE(opened);
    EXPECT_EQ(record(11).lfo_frequency, 200);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(PresetGui, PresetFilesThroughThePage)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    setRecord(0, [](PresetParams& p) {
        p.keyboard_mode = RightOnly;
        p.arp_rate = 99;
    });
    // The fixture's save answer is a path without extension, so the file is written as bank.vrp.
    m_save = wxString::FromUTF8((m_folder + "/bank").c_str());
    m_page->savePresetFile();
    EXPECT_EQ(readFile(m_folder + "/bank.vrp"), rawRow(0));

    // The file is loaded into preset 6, which must then equal preset 0 and be shown on the page.
    m_panel->selectPreset(6);
    m_open = wxString::FromUTF8((m_folder + "/bank.vrp").c_str());
    m_page->loadPresetFile();
    EXPECT_EQ(rawRow(6), rawRow(0));
    EXPECT_EQ(m_editor->m_arp_rate_slider->GetValue(), 99) << "the page shows the loaded preset";
    // In "Right only" mode the left map button is off and the right one is on.
    EXPECT_FALSE(m_editor->m_left_map_button->GetValue()) << "\"Right only\"";
    EXPECT_TRUE(m_editor->m_right_map_button->GetValue());

    // A folder given as the file to open gives one error box and leaves preset 6 as it was.
    m_open = wxString::FromUTF8(m_folder.c_str());
    m_page->loadPresetFile();
    EXPECT_EQ(m_boxes, (std::vector<std::string> { "Error: Could not load Preset File" }));
    EXPECT_EQ(rawRow(6), rawRow(0));
}

TEST_F(PresetGui, PageKeyboardClickSetsTheChosenSplitPoint)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    showPresetsPage();
    // With the combo on the arp entry, a click sets only the arp split point; the map split point
    // keeps 60.
    m_page->m_edit_combo->SetSelection(1); // "Arp Split Point"
    wxUIActionSimulator mouse;
    mouse.MouseMove(keyOnScreen(m_page->m_keyboard, 72));
    pumpFor(50);
    mouse.MouseClick();
    // The real click arrives through the event loop, so the case waits for the stored value.
    ASSERT_TRUE(pumpUntil([&] { return record(0).arp_split_point == 72; }));
    EXPECT_EQ(record(0).map_split_point, 60);
    EXPECT_EQ(m_editor->m_arp_split_text->GetValue(), "C4");
}

TEST_F(PresetGui, ReleasingAKeyOutsideTheDialogStillEndsTheNote)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    menu(ID_MIDI_KEYBOARD);
    ASSERT_TRUE(pumpUntil([&] { return m_dialog->IsShownOnScreen(); }));
    pumpFor(200);
    PresetKeyboard* keyboard = m_dialog->m_keyboard;

    wxUIActionSimulator mouse;
    // A press on 60 dragged to 62 and released off both windows must still end note 62, and the
    // keyboard must let go of the mouse capture.
    mouse.MouseMove(keyOnScreen(keyboard, 60));
    pumpFor(50);
    mouse.MouseDown();
    pumpFor(50);
    mouse.MouseMove(keyOnScreen(keyboard, 62)); // dragged onto the next white key
    pumpFor(50);
    mouse.MouseMove(wxPoint(1250, 1000)); // off the dialog and the main window
    pumpFor(50);
    mouse.MouseUp();
    ASSERT_TRUE(pumpUntil([&] { return channelMessages().size() >= 4; }));
    pumpFor(100);
    const std::vector<Bytes> sent = channelMessages();
    ASSERT_EQ(sent.size(), 4u);
    // Velocities depend on where the key is pressed, so they are read from the note-ons; each
    // note-off repeats its note-on's velocity.
    const uint8_t v60 = sent[0][2];
    const uint8_t v62 = sent[2][2];
    EXPECT_EQ(
        sent, (std::vector<Bytes> { { 0x90, 60, v60 }, { 0x80, 60, v60 }, { 0x90, 62, v62 }, { 0x80, 62, v62 } }));
    EXPECT_GT(v60, 64) << "a press low on the key is loud";
    EXPECT_FALSE(keyboard->HasCapture());

    // Losing the mouse to another window ends the press at once, and the release adds nothing.
    mouse.MouseMove(keyOnScreen(keyboard, 65));
    pumpFor(50);
    mouse.MouseDown();
    ASSERT_TRUE(pumpUntil([&] { return channelMessages().size() == 5; }));
    EXPECT_TRUE(keyboard->HasCapture());
    wxMouseCaptureLostEvent lost(keyboard->GetId());
    keyboard->GetEventHandler()->ProcessEvent(lost);
    ASSERT_TRUE(pumpUntil([&] { return channelMessages().size() == 6; }));
    EXPECT_EQ(channelMessages().back(), (Bytes { 0x80, 65, channelMessages()[4][2] }));
    mouse.MouseUp();
    pumpFor(300);
    EXPECT_EQ(channelMessages().size(), 6u);

    // The modulation slider sends controller 1; during a transfer neither it nor the keys send.
    scrollSlider(m_dialog->m_modulation_slider, 100);
    ASSERT_TRUE(pumpUntil([&] { return channelMessages().size() == 7; }));
    EXPECT_EQ(channelMessages().back(), (Bytes { 0xB0, 1, 100 }));
    m_panel->beginTransfer();
    EXPECT_EQ(m_dialog->m_blocked_u8, 1);
    EXPECT_EQ(keyboard->m_blocked_u8, 1);
    scrollSlider(m_dialog->m_modulation_slider, 10);
    mouse.MouseMove(keyOnScreen(keyboard, 64));
    pumpFor(50);
    mouse.MouseClick();
    pumpFor(300);
    EXPECT_EQ(channelMessages().size(), 7u);
    m_panel->endTransfer(false);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(PresetGui, AFailingLinkShowsOneBoxPerGesture)
{
    // The serial device is pointed at a path that does not exist and the burst interface is
    // configured, so every attempt to open the link fails.
    setenv("VESTRIK_SERIAL_DEVICE", (m_folder + "/no-such-port").c_str(), 1);
    writeFile(m_config, burstConfig({ 16, false }));
    ASSERT_NO_FATAL_FAILURE(openFrame());
    menu(ID_MIDI_KEYBOARD);
    ASSERT_TRUE(pumpUntil([&] { return m_dialog->IsShownOnScreen(); }));
    // Tracking steps, a thumb release and a final change make one gesture and give one box; a
    // line-down step afterwards is a new gesture and gives a second box.
    for (int value = 0; value <= 127; value += 8)
        scrollSlider(m_dialog->m_modulation_slider, value);
    scrollSlider(m_dialog->m_modulation_slider, 127, wxEVT_SCROLL_THUMBRELEASE);
    scrollSlider(m_dialog->m_modulation_slider, 127, wxEVT_SCROLL_CHANGED);
    EXPECT_EQ(m_boxes, (std::vector<std::string> { "Error: Could not open serial device" }));
    scrollSlider(m_dialog->m_modulation_slider, 120, wxEVT_SCROLL_LINEDOWN);
    EXPECT_EQ(m_boxes.size(), 2u) << "the next gesture tries again";
}

TEST_F(PresetGui, TheDialogReopensAsItWasLeft)
{
    Bytes data(kConfigDataBytes, 0);
    // Configuration byte 11 records whether the dialog was shown; the dialog is hidden before the
    // frame closes, so 0 is saved.
    data[11] = 1; // the "MIDI Keyboard" dialog was shown
    writeFile(m_config, encodeConfigBytes(data));
    ASSERT_NO_FATAL_FAILURE(openFrame());
    EXPECT_TRUE(m_dialog->IsShown());
    m_dialog->Close(); // the close box only hides it
    EXPECT_FALSE(m_dialog->IsShown());
    closeFrame();
    EXPECT_EQ(decodeConfigBytes(readFile(m_config))[11], 0);
}

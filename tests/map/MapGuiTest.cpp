// The " Maps " page in the real main window: its layout, edits sent online to the instrument
// simulator over the burst interface, map copy, the map file commands, the key zones on the map
// keyboard and the scaled-values dialog.

#include "app/ConfigFile.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "map/MapCopyDlg.h"
#include "map/MapKeyboard.h"
#include "map/MapPanelImpl.h"
#include "map/MapScaledValuesDialog.h"
#include "map/MyMapParam.h"
#include "support/MainWindowFixture.h"
#include "widgets/EnvDisp.h"
#include "widgets/PictureDraw.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstring>

// Lets gtest print a colour in a failure message; each channel is cast to int so it prints as a
// number whatever its byte type.
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

namespace {

// Sends a single left-button-down at window coordinates through the window's own event handler, so
// the handler has run by the time this returns; no button-up or motion event follows.
void leftDown(wxWindow* window, int x, int y)
{
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetEventObject(window);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = true;
    window->GetEventHandler()->ProcessEvent(event);
}

class MapGui : public MainWindowTest {
protected:
    // Runs once the main window is open and caches the maps page and its editor panel. If the page
    // is missing, the ASSERT leaves only this method, and m_editor stays null.
    void frameOpened() override
    {
        m_page = m_panel->m_map_page;
        ASSERT_NE(m_page, nullptr);
        m_editor = m_page->m_map_panel;
    }

    // A known map 1: sounds 1, 3 and 6 take part (hi keys 47, 60, 72); 1 and 3 hold a sample.
    void putKnownMap()
    {
        // The lock holds the image while the decoded structures are edited; encodeParameters at
        // the end writes them back into the raw rows that mapRow and the page read.
        ImageLock lock(*m_memory);
        // Each entry is the sound index (0-based, so 0, 2 and 5 are sounds 1, 3 and 6), its hi key
        // in map 1, whether it holds a sample, and its relative mix.
        const std::tuple<int, uint8_t, bool, uint8_t> sounds[]
            = { { 0, 47, true, 255 }, { 2, 60, true, 180 }, { 5, 72, false, 100 } };
        for (auto [sound, hiKey, sample, mix] : sounds) {
            SoundParams& s = m_memory->m_sound_ast[sound];
            s.transposeMap(0) = 0;
            s.hiKeyMap(0) = hiKey;
            s.relativeMixMap(0) = mix;
            // Only sounds with a sample light their "using" button and get an envelope in the
            // graphs; sound 6 is left out of both.
            s.sample_status = sample ? (SamplePresent | Sampled) : 0;
            // The same 11 envelope bytes go into every sound, so the graphs differ only by mix:
            // sound 3's peak shows as its mix of 180.
            const uint8_t envelope[11] = { 30, 20, 25, 180, 10, 128, 35, 22, 30, 140, 5 };
            std::memcpy(s.bytes(), envelope, sizeof envelope);
            s.filt_env_amount = 0;
        }
        // A scale of 128 reads as 100 %, so 64 reads as 50 % and the slider shows 64 − 128 = −64;
        // decay byte 25 at 50 % becomes 12.
        m_memory->m_map_ast[0].scale[2] = 64; // VCA decay at 50 %
        m_memory->encodeParameters();
    }

    Bytes mapRow(int map)
    {
        ImageLock lock(*m_memory);
        // Copies the raw row of one map under the image lock, so it can be compared later without
        // tearing during a send.
        return Bytes(m_memory->m_mapparam_au8[map], m_memory->m_mapparam_au8[map] + kMapRawBytes);
    }
    Bytes simMapRow(int map)
    {
        // Reads the same row from the simulator inside withSim, which runs the lambda on the
        // simulator's side.
        return m_pty->withSim(
            [map](InstrumentSimulator& s) { return Bytes(s.mapRow(map), s.mapRow(map) + kMapRawBytes); });
    }
    int dumpsStored()
    {
        return m_pty->withSim([](InstrumentSimulator& s) { return s.counters().dumpsStored; });
    }
    // Waits until every send (remembered ones included) has ended and the instrument holds the
    // image's rows of these maps.
    void waitForSends(std::initializer_list<int> maps)
    {
        auto same = [&] {
            for (int map : maps)
                if (simMapRow(map) != mapRow(map))
                    return false;
            return true;
        };
        // Polls until every listed map matches on both sides; on failure the message adds how many
        // dumps the simulator stored.
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::waitForSends(same)) << "stored " << dumpsStored() << " dumps";
    }

    MyMapParam* m_page = nullptr;
    MapPanelImpl* m_editor = nullptr;
};

} // namespace

TEST_F(MapGui, PageShowsTheMapAndFitsTheWindow)
{
    // openFrame can fail fatally, and ASSERT_NO_FATAL_FAILURE stops the test there instead of
    // running on against a null page.
    ASSERT_NO_FATAL_FAILURE(openFrame());
    putKnownMap();
    m_panel->showMap(0);
    pumpFor(200);
    // The maps page is notebook page 2; showMap switches to it.
    EXPECT_EQ(m_panel->m_notebook->GetSelection(), 2);
    wxWindow* page = m_panel->m_notebook->GetPage(2);
    expectAllVisible(page);
    expectNoScrolling(page, "the maps page");

    EXPECT_EQ(m_editor->m_vca_decay_text->GetValue(), "50%");
    EXPECT_EQ(m_editor->m_vca_decay_slider->GetValue(), -64);
    EXPECT_EQ(m_editor->m_vcf_attack_text->GetValue(), "100%");
    EXPECT_TRUE(m_editor->m_map_button1->GetValue());
    // In map 1 the eight "using" buttons stand for sounds 1 to 8; only sounds 1 and 3 take part
    // and hold a sample.
    const std::vector<wxToggleButton*> using_ = m_editor->usingSoundButtons();
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(using_[size_t(k)]->GetLabel(), wxString::Format("%d", k + 1));
        EXPECT_EQ(using_[size_t(k)]->GetValue(), k == 0 || k == 2) << "sound 6 has no sample";
    }
    ASSERT_EQ(m_editor->m_vca_graph->m_envelopes.size(), 2u);
    EXPECT_EQ(m_editor->m_vca_graph->m_envelopes[0].decay, 12) << "25 at 50 %";
    EXPECT_EQ(m_editor->m_vca_graph->m_envelopes[1].peak, 180);
    screenshot(m_frame, "maps-page");

    // Another map from outside: page, panel and keyboard follow, the graphs are rebuilt.
    m_panel->showMap(9);
    EXPECT_EQ(m_page->m_map_u8, 9);
    EXPECT_EQ(m_editor->m_map_u8, 9);
    EXPECT_EQ(m_page->m_keyboard->m_map_u8, 9);
    EXPECT_TRUE(m_editor->m_map_button10->GetValue());
    EXPECT_FALSE(m_editor->m_map_button1->GetValue());
    for (int k = 0; k < 8; ++k) {
        // Map 10 lies in the second half, so the same eight buttons are relabelled as sounds 9 to
        // 16.
        EXPECT_EQ(using_[size_t(k)]->GetLabel(), wxString::Format("%d", k + 9));
        EXPECT_FALSE(using_[size_t(k)]->GetValue());
    }
    EXPECT_TRUE(m_editor->m_vca_graph->m_envelopes.empty());
}

TEST_F(MapGui, MapTogglesAndSoundTogglesSendNothing)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    {
        ImageLock lock(*m_memory);
        // A scale of 255 reads as 200 % with the slider at 255 − 128 = 127.
        m_memory->m_map_ast[11].scale[17] = 255;
        m_memory->m_select_first_u8 = 0;
        m_memory->encodeParameters();
    }
    m_panel->showMap(0);
    // Button 12 carries the label "C"; the labels run 1 to 9 and then A to G.
    clickToggle(m_editor->m_map_button12); // "C"
    EXPECT_EQ(m_page->m_map_u8, 11);
    EXPECT_EQ(m_editor->m_map_u8, 11);
    EXPECT_EQ(m_page->m_keyboard->m_map_u8, 11);
    EXPECT_EQ(m_editor->m_kb_track_text->GetValue(), "200%");
    EXPECT_EQ(m_editor->m_kb_track_slider->GetValue(), 127);
    // Picking a map sets m_select_first_u8 from 0 to 1; a busy flag of 0 shows that no send
    // started.
    EXPECT_EQ(m_memory->m_select_first_u8, 1);
    EXPECT_EQ(m_panel->m_busy_u8.load(), 0);

    clickToggle(m_editor->m_using_sound_button4);
    // Sound button 4 in map 12 is sound 12, which opens the " Sounds " page (notebook page 1) and
    // shows no message box.
    EXPECT_EQ(m_panel->m_notebook->GetSelection(), 1) << "sound 12 opens on the \" Sounds \" page";
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(MapGui, EditsInStereoModeReachTheInstrumentWithThePartner)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    {
        ImageLock lock(*m_memory);
        // In stereo mode each map has a partner eight maps away, and an edit is sent for both.
        m_memory->m_options_au8[0] = 1; // stereo mode
    }
    checkMenu(ID_ONLINE, true);
    ASSERT_EQ(m_panel->m_online_u8, 1);
    m_panel->showMap(2);

    // A slider step, and a reverse tick while that send still runs: it is remembered and follows.
    scrollSlider(m_editor->m_vca_attack_slider, 64);
    // The busy flag is already 1 straight after the slider step, so the tick that follows arrives
    // while that send runs.
    EXPECT_EQ(m_panel->m_busy_u8.load(), 1);
    // Slider 64 stores scale 64 + 128 = 192, which reads as 150 %.
    EXPECT_EQ(m_editor->m_vca_attack_text->GetValue(), "150%");
    tick(m_editor->m_reverse_check, true);
    ASSERT_NO_FATAL_FAILURE(waitForSends({ 2, 10 }));
    EXPECT_GE(dumpsStored(), 3) << "map 3, again after the edit made meanwhile, then map 11";
    {
        ImageLock lock(*m_memory);
        EXPECT_EQ(m_memory->m_map_ast[2].scale[4], 192);
        EXPECT_EQ(m_memory->m_map_ast[10].scale[4], 192) << "map 3 writes map 11";
        // Bit 0x08 of the flags byte is " Reverse", and the partner row carries it too.
        EXPECT_EQ(m_memory->m_map_ast[10].flags & 0x08, 0x08);
    }

    // Clearing " Reverse" on map 12 copies its whole flags byte into map 4.
    {
        ImageLock lock(*m_memory);
        m_memory->m_map_ast[11].flags = 0x0B;
        m_memory->m_map_ast[3].flags = 0x40;
        m_memory->encodeParameters();
    }
    m_panel->showMap(11);
    EXPECT_TRUE(m_editor->m_reverse_check->GetValue());
    tick(m_editor->m_reverse_check, false);
    ASSERT_NO_FATAL_FAILURE(waitForSends({ 11, 3 }));
    // Map 12's flags 0x0B with the reverse bit cleared give 0x03, and that replaces map 4's 0x40
    // whole; byte 40 of the raw row holds the flags.
    EXPECT_EQ(simMapRow(3)[40], 0x03);

    // Copy map "3" onto "G": map 16 is sent, and its partner 8 after it.
    guiHooks().showModal = [](wxDialog* dialog) {
        auto* copy = dynamic_cast<MapCopyDialog*>(dialog);
        // Destination index 15 is "G", map 16, whose partner is map 8 (index 7).
        choose(copy->m_destination_combo, 15);
        clickToggle(copy->m_copy_button);
        return wxID_OK;
    };
    m_panel->showMap(2);
    chooseMenuItem(m_editor->m_vcf_panel, m_editor->menuItems(m_editor->m_vcf_menu).copy);
    EXPECT_EQ(mapRow(15), mapRow(2));
    ASSERT_NO_FATAL_FAILURE(waitForSends({ 15, 7 }));
    // The simulator received no frame it did not expect, so the remembered and partner sends did
    // not overlap.
    EXPECT_TRUE(m_pty->withSim([](InstrumentSimulator& s) { return s.unexpectedFrames().empty(); }));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(MapGui, CopyDialogRules)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    {
        ImageLock lock(*m_memory);
        for (int s = 0; s < 8; ++s) {
            // Gives each sound distinct hi-key and transpose values in map 2, so a mappings copy
            // can be seen in every sound.
            m_memory->m_sound_ast[s].hiKeyMap(1) = uint8_t(50 + s);
            m_memory->m_sound_ast[s].transposeMap(1) = uint8_t(s);
        }
        m_memory->m_map_ast[1].scale[0] = 7;
        m_memory->encodeParameters();
    }
    m_panel->showMap(1);
    const Bytes map2 = mapRow(1);

    // Cancel, after ticking the box: nothing changes.
    guiHooks().showModal = [](wxDialog* dialog) {
        auto* copy = dynamic_cast<MapCopyDialog*>(dialog);
        EXPECT_EQ(copy->GetTitle(), "Copy Map");
        EXPECT_EQ(copy->m_destination_combo->GetCount(), 16u);
        EXPECT_EQ(copy->m_destination_combo->GetString(15), "G");
        // The dialog opens with the source map, index 1, selected in its destination list.
        EXPECT_EQ(copy->m_destination_combo->GetSelection(), 1) << "the source is selected";
        EXPECT_TRUE(copy->m_mappings_check->IsEnabled());
        copy->m_mappings_check->SetValue(true);
        clickToggle(copy->m_cancel_button);
        // Cancel leaves m_copy_u8 at 0 even though the ticked box is recorded, and the map is not
        // written.
        EXPECT_EQ(copy->m_copy_u8, 0);
        EXPECT_EQ(copy->m_copy_mappings_u8, 1);
        return wxID_CANCEL;
    };
    const Bytes map5 = mapRow(4);
    m_page->copyMap();
    EXPECT_EQ(mapRow(4), map5);

    // Across halves the box is disabled and keeps its tick; no mapping is copied.
    guiHooks().showModal = [](wxDialog* dialog) {
        auto* copy = dynamic_cast<MapCopyDialog*>(dialog);
        copy->m_mappings_check->SetValue(true);
        // Index 10 ("B") lies in the other half from map 2, so mappings cannot be copied: the box
        // is disabled but keeps its tick.
        choose(copy->m_destination_combo, 10); // "B"
        EXPECT_FALSE(copy->m_mappings_check->IsEnabled());
        EXPECT_TRUE(copy->m_mappings_check->GetValue());
        EXPECT_EQ(copy->m_mappings_allowed_u8, 0);
        clickToggle(copy->m_copy_button);
        return wxID_OK;
    };
    SoundParams sounds[kSoundCount];
    std::copy(m_memory->m_sound_ast, m_memory->m_sound_ast + kSoundCount, sounds);
    m_page->copyMap();
    EXPECT_EQ(mapRow(10), map2);
    // The whole sound array is compared byte for byte, so even a disabled but ticked box is shown
    // to change no sound.
    EXPECT_EQ(std::memcmp(sounds, m_memory->m_sound_ast, sizeof sounds), 0);

    // Within the half with "Copy Sound Mappings": "2" to "5"; a screenshot of the dialog.
    guiHooks().showModal = [this](wxDialog* dialog) {
        auto* copy = dynamic_cast<MapCopyDialog*>(dialog);
        choose(copy->m_destination_combo, 4);
        EXPECT_TRUE(copy->m_mappings_check->IsEnabled());
        copy->m_mappings_check->SetValue(true);
        // Shown modelessly only to check the layout and take a screenshot; clicking Copy hides it
        // again.
        dialog->Show();
        pumpUntil([dialog] { return dialog->IsShownOnScreen(); });
        expectAllVisible(dialog);
        screenshot(dialog, "map-copy-dialog");
        clickToggle(copy->m_copy_button);
        EXPECT_FALSE(dialog->IsShown());
        return wxID_OK;
    };
    m_page->copyMap();
    EXPECT_EQ(mapRow(4), map2);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(m_memory->m_sound_ast[s].hiKeyMap(4), 50 + s);
        EXPECT_EQ(m_memory->m_sound_ast[s].transposeMap(4), s);
    }
    EXPECT_EQ(m_page->m_map_u8, 1) << "the copy does not change the current map";
}

TEST_F(MapGui, MapFilesFromTheContextMenus)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    {
        ImageLock lock(*m_memory);
        // Gives all 22 bytes of map 7 distinct values (100 to 121), so a shifted or partial save
        // or load shows up.
        for (int i = 0; i < 22; ++i)
            m_memory->m_map_ast[6].bytes()[i] = uint8_t(100 + i);
        m_memory->encodeParameters();
    }
    m_panel->showMap(6);
    const MapPanel::MenuItems items = m_editor->menuItems(m_editor->m_velocity_menu);

    // The chosen name has no extension; the save adds ".vrm", and the file check below reads
    // lead.vrm.
    m_save = wxString::FromUTF8((m_folder + "/lead").c_str());
    chooseMenuItem(m_editor->m_velocity_panel, items.save);
    EXPECT_EQ(m_file_dialogs.back(), "Save map file | Map files (*.vrm)|*.vrm;*.VRM");
    const Bytes saved = readFile(m_folder + "/lead.vrm");
    EXPECT_EQ(saved, mapRow(6));
    EXPECT_TRUE(m_questions.empty()) << "nothing to replace yet";

    // The same name again, ".vrm" appended onto an existing file: asked first; "No" keeps it.
    {
        ImageLock lock(*m_memory);
        // Changes the image after the save, so a replaced file would differ from the saved bytes.
        m_memory->m_map_ast[6].scale[0] = 1;
        m_memory->encodeParameters();
    }
    m_answer = false;
    chooseMenuItem(m_editor->m_velocity_panel, items.save);
    // Appending ".vrm" made the name match the existing file, so the save asks before writing; the
    // answer "No" leaves it as it was.
    EXPECT_EQ(m_questions, std::vector<std::string> { "Save map file: The file lead.vrm exists. Replace it?" });
    EXPECT_EQ(readFile(m_folder + "/lead.vrm"), saved);

    // Loading it into map "1" from another section's menu; the page shows what was loaded.
    m_panel->showMap(0);
    m_open = wxString::FromUTF8((m_folder + "/lead.vrm").c_str());
    // The load is started from the filter section's menu, and any section's menu acts on the
    // page's current map, here map 1.
    chooseMenuItem(m_editor->m_filter_panel, m_editor->menuItems(m_editor->m_filter_menu).load);
    EXPECT_EQ(m_file_dialogs.back(), "Load map file | Map files (*.vrm)|*.vrm;*.VRM");
    EXPECT_EQ(mapRow(0), saved);
    // The loaded row's release byte is 100, shown as its offset from the 128 centre.
    EXPECT_EQ(m_editor->m_vca_release_text->GetValue(), formatScalePercent(100 - 128));

    // A folder, and a save into a folder that does not exist: the messages, nothing changed.
    m_open = wxString::FromUTF8(m_folder.c_str());
    const Bytes map1 = mapRow(0);
    chooseMenuItem(m_editor, m_editor->menuItems(m_editor->m_page_menu).load);
    m_save = wxString::FromUTF8((m_folder + "/missing/x.vrm").c_str());
    chooseMenuItem(m_editor, m_editor->menuItems(m_editor->m_page_menu).save);
    EXPECT_EQ(
        m_boxes, (std::vector<std::string> { "Error: Could not load map file", "Error: Could not save map file" }));
    EXPECT_EQ(mapRow(0), map1);
}

TEST_F(MapGui, KeyboardDrawsTheZonesOfTheMap)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    putKnownMap();
    m_panel->showMap(0);
    pumpFor(100);
    MapKeyboard* keyboard = m_page->m_keyboard;
    const wxSize size = keyboard->GetSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        // Paints the keys into an off-screen bitmap so pixels can be read without depending on the
        // screen.
        keyboard->paintKeys(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    // A point inside each key: low on white keys (below the black ones), high on black keys.
    auto colourAt = [&](int note) {
        for (const KeyRect& r : keyboard->m_key_rects)
            if (r.note == note) {
                // White keys are sampled 25 pixels above their bottom, below where the black keys
                // reach; black keys 5 pixels below their top.
                const int y = isBlackKey(note) ? r.y + 5 : r.y + r.height - 25;
                const int x = r.x + r.width / 2;
                return Rgb(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            }
        // A colour no key is painted with, so a note that has no key rectangle fails the
        // comparison.
        return Rgb(1, 2, 3);
    };
    // Zones run from one hi key up to the next: sound 1 up to 47, sound 3 from 48 to 60, sound 6
    // from 61 to 72. Black keys in a zone are the sound's colour darkened by 50; keys above 72
    // keep their plain colours.
    const std::pair<int, Rgb> keys[] = {
        { 36, soundColours[0] },
        { 47, soundColours[0] },
        { 37, darkened(soundColours[0], 50) },
        { 48, soundColours[2] },
        { 60, soundColours[2] },
        { 49, darkened(soundColours[2], 50) },
        { 61, darkened(soundColours[5], 50) },
        { 72, soundColours[5] },
        { 73, kBlack },
        { 74, kWhite },
        { 96, kWhite },
    };
    for (auto [note, colour] : keys)
        EXPECT_EQ(colourAt(note), colour) << "key " << note;
    // Each hi key carries the number of its sound as a label under it.
    EXPECT_EQ(keyboard->m_bottom_labels[47].front().text, "1");
    EXPECT_EQ(keyboard->m_bottom_labels[72].front().text, "6");
    image.SaveFile(wxString::FromUTF8(artifactPath("map-keyboard.png").c_str()), wxBITMAP_TYPE_PNG);
}

TEST_F(MapGui, KeyPressShowsTheScaledValues)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    putKnownMap();
    m_panel->showMap(0);
    pumpFor(100);
    MapKeyboard* keyboard = m_page->m_keyboard;

    int shown = 0;
    guiHooks().showModal = [&](wxDialog* dialog) {
        ++shown;
        auto* values = dynamic_cast<MapScaleValuesDlg*>(dialog);
        EXPECT_EQ(values->GetTitle(), "Scaled Values of Sound 3");
        // The dialog shows sound 3's values scaled by map 1, with decay 25 at 50 % giving 12, as
        // on the page.
        EXPECT_EQ(values->m_value_texts[FieldVcaDecay]->GetValue(), "12") << "25 at 50 %";
        EXPECT_EQ(values->m_value_texts[FieldVcaAttack]->GetValue(), "10");
        EXPECT_EQ(values->m_value_texts[FieldVcfAttack]->GetValue(), "5");
        EXPECT_EQ(values->m_value_texts[FieldVcaSustain]->GetValue(), "90");
        EXPECT_EQ(values->m_value_texts[FieldEnvAmount]->GetValue(), "-127");
        EXPECT_EQ(values->m_vca_graph->m_envelopes.size(), 2u);
        EXPECT_EQ(values->m_vca_graph->m_envelopes[0].peak, 180);
        auto* box = static_cast<wxStaticBoxSizer*>(values->m_vcf_graph_panel->GetSizer());
        EXPECT_EQ(box->GetStaticBox()->GetLabel(), "VCF Envelope Graph");
        // A click on the VCF graph switches it to the envelope amount view and relabels its box.
        leftDown(values->m_vcf_graph, 10, 10);
        EXPECT_EQ(values->m_vcf_amount_view_u8, 1);
        EXPECT_EQ(box->GetStaticBox()->GetLabel(), "VCF Envelope Amount");
        EXPECT_EQ(values->m_vcf_graph->m_envelopes[1].peak, -256) << "amount byte 0";

        dialog->Show();
        pumpUntil([dialog] { return dialog->IsShownOnScreen(); });
        expectAllVisible(dialog);
        // Each value field must be at least as wide as its text, so no value is cut off.
        for (wxTextCtrl* field : values->m_value_texts)
            EXPECT_GE(field->GetSize().GetWidth(), field->GetTextExtent(field->GetValue()).GetWidth())
                << field->GetValue();
        screenshot(dialog, "scaled-values-dialog");
        dialog->Hide();
        return wxID_OK;
    };
    // Key 55 lies in sound 3's zone (48..60).
    for (const KeyRect& r : keyboard->m_key_rects)
        if (r.note == 55)
            leftDown(keyboard, r.x + r.width / 2, r.y + r.height - 10);
    EXPECT_EQ(shown, 1);
    // The pressed key is recorded even where no dialog opens, as the press on key 84 shows.
    EXPECT_EQ(keyboard->m_key_u8, 55);

    // Above the highest hi key nothing opens.
    for (const KeyRect& r : keyboard->m_key_rects)
        if (r.note == 84)
            leftDown(keyboard, r.x + r.width / 2, r.y + r.height - 10);
    EXPECT_EQ(keyboard->m_key_u8, 84);
    EXPECT_EQ(shown, 1);
}

namespace {

// The page at every font size the configuration offers, and its two dialogs at the same size of
// the desktop's font, which they take.
class MapLayout : public MapGui, public ::testing::WithParamInterface<int> {
protected:
    // Adds the font size to a screenshot name so the runs for different sizes do not overwrite
    // each other.
    std::string named(const std::string& name) const { return name + "-" + std::to_string(GetParam()); }
};

TEST_P(MapLayout, PageAndDialogsShowEveryControlWhole)
{
    // Sets the desktop font, which the dialogs take, and writes the same size as the single byte
    // of the configuration file, which the frame reads.
    DesktopFontSize font(GetParam());
    writeFile(m_config, Bytes { uint8_t(GetParam()) });
    ASSERT_NO_FATAL_FAILURE(openFrame());
    ASSERT_EQ(m_frame->m_font_size_u8, GetParam());
    putKnownMap();
    m_panel->showMap(0);
    pumpFor(300);
    expectAllVisible(m_frame, named("maps-page"));
    // Up to the default font the page fits; a larger one scrolls it.
    if (GetParam() <= 8)
        expectNoScrolling(m_panel->m_notebook->GetPage(2), named("maps-page"));
    // The VCA and VCF graphs stand level and as high as each other, and so do the slider
    // sections below them and the filter section beside them.
    const std::pair<wxWindow*, wxWindow*> pairs[] = { { m_editor->m_vca_graph, m_editor->m_vcf_graph },
        { m_editor->m_vca_panel, m_editor->m_vcf_panel }, { m_editor->m_vca_panel, m_editor->m_filter_panel } };
    for (auto [vca, vcf] : pairs) {
        EXPECT_EQ(vca->GetScreenRect().GetTop(), vcf->GetScreenRect().GetTop());
        EXPECT_EQ(vca->GetScreenRect().GetBottom(), vcf->GetScreenRect().GetBottom());
    }
    screenshot(m_frame, named("maps-page"));

    std::vector<std::string> shown;
    guiHooks().showModal = [&](wxDialog* dialog) {
        // The dialogs take the desktop font, so their point size equals the parameter.
        EXPECT_EQ(dialog->GetFont().GetPointSize(), GetParam());
        dialog->Show();
        EXPECT_TRUE(pumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
        pumpFor(150);
        const std::string name
            = named(dynamic_cast<MapCopyDialog*>(dialog) ? "map-copy-dialog" : "scaled-values-dialog");
        expectAllVisible(dialog, name);
        screenshot(dialog, name);
        shown.push_back(name);
        dialog->Hide();
        // Cancel, so neither dialog changes the image.
        return wxID_CANCEL;
    };
    m_page->copyMap();
    for (const KeyRect& r : m_page->m_keyboard->m_key_rects)
        if (r.note == 55)
            leftDown(m_page->m_keyboard, r.x + r.width / 2, r.y + r.height - 10);
    // One copy dialog and one scaled-values dialog from the press on key 55.
    EXPECT_EQ(shown.size(), 2u);
}

// Runs the layout test once for each font size listed.
INSTANTIATE_TEST_SUITE_P(FontSizes, MapLayout, ::testing::Values(4, 6, 8, 10, 12));

} // namespace

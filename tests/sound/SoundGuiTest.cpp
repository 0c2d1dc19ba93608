// The " Sounds " page in the real main window under Xvfb: its layout, the selection bar, the sound
// keyboard's edits reaching the instrument simulator online, copy to all, the copy dialog, and sound
// files, WAV export, delete and purge through the page.

#include "SoundGuiFixture.h"

#include "instrument/AtomicFile.h"
#include "instrument/MemoryImageOps.h"
#include "samples/LoadSampleDlg.h"
#include "samples/Wave.h"
#include "sound/SoundCopyDialog.h"
#include "sound/SoundFile.h"
#include "support/SysexFrames.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>

namespace {

// A sawtooth of n words centred on 2048 with a period of 50: each period climbs from 2048 -
// amplitude by about amplitude/25 per word, so with 600 the words run 1448, 1472, ... up to 2624
// at i = 49, then drop back.
std::vector<uint16_t> tone(size_t n, int amplitude = 600)
{
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i)
        words[i] = uint16_t(2048 + (int(i % 50) - 25) * amplitude / 25);
    return words;
}

// Adds mouse-level helpers over the sound page: a keyboard click, an edit-mode choice, a bar
// click, and readers for the bar's full names and pressed states.
class SoundPage : public SoundGui {
protected:
    // Clicks a key of the sound keyboard with the real mouse.
    void clickKey(uint8_t note, bool right = false)
    {
        SoundKeyboard* keyboard = page()->m_keyboard;
        // The key is looked up by note among the rects the keyboard laid out; a note with no rect
        // fails the test before any click happens.
        const auto it = std::find_if(keyboard->m_key_rects.begin(), keyboard->m_key_rects.end(),
            [&](const KeyRect& r) { return r.note == note; });
        ASSERT_NE(it, keyboard->m_key_rects.end());
        // Low on the key, where a white key is not covered by its black neighbours.
        const wxPoint at(it->x + it->width / 2, it->y + it->height * 7 / 8);
        wxUIActionSimulator mouse;
        mouse.MouseMove(keyboard->ClientToScreen(at));
        pumpFor(30);
        mouse.MouseClick(right ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT);
        // Waits until the keyboard itself reports the note, so the caller's next checks see the
        // click handled; the tests use the right button for a map's high key.
        ASSERT_TRUE(pumpUntil([&] { return keyboard->m_key_u8 == note; })) << "key " << int(note);
        pumpFor(30);
    }
    // Index 0 is Root Key and index k is map slot k, whose label depends on the sound's half: Map
    // 2 for sound index 2, Map A for sound index 11.
    void selectEditMode(int index) { choose(page()->m_edit_combo, index); }
    void chooseSound(int sound) { clickToggle(panel()->m_selection_bar->soundButton(sound)); }
    // The whole name a selection-bar button stands for (its label shows as much as fits).
    std::string barName(int sound)
    {
        return panel()->m_selection_bar->soundButton(sound)->GetToolTipText().ToStdString();
    }
    // One flag per sound in bar order, so a whole expected vector can be compared at once.
    std::vector<bool> pressedButtons()
    {
        std::vector<bool> pressed;
        for (int s = 0; s < kSoundCount; ++s)
            pressed.push_back(panel()->m_selection_bar->soundButton(s)->GetValue());
        return pressed;
    }
};

TEST_F(SoundPage, ShowsEveryControlInsideTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    // Sounds 0 and 9 get samples while sounds 4 and 6 get only names, and the bar's font weight
    // below tells the two kinds apart.
    putSample(0, tone(3000), Rate31250, "SINE WAVE");
    putSample(9, tone(1500, 300), Rate15625, "BASS");
    {
        ImageLock lock(memory());
        memory().setSoundName("EMPTY", 4);
        memory().setSoundName("R&B", 6);
    }
    panel()->updateAllViews();
    pumpFor(200);

    // Every control must lie inside the window, and the sounds page must fit without scrolling.
    expectAllVisible(m_frame);
    expectNoScrolling(panel()->m_notebook->GetPage(1), "the sounds page");
    MySoundParam* p = page();
    EXPECT_EQ(p->m_notebook->GetPageCount(), 3u);
    EXPECT_EQ(p->m_notebook->GetPageText(0), " Loop Editor ");
    EXPECT_EQ(p->m_notebook->GetPageText(1), " Sample Configuration ");
    EXPECT_EQ(p->m_notebook->GetPageText(2), " Analogue Settings ");
    EXPECT_EQ(p->m_edit_combo->GetCount(), 9u);
    EXPECT_EQ(p->m_edit_combo->GetStringSelection(), "Root Key");
    EXPECT_EQ(p->m_play_button->GetLabel(), "Play Sample");
    // Display numbers are one-based, so index 0 shows as sound 1.
    EXPECT_TRUE(p->m_play_button->IsEnabled()) << "sound 1 holds a sample";

    SoundSelectionPanelImpl* bar = panel()->m_selection_bar;
    EXPECT_EQ(barName(0), "SINE WAVE");
    EXPECT_EQ(barName(4), "EMPTY");
    // Sound 5 was never named, so both its tooltip and its label are empty.
    EXPECT_EQ(barName(5), "") << "a cleared memory names nothing";
    EXPECT_EQ(bar->soundButton(5)->GetLabel(), "");
    // The ampersand must show as itself instead of marking a mnemonic.
    EXPECT_EQ(bar->soundButton(6)->GetLabelText(), "R&B") << "no mnemonic";
    // A name longer than the button shows its beginning and an ellipsis.
    const wxString shown = bar->soundButton(0)->GetLabel();
    // Checks only the ellipsis at the end and that the label's first two characters begin the full
    // name, without fixing how many characters fit.
    EXPECT_TRUE(shown.EndsWith(wxString::FromUTF8("\xE2\x80\xA6")) && wxString("SINE WAVE").StartsWith(shown.Left(2)))
        << shown;
    // Bold marks a sound holding a sample; a name alone leaves the font normal.
    EXPECT_EQ(bar->soundButton(0)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(bar->soundButton(9)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(bar->soundButton(4)->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(pressedButtons()[0], true);
    EXPECT_EQ(bar->soundButton(0)->GetBackgroundColour(), *wxWHITE) << "the pressed button shows inverted";
    EXPECT_EQ(bar->soundButton(1)->GetBackgroundColour(), *wxBLACK);
    screenshot(m_frame, "sound-page");
}

TEST_F(SoundPage, SelectionBarMakesItsSoundCurrent)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    putSample(2, tone(2000), Rate31250, "THREE");
    // The edit mode is chosen before the sound changes, so the test can check that it is kept;
    // slot 2 reads Map A in the second half and Map 2 in the first.
    selectEditMode(2);

    chooseSound(11);
    std::vector<bool> expected(kSoundCount, false);
    expected[11] = true;
    EXPECT_EQ(pressedButtons(), expected);
    EXPECT_EQ(panel()->m_selection_bar->soundButton(11)->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(panel()->m_selection_bar->soundButton(0)->GetBackgroundColour(), *wxBLACK);
    EXPECT_EQ(page()->m_sound_u8, 11);
    EXPECT_EQ(page()->m_keyboard->m_sound_u8, 11);
    EXPECT_EQ(page()->m_edit_combo->GetSelection(), 2) << "the edit mode survives a change of sound";
    EXPECT_EQ(page()->m_edit_combo->GetStringSelection(), "Key mapping in Map A");
    EXPECT_EQ(page()->m_keyboard->m_mode_u32, 2u);
    EXPECT_FALSE(page()->m_play_button->IsEnabled()) << "sound 12 holds no sample";
    chooseSound(11); // a click on the pressed button keeps it pressed
    EXPECT_EQ(pressedButtons(), expected);

    panel()->showSound(2); // as the map and preset pages jump to a sound
    EXPECT_EQ(page()->m_sound_u8, 2);
    EXPECT_TRUE(pressedButtons()[2]);
    EXPECT_TRUE(page()->m_play_button->IsEnabled());
    EXPECT_EQ(page()->m_edit_combo->GetStringSelection(), "Key mapping in Map 2");

    // Selecting sound 16 leaves no button of the bar pressed.
    panel()->m_selection_bar->selectSound(16);
    EXPECT_EQ(pressedButtons(), std::vector<bool>(kSoundCount, false));
}

TEST_F(SoundPage, KeyAndHighKeyEditsReachTheInstrument)
{
    // Online on the simulator, each edit goes out as one parameter dump and can be read back from
    // the simulator's copy of the row.
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    putSample(2, tone(2000), Rate15625, "THREE");
    chooseSound(2);
    selectEditMode(2);
    // A left click in Map 2 mode stores 4 as that map's transpose for key 64 and sends it, where
    // it shows at raw byte 49 of the instrument's row.
    ASSERT_NO_FATAL_FAILURE(clickKey(64));
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(memory().m_sound_ast[2].transpose_map2, 4);
    expectInstrumentRow(2);
    EXPECT_EQ(m_pty->withSim([](InstrumentSimulator& s) { return s.soundByte(2, 49); }), 4);
    EXPECT_EQ(dumpsOf(2), 1);

    // The right click sets the map's high key, and the clicked 90 is stored as 88, the limit the
    // comment names.
    ASSERT_NO_FATAL_FAILURE(clickKey(90, true)); // above low 64 + 24 at 15.625 kHz
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(memory().m_sound_ast[2].hi_key_map2, 88);
    EXPECT_EQ(m_pty->withSim([](InstrumentSimulator& s) { return s.soundByte(2, 57); }), 88);
    // The dump count rises by one for each edit.
    EXPECT_EQ(dumpsOf(2), 2);
    EXPECT_TRUE(m_boxes.empty());
    // No question or message box came up, and the simulator met no frame it did not expect.
    EXPECT_TRUE(m_pty->withSim([](InstrumentSimulator& s) { return s.unexpectedFrames().empty(); }));
}

TEST_F(SoundPage, StereoKeyEditSendsTheSoundAndItsPartner)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    // Stereo is turned on in both the menu and the controller.
    m_frame->checkMenu(ID_STEREO_MODE, true);
    panel()->m_controller->setStereoMode(true);
    putSample(11, tone(2000), Rate31250, "RIGHT");
    putSample(3, tone(2000), Rate31250, "LEFT");
    chooseSound(11);
    selectEditMode(0);
    // Setting the root key of sound 11 writes 67 into its partner, sound 3, as well, and each
    // sound of the pair is sent exactly once.
    ASSERT_NO_FATAL_FAILURE(clickKey(67));
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(memory().m_sound_ast[11].root_key, 67);
    EXPECT_EQ(memory().m_sound_ast[3].root_key, 67);
    EXPECT_EQ(dumpsOf(11), 1);
    EXPECT_EQ(dumpsOf(3), 1);
    expectInstrumentRow(11);
    expectInstrumentRow(3);
}

TEST_F(SoundPage, CopyToAllSendsEverySoundsParameters)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    putSample(0, tone(1000), Rate31250, "A");
    putSample(5, tone(1000), Rate31250, "B");
    putSample(12, tone(1000), Rate31250, "C");
    {
        ImageLock lock(memory());
        // Bytes 0 to 19 of sound 5 become 30 to 49, so byte 7 holds 37, the value then checked in
        // every sound.
        for (int i = 0; i < 20; ++i)
            memory().m_sound_ast[5].bytes()[i] = uint8_t(30 + i);
        memory().m_sound_ast[5].velocity_start_point = 140;
        memory().encodeParameters();
    }
    chooseSound(5);
    page()->copyParametersToAll();
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    // Every sound receives the parameters, those without samples included.
    for (int sound = 0; sound < kSoundCount; ++sound) {
        ImageLock lock(memory());
        EXPECT_EQ(memory().m_sound_ast[sound].bytes()[7], 37) << sound;
        EXPECT_EQ(memory().m_sound_ast[sound].velocity_start_point, 140) << sound;
    }
    // Only the sounds holding samples are checked against the instrument's rows.
    for (int sound : { 0, 5, 12 }) {
        expectInstrumentRow(sound);
        EXPECT_EQ(m_pty->withSim([&](InstrumentSimulator& s) { return s.soundByte(sound, 7); }), 37);
    }
    EXPECT_STREQ(memory().m_sound_name_au8[12], "C") << "names stay";
}

TEST_F(SoundPage, CopyDialogCopiesOnCopyOnlyAndItsCloseBoxCancels)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    putSample(2, tone(5000), Rate41667, "PIANO");
    chooseSound(2);
    SoundCopyDialog* dialog = page()->m_copy_dialog;
    EXPECT_EQ(dialog->GetTitle(), "Copy Sound");
    // The dialog opens with Copy Parameters only ticked and destination 1.
    EXPECT_TRUE(dialog->m_parameters_only_check->GetValue());
    EXPECT_EQ(dialog->m_destination_spin->GetValue(), 1);
    EXPECT_TRUE(controlsOutsideClientArea(dialog).empty())
        << ::testing::PrintToString(controlsOutsideClientArea(dialog));

    // The user ticks off "Copy Parameters only", picks sound 7 and presses "Copy".
    guiHooks().showModal = [](wxDialog* d) {
        auto* copy = static_cast<SoundCopyDialog*>(d);
        copy->m_parameters_only_check->SetValue(false);
        copy->m_destination_spin->SetValue(7);
        clickToggle(copy->m_copy_button);
        // The hook returns wxID_CANCEL even after Copy, so the copy must happen on the button's
        // click and not on the dialog's result.
        return wxID_CANCEL;
    };
    page()->copySound();
    // Destination 7 is sound index 6; with parameters only off, the name and the sample length
    // travel as well.
    EXPECT_STREQ(memory().m_sound_name_au8[6], "PIANO");
    EXPECT_EQ(memory().getSampleLength(6), memory().getSampleLength(2));
    EXPECT_EQ(barName(6), "PIANO") << "every view refreshed";
    EXPECT_EQ(page()->m_sound_u8, 2) << "the destination does not become current";

    // Shown again and closed with the close box: nothing is copied, whatever the last result was.
    {
        // A new name on sound 6 reveals whether a later showing copies anything.
        ImageLock lock(memory());
        memory().setSoundName("OTHER", 6);
    }
    guiHooks().showModal = [](wxDialog* d) {
        EXPECT_EQ(static_cast<SoundCopyDialog*>(d)->m_destination_spin->GetValue(), 7) << "kept between showings";
        return wxID_CANCEL;
    };
    page()->copySound();
    EXPECT_STREQ(memory().m_sound_name_au8[6], "OTHER");

    // "Cancel" copies nothing either.
    guiHooks().showModal = [](wxDialog* d) {
        clickToggle(static_cast<SoundCopyDialog*>(d)->m_cancel_button);
        return wxID_CANCEL;
    };
    page()->copySound();
    EXPECT_STREQ(memory().m_sound_name_au8[6], "OTHER");
}

TEST_F(SoundPage, ParametersOnlyCopySendsTheDestinationOnline)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    putSample(2, tone(1000), Rate31250, "SOURCE");
    putSample(6, tone(1000), Rate31250, "TARGET");
    {
        ImageLock lock(memory());
        memory().m_sound_ast[2].amp_attack_rate = 41;
        memory().encodeParameters();
    }
    chooseSound(2);
    guiHooks().showModal = [](wxDialog* d) {
        auto* copy = static_cast<SoundCopyDialog*>(d);
        // The parameters-only box keeps its default tick, so only parameters travel: the
        // destination keeps its name, and only the destination is sent.
        copy->m_destination_spin->SetValue(7);
        clickToggle(copy->m_copy_button);
        return wxID_CANCEL;
    };
    page()->copySound();
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(memory().m_sound_ast[6].amp_attack_rate, 41);
    EXPECT_EQ(dumpsOf(6), 1);
    EXPECT_EQ(dumpsOf(2), 0) << "the source is not sent";
    expectInstrumentRow(6);
    EXPECT_STREQ(memory().m_sound_name_au8[6], "TARGET");
}

TEST_F(SoundPage, SoundFileRoundTripAndRefusedFiles)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::vector<uint16_t> words = tone(2500);
    putSample(9, words, Rate15625, "STRINGS");
    chooseSound(9);
    std::remove((m_folder + "/strings.vrs").c_str()); // from an earlier run
    // The name is given without an extension; the save appends .vrs, as the path read back shows.
    m_save = wxString::FromUTF8((m_folder + "/strings").c_str());
    page()->saveSoundFile();
    const Bytes file = readFile(m_folder + "/strings.vrs");
    // 411 bytes come before two bytes for each of 3071 words, the same length the load below gives
    // sound index 1.
    ASSERT_EQ(file.size(), 411u + 2 * 3071);
    EXPECT_EQ(m_file_dialogs.back(), "Save sound file | Sound files (*.vrs)|*.vrs;*.VRS");

    chooseSound(1);
    m_open = wxString::FromUTF8((m_folder + "/strings.vrs").c_str());
    page()->loadSoundFile();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_STREQ(memory().m_sound_name_au8[1], "STRINGS");
    EXPECT_EQ(memory().getSampleLength(1), 3071);
    EXPECT_EQ(get24(memory().m_sound_ast[1].begin_addr), 0u) << "laid out in bank A";
    // Only the 2500 words written are compared, from the start of the loaded sample.
    EXPECT_TRUE(std::equal(words.begin(), words.end(), memory().m_sample_au16[1]));
    EXPECT_EQ(barName(1), "STRINGS");
    EXPECT_TRUE(page()->m_play_button->IsEnabled());

    // Bad files: each refused with the message, the image as it was.
    const std::unique_ptr<MemoryImage> before(new MemoryImage(memory()));
    Bytes lying = file;
    lying[154] = 0x01; // L larger than the file
    writeFile(m_folder + "/lying.vrs", lying);
    writeFile(m_folder + "/short.vrs", Bytes(file.begin(), file.begin() + 300));
    writeFile(m_folder + "/empty.vrs", Bytes());
    // Five refusals: a length beyond the file, a file cut to 300 bytes, an empty file, a folder
    // and a missing file; each must give exactly one message and leave the image untouched.
    for (const std::string name : { "/lying.vrs", "/short.vrs", "/empty.vrs", "", "/missing.vrs" }) {
        m_boxes.clear();
        m_open = wxString::FromUTF8((m_folder + name).c_str()); // "" names the folder itself
        page()->loadSoundFile();
        EXPECT_EQ(m_boxes, std::vector<std::string> { "Error: Could not load Dump File" }) << name;
        EXPECT_EQ(0, std::memcmp(before.get(), static_cast<MemoryImage*>(&memory()), sizeof(MemoryImage))) << name;
    }

    // A save that cannot be written: the message, no file.
    m_boxes.clear();
    // The folder does not exist, so the write fails and the error message comes up.
    m_save = wxString::FromUTF8((m_folder + "/no/such/folder/x").c_str());
    page()->saveSoundFile();
    EXPECT_EQ(m_boxes, std::vector<std::string> { "Error: Could not save Sound File" });
}

TEST_F(SoundPage, ExportDeleteAndPurgeThroughThePage)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    // Stereo pairs sound 11 with sound 3, so the page's purge and delete act on both.
    m_frame->checkMenu(ID_STEREO_MODE, true);
    panel()->m_controller->setStereoMode(true);
    putSample(11, tone(2000), Rate31250, "RIGHT");
    putSample(3, tone(2000), Rate31250, "LEFT");
    chooseSound(11);

    // An existing file under the appended name is replaced only when the user says so.
    writeFile(m_folder + "/take.wav", Bytes { 1, 2, 3 });
    m_save = wxString::FromUTF8((m_folder + "/take").c_str());
    // With the answer false the three bytes stay; with true the export overwrites them.
    m_answer = false;
    page()->onExportWave();
    EXPECT_EQ(readFile(m_folder + "/take.wav"), (Bytes { 1, 2, 3 }));
    m_answer = true;
    page()->onExportWave();
    const Bytes wav = readFile(m_folder + "/take.wav");
    // At least a 44-byte header and two bytes for each of 2047 words.
    ASSERT_GE(wav.size(), 44u + 2 * 2047);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // A path inside a missing folder cannot be written and brings up the error message.
    m_save = wxString::FromUTF8((m_folder + "/none/take.wav").c_str());
    m_boxes.clear();
    page()->onExportWave();
    EXPECT_EQ(m_boxes, std::vector<std::string> { "Error: Could not save Wave File" });

    {
        ImageLock lock(memory());
        // Both partners start 100 words into their 2000-word samples; after the purge each end
        // point reads 1900, which is 2000 less 100.
        set24(memory().m_sound_ast[11].start_point, get24(memory().m_sound_ast[11].begin_addr) + 100);
        set24(memory().m_sound_ast[3].start_point, get24(memory().m_sound_ast[3].begin_addr) + 100);
        memory().encodeParameters();
    }
    page()->onPurge();
    EXPECT_EQ(memory().getEndPoint(11), 1900);
    EXPECT_EQ(memory().getEndPoint(3), 1900) << "the partner is purged too";

    // Deleting clears the sample status of both partners.
    page()->onDeleteSample();
    EXPECT_EQ(memory().m_sound_ast[11].sample_status, 0);
    EXPECT_EQ(memory().m_sound_ast[3].sample_status, 0);
    EXPECT_EQ(barName(11), "RIGHT") << "the bar shows the old name until the next full refresh";
    panel()->updateAllViews();
    EXPECT_EQ(barName(11), "");
    EXPECT_FALSE(page()->m_play_button->IsEnabled());
}

TEST_F(SoundPage, ImportWavFromThePageFillsTheCurrentSound)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    chooseSound(5);
    const std::vector<uint16_t> words = tone(4000);
    // A 4000-word WAV at 31250 Hz, written to disk as the dialog's source file.
    const Wave wav(31250, uint32_t(words.size()), words.data());
    const std::string file = m_folder + "/take.wav";
    ASSERT_TRUE(writeFileAtomically(file, wav.m_image_au8.data(), wav.m_image_length_u32));
    m_open = wxString::FromUTF8(file.c_str());
    std::string title;
    // The hook loads the file, imports it, and hands back the return code the dialog itself set.
    guiHooks().showModal = [&](wxDialog* d) {
        auto* dialog = static_cast<LoadSampleDlg*>(d);
        title = dialog->GetTitle().ToStdString();
        clickButton(dialog->m_load_button);
        clickButton(dialog->m_import_button);
        return dialog->GetReturnCode();
    };
    page()->importWav();
    // Sound index 5 shows as sample 6 in the title.
    EXPECT_EQ(title, "Import Sample 6");
    EXPECT_TRUE(hasSampleData(memory().m_sound_ast[5]));
    EXPECT_GT(memory().getEndPoint(5), 1000);
    // The sound takes its name from the file's name.
    EXPECT_EQ(barName(5), "take.wav") << "every view refreshed";
    EXPECT_TRUE(page()->m_play_button->IsEnabled());
    EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
}

} // namespace

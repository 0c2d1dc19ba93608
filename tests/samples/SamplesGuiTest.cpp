// The " Samples " page and the import dialog in the real main window: imports of WAV and
// SoundFont samples into a slot and a stereo pair, what the page shows, the send block, the row
// operations, names with any bytes, and the imported words reaching the instrument simulator.

#include "../samples/SoundFontBytes.h"
#include "app/AudioPlayer.h"
#include "app/ConfigFile.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/AtomicFile.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "samples/LoadSampleDlg.h"
#include "samples/Samples.h"
#include "samples/SamplesRules.h"
#include "samples/SoundNameList.h"
#include "support/HeldConversion.h"
#include "support/MainWindowFixture.h"
#include "support/Recorder.h"
#include "widgets/WaveDisp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/vlbox.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A 16-bit WAV of one or two channels of sine waves at the given rate.
Bytes sineWav(uint32_t rate, uint32_t frames, int channels, double hz = 441.0)
{
    Bytes data;
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            put16(data,
                uint16_t(int16_t(std::lround((c ? 9000 : 12000) * std::sin(2 * M_PI * hz * (c + 1) * i / rate)))));
    return riff({ chunk("fmt ", fmtBody(unsigned(channels), rate, 16)), chunk("data", data) });
}

Bytes smallSoundFont()
{
    std::vector<int16_t> words(6000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(std::lround(20000 * std::sin(2 * M_PI * double(i) / (i < 3000 ? 50 : 80))));
    return soundFontFile(words,
        { { "Flute", 0, 3000, 100, 2900, 31250, 60, 1 }, { "Str\xE9ngs", 3000, 6000, 3200, 5800, 22050, 57, 1 } });
}

class SamplesGui : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The import dialog is driven by the test instead of a modal loop.
        m_drive_dialog = [this](wxDialog* dialog) {
            if (m_drive)
                m_drive(static_cast<LoadSampleDlg*>(dialog));
        };
    }
    void frameOpened() override
    {
        m_page = m_frame->m_panel->m_samples_page;
        ASSERT_NE(m_page, nullptr);
    }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    // Opens row n's import dialog, loads `file` there, lets `adjust` work on the dialog and
    // imports (or cancels when `import` is false).
    void importThroughDialog(
        int row, const std::string& file, const std::function<void(LoadSampleDlg*)>& adjust = {}, bool import = true)
    {
        m_open = file;
        m_drive = [&](LoadSampleDlg* dialog) {
            clickButton(dialog->m_load_button);
            if (adjust)
                adjust(dialog);
            clickButton(import ? dialog->m_import_button : dialog->m_cancel_button);
        };
        clickButton(m_page->m_import_button[row - 1]);
        m_drive = nullptr;
    }
    std::string text(wxTextCtrl* box) const { return std::string(box->GetValue().utf8_str()); }

    std::function<void(LoadSampleDlg*)> m_drive;
    Samples* m_page = nullptr;
};

TEST_F(SamplesGui, ClearedImageShowsEmptyRowsAndBanks)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    for (int k = 0; k < kSampleRows; ++k) {
        EXPECT_EQ(text(m_page->m_name_box[k]), "") << k;
        EXPECT_FALSE(m_page->m_name_box[k]->IsEnabled()) << k;
        EXPECT_EQ(text(m_page->m_length_box[k]), "0") << k;
        EXPECT_EQ(text(m_page->m_rate_box[k]), "") << k;
    }
    for (int bank : { 0, 1 }) {
        EXPECT_EQ(m_page->m_fill_gauge[bank]->GetValue(), 0);
        EXPECT_EQ(text(m_page->m_percent_box[bank]), "0%");
        EXPECT_EQ(m_page->m_percent_box[bank]->GetBackgroundColour(), wxColour(255, 255, 255));
    }
    EXPECT_EQ(m_page->m_row_label[0]->GetLabel(), "Sample 1  ");
    EXPECT_EQ(m_page->m_row_label[7]->GetLabel(), "Sample 8   ");
    EXPECT_EQ(m_page->m_bank_title[1]->GetLabel(), " Bank B ");
    EXPECT_TRUE(m_frame->m_menu_bar->IsEnabled(ID_TRANSFER_TO_VESTRIK));
}

// The percent, length and rate boxes only show values: neither the keyboard nor the mouse puts the
// focus there, so their text never shows selected as if it waited to be typed over.
TEST_F(SamplesGui, BoxesThatOnlyShowNeverShowTheirTextSelected)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    std::vector<wxTextCtrl*> boxes(m_page->m_percent_box, m_page->m_percent_box + 2);
    for (int row = 0; row < kSampleRows; ++row) {
        boxes.push_back(m_page->m_length_box[row]);
        boxes.push_back(m_page->m_rate_box[row]);
    }
    auto expectNoneFocusedOrSelected = [&](const std::string& after) {
        for (wxTextCtrl* box : boxes) {
            EXPECT_FALSE(box->IsEditable());
            EXPECT_NE(wxWindow::FindFocus(), box) << after;
            long from = 0, to = 0;
            box->GetSelection(&from, &to);
            EXPECT_EQ(from, to) << after << ": \"" << text(box) << "\" shows selected";
        }
    };
    m_frame->m_panel->m_notebook->SetFocus();
    pumpFor(100);
    wxUIActionSimulator keys;
    for (int press = 1; press <= 6; ++press) {
        keys.Char(WXK_TAB);
        pumpFor(60);
        expectNoneFocusedOrSelected("Tab " + std::to_string(press));
    }
    wxUIActionSimulator mouse;
    mouse.MouseMove(m_page->m_percent_box[0]->GetScreenRect().GetPosition() + wxPoint(8, 6));
    pumpFor(30);
    mouse.MouseClick();
    pumpFor(100);
    expectNoneFocusedOrSelected("a click on the percent box");
}

TEST_F(SamplesGui, ImportsAWaveIntoASlotThroughTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string wav = path("kick.wav");
    writeFile(wav, sineWav(44100, 22050, 2));
    importThroughDialog(3, wav, [&](LoadSampleDlg* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Import Sample 3");
        EXPECT_TRUE(dialog->m_channel_box->IsShown());
        EXPECT_TRUE(dialog->m_channel_box->IsEnabled());
        EXPECT_FALSE(dialog->m_sound_combo->IsEnabled());
        EXPECT_EQ(dialog->m_input_rate_text->GetValue(), "44100 Hz");
        EXPECT_EQ(dialog->m_channel_box->GetSelection(), 2) << "right, as at first";
        // 0.5 s at 15625 Hz.
        EXPECT_NEAR(dialog->m_end_spin->GetValue(), 7812, 2);
        EXPECT_EQ(dialog->m_end_spin->GetMax(), dialog->m_end_spin->GetValue());
        choose(dialog->m_sample_rate_box, 1);
        const int length = dialog->m_end_spin->GetValue();
        EXPECT_NEAR(length, 15625, 2);
        EXPECT_EQ(dialog->m_sample_words_text->GetValue(), wxString::Format("%d", length));
        spin(dialog->m_start_spin, 1000); // a jump: taken as typed
        EXPECT_EQ(dialog->m_start_spin->GetValue(), 1000);
        EXPECT_EQ(dialog->m_sample_words_text->GetValue(), wxString::Format("%d", length - 1000));
        EXPECT_EQ(dialog->m_wave_view->m_start_u32, 1000u);
        EXPECT_EQ(dialog->m_wave_view->m_length_u32, uint32_t(length));

        // Play hands the trimmed words to the player.
        clickButton(dialog->m_play_button);
        AudioPlayer* player = m_frame->m_panel->m_player_p;
        EXPECT_EQ(player->m_frames_u32.load(), uint32_t(length - 1000));
        EXPECT_EQ(player->m_stereo_u8.load(), 0);
        EXPECT_EQ(player->m_preview_rate_u32, 31250u);

        // The dialog as a musician sees it, laid out at its size.
        dialog->Show();
        pumpUntil([&] { return dialog->IsShownOnScreen(); });
        expectAllVisible(dialog);
        screenshot(dialog, "import-dialog");
        dialog->Hide();
        pumpFor(50);
    });
    EXPECT_NE(m_file_dialogs.at(0).find("Load sound file | Wav/SoundFont files (*.wav;*.sf2)|"), std::string::npos);
    const int32_t length = m_memory->getSampleLength(2);
    EXPECT_EQ(m_memory->m_sound_ast[2].sample_rate, Rate31250);
    EXPECT_STREQ(m_memory->m_sound_name_au8[2], "kick.wav");
    EXPECT_EQ(text(m_page->m_name_box[2]), "kick.wav");
    EXPECT_TRUE(m_page->m_name_box[2]->IsEnabled());
    EXPECT_EQ(text(m_page->m_length_box[2]), std::to_string(length));
    EXPECT_EQ(text(m_page->m_rate_box[2]), "31.250kHz");
    EXPECT_EQ(m_page->m_fill_gauge[0]->GetValue(), int(uint64_t(length) * 100 / 0x1FFFF));
    EXPECT_EQ(m_memory->m_sound_ast[10].sample_status, 0) << "outside stereo mode only the slot";

    // Reopened, the dialog still holds the last conversion; a cancel stores nothing.
    m_drive = [](LoadSampleDlg* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Import Sample 5");
        EXPECT_EQ(dialog->m_start_spin->GetValue(), 1000);
        clickButton(dialog->m_cancel_button);
    };
    clickButton(m_page->m_import_button[4]);
    EXPECT_EQ(m_memory->m_sound_ast[4].sample_status, 0);
}

TEST_F(SamplesGui, ImportsASoundFontSampleIntoAStereoPair)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    checkMenu(ID_STEREO_MODE, true);
    ASSERT_TRUE(stereoModeOn(*m_memory));
    const std::string font = path("band.sf2");
    writeFile(font, smallSoundFont());
    importThroughDialog(11, font, [&](LoadSampleDlg* dialog) {
        EXPECT_FALSE(dialog->m_channel_box->IsShown()) << "no channel choice in stereo mode";
        EXPECT_TRUE(dialog->m_sound_combo->IsEnabled());
        ASSERT_EQ(dialog->m_sound_combo->GetCount(), 2u);
        EXPECT_EQ(dialog->m_sound_combo->GetString(1), wxString::FromUTF8("Str\xC3\xA9ngs"));
        EXPECT_EQ(dialog->m_root_key_text->GetValue(), "C4");
        choose(dialog->m_sound_combo, 1);
        EXPECT_EQ(dialog->m_root_key_text->GetValue(), "A3");
        EXPECT_EQ(dialog->m_input_rate_text->GetValue(), "22050 Hz");
    });
    for (int slot : { 2, 10 }) {
        EXPECT_STREQ(m_memory->m_sound_name_au8[slot], "Str\xE9ngs") << slot;
        EXPECT_EQ(m_memory->m_sound_ast[slot].root_key, 57 + 12) << slot;
        EXPECT_EQ(m_memory->m_sound_ast[slot].sample_rate, Rate15625) << slot;
        EXPECT_EQ(text(m_page->m_name_box[slot]), "Str\xC3\xA9ngs") << slot;
    }
    const uint32_t n = m_memory->sampleExtentWords(2);
    EXPECT_EQ(n, 0xBFFu) << "3000 words at 22050 Hz make about 2126 at 15625 Hz, in three blocks";
    EXPECT_EQ(m_page->rateText(10), "15.625kHz");
    EXPECT_TRUE(std::equal(m_memory->m_sample_au16[2], m_memory->m_sample_au16[2] + n, m_memory->m_sample_au16[10]))
        << "a SoundFont sample fills both slots of the pair alike";

    // Stereo Play on rows 3 and 11 plays the same pair; Delete on row 11 clears both.
    clickButton(m_page->m_play_button[10]);
    EXPECT_EQ(m_frame->m_panel->m_player_p->m_stereo_u8.load(), 1);
    clickButton(m_page->m_delete_button[10]);
    for (int slot : { 2, 10 }) {
        EXPECT_EQ(m_memory->m_sound_ast[slot].sample_status, 0);
        EXPECT_EQ(text(m_page->m_name_box[slot]), "");
        EXPECT_FALSE(m_page->m_name_box[slot]->IsEnabled());
    }
}

TEST_F(SamplesGui, ImportedSamplesFitThePageAndReachTheInstrument)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    const std::string wav = path("loop.wav"), font = path("band.sf2");
    writeFile(wav, sineWav(48000, 12000, 1, 300));
    writeFile(font, smallSoundFont());
    importThroughDialog(1, wav);
    importThroughDialog(4, wav, [](LoadSampleDlg* d) { choose(d->m_sample_rate_box, 2); });
    importThroughDialog(9, font);
    importThroughDialog(14, font, [](LoadSampleDlg* d) { choose(d->m_sound_combo, 1); });
    for (int slot : { 0, 3, 8, 13 })
        EXPECT_NE(m_memory->m_sound_ast[slot].sample_status, 0) << slot;
    EXPECT_EQ(text(m_page->m_rate_box[3]), "41.667kHz");
    EXPECT_EQ(text(m_page->m_name_box[13]), "Str\xC3\xA9ngs");
    EXPECT_GT(m_page->m_fill_gauge[0]->GetValue(), 0);
    EXPECT_GT(m_page->m_fill_gauge[1]->GetValue(), 0);

    m_frame->m_panel->m_notebook->SetSelection(0);
    pumpFor(100);
    expectAllVisible(m_page);
    expectAllVisible(m_page->GetParent());
    expectNoScrolling(m_frame->m_panel->m_notebook->GetPage(0), "the samples page");
    screenshot(m_frame, "samples-page");

    // "Transfer to Vestrik" moves the imported words to the instrument.
    menu(ID_TRANSFER_TO_VESTRIK);
    ASSERT_EQ(m_frame->m_panel->m_busy_u8.load(), 1);
    ASSERT_TRUE(pumpUntil([&] { return m_frame->m_panel->m_busy_u8.load() == 0; }, 60000));
    pumpFor(200);
    m_pty->stop();
    EXPECT_TRUE(m_boxes.empty());
    ImageLock lock(*m_memory);
    for (int slot : { 0, 3, 8, 13 }) {
        const uint16_t* words = m_memory->m_sample_au16[slot];
        EXPECT_EQ(m_sim.sample(slot), std::vector<uint16_t>(words, words + m_memory->sampleExtentWords(uint8_t(slot))))
            << slot;
        EXPECT_TRUE(
            std::equal(m_sim.soundRow(slot), m_sim.soundRow(slot) + kSoundRawBytes, m_memory->m_soundparam_au8[slot]))
            << slot;
    }
}

TEST_F(SamplesGui, OverflowingBankBlocksTheSendUntilItFitsAgain)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::vector<uint16_t> words(0x11000, 2048);
    {
        ImageLock lock(*m_memory);
        m_memory->importSample(9, words.data(), uint32_t(words.size()), 31250);
        m_memory->importSample(10, words.data(), uint32_t(words.size()), 31250);
    }
    m_frame->m_panel->updateAllViews();
    EXPECT_EQ(m_page->m_fill_gauge[1]->GetValue(), 100);
    EXPECT_EQ(text(m_page->m_percent_box[1]), "107%");
    EXPECT_EQ(m_page->m_percent_box[1]->GetBackgroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(m_page->m_percent_box[0]->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_FALSE(m_frame->m_menu_bar->IsEnabled(ID_TRANSFER_TO_VESTRIK));
    EXPECT_EQ(m_frame->m_send_blocked_u8, 1);

    // Extended memory halves the fill at once.
    checkMenu(ID_EXTENDED_MEMORY, true);
    EXPECT_EQ(text(m_page->m_percent_box[1]), "53%");
    EXPECT_TRUE(m_frame->m_menu_bar->IsEnabled(ID_TRANSFER_TO_VESTRIK));
    checkMenu(ID_EXTENDED_MEMORY, false);
    EXPECT_FALSE(m_frame->m_menu_bar->IsEnabled(ID_TRANSFER_TO_VESTRIK));

    clickButton(m_page->m_delete_button[9]);
    EXPECT_EQ(text(m_page->m_percent_box[1]), "53%");
    EXPECT_TRUE(m_frame->m_menu_bar->IsEnabled(ID_TRANSFER_TO_VESTRIK));
    EXPECT_EQ(m_frame->m_send_blocked_u8, 0);
}

TEST_F(SamplesGui, ExportAndSaveAllWriteWavesThatSoxReads)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string wav = path("src.wav");
    writeFile(wav, sineWav(31250, 5000, 1));
    importThroughDialog(2, wav, [](LoadSampleDlg* d) { choose(d->m_sample_rate_box, 1); });
    importThroughDialog(5, wav, [](LoadSampleDlg* d) { choose(d->m_sample_rate_box, 1); });

    m_save = path("set.wav.bak");
    clickButton(m_page->m_save_all_button);
    EXPECT_EQ(m_file_dialogs.back(), "Save all wave files | Wave files (*.wav)|*.wav;*.WAV");
    EXPECT_TRUE(m_boxes.empty());
    for (const char* name : { "set_02.wav", "set_05.wav" }) {
        const std::string file = path(name);
        ASSERT_EQ(access(file.c_str(), R_OK), 0) << name;
        if (std::system("sox --version >/dev/null 2>&1") == 0) {
            const std::string command = "sox --i -s '" + file + "' > '" + file + ".n' 2>/dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << name;
            std::ifstream count(file + ".n");
            uint32_t samples = 0;
            count >> samples;
            EXPECT_EQ(samples, uint32_t(m_memory->getSampleLength(1))) << name;
        }
    }
    EXPECT_NE(access(path("set_01.wav").c_str(), F_OK), 0) << "empty slots are skipped";

    // Export: ".wav" appended, and an existing file is not replaced without asking.
    m_save = path("take1");
    clickButton(m_page->m_export_button[1]);
    EXPECT_EQ(readFile(path("take1.wav")), readFile(path("set_02.wav")));
    m_answer = false;
    m_save = path("take1");
    clickButton(m_page->m_export_button[4]);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0], "Save wave file: The file take1.wav exists. Replace it?");

    // A failed save leaves the old file and says so.
    const Bytes old = readFile(path("take1.wav"));
    setAtomicWriteFailureForTest(100);
    m_save = path("take1.wav");
    clickButton(m_page->m_export_button[4]);
    EXPECT_EQ(m_boxes, std::vector<std::string> { "Error: Could not save wave file" });
    EXPECT_EQ(readFile(path("take1.wav")), old);
    m_boxes.clear();
    m_save = path("set");
    clickButton(m_page->m_save_all_button);
    EXPECT_EQ(m_boxes, std::vector<std::string> { "Error: Could not save wave file" }) << "once, after the loop";
    EXPECT_EQ(readFile(path("set_02.wav")), old);

    // Export of an empty slot asks nothing.
    const size_t asked = m_file_dialogs.size();
    clickButton(m_page->m_export_button[0]);
    EXPECT_EQ(m_file_dialogs.size(), asked);
}

TEST_F(SamplesGui, NamesWithAnyBytesSurviveThePageAndTheDataFile)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const char name[] = "Ch\xF6r \x80\x9F\xFF long name here";
    const std::vector<uint16_t> words(300, 2100);
    {
        ImageLock lock(*m_memory);
        m_memory->importSample(6, words.data(), 300, 15625);
        m_memory->setSoundName(name, 6);
    }
    m_frame->m_panel->updateAllViews();
    EXPECT_EQ(m_page->m_name_box[6]->GetValue().length(), 15u) << "cut to the box, not erased";
    EXPECT_STREQ(m_memory->m_sound_name_au8[6], name) << "a refresh stores nothing";

    // Typing in the box stores the box's text, byte for byte.
    m_page->m_name_box[6]->SetValue(nameToScreen("Caf\xE9 \xA0\xFF"));
    EXPECT_STREQ(m_memory->m_sound_name_au8[6], "Caf\xE9 \xA0\xFF");
    m_page->m_name_box[6]->SetValue(wxString::FromUTF8("\xE2\x82\xAC"
                                                       "5")); // outside Latin-1
    EXPECT_STREQ(m_memory->m_sound_name_au8[6], "?5");
    {
        ImageLock lock(*m_memory);
        m_memory->setSoundName(name, 6);
    }

    // Through the data file and back.
    m_save = path("names.vrk");
    menu(ID_SAVE);
    menu(ID_DISCARD);
    EXPECT_STREQ(m_memory->m_sound_name_au8[6], "");
    m_open = path("names.vrk");
    menu(ID_LOAD);
    EXPECT_STREQ(m_memory->m_sound_name_au8[6], name);
    EXPECT_EQ(m_page->m_name_box[6]->GetValue(), nameToScreen(std::string(name, 15)));
    EXPECT_EQ(screenToName(nameToScreen(name)), name);
}

TEST_F(SamplesGui, PlayGenerateAndFailedLoadsInTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    AudioPlayer* player = m_frame->m_panel->m_player_p;
    const std::vector<uint16_t> words(1500, 3000);
    {
        ImageLock lock(*m_memory);
        m_memory->importSample(12, words.data(), 1500, 41667);
    }
    m_frame->m_panel->updateAllViews();
    clickButton(m_page->m_play_button[12]);
    EXPECT_EQ(player->m_frames_u32.load(), m_memory->sampleExtentWords(12));
    EXPECT_EQ(player->m_preview_rate_u32, 41667u);
    // Without an audio device (as on a test machine without a sound card) each press says why, once.
    const bool sounds = player->m_running_u8 != 0;
    const std::vector<std::string> failedOnce
        = { "Error: Could not play the preview: there is no audio output device" };
    EXPECT_EQ(m_boxes, sounds ? std::vector<std::string>() : failedOnce);
    clickButton(m_page->m_play_button[0]);
    EXPECT_EQ(player->m_frames_u32.load(), m_memory->sampleExtentWords(12)) << "an empty slot leaves the preview";
    EXPECT_EQ(m_boxes, sounds ? std::vector<std::string>() : failedOnce) << "an empty slot plays nothing";
    clickButton(m_page->m_play_button[12]);
    EXPECT_EQ(m_boxes.size(), sounds ? 0u : 2u);
    m_boxes.clear();
    clickButton(m_page->m_generate_button[3]);
    EXPECT_TRUE(m_boxes.empty());

    // A WAV (a SoundFont of two names before a SoundFont), then files that give no sample: the
    // dialog is cleared, the name is the new file's, the "Sound:" box has nothing to choose from,
    // and a box says why.
    const std::string good = path("good.wav"), goodFont = path("good.sf2");
    writeFile(good, sineWav(31250, 3000, 1));
    writeFile(goodFont, smallSoundFont());
    const struct {
        const char* name;
        Bytes bytes;
        const char* box;
    } failing[] = {
        { "bad.wav", { 'n', 'o', 'p', 'e' }, "Error: Could not load bad.wav: it is no WAV file" },
        { "empty.wav", {}, "Error: Could not load empty.wav: the file is empty" },
        { "empty.sf2", {}, "Error: Could not load empty.sf2: the file is empty" },
        { "notes.sf2", { 'C', '3', ' ', 'D', '3', '\n' },
            "Error: Could not load notes.sf2: it is no SoundFont 2 file" },
        { "rom.sf2", soundFontFile(std::vector<int16_t>(100, 0), { { "In ROM", 0, 100, 0, 100, 31250, 60, 0x8001 } }),
            "Error: Could not load rom.sf2: it holds no usable sample" },
        { "silent.wav", riff({ chunk("fmt ", fmtBody(1, 31250, 16)), chunk("data", {}) }),
            "Error: Could not load silent.wav: it holds no sample frames" },
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        const std::string bad = path(c.name);
        writeFile(bad, c.bytes);
        const bool wave = SampleImporter::isWavePath(bad);
        importThroughDialog(1, wave ? good : goodFont, [&](LoadSampleDlg* d) {
            ASSERT_GT(d->m_end_spin->GetMax(), 0);
            ASSERT_EQ(d->m_sound_combo->IsEnabled(), !wave);
            EXPECT_TRUE(m_boxes.empty());
            m_open = bad;
            clickButton(d->m_load_button);
            EXPECT_EQ(d->m_end_spin->GetMax(), 0);
            EXPECT_EQ(d->m_wave_view->m_length_u32, 0u);
            EXPECT_EQ(text(d->m_sample_words_text), "0");
            if (wave) {
                EXPECT_EQ(d->importer().name(), c.name) << "the name is the new file's";
            } else {
                EXPECT_EQ(d->m_sound_combo->GetCount(), 0u);
                EXPECT_FALSE(d->m_sound_combo->IsEnabled()) << "nothing to choose from";
            }
        });
        EXPECT_EQ(m_boxes, std::vector<std::string> { c.box });
        m_boxes.clear();
        EXPECT_EQ(m_memory->m_sound_ast[0].sample_status, 0) << "an empty conversion stores nothing";
    }
    EXPECT_EQ(m_dialog_titles.back(), "Import Sample 1");
}

// Hostile files in the dialog: a WAV with a 3 GiB tail of zeros loads at once, a SoundFont whose
// 500 headers each cover its whole sample data lists them all without taking a copy each, and a
// SoundFont too large for the memory there is fails with a box and leaves the dialog as it was,
// its list still there to choose from.
TEST_F(SamplesGui, HostileFilesInTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string tail = path("tail.wav");
    ASSERT_TRUE(writeWithZeroTail(tail, sineWav(31250, 3000, 1), uint64_t(3) << 30));
    const std::string overlapping = path("overlapping.sf2");
    {
        std::vector<int16_t> words(1u << 20);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = int16_t(std::lround(20000 * std::sin(2 * M_PI * double(i) / 64)));
        writeFile(
            overlapping, soundFontFile(words, std::vector<SampleHeader>(500, { "All", 0, 1u << 20, 0, 1u << 20 })));
    }
    // 200 MB of sample data (a hole on the disk) that one header covers.
    const std::string huge = path("huge.sf2");
    {
        const uint32_t words = 100u << 20;
        const Bytes pdta = listChunk("pdta", { shdrChunk({ { "Huge", 0, words, 0, words } }) });
        Bytes head;
        putTag(head, "RIFF");
        put32(head, 4 + 8 + 4 + 8 + words * 2 + uint32_t(pdta.size()));
        putTag(head, "sfbk");
        putTag(head, "LIST");
        put32(head, 4 + 8 + words * 2);
        putTag(head, "sdta");
        putTag(head, "smpl");
        put32(head, words * 2);
        ASSERT_TRUE(writeWithZeroTail(huge, head, uint64_t(words) * 2));
        std::ofstream(huge, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(pdta.data()), std::streamsize(pdta.size()));
    }
    const std::string small = path("small.sf2");
    writeFile(small, smallSoundFont());

    importThroughDialog(1, tail, [&](LoadSampleDlg* d) {
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(d->importer().rawLength(), 3000u);
        EXPECT_GT(d->m_end_spin->GetMax(), 0);

        m_open = overlapping;
        clickButton(d->m_load_button);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(d->m_sound_combo->GetCount(), 500u);
        EXPECT_EQ(d->importer().rawLength(), SampleImporter::kMaxRawWords);

        m_open = small;
        clickButton(d->m_load_button);
        d->m_sound_combo->SetSelection(1);
        fireCommand(d->m_sound_combo, wxEVT_COMBOBOX, 1);
        const uint32_t length = d->importer().convertedLength();
        ASSERT_EQ(d->importer().name(), "Str\xE9ngs");

        // The address space limited to what the process has now and 64 MiB more: the 200 MB of
        // words cannot be had.
        rlimit before {};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        ASSERT_GT(pages, 0);
        rlimit limited = before;
        limited.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        m_open = huge;
        clickButton(d->m_load_button);
        setrlimit(RLIMIT_AS, &before);
        EXPECT_EQ(m_boxes, std::vector<std::string> { "Error: Could not load huge.sf2: not enough memory" });
        m_boxes.clear();
        EXPECT_EQ(d->importer().path(), small);
        EXPECT_EQ(d->importer().name(), "Str\xE9ngs");
        EXPECT_EQ(d->importer().convertedLength(), length);
        EXPECT_EQ(d->m_sound_combo->GetCount(), 2u);
        EXPECT_EQ(d->m_sound_combo->GetSelection(), 1);
        EXPECT_EQ(d->m_wave_view->m_length_u32, length);
        EXPECT_EQ(d->m_end_spin->GetMax(), int(length));
        // The list put back held no words of its file: another sample of it is read again.
        d->m_sound_combo->SetSelection(0);
        fireCommand(d->m_sound_combo, wxEVT_COMBOBOX, 0);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(d->importer().name(), "Flute");
        EXPECT_EQ(d->importer().rawLength(), 3000u);
        EXPECT_GT(d->m_wave_view->m_length_u32, 0u);
    });
    EXPECT_EQ(m_memory->sampleExtentWords(0) > 0, true) << "the kept conversion still imports";
}

// A SoundFont of 20,000 sample headers: the "Sound:" box gets its names in one step and the next
// file's names replace them whole. Its popup is a list that draws only the rows in view, every
// row as high as one line, so that it opens at once; it opens with the chosen name highlighted and
// in view, and a choice in it reaches the dialog as a user's choice.
TEST_F(SamplesGui, ManyNamesAreListedAndReplacedInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string many = path("many.sf2");
    const std::string small = path("small.sf2");
    writeFile(many, soundFontOfManyNames(20000, [](size_t i) {
        char name[21];
        std::snprintf(name, sizeof name, "Sound %05zu", i);
        return std::string(name);
    }));
    writeFile(small, smallSoundFont());
    importThroughDialog(
        1, small,
        [&](LoadSampleDlg* d) {
            SoundNameBox* box = d->m_sound_combo;
            ASSERT_EQ(box->GetCount(), 2u);
            m_open = many;
            clickButton(d->m_load_button);
            EXPECT_TRUE(m_boxes.empty());
            ASSERT_EQ(box->GetCount(), 20000u);
            EXPECT_EQ(box->GetString(12345), "Sound 12345");
            EXPECT_EQ(box->GetString(19999), "Sound 19999");
            EXPECT_EQ(box->GetSelection(), 0);
            EXPECT_EQ(box->GetValue(), "Sound 00000");
            EXPECT_EQ(d->importer().name(), "Sound 00000");

            d->Show();
            ASSERT_TRUE(pumpUntil([&] { return d->IsShownOnScreen(); }));
            choose(box, 3);
            EXPECT_EQ(d->importer().name(), "Sound 00003");
            box->Popup();
            wxVListBox* list = box->popupList();
            ASSERT_TRUE(list);
            ASSERT_TRUE(pumpUntil([&] { return list->IsShownOnScreen(); }));
            EXPECT_EQ(list->GetItemCount(), 20000u);
            EXPECT_EQ(list->GetSelection(), 3);
            EXPECT_TRUE(list->IsVisible(3));
            EXPECT_LE(box->GetPopupWindow()->GetSize().y, SoundNameBox::kPopupMaxHeight);
            screenshot(d, "import-dialog-many-sounds");
            // Enter takes the highlighted name, as a click does.
            list->SetSelection(12345);
            wxKeyEvent enter(wxEVT_KEY_DOWN);
            enter.m_keyCode = WXK_RETURN;
            list->GetEventHandler()->ProcessEvent(enter);
            EXPECT_TRUE(pumpUntil([&] { return d->importer().name() == "Sound 12345"; }));
            EXPECT_FALSE(box->IsPopupShown());
            EXPECT_EQ(box->GetValue(), "Sound 12345");
            d->Hide();
            pumpFor(50);

            m_open = small;
            clickButton(d->m_load_button);
            ASSERT_EQ(box->GetCount(), 2u);
            EXPECT_EQ(box->GetString(1), wxString::FromUTF8("Str\xC3\xA9ngs"));
            EXPECT_EQ(box->GetSelection(), 0);
            EXPECT_EQ(list->GetItemCount(), 2u);
        },
        false);
}

// Input events of one kind that reached a window, counted as they arrive, before any handler.
class InputCount : public wxEventFilter {
public:
    InputCount(wxEventType type, wxWindow* window)
        : m_type(type)
        , m_window(window)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~InputCount() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == m_type && event.GetEventObject() == m_window) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
            m_arrived.notify_all();
        }
        return Event_Skip;
    }
    // Waits, on any thread, until `count` have arrived. False when they never came.
    bool waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(60), [&] { return m_count >= count; });
    }

private:
    wxEventType m_type;
    wxWindow* m_window;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_count = 0;
};

// Two choices on the closed "Sound:" box while a conversion runs, by the real keyboard and by the
// real wheel, the second landing on a long sample: the first conversion is held until the second
// choice has reached the box and the program has handled all it had queued by then. No conversion
// starts inside another on the same importer, the importer ends at the name the box shows, and
// Import stores that name.
TEST_F(SamplesGui, ChoicesMadeDuringAConversionEndWithTheNameTheBoxShows)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string font = path("long.sf2");
    const uint32_t longWords = 3u << 20;
    std::vector<int16_t> words(longWords + 3000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = int16_t(std::lround(15000 * std::sin(2 * M_PI * double(i) / 90)));
    writeFile(font,
        soundFontFile(words,
            { { "Short A", longWords, longWords + 1000, 0, 1000, 31250, 60, 1 },
                { "Short B", longWords + 1000, longWords + 2000, 0, 1000, 31250, 62, 1 },
                { "Long", 0, longWords, 0, longWords, 8000, 64, 1 },
                { "Short C", longWords + 2000, longWords + 3000, 0, 1000, 31250, 65, 1 } }));
    importThroughDialog(1, font, [&](LoadSampleDlg* d) {
        d->Show();
        ASSERT_TRUE(pumpUntil([&] { return d->IsShownOnScreen(); }));
        SoundNameBox* box = d->m_sound_combo;
        ASSERT_EQ(box->GetCount(), 4u);
        wxTextCtrl* field = box->GetTextCtrl();
        // The toolkit's own idea: the program's can name the box while the keys go elsewhere.
        auto focused = [&] { return gtk_window_get_focus(GTK_WINDOW(d->GetHandle())) == field->GetHandle(); };
        wxUIActionSimulator input;
        const struct {
            const char* what;
            wxEventType type;
            wxWindow* to; // where it reaches the program first
            std::function<void()> twice;
        } ways[] = {
            { "two keys", wxEVT_KEY_DOWN, field,
                [&] {
                    input.Char(WXK_DOWN);
                    input.Char(WXK_DOWN);
                } },
            { "two notches of the wheel", wxEVT_MOUSEWHEEL, box,
                [&] {
                    const wxRect at = box->GetScreenRect();
                    input.MouseMove(at.GetLeft() + at.GetWidth() / 3, at.GetTop() + at.GetHeight() / 2);
                    ASSERT_TRUE(turnWheel(-2)) << "no XTest";
                } },
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.what);
            choose(box, 0);
            ASSERT_EQ(d->importer().name(), "Short A");
            field->SetFocus();
            ASSERT_TRUE(pumpUntil(focused))
                << (wxWindow::FindFocus() ? wxString(wxWindow::FindFocus()->GetClassInfo()->GetClassName())
                                          : wxString("none"));
            InputCount arrived(way.type, way.to);
            std::atomic<bool> held { false }, secondCame { false };
            d->m_before_conversion = [&] {
                if (held.exchange(true))
                    return;
                secondCame = arrived.waitFor(2);
                auto handled = std::make_shared<std::promise<void>>();
                std::future<void> done = handled->get_future();
                wxTheApp->CallAfter([handled] { handled->set_value(); });
                done.wait_for(std::chrono::seconds(60));
            };
            way.twice();
            EXPECT_TRUE(pumpUntil([&] { return box->GetSelection() == 2 && d->importer().soundFontIndex() == 2; }))
                << "the box shows " << box->GetSelection() << ", the importer holds " << d->importer().soundFontIndex();
            d->m_before_conversion = nullptr;
            EXPECT_TRUE(secondCame) << "the second choice never reached the box while the first converted";
            EXPECT_EQ(d->mostConversionsAtOnce(), 1) << "a conversion started inside another";
            EXPECT_EQ(d->importer().name(), "Long");
            EXPECT_EQ(box->GetValue(), "Long");
            EXPECT_EQ(d->m_root_key_text->GetValue(), "E4");
            EXPECT_TRUE(focused()) << "the keyboard stays on the box";
        }
        d->Hide();
        pumpFor(50);
    });
    EXPECT_STREQ(m_memory->m_sound_name_au8[0], "Long");
    EXPECT_TRUE(m_boxes.empty());
}

// An exception that no operation caught, thrown from an event handler, ends in a box; the program
// goes on.
TEST_F(SamplesGui, AnExceptionThatReachesTheEventLoopIsShownInABox)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    auto* button = new wxButton(m_frame->m_panel, wxID_ANY, "Throw");
    button->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { throw std::bad_alloc(); });
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // As the toolkit delivers a click.
    EXPECT_NO_THROW(button->HandleWindowEvent(click));
    EXPECT_EQ(
        m_boxes, std::vector<std::string> { "Error: The last operation could not be completed: not enough memory." });
    button->Destroy();
}

TEST_F(SamplesGui, TextThatIsNoNumberLeavesTheImportPoints)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string wav = path("long.wav");
    writeFile(wav, sineWav(44100, 44100, 1));
    importThroughDialog(
        2, wav,
        [&](LoadSampleDlg* dialog) {
            // Shown without a modal run, so that the real keyboard reaches it.
            dialog->Show();
            ASSERT_TRUE(pumpUntil([&] { return dialog->IsShownOnScreen(); }));
            const int start = 1000;
            spin(dialog->m_start_spin, start);
            const int end = dialog->m_end_spin->GetValue();
            ASSERT_GT(end, start);
            const std::string words = text(dialog->m_sample_words_text);
            // The spins take only digits and a sign as they are typed: letters, a blank or a point
            // typed over the selected text leave it empty.
            for (wxSpinCtrl* field : { dialog->m_end_spin, dialog->m_start_spin })
                for (const char* typed : { "abc", " ", "-", "." }) {
                    SCOPED_TRACE(std::string(field == dialog->m_end_spin ? "End point" : "Start point") + ", typed \""
                        + typed + "\"");
                    typeInto(field, typed, WXK_TAB);
                    EXPECT_EQ(dialog->m_end_spin->GetValue(), end);
                    EXPECT_EQ(dialog->m_start_spin->GetValue(), start);
                    EXPECT_EQ(dialog->m_end_spin->GetTextValue().ToStdString(), std::to_string(end));
                    EXPECT_EQ(dialog->m_start_spin->GetTextValue().ToStdString(), std::to_string(start));
                    EXPECT_EQ(dialog->importer().endPoint(), end);
                    EXPECT_EQ(dialog->importer().startPoint(), start);
                    EXPECT_EQ(text(dialog->m_sample_words_text), words);
                }
            // A number still counts.
            typeInto(dialog->m_end_spin, std::to_string(end - 5000), WXK_TAB);
            EXPECT_NEAR(dialog->importer().endPoint(), end - 5000, 100) << "snapped near silence";
            EXPECT_EQ(text(dialog->m_sample_words_text),
                std::to_string(dialog->importer().endPoint() - dialog->importer().startPoint()));
        },
        false);
    EXPECT_TRUE(m_boxes.empty());
}

wxPoint middleOf(wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

// The toolkit's button of the radio box's item labelled `label`; null when there is none.
GtkWidget* radioButtonOf(wxRadioBox* box, const char* label)
{
    std::function<GtkWidget*(GtkWidget*)> find = [&](GtkWidget* widget) -> GtkWidget* {
        if (GTK_IS_RADIO_BUTTON(widget)) {
            const char* text = gtk_button_get_label(GTK_BUTTON(widget));
            return text && std::string(text) == label ? widget : nullptr;
        }
        GtkWidget* found = nullptr;
        if (GTK_IS_CONTAINER(widget)) {
            GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
            for (GList* child = children; child && !found; child = child->next)
                found = find(GTK_WIDGET(child->data));
            g_list_free(children);
        }
        return found;
    };
    return find(box->GetHandle());
}

// The widget that has the keyboard in the dialog, as the toolkit sees it.
GtkWidget* keyboardIn(wxDialog* dialog) { return gtk_window_get_focus(GTK_WINDOW(dialog->GetHandle())); }

// Presses keys of the real keyboard in a top-level window and waits until the toolkit is done with
// each, whether a control had the keyboard or none did and the key went nowhere.
class KeyPresses {
public:
    explicit KeyPresses(wxWindow* top)
        : m_top(top->GetHandle())
        , m_handler(g_signal_connect(m_top, "event-after", G_CALLBACK(&KeyPresses::handled), this))
    {
    }
    ~KeyPresses() { g_signal_handler_disconnect(m_top, m_handler); }
    KeyPresses(const KeyPresses&) = delete;
    KeyPresses& operator=(const KeyPresses&) = delete;

    // WXK_ESCAPE, WXK_TAB, WXK_SPACE or an arrow, with `modifiers` held. False when the key never
    // came.
    bool press(int key, int modifiers = wxMOD_NONE)
    {
        const int before = m_handled;
        wxUIActionSimulator().Char(key, modifiers);
        return pumpUntil([&] { return m_handled > before; });
    }

private:
    static void handled(GtkWidget*, GdkEvent* event, gpointer self)
    {
        // Shift and the like come as presses of their own, before the key they change.
        if (event->type == GDK_KEY_PRESS && !event->key.is_modifier)
            ++static_cast<KeyPresses*>(self)->m_handled;
    }
    GtkWidget* m_top;
    gulong m_handler;
    int m_handled = 0;
};

// A key of the real keyboard, as a row of a table names it.
struct Key {
    int code;
    int modifiers;
    const char* name;
};
const Key kTab { WXK_TAB, wxMOD_NONE, "Tab" };
const Key kShiftTab { WXK_TAB, wxMOD_SHIFT, "Shift+Tab" };
const Key kDown { WXK_DOWN, wxMOD_NONE, "Down" };

// Escape while a conversion runs, with the real keyboard and mouse, the conversion started by a
// click on a rate, by Space on a rate, and by a click on Load, of a file that converts, of one
// that holds no sample and of one whose load throws; before any Load, after a WAV file (the
// "Sound:" box disabled) and after a SoundFont; with Tab, Shift+Tab and arrows pressed before
// Escape. The control that started it is disabled meanwhile, yet no key leaves the keyboard on no
// control, Escape reaches the dialog, which closes once the conversion has ended; the slot stays
// as it was. A load the user walked away from shows no box after the dialog has gone: its failure
// is logged.
TEST_F(SamplesGui, EscapeDuringAConversionClosesTheDialogWhenItEnds)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string font = path("band.sf2"), wav = path("take.wav"), bad = path("bad.wav");
    writeFile(font, smallSoundFont());
    writeFile(wav, sineWav(44100, 4410, 1));
    writeFile(bad, { 'n', 'o', 'p', 'e' });
    wxUIActionSimulator input;
    auto clickAt = [&](const wxPoint& at) {
        input.MouseMove(at);
        input.MouseClick();
    };
    // The rate after the one chosen, so that a choice of it converts.
    auto otherRate = [](LoadSampleDlg* d) { return (d->m_sample_rate_box->GetSelection() + 1) % 3; };
    auto clickOnARate = [&](LoadSampleDlg* d) {
        const int n = otherRate(d);
        const wxRect r = d->m_sample_rate_box->GetScreenRect();
        wxPoint at = wxDefaultPosition;
        for (int x = r.x; x < r.GetRight() && at == wxDefaultPosition; x += 2)
            if (d->m_sample_rate_box->GetItemFromPoint(wxPoint(x, r.y + r.height / 2)) == n)
                at = wxPoint(x + 8, r.y + r.height / 2);
        ASSERT_NE(at, wxDefaultPosition);
        clickAt(at);
    };
    const std::string nothing;
    const struct {
        const char* what;
        std::string before; // the file loaded before, none when empty
        std::function<void(LoadSampleDlg*)> start;
        std::vector<Key> first = {}; // the keys pressed before Escape
        std::string logged = {}; // the load's failure, when it fails
        std::string thrown = {}; // what the load throws, when it throws
    } ways[] = {
        // Before any Load: the rows that come first.
        { "a click on a rate before any Load, then Tab", nothing, clickOnARate, { kTab } },
        { "a click on a rate before any Load, then Shift+Tab", nothing, clickOnARate, { kShiftTab } },
        { "a click on a rate", font, clickOnARate },
        { "Space on a rate", font,
            [&](LoadSampleDlg* d) {
                GtkWidget* rate = radioButtonOf(
                    d->m_sample_rate_box, d->m_sample_rate_box->GetString(otherRate(d)).utf8_str().data());
                ASSERT_TRUE(rate);
                gtk_widget_grab_focus(rate);
                ASSERT_TRUE(pumpUntil([&] { return keyboardIn(d) == rate; }));
                input.Char(WXK_SPACE);
            } },
        { "a click on Load", font,
            [&](LoadSampleDlg* d) {
                m_open = wav;
                clickAt(middleOf(d->m_load_button));
            } },
        { "a click on Load of a file without a sample", font,
            [&](LoadSampleDlg* d) {
                m_open = bad;
                clickAt(middleOf(d->m_load_button));
            },
            {}, "Could not load " + bad + ": it is no WAV file" },
        { "a click on Load of a file whose load throws", font,
            [&](LoadSampleDlg* d) {
                m_open = wav;
                clickAt(middleOf(d->m_load_button));
            },
            {}, "Could not load " + wav + ": the disk went away", "the disk went away" },
        { "a click on a rate, a WAV file loaded, then Tab", wav, clickOnARate, { kTab } },
        { "a click on a rate, a WAV file loaded, then Shift+Tab, Down and Tab", wav, clickOnARate,
            { kShiftTab, kDown, kTab } },
        { "a click on a rate, a SoundFont loaded, then Tab and Shift+Tab", font, clickOnARate, { kTab, kShiftTab } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Recorder log;
        m_drive = [&](LoadSampleDlg* d) {
            if (!way.before.empty()) {
                m_open = way.before;
                clickButton(d->m_load_button);
            }
            ASSERT_EQ(d->importer().path(), way.before) << "not the file loaded before";
            d->Show();
            ASSERT_TRUE(pumpUntil([&] { return d->IsShownOnScreen() && d->IsActive(); }));
            const uint32_t rate = d->importer().targetRate();
            CloseWatch asked(d);
            KeyPresses keys(d);
            HeldConversion held(d, [&] {
                EXPECT_FALSE(d->m_cancel_button->IsEnabled()) << "no conversion runs";
                for (const Key& key : way.first) {
                    ASSERT_TRUE(keys.press(key.code, key.modifiers)) << key.name << " never came";
                    EXPECT_TRUE(keyboardIn(d)) << key.name << " left the keyboard on no control";
                }
                ASSERT_TRUE(keys.press(WXK_ESCAPE)) << "Escape never came";
                EXPECT_EQ(asked.count(), 1) << "Escape went nowhere";
                EXPECT_TRUE(d->IsShown()) << "closed inside the conversion";
            });
            if (!way.thrown.empty())
                held.failWith(way.thrown);
            ASSERT_NO_FATAL_FAILURE(way.start(d));
            ASSERT_TRUE(pumpUntil([&] { return held.conversions() > 0 && d->m_cancel_button->IsEnabled(); }));
            EXPECT_FALSE(d->IsShown()) << "the dialog stayed open after the conversion";
            if (way.thrown.empty()) {
                EXPECT_TRUE(d->importer().targetRate() != rate || d->importer().path() != way.before)
                    << "nothing converted";
            }
        };
        clickButton(m_page->m_import_button[0]);
        m_drive = nullptr;
        EXPECT_EQ(m_memory->m_sound_ast[0].sample_status, 0) << "something was imported";
        EXPECT_EQ(m_boxes, std::vector<std::string>());
        if (!way.logged.empty()) {
            EXPECT_TRUE(log.hasLine(way.logged)) << "not logged: " << way.logged;
        }
        m_boxes.clear();
    }
}

// After a Load, with the real keyboard and mouse and a file dialog that has the keyboard while it
// is open, as the toolkit's has: the keyboard is back on Load, for a SoundFont and for a WAV file,
// also when the user put it on the "Sound:" box while a WAV file loaded, which then disables the
// box; Escape then closes the dialog, and Tab goes on to Play.
TEST_F(SamplesGui, AfterALoadTheKeyboardIsOnLoadAndEscapeClosesTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string font = path("band.sf2"), wav = path("take.wav");
    writeFile(font, smallSoundFont());
    writeFile(wav, sineWav(44100, 4410, 2));
    guiHooks().chooseOpenPath = [&, scripted = guiHooks().chooseOpenPath](
                                    wxWindow* parent, const wxString& message, const wxString& wildcard) {
        const wxString chosen = scripted(parent, message, wildcard);
        {
            wxDialog chooser(parent, wxID_ANY, message);
            auto* name = new wxTextCtrl(&chooser, wxID_ANY, chosen);
            chooser.Show();
            chooser.Raise();
            EXPECT_TRUE(pumpUntil([&] { return chooser.IsActive() && wxWindow::FindFocus() == name; }))
                << "the file dialog never had the keyboard";
        }
        // As a window manager does once the file dialog has gone, in its own time.
        static_cast<wxTopLevelWindow*>(wxGetTopLevelParent(parent))->Raise();
        return chosen;
    };
    wxUIActionSimulator input;
    auto clickAt = [&](const wxPoint& at) {
        input.MouseMove(at);
        input.MouseClick();
    };
    const struct {
        const char* what;
        std::string before; // loaded first, none when empty
        std::string file;
        std::function<void(LoadSampleDlg*)> meanwhile = {}; // while the load runs
    } loads[] = {
        { "a SoundFont", {}, font },
        { "a WAV file", {}, wav },
        { "a WAV file after a SoundFont, the keyboard put on the \"Sound:\" box meanwhile", font, wav,
            [&](LoadSampleDlg* d) {
                SoundNameBox* box = d->m_sound_combo;
                ASSERT_TRUE(box->IsEnabled());
                const wxRect field = box->GetScreenRect();
                clickAt(wxPoint(field.GetLeft() + field.GetWidth() / 3, field.GetTop() + field.GetHeight() / 2));
                ASSERT_TRUE(pumpUntil([&] { return box->IsPopupShown(); })) << "a click on the box";
                input.Char(WXK_ESCAPE);
                ASSERT_TRUE(pumpUntil([&] {
                    return !box->IsPopupShown() && keyboardIn(d) == box->GetTextCtrl()->GetHandle();
                })) << "the keyboard is not on the box";
            } },
    };
    for (const auto& load : loads)
        for (const int key : { WXK_ESCAPE, WXK_TAB }) {
            SCOPED_TRACE(std::string(load.what) + (key == WXK_TAB ? ", Tab" : ", Escape"));
            m_drive = [&](LoadSampleDlg* d) {
                d->Show();
                auto hasKeyboard = [&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(d->GetHandle())); };
                ASSERT_TRUE(pumpUntil([&] { return d->IsShownOnScreen() && hasKeyboard(); }));
                if (!load.before.empty()) {
                    m_open = load.before;
                    clickButton(d->m_load_button);
                    ASSERT_EQ(d->importer().path(), load.before);
                    ASSERT_TRUE(pumpUntil(hasKeyboard));
                }
                m_open = load.file;
                HeldConversion held(d, [&] {
                    if (load.meanwhile)
                        load.meanwhile(d);
                });
                clickAt(middleOf(d->m_load_button));
                const bool loaded = pumpUntil(
                    [&] { return held.conversions() > 0 && d->m_cancel_button->IsEnabled() && hasKeyboard(); });
                ASSERT_TRUE(loaded) << "the dialog never had the keyboard again";
                ASSERT_EQ(d->importer().path(), load.file);
                EXPECT_EQ(keyboardIn(d), d->m_load_button->GetHandle()) << "the keyboard is not on Load";
                KeyPresses keys(d);
                ASSERT_TRUE(keys.press(key));
                if (key == WXK_ESCAPE)
                    EXPECT_FALSE(d->IsShown()) << "Escape left the dialog open";
                else
                    EXPECT_EQ(keyboardIn(d), d->m_play_button->GetHandle()) << "Tab from Load went elsewhere";
            };
            clickButton(m_page->m_import_button[0]);
            m_drive = nullptr;
        }
    EXPECT_EQ(m_boxes, std::vector<std::string>());
}

// Why the widget that has the keyboard in the dialog is no control a user sees and works, or empty
// when it is one: shown, taking input, and more than a speck.
std::string keyboardUnseen(wxDialog* dialog)
{
    GtkWidget* focus = keyboardIn(dialog);
    if (!focus)
        return "the keyboard is on no control";
    GtkAllocation at;
    gtk_widget_get_allocation(focus, &at);
    const bool shown = gtk_widget_is_visible(focus) && gtk_widget_get_mapped(focus);
    if (shown && gtk_widget_is_sensitive(focus) && at.width >= 8 && at.height >= 8)
        return {};
    return std::string("the keyboard is on a ") + G_OBJECT_TYPE_NAME(focus) + " of " + std::to_string(at.width) + "x"
        + std::to_string(at.height) + (shown ? "" : ", hidden") + (gtk_widget_is_sensitive(focus) ? "" : ", disabled");
}

// What assistive technology finds in the accessibility tree under `object` and a user cannot see:
// objects offered to the keyboard or said to be showing, of less than two pixels either way.
void collectUnseen(AtkObject* object, std::vector<std::string>& out)
{
    AtkStateSet* states = atk_object_ref_state_set(object);
    const bool offered = atk_state_set_contains_state(states, ATK_STATE_FOCUSABLE)
        || atk_state_set_contains_state(states, ATK_STATE_SHOWING);
    g_object_unref(states);
    int x = 0, y = 0, width = 0, height = 0;
    if (ATK_IS_COMPONENT(object))
        atk_component_get_extents(ATK_COMPONENT(object), &x, &y, &width, &height, ATK_XY_WINDOW);
    if (offered && (width < 2 || height < 2)) {
        const char* name = atk_object_get_name(object);
        out.push_back(std::string(atk_role_get_name(atk_object_get_role(object))) + " \"" + (name ? name : "")
            + "\" of " + std::to_string(width) + "x" + std::to_string(height));
    }
    for (int i = 0, n = atk_object_get_n_accessible_children(object); i < n; ++i)
        if (AtkObject* child = atk_object_ref_accessible_child(object, i)) {
            collectUnseen(child, out);
            g_object_unref(child);
        }
}

std::vector<std::string> unseenControls(wxDialog* dialog)
{
    std::vector<std::string> out;
    collectUnseen(gtk_widget_get_accessible(GTK_WIDGET(dialog->GetHandle())), out);
    return out;
}

// Clicks of the real mouse that reached the program in a top-level window, counted as their
// button comes up, before any handler.
class Clicks : public wxEventFilter {
public:
    explicit Clicks(wxWindow* top)
        : m_top(top)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~Clicks() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (event.GetEventType() == wxEVT_LEFT_UP && window && wxGetTopLevelParent(window) == m_top)
            ++m_count;
        return Event_Skip;
    }
    // Clicks at `at`, a point of the window's client area. False when the click never came.
    bool at(const wxPoint& at)
    {
        const int before = m_count;
        wxUIActionSimulator input;
        input.MouseMove(m_top->ClientToScreen(at));
        input.MouseClick();
        return pumpUntil([&] { return m_count > before; });
    }

private:
    wxWindow* m_top;
    int m_count = 0;
};

// Where the keyboard is in the import dialog, with the real keyboard and mouse: on a control a
// user sees at the first opening, at an opening after Escape and at one after a close asked for
// while a conversion held the keyboard, and after clicks on the dialog's bare area (its top-left
// client pixel, its other corners, between its controls). While no conversion runs, assistive
// technology is offered no object that cannot be seen. While one runs, with the keyboard held for
// the dialog, assistive technology reads "Converting" where the keyboard is, Tab takes it to the
// "Sound:" box, and clicks on bare area leave it there.
TEST_F(SamplesGui, TheKeyboardIsOnlyEverOnAControlTheUserSees)
{
    // No simulator of input is made before the first opening, as the program has none: one made
    // before changes where the toolkit first puts the keyboard.
    ASSERT_NO_FATAL_FAILURE(openFrame());
    const std::string font = path("band.sf2");
    writeFile(font, smallSoundFont());
    // Points of the dialog's client area that no control a user can see covers.
    auto bareArea = [](LoadSampleDlg* d) {
        const wxSize size = d->GetClientSize();
        const wxRect load = d->m_load_button->GetRect(), play = d->m_play_button->GetRect();
        const wxRect key = d->m_root_key_text->GetRect();
        const std::vector<std::pair<std::string, wxPoint>> points = {
            { "the top-left client pixel", { 0, 0 } },
            { "the top-right client pixel", { size.x - 1, 0 } },
            { "the bottom-left client pixel", { 0, size.y - 1 } },
            { "the bottom-right client pixel", { size.x - 1, size.y - 1 } },
            { "the gap between Load and Play", { (load.GetRight() + play.GetLeft()) / 2, load.y + load.height / 2 } },
            { "the room right of \"Root key:\"", { (key.GetRight() + size.x) / 2, key.y + key.height / 2 } },
        };
        for (const auto& point : points)
            for (wxWindow* child : d->GetChildren())
                EXPECT_FALSE(child->IsShown() && child->GetSize().x > 1 && child->GetSize().y > 1
                    && child->GetRect().Contains(point.second))
                    << point.first << " lies on a " << child->GetClassInfo()->GetClassName();
        return points;
    };
    // Escape while a conversion started by a click on a rate runs, the keyboard held for the dialog.
    auto closeDuringAConversion = [&](LoadSampleDlg* d, Clicks& clicks) {
        m_open = font;
        clickButton(d->m_load_button);
        ASSERT_TRUE(d->m_sound_combo->IsEnabled());
        GtkWidget* field = GTK_WIDGET(d->m_sound_combo->GetTextCtrl()->GetHandle());
        KeyPresses keys(d);
        HeldConversion held(d, [&] {
            EXPECT_FALSE(d->m_cancel_button->IsEnabled()) << "no conversion runs";
            AtkObject* read = keyboardIn(d) ? gtk_widget_get_accessible(keyboardIn(d)) : nullptr;
            EXPECT_STREQ(read ? atk_object_get_name(read) : "(no keyboard)", "Converting");
            ASSERT_TRUE(keys.press(WXK_TAB));
            EXPECT_EQ(keyboardIn(d), field) << "Tab did not take the keyboard to the \"Sound:\" box";
            // The only control that takes input keeps it.
            for (const Key& key : { kTab, kShiftTab }) {
                ASSERT_TRUE(keys.press(key.code, key.modifiers));
                EXPECT_EQ(keyboardIn(d), field) << key.name << " took the keyboard off the box";
            }
            for (const auto& point : bareArea(d)) {
                ASSERT_TRUE(clicks.at(point.second)) << point.first;
                EXPECT_EQ(keyboardIn(d), field) << "a click on " << point.first << " took the keyboard off the box";
            }
            ASSERT_TRUE(keys.press(WXK_ESCAPE));
        });
        const wxRect rates = d->m_sample_rate_box->GetRect();
        const int other = (d->m_sample_rate_box->GetSelection() + 1) % 3;
        wxPoint at = wxDefaultPosition;
        for (int x = rates.x; x < rates.GetRight() && at == wxDefaultPosition; x += 2)
            if (d->m_sample_rate_box->GetItemFromPoint(d->ClientToScreen(wxPoint(x, rates.y + rates.height / 2)))
                == other)
                at = wxPoint(x + 8, rates.y + rates.height / 2);
        ASSERT_NE(at, wxDefaultPosition);
        ASSERT_TRUE(clicks.at(at));
        ASSERT_TRUE(pumpUntil([&] { return held.conversions() > 0 && d->m_cancel_button->IsEnabled(); }));
        EXPECT_FALSE(d->IsShown()) << "the dialog stayed open after the conversion";
    };
    auto closeByEscape = [&](LoadSampleDlg* d, Clicks&) {
        KeyPresses keys(d);
        ASSERT_TRUE(keys.press(WXK_ESCAPE));
        EXPECT_FALSE(d->IsShown()) << "Escape left the dialog open";
    };
    // Opened modally as the program opens it, or shown by the test, so that the conversions that
    // the real input starts run their waits outside the wait for that input: a wait inside the
    // modal run's own wait handles no events.
    const struct {
        const char* what;
        bool modal;
        std::function<void(LoadSampleDlg*, Clicks&)> close;
    } openings[] = {
        { "the first opening", true, closeByEscape },
        { "an opening after Escape", true, closeByEscape },
        { "an opening after Escape, shown by the test", false, closeDuringAConversion },
        { "an opening after a close during a conversion", true, closeByEscape },
    };
    for (const auto& opening : openings) {
        SCOPED_TRACE(opening.what);
        auto user = [&](LoadSampleDlg* d) {
            ASSERT_TRUE(pumpUntil([&] { return d->IsShownOnScreen() && d->IsActive(); }));
            EXPECT_EQ(keyboardUnseen(d), "") << "as the dialog opens";
            EXPECT_EQ(unseenControls(d), std::vector<std::string>()) << "as the dialog opens";
            if (opening.modal) {
                EXPECT_EQ(keyboardIn(d), GTK_WIDGET(d->m_load_button->GetHandle())) << "as the dialog opens";
            }
            Clicks clicks(d);
            for (const auto& point : bareArea(d)) {
                ASSERT_TRUE(clicks.at(point.second)) << point.first;
                EXPECT_EQ(keyboardUnseen(d), "") << "after a click on " << point.first;
            }
            EXPECT_EQ(unseenControls(d), std::vector<std::string>()) << "after the clicks";
            ASSERT_NO_FATAL_FAILURE(opening.close(d, clicks));
        };
        m_drive = [&](LoadSampleDlg* d) {
            if (!opening.modal) {
                d->Show();
                user(d);
                return;
            }
            d->CallAfter([&, d] {
                struct EndOfTheRun {
                    LoadSampleDlg* dialog;
                    ~EndOfTheRun()
                    {
                        if (dialog->IsModal())
                            dialog->EndModal(wxID_CANCEL);
                    }
                } end { d };
                user(d);
            });
            d->ShowModal();
        };
        clickButton(m_page->m_import_button[0]);
        m_drive = nullptr;
        EXPECT_FALSE(m_page->m_import_dialog_p->IsShown()) << "the dialog stayed open";
    }
    EXPECT_EQ(m_memory->m_sound_ast[0].sample_status, 0) << "something was imported";
    EXPECT_EQ(m_boxes, std::vector<std::string>());
}

} // namespace

namespace {

// The page with every row filled, at every font size the configuration offers, with the
// desktop's font at the same size.
class SamplesLayout : public SamplesGui, public ::testing::WithParamInterface<int> { };

TEST_P(SamplesLayout, EveryRowShowsItsDataWhole)
{
    DesktopFontSize font(GetParam());
    writeFile(m_config, Bytes { uint8_t(GetParam()) });
    ASSERT_NO_FATAL_FAILURE(openFrame());
    ASSERT_EQ(m_frame->m_font_size_u8, GetParam());
    // Six-digit lengths at every rate, names of the fifteen characters a user can type, and an
    // overflowing bank A: the widest texts each box shows.
    const uint32_t rates[3] = { 15625, 31250, 41667 };
    const char* const names[4] = { "STRINGS SECTION", "Grand Piano C3", "NNNNNNNNNNNNNNN", "Choir Aah 1" };
    {
        ImageLock lock(*m_memory);
        for (uint8_t slot = 0; slot < 16; ++slot) {
            const std::vector<uint16_t> words(slot < 8 ? 200000 : 100000, 2048);
            m_memory->importSample(slot, words.data(), uint32_t(words.size()), rates[slot % 3]);
            m_memory->setSoundName(names[slot % 4], slot);
        }
    }
    m_frame->m_panel->updateAllViews();
    m_frame->m_panel->m_notebook->SetSelection(0);
    pumpFor(300);
    EXPECT_EQ(text(m_page->m_rate_box[2]), "41.667kHz");
    EXPECT_GE(text(m_page->m_percent_box[0]).size(), 4u) << "an overflowing bank: three digits";
    const std::string name = "samples-page-" + std::to_string(GetParam());
    expectAllVisible(m_frame, name);
    // The page has no scroll bars: at every size it fits, no row squeezed onto the next.
    expectNoScrolling(m_frame->m_panel->m_notebook->GetPage(0), name);
    expectNoScrolling(m_page, name);
    screenshot(m_frame, name);
}

INSTANTIATE_TEST_SUITE_P(FontSizes, SamplesLayout, ::testing::Values(4, 6, 8, 10, 12));

} // namespace

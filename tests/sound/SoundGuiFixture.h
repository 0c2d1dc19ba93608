#pragma once
// The real main window for the sound page's GUI tests: its own configuration file, scripted boxes
// and file choices, the " Sounds " tab, and (for online edits) the instrument simulator behind a
// pseudo-terminal that the program opens as its burst interface.

#include "app/ConfigFile.h"
#include "app/GuiSupport.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "sound/MySoundParam.h"
#include "sound/SoundKeyboard.h"
#include "sound/SoundSelectionPanelImpl.h"
#include "support/GuiTestUtil.h"
#include "support/PtySimulator.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

class SoundGui : public ::testing::Test {
protected:
    using Bytes = std::vector<uint8_t>;

    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = ::testing::TempDir() + "/soundgui_" + info->name();
        mkdir(m_folder.c_str(), 0777);
        m_config = m_folder + "/Vestrik2012.cfg";
        std::remove(m_config.c_str());
        setenv("VESTRIK_CONFIG_PATH", m_config.c_str(), 1);
        guiHooks().showMessage = [this](wxWindow*, const wxString& caption, const wxString& text) {
            m_boxes.push_back((caption + ": " + text).ToStdString());
        };
        guiHooks().askYesNo = [this](wxWindow*, const wxString& caption, const wxString& text) {
            m_boxes.push_back((caption + "? " + text).ToStdString());
            return m_answer_yes;
        };
        guiHooks().chooseOpenPath = [this](wxWindow*, const wxString& message, const wxString& wildcard) {
            m_dialogs.push_back((message + " | " + wildcard).ToStdString());
            return m_open;
        };
        guiHooks().chooseSavePath = [this](wxWindow*, const wxString& message, const wxString& wildcard) {
            m_dialogs.push_back((message + " | " + wildcard).ToStdString());
            return m_save;
        };
    }
    void TearDown() override
    {
        closeFrame();
        resetGuiHooks();
        unsetenv("VESTRIK_CONFIG_PATH");
        unsetenv("VESTRIK_SERIAL_DEVICE");
    }

    // Opens the main window and shows the " Sounds " tab.
    void openFrame()
    {
        m_frame = new MyFrame(kProgramTitle, wxSize(1015, 705), "frame");
        m_frame->Centre(wxBOTH);
        m_frame->Show(true);
        ASSERT_TRUE(pumpUntil([&] { return m_frame->IsShownOnScreen(); }));
        panel()->m_notebook->SetSelection(1);
        pumpFor(100);
    }
    void closeFrame()
    {
        if (!m_frame)
            return;
        m_frame->Close(true);
        m_frame = nullptr;
        pumpFor(20);
    }

    // The program on the simulator: burst interface at divider 4, receive handshake on, "Online".
    void openFrameOnSimulator()
    {
        m_pty = std::make_unique<PtySimulator>(m_sim);
        ASSERT_TRUE(m_pty->ok());
        setenv("VESTRIK_SERIAL_DEVICE", m_pty->devicePath().c_str(), 1);
        Bytes data(kConfigDataBytes, 0);
        const uint8_t head[7] = { 8, 0, 0, 1, 0, 1, 4 };
        std::copy(head, head + 7, data.begin());
        data[3046] = 1; // online
        data[3048] = 1;
        data[3049] = 1;
        writeFile(m_config, encodeConfigBytes(data));
        ASSERT_NO_FATAL_FAILURE(openFrame());
        ASSERT_EQ(panel()->m_online_u8, 1);
    }
    // Waits until the transfer an edit started has ended (and any that followed it).
    void waitForSends()
    {
        ASSERT_TRUE(pumpUntil([&] { return panel()->m_busy_u8.load() == 0; }, 20000)) << "the send did not end";
        pumpFor(100);
        ASSERT_EQ(panel()->m_busy_u8.load(), 0);
    }

    MyPanel* panel() { return m_frame->m_panel; }
    MySoundParam* page() { return panel()->m_sound_page; }
    InstrumentMemory& memory() { return *panel()->m_memory_p; }

    // Gives a sound a sample of `words` in the image (as an import would), named, then refreshes.
    void putSample(uint8_t sound, const std::vector<uint16_t>& words, uint8_t rate, const char* name)
    {
        {
            ImageLock lock(memory());
            memory().importSample(sound, words.data(), uint32_t(words.size()),
                rate == Rate15625       ? 15625
                    : rate == Rate31250 ? 31250
                                        : 41667);
            memory().setSoundName(name, sound);
        }
        panel()->updateAllViews();
    }

    static void writeFile(const std::string& path, const Bytes& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static Bytes readFile(const std::string& path)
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

    std::string m_folder, m_config;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_dialogs;
    bool m_answer_yes = true;
    wxString m_open, m_save;
    MyFrame* m_frame = nullptr;
    InstrumentSimulator m_sim;
    std::unique_ptr<PtySimulator> m_pty;
};

#pragma once
// The real main window for the sound page's GUI tests, opened on the " Sounds " tab, with sounds
// given samples in the image and what the instrument simulator received of them.

#include "app/GuiSupport.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "sound/MySoundParam.h"
#include "sound/SoundKeyboard.h"
#include "sound/SoundSelectionPanelImpl.h"
#include "support/MainWindowFixture.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include <string>
#include <vector>

class SoundGui : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Here a question counts among the boxes: a test that expects no box expects no question.
        guiHooks().askYesNo = [this](wxWindow*, const wxString& caption, const wxString& text) {
            m_boxes.push_back((caption + "? " + text).ToStdString());
            return m_answer;
        };
    }
    void frameOpened() override
    {
        panel()->m_notebook->SetSelection(1);
        pumpFor(100);
    }
    // The program on the simulator: burst interface at divider 4, receive handshake on, "Online".
    void openFrameOnSimulator()
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::openFrameOnSimulator({ 4, true, true }));
        ASSERT_EQ(panel()->m_online_u8, 1);
    }

    MyPanel* panel() { return m_panel; }
    MySoundParam* page() { return panel()->m_sound_page; }
    InstrumentMemory& memory() { return *m_memory; }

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

    // Places a sound's loops, in words from its begin address, and turns on those in `loopsOn`.
    void setLoops(uint8_t sound, uint32_t sustainStart, uint32_t sustainEnd, uint32_t releaseStart, uint32_t releaseEnd,
        uint8_t loopsOn)
    {
        ImageLock lock(memory());
        SoundParams& r = memory().m_sound_ast[sound];
        const uint32_t begin = get24(r.begin_addr);
        set24(r.sustain_loop_start, begin + sustainStart);
        set24(r.sustain_loop_end, begin + sustainEnd);
        set24(r.release_loop_start, begin + releaseStart);
        set24(r.release_loop_end, begin + releaseEnd);
        r.sample_status |= loopsOn;
        memory().encodeParameters();
    }

    // The raw row the instrument holds for a sound equals the image's.
    void expectInstrumentRow(int sound)
    {
        const int differs = m_pty->withSim([&](InstrumentSimulator& sim) {
            ImageLock lock(memory());
            for (int k = 0; k < kSoundRawBytes; ++k)
                if (sim.soundRow(sound)[k] != memory().m_soundparam_au8[sound][k])
                    return k;
            return -1;
        });
        EXPECT_EQ(differs, -1) << "sound " << sound << ": the first raw byte that differs";
    }
    // Parameter dumps of a sound the instrument received.
    int dumpsOf(int sound)
    {
        return m_pty->withSim([&](InstrumentSimulator& sim) {
            int n = 0;
            for (const auto& message : sim.messagesFromPc())
                if (message.size() == 5 + kSoundRawBytes && message[1] == 0x01 && message[2] == 0x11
                    && message[3] == 0x30 + sound)
                    ++n;
            return n;
        });
    }
};

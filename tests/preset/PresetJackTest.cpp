// The "MIDI Keyboard" dialog of the real main window playing the instrument simulator through
// MIDI on a private JACK server: the bytes of note on and off, modulation and program change as
// the instrument receives them.

#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/MidiInterface.h"
#include "preset/MIDIKeyboardDlg.h"
#include "preset/PresetKeyboard.h"
#include "support/JackSimulator.h"
#include "support/MainWindowFixture.h"
#include "support/SysexFrames.h"

#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>

namespace {

using Messages = std::vector<Bytes>;

class PresetJack : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp()); // no configuration file: MIDI ports, channel 1
        m_jack = std::make_unique<JackSimulator>(m_sim);
        ASSERT_TRUE(m_jack->ok()) << m_jack->error();
        // The program lists the ports when it starts, so the simulator's are there first.
        m_frame_at = wxPoint(0, 0);
        ASSERT_NO_FATAL_FAILURE(openFrame());
        m_dialog = m_panel->m_keyboard_dialog;
        MidiInterface* midi = m_panel->m_midi_p;
        ASSERT_EQ(midi->m_use_midi_u8, 1);
        midi->m_input_port_u8 = m_jack->programInputIndex(midi->inputPortNames());
        midi->m_output_port_u8 = m_jack->programOutputIndex(midi->outputPortNames());
        ASSERT_TRUE(midi->open());
        // The connections take a few cycles: ask until the simulator answers, then start afresh.
        bool connected = false;
        for (int i = 0; i < 60 && !connected; ++i) {
            const Bytes request = sysex::genericDumpRequest(0x40);
            midi->sendBytes(request.data(), request.size());
            connected = m_jack->waitFor([](InstrumentSimulator& s) { return s.counters().requestsAnswered > 0; }, 1000);
        }
        ASSERT_TRUE(connected) << "no answer through JACK";
        pumpFor(300);
        midi->flushInput();

        menu(ID_MIDI_KEYBOARD);
        ASSERT_TRUE(pumpUntil([&] { return m_dialog->IsShownOnScreen(); }));
        pumpFor(200);
    }
    void TearDown() override
    {
        closeFrame();
        if (m_jack)
            m_jack->stop();
        MainWindowTest::TearDown();
        EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
        EXPECT_TRUE(m_sim.unexpectedFrames().empty());
    }

    // What the instrument heard once it heard `count` messages, or once the link reported that
    // some may be lost (then `lost` is set).
    Messages received(size_t count, bool& lost)
    {
        MidiInterface* midi = m_panel->m_midi_p;
        pumpUntil([&] {
            lost = lost || midi->takeOutputFault();
            return lost || heardSoFar() >= count;
        });
        pumpFor(200); // nothing more may follow
        Messages out;
        m_jack->withSim([&](InstrumentSimulator& s) { out = s.channelMessages(); });
        return out;
    }
    size_t heardSoFar()
    {
        size_t count = 0;
        m_jack->withSim([&](InstrumentSimulator& s) { count = s.channelMessages().size(); });
        return count;
    }
    // The messages one gesture makes the instrument hear. JACK without real-time scheduling can
    // drop a cycle on a loaded machine; the link then reports that what it handed over may be
    // lost, and the gesture is made again. A loss the link did not report fails the test.
    Messages play(const std::function<void()>& gesture, size_t count)
    {
        MidiInterface* midi = m_panel->m_midi_p;
        Messages heard;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const size_t before = heardSoFar();
            midi->takeOutputFault(); // an older report is not about this gesture
            gesture();
            bool lost = false;
            const Messages all = received(before + count, lost);
            heard.assign(all.begin() + std::ptrdiff_t(std::min(before, all.size())), all.end());
            if (heard.size() == count)
                return heard;
            if (!lost && !midi->takeOutputFault()) {
                ADD_FAILURE() << "messages were lost without the link noticing";
                return heard;
            }
        }
        return heard;
    }
    wxPoint keyOnScreen(int note, int percentDown)
    {
        PresetKeyboard* keyboard = m_dialog->m_keyboard;
        for (const KeyRect& r : keyboard->m_key_rects)
            if (r.note == note)
                return keyboard->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height * percentDown / 100));
        ADD_FAILURE() << "no key " << note;
        return wxPoint();
    }

    std::unique_ptr<JackSimulator> m_jack;
    MIDIKeyboardDlg* m_dialog = nullptr;
};

TEST_F(PresetJack, KeysSliderAndPresetButtonsPlayTheInstrument)
{
    m_panel->m_midi_p->m_channel_u8 = 16;
    const Messages notes = play(
        [&] {
            wxUIActionSimulator mouse;
            mouse.MouseMove(keyOnScreen(48, 90));
            pumpFor(50);
            mouse.MouseDown();
            pumpFor(100);
            mouse.MouseUp();
        },
        2);
    ASSERT_EQ(notes.size(), 2u);
    const uint8_t velocity = notes[0][2];
    EXPECT_EQ(notes, (Messages { { 0x9F, 48, velocity }, { 0x8F, 48, velocity } }));
    EXPECT_GE(velocity, 100);

    m_panel->m_midi_p->m_channel_u8 = 1;
    const Messages wheel = play(
        [&] {
            for (int value : { 0, 64, 127 }) {
                m_dialog->m_modulation_slider->SetValue(value);
                wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, m_dialog->m_modulation_slider->GetId(), value);
                event.SetEventObject(m_dialog->m_modulation_slider);
                m_dialog->m_modulation_slider->GetEventHandler()->ProcessEvent(event);
            }
        },
        3);
    EXPECT_EQ(wheel, (Messages { { 0xB0, 1, 0 }, { 0xB0, 1, 64 }, { 0xB0, 1, 127 } }));

    // With "Online" on, a preset button sends its program change on all sixteen channels.
    wxCommandEvent online(wxEVT_MENU, ID_ONLINE);
    online.SetInt(1);
    m_frame->checkMenu(ID_ONLINE, true);
    m_frame->ProcessWindowEvent(online);
    wxToggleButton* five = m_dialog->m_preset_row->m_preset_buttons[4];
    const Messages programs = play(
        [&] {
            five->SetValue(true);
            wxCommandEvent click(wxEVT_TOGGLEBUTTON, five->GetId());
            click.SetEventObject(five);
            five->GetEventHandler()->ProcessEvent(click);
        },
        16);
    EXPECT_EQ(m_dialog->m_keyboard->m_preset_u8, 4);
    Messages expected;
    for (uint8_t c = 0; c < 16; ++c)
        expected.push_back({ uint8_t(0xC0 | c), 4 });
    EXPECT_EQ(programs, expected);
}

} // namespace

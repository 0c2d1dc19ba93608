// The sound page's previews (its own toggle, and the loop editor's play mode and play control)
// through the real PortAudio player of the main window, on the private JACK server the test runs
// beside.

#include "SoundGuiFixture.h"

#include "app/AudioPlayer.h"
#include "instrument/MemoryImageOps.h"
#include "sound/SoundLoopPanelImpl.h"
#include "widgets/WaveDisp.h"

#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>

#include <cstring>

namespace {

std::vector<uint16_t> tone(size_t n)
{
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i)
        words[i] = uint16_t(2048 + (int(i % 32) - 16) * 60);
    return words;
}

void pressPlaySample(MySoundParam* page)
{
    wxToggleButton* button = page->m_play_button;
    button->SetValue(true);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    event.SetInt(1);
    button->GetEventHandler()->ProcessEvent(event);
}

TEST_F(SoundGui, PlaySamplePlaysTheWholeSampleOnceInMonoAndStereo)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    AudioPlayer* player = panel()->m_player_p;
    ASSERT_FALSE(player->m_devices.empty()) << "the JACK server's device is listed";
    const std::vector<std::string> names = player->deviceNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == "system")
            player->setSelectedDevice(int32_t(i));

    // 0.1 s at 15.625 kHz.
    putSample(0, tone(1563), Rate15625, "TONE");
    ASSERT_TRUE(page()->m_play_button->IsEnabled());
    pressPlaySample(page());
    EXPECT_FALSE(page()->m_play_button->GetValue()) << "a whole-sample preview releases the toggle at once";
    EXPECT_EQ(page()->m_playing_u8, 0);
    ASSERT_TRUE(player->m_running_u8);
    EXPECT_EQ(player->m_preview_rate_u32, 15625u);
    EXPECT_EQ(player->m_frames_u32.load(), 1563u);
    EXPECT_EQ(player->m_stereo_u8.load(), 0);
    EXPECT_EQ(player->m_left_af32[10], wordToSample(tone(1563)[10]));
    page()->stopPlayback(); // leaves a one-shot playing
    EXPECT_TRUE(player->m_running_u8);
    ASSERT_TRUE(pumpUntil([&] { return player->m_active_u8.load() == 0; })) << "the one-shot ends";
    EXPECT_EQ(player->m_position_u32.load(), 1563u);

    // Stereo: sound 1 on the left, sound 9 on the right, both at sound 1's length and rate.
    panel()->m_controller->setStereoMode(true);
    std::vector<uint16_t> right(1563, 2048 + 1000);
    putSample(8, right, Rate31250, "RIGHT");
    pressPlaySample(page());
    ASSERT_TRUE(player->m_running_u8);
    EXPECT_EQ(player->m_stereo_u8.load(), 1);
    EXPECT_EQ(player->m_channels_u8, 2);
    EXPECT_EQ(player->m_preview_rate_u32, 15625u);
    EXPECT_EQ(player->m_right_af32[10], wordToSample(2048 + 1000));
    ASSERT_TRUE(pumpUntil([&] { return player->m_active_u8.load() == 0; }));
    EXPECT_TRUE(m_boxes.empty());
}

void selectSystemDevice(AudioPlayer* player)
{
    const std::vector<std::string> names = player->deviceNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == "system")
            player->setSelectedDevice(int32_t(i));
}

template <class Event> void send(wxWindow* control, Event& event)
{
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

TEST_F(SoundGui, LoopEditorPlaysItsLoopAndFollowsItsEdits)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    AudioPlayer* player = panel()->m_player_p;
    ASSERT_FALSE(player->m_devices.empty());
    selectSystemDevice(player);
    putSample(0, tone(8000), Rate31250, "TONE");
    setLoops(0, 100, 199, 1000, 2999, ReleaseLoopOn);
    SoundLoopPanelImpl* loop = page()->m_loop_panel;
    page()->updateLoopPoints();

    // "release loop": the view shades the release loop; the record does not change.
    const SoundParams before = memory().m_sound_ast[0];
    loop->m_play_mode_combo->SetSelection(2);
    wxCommandEvent choose(wxEVT_COMBOBOX, loop->m_play_mode_combo->GetId());
    send(loop->m_play_mode_combo, choose);
    EXPECT_EQ(loop->m_wave_disp->m_view_mode_u32, uint32_t(WaveShadeReleaseLoop));
    EXPECT_EQ(0, std::memcmp(&before, &memory().m_sound_ast[0], sizeof before));

    // The loop editor's play control starts the looped preview of the release loop.
    loop->m_play_button->SetValue(true);
    wxCommandEvent play(wxEVT_TOGGLEBUTTON, loop->m_play_button->GetId());
    send(loop->m_play_button, play);
    EXPECT_EQ(page()->m_playing_u8, 1);
    ASSERT_TRUE(player->m_running_u8);
    EXPECT_EQ(player->m_loop_u8.load(), 1);
    EXPECT_EQ(player->m_frames_u32.load(), 2000u);

    // An address edit restarts it with the new points; a flag edit with the new flags.
    loop->m_release_end_spin->SetValue(1999);
    wxSpinEvent spin(wxEVT_SPINCTRL, loop->m_release_end_spin->GetId());
    send(loop->m_release_end_spin, spin);
    EXPECT_EQ(memory().getReleaseLoopEnd(0), 1999);
    EXPECT_EQ(player->m_frames_u32.load(), 1000u);
    loop->m_back_forward_check->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, loop->m_back_forward_check->GetId());
    send(loop->m_back_forward_check, tick);
    EXPECT_NE(memory().m_sound_ast[0].sample_status & ReleaseLoopBackAndForth, 0);
    EXPECT_EQ(player->m_frames_u32.load(), 1998u) << "back and forth: 2n - 2 words a pass";
    EXPECT_EQ(page()->m_playing_u8, 1);

    // Another play mode stops it and releases both toggles.
    loop->m_play_mode_combo->SetSelection(0);
    send(loop->m_play_mode_combo, choose);
    EXPECT_EQ(page()->m_playing_u8, 0);
    EXPECT_FALSE(player->m_running_u8);
    EXPECT_FALSE(loop->m_play_button->GetValue());
    EXPECT_FALSE(page()->m_play_button->GetValue());
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace

// The sound page's three sub-pages in the real main window under Xvfb: their layout with a real
// sample, and each page's main road (a spin edit, a slider drag, a typed note name) reaching the
// record and, online, the instrument simulator; the envelope graphs; the spins after an import or
// a received sample; the context menus' commands.

#include "SoundGuiFixture.h"

#include "sound/SoundLoopPanelImpl.h"
#include "sound/SoundSamplePanelImpl.h"
#include "sound/SoundSynthPanelImpl.h"
#include "widgets/EnvDisp.h"
#include "widgets/WaveDisp.h"

#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <cmath>

namespace {

// A decaying sine of `n` words with a period of `period` words around the centre 2048.
std::vector<uint16_t> sineWords(size_t n, double period = 100.0, int amplitude = 1500)
{
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        const double decay = 1.0 - 0.6 * double(i) / double(n);
        words[i] = uint16_t(2048 + std::lround(amplitude * decay * std::sin(2.0 * M_PI * double(i) / period)));
    }
    return words;
}

class SoundPages : public SoundGui {
protected:
    SoundLoopPanelImpl* loop() { return page()->m_loop_panel; }
    SoundSamplePanelImpl* sample() { return page()->m_sample_panel; }
    SoundSynthPanelImpl* synth() { return page()->m_synth_panel; }
    void showPage(int index)
    {
        page()->m_notebook->SetSelection(size_t(index));
        pumpFor(150);
    }
};

TEST_F(SoundPages, EveryPageShowsItsControlsInsideTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(openFrame());
    putSample(0, sineWords(20000), Rate31250, "DECAYING SINE");
    {
        ImageLock lock(memory());
        SoundParams& r = memory().m_sound_ast[0];
        const uint32_t begin = get24(r.begin_addr);
        set24(r.sustain_loop_start, begin + 4000);
        set24(r.sustain_loop_end, begin + 8000);
        set24(r.release_loop_start, begin + 9000);
        set24(r.release_loop_end, begin + 15000);
        r.sample_status |= SustainLoopOn | ReleaseLoopOn;
        r.transpose_map1 = 0;
        r.transpose_map3 = 0xFB;
        memory().encodeParameters();
    }
    panel()->updateAllViews();
    page()->updateLoopPoints();
    const char* const names[3] = { "sound-loop-editor", "sound-sample-configuration", "sound-analogue-settings" };
    for (int index = 0; index < 3; ++index) {
        showPage(index);
        const std::vector<std::string> outside = controlsOutsideClientArea(m_frame);
        EXPECT_TRUE(outside.empty()) << names[index] << ": " << ::testing::PrintToString(outside);
        pumpFor(200);
        EXPECT_TRUE(saveScreenshot(m_frame, names[index]));
    }
}

} // namespace

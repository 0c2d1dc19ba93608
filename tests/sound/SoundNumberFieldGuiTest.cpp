// Text typed into the loop editor's address spins with the real keyboard, online on the
// instrument simulator: a text that is no number changes nothing and sends nothing, a number
// beyond the range gives its limit.

#include "SoundGuiFixture.h"

#include "sound/SoundLoopPanelImpl.h"

#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include <cmath>

namespace {

class SoundNumberFields : public SoundGui { };

TEST_F(SoundNumberFields, TextThatIsNoNumberLeavesTheLoopAndSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(openFrameOnSimulator());
    std::vector<uint16_t> words(20000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(2048 + std::lround(1500 * std::sin(2.0 * M_PI * double(i) / 100.0)));
    putSample(2, words, Rate31250, "SINE");
    setLoops(2, 4000, 6865, 9000, 15000, SustainLoopOn | ReleaseLoopOn);
    panel()->showSound(2);
    page()->updateLoopPoints();
    page()->m_notebook->SetSelection(0);
    pumpFor(400);
    ASSERT_NO_FATAL_FAILURE(waitForSends());

    SoundLoopPanelImpl* loop = page()->m_loop_panel;
    wxSpinCtrl* spin = loop->m_sustain_end_spin;
    const uint32_t begin = get24(memory().m_sound_ast[2].begin_addr);
    ASSERT_EQ(spin->GetValue(), 6865);
    const int32_t sustainEnd = memory().getSustainLoopEnd(2);
    const int dumps = dumpsOf(2);

    // The spin takes only digits and a sign as they are typed: letters, a blank or a point typed
    // over the selected text leave it empty.
    for (const char* typed : { "abc", " ", "-", "." }) {
        SCOPED_TRACE(std::string("typed \"") + typed + "\"");
        typeInto(spin, typed, WXK_TAB);
        ASSERT_NO_FATAL_FAILURE(waitForSends());
        EXPECT_EQ(spin->GetValue(), 6865);
        EXPECT_EQ(spin->GetTextValue().ToStdString(), "6865") << "the old value is shown again";
        EXPECT_EQ(memory().getSustainLoopEnd(2), sustainEnd);
        EXPECT_EQ(dumpsOf(2), dumps) << "nothing was sent";
    }
    // Enter takes the text as Tab does.
    typeInto(spin, "xyz", WXK_RETURN);
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_EQ(spin->GetValue(), 6865);
    EXPECT_EQ(memory().getSustainLoopEnd(2), sustainEnd);
    EXPECT_EQ(dumpsOf(2), dumps);

    // A number still counts, one far beyond the range as its limit.
    typeInto(spin, "7000", WXK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return memory().getSustainLoopEnd(2) == int32_t(begin + 7000); }))
        << memory().getSustainLoopEnd(2);
    typeInto(spin, "99999999999999", WXK_TAB);
    ASSERT_TRUE(pumpUntil([&] { return spin->GetValue() > 7000; })) << spin->GetValue();
    ASSERT_NO_FATAL_FAILURE(waitForSends());
    EXPECT_LE(spin->GetValue(), spin->GetMax());
    EXPECT_EQ(spin->GetTextValue().ToStdString(), std::to_string(spin->GetValue()));
    EXPECT_EQ(memory().getSustainLoopEnd(2), int32_t(begin) + spin->GetValue());
    EXPECT_GT(dumpsOf(2), dumps);
    expectInstrumentRow(2);
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace

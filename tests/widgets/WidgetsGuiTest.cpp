// The three views drawn through their paint routines into bitmaps, and driven by real input.

#include "widgets/EnvDisp.h"
#include "widgets/Keyboard.h"
#include "widgets/PictureDraw.h"
#include "widgets/WaveDisp.h"

#include "instrument/Records.h"
#include "support/GuiTestUtil.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <vector>

// Printed in failure messages.
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

namespace {

Rgb pixel(const wxImage& image, int x, int y)
{
    return Rgb(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

struct PixelCheck {
    int x, y;
    Rgb colour;
};

void expectPixels(const wxImage& image, std::initializer_list<PixelCheck> checks)
{
    for (const PixelCheck& c : checks)
        EXPECT_EQ(pixel(image, c.x, c.y), c.colour) << "at " << c.x << ", " << c.y;
}

// A top-level frame holding one view at its client origin; destroyed with the test.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "views", wxPoint(20, 20), wxSize(1100, 400));
        // The frame would stretch a single child over its client area; the views keep their size
        // on a panel.
        m_parent = new wxPanel(m_frame);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        pumpFor(20);
    }
    void show()
    {
        m_frame->Show();
        ASSERT_TRUE(pumpUntil([&] { return m_frame->IsShownOnScreen(); }));
        pumpFor(100);
    }
    wxFrame* m_frame = nullptr;
    wxPanel* m_parent = nullptr;
};

const Rgb kRed { 255, 0, 0 };
const Rgb kBlue { 0, 0, 255 };
const Rgb kGreen { 0, 255, 0 };

class TestKeyboard : public Keyboard {
public:
    using Keyboard::Keyboard;
    void updateKeyColours() override
    {
        m_upper_colours[36] = kRed;
        m_lower_colours[37] = kBlue;
        addLabel(36, "1", kGreen, false);
    }
    void onKeyDown() override { calls.push_back({ 'd', m_key_u8, m_velocity_u8 }); }
    void onKeyUp() override { calls.push_back({ 'u', m_key_u8, m_velocity_u8 }); }
    void onKeyRightDown() override { calls.push_back({ 'r', m_key_u8, m_velocity_u8 }); }

    struct Call {
        char what;
        int key, velocity;
        bool operator==(const Call& o) const { return what == o.what && key == o.key && velocity == o.velocity; }
    };
    std::vector<Call> calls;
};

std::ostream& operator<<(std::ostream& os, const TestKeyboard::Call& c)
{
    return os << c.what << " " << c.key << "/" << c.velocity;
}

using KeyboardGui = FrameTest;

TEST_F(KeyboardGui, PaintsKeysAndLabels)
{
    auto* keyboard = new TestKeyboard(m_parent, wxSize(970, 100));
    EXPECT_EQ(keyboard->GetName(), "panel");
    wxBitmap bitmap(970, 100);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxLIGHT_GREY_BRUSH);
        dc.Clear();
        keyboard->paintKeys(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    expectPixels(image,
        {
            { 5, 20, kRed }, // C upper
            { 5, 60, kWhite }, // C lower
            { 25, 70, kBlack }, // C outline
            { 20, 10, kBlack }, // C# upper
            { 27, 40, kBlue }, // C# lower
            { 60, 70, kWhite }, // E
            { 969, 70, kBlack }, // top C's outline, cut at the panel edge
        });
    // The green label sits at the bottom of C.
    int green = 0;
    for (int y = 70; y < 100; ++y)
        for (int x = 0; x < 26; ++x)
            green += pixel(image, x, y) == kGreen;
    EXPECT_GT(green, 3);
}

TEST_F(KeyboardGui, ClicksAndDragsReportNoteAndVelocity)
{
    auto* keyboard = new TestKeyboard(m_parent, wxSize(970, 100));
    show();
    wxUIActionSimulator sim;
    auto at = [&](int x, int y) {
        sim.MouseMove(keyboard->ClientToScreen(wxPoint(x, y)));
        pumpFor(30);
    };
    at(5, 25);
    sim.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return keyboard->calls.size() >= 2; }));

    at(20, 10);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(pumpUntil([&] { return keyboard->calls.size() >= 3; }));

    at(5, 80);
    sim.MouseDown();
    pumpFor(30);
    at(40, 60);
    sim.MouseUp();
    ASSERT_TRUE(pumpUntil([&] { return keyboard->calls.size() >= 7; }));

    const std::vector<TestKeyboard::Call> expected = {
        // Click at y 25 of 100: percent 25, velocity 31.
        { 'd', 36, 31 },
        { 'u', 36, 31 },
        // Right click on the black key at y 10 of 50.
        { 'r', 37, 25 },
        // Press on C, drag onto D, release.
        { 'd', 36, 101 },
        { 'u', 36, 101 },
        { 'd', 38, 76 },
        { 'u', 38, 76 },
    };
    EXPECT_EQ(keyboard->calls, expected);
}

using EnvDispGui = FrameTest;

TEST_F(EnvDispGui, ComposesCurvesOnBlack)
{
    auto* graph = new EnvDisp(wxSize(385, 100), m_parent);
    EXPECT_EQ(graph->GetName(), "panel");
    const wxImage empty = graph->composeBitmap().ConvertToImage();
    expectPixels(empty, { { 0, 0, kBlack }, { 200, 50, kBlack }, { 384, 99, kBlack } });

    const Rgb colour { 200, 50, 90 };
    graph->addEnvelope(4, 10, 128, 4, 63, 255, colour, 0, 0);
    const wxImage image = graph->composeBitmap().ConvertToImage();
    expectPixels(image,
        {
            { 37, 52, colour }, // sustain
            { 37, 53, colour }, // drawn again one pixel lower
            { 300, 52, Rgb(130, 0, 20) }, // second release runs flat to the edge, darker
            { 300, 10, kBlack },
            { 37, 60, kBlack },
        });

    graph->clearEnvelopes();
    EXPECT_EQ(pixel(graph->composeBitmap().ConvertToImage(), 37, 52), kBlack);
}

using WaveDispGui = FrameTest;

wxImage renderView(WaveDisp& view)
{
    wxBitmap bitmap(static_cast<int>(view.m_width_u32), static_cast<int>(view.m_height_u32));
    {
        wxMemoryDC dc(bitmap);
        view.render(dc);
    }
    return bitmap.ConvertToImage();
}

TEST_F(WaveDispGui, DrawsShadingMarkersAndTrace)
{
    auto* view = new WaveDisp(m_parent, wxSize(570, 185));
    EXPECT_EQ(view->GetName(), "panel");
    const Rgb grey { 60, 60, 60 };

    // Empty: black with the green centre line; a marker of 0 is not drawn.
    expectPixels(renderView(*view), { { 100, 92, kGreen }, { 0, 50, kBlack }, { 100, 50, kBlack } });

    std::vector<uint16_t> words(1140, 4095);
    view->m_data_au16 = words.data();
    view->m_length_u32 = 1140;
    view->m_start_u32 = 500;
    view->m_end_u32 = 1000;
    view->m_view_mode_u32 = WaveShadeStartEnd;
    expectPixels(renderView(*view),
        {
            { 100, 150, kBlack }, // before the start
            { 300, 150, grey }, // start to end shaded
            { 250, 150, kRed }, // start marker at word 500
            { 500, 150, kRed }, // end marker at word 1000
            { 400, 92, kGreen }, // centre line
            { 100, 0, kWhite }, // full scale on the top row
            { 0, 120, kGreen }, // the other four markers are at word 0; release end drawn last
        });
}

TEST_F(WaveDispGui, ZoomsWithKeysAndWheel)
{
    auto* view = new WaveDisp(m_parent, wxSize(570, 185));
    std::vector<uint16_t> words(kSlotWords, kSilence);
    view->m_data_au16 = words.data();
    view->m_length_u32 = kSlotWords;
    show();
    view->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == view; }));

    wxUIActionSimulator sim;
    sim.Char(WXK_NUMPAD_ADD);
    ASSERT_TRUE(pumpUntil([&] { return view->m_zoom_f32 == 0.5f; }));
    sim.Char('=', wxMOD_SHIFT); // "+" on a US layout: the key code is "=", the character "+"
    ASSERT_TRUE(pumpUntil([&] { return view->m_zoom_f32 == 0.25f; })) << "'+' as typed";
    EXPECT_EQ(view->m_width_u32, 2280u);
    EXPECT_EQ(view->m_height_u32, 170u);
    EXPECT_EQ(view->GetVirtualSize().GetWidth(), 2280);
    sim.Char('-');
    ASSERT_TRUE(pumpUntil([&] { return view->m_zoom_f32 == 0.5f; }));
    sim.Char(WXK_NUMPAD_SUBTRACT);
    ASSERT_TRUE(pumpUntil([&] { return view->m_zoom_f32 == 1.0f; }));
    EXPECT_EQ(view->m_width_u32, 570u);
    EXPECT_EQ(view->m_height_u32, 185u);
    sim.Char('x');
    pumpFor(50);
    EXPECT_EQ(view->m_zoom_f32, 1.0f);

    // Only a real vertical wheel turn zooms: down (negative) in, up out.
    auto wheel = [&](int rotation, wxMouseWheelAxis axis) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_wheelAxis = axis;
        view->ProcessWindowEvent(event);
    };
    wheel(-120, wxMOUSE_WHEEL_VERTICAL);
    EXPECT_EQ(view->m_zoom_f32, 0.5f);
    wheel(0, wxMOUSE_WHEEL_VERTICAL);
    wheel(-120, wxMOUSE_WHEEL_HORIZONTAL);
    EXPECT_EQ(view->m_zoom_f32, 0.5f);
    wheel(120, wxMOUSE_WHEEL_VERTICAL);
    EXPECT_EQ(view->m_zoom_f32, 1.0f);

    // Zoomed in and scrolled, the view keeps the same part in sight; reset returns to zoom 1.
    wheel(-120, wxMOUSE_WHEEL_VERTICAL);
    view->Scroll(5, 0);
    wheel(-120, wxMOUSE_WHEEL_VERTICAL);
    int x = 0;
    int y = 0;
    view->GetViewStart(&x, &y);
    EXPECT_EQ(x, 10);
    view->resetZoom();
    EXPECT_EQ(view->m_zoom_f32, 1.0f);
    EXPECT_EQ(view->GetVirtualSize().GetWidth(), 570);
}

} // namespace

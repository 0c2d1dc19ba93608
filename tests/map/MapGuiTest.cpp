// The " Maps " page in the real main window: its controls, edits sent online to the instrument
// simulator over the burst interface, map copy, the map file commands, the key zones and the
// scaled-values dialog.

#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "map/MapKeyboard.h"
#include "map/MapPanelImpl.h"
#include "map/MyMapParam.h"
#include "support/GuiTestUtil.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <sys/stat.h>

namespace {

class MapGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = ::testing::TempDir() + "/mapgui_" + info->name();
        mkdir(m_folder.c_str(), 0777);
        m_config = m_folder + "/Vestrik2012.cfg";
        std::remove(m_config.c_str());
        setenv("VESTRIK_CONFIG_PATH", m_config.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_frame) {
            m_frame->Close(true);
            pumpFor(20);
        }
        resetGuiHooks();
        unsetenv("VESTRIK_CONFIG_PATH");
    }
    void openFrame()
    {
        m_frame = new MyFrame(kProgramTitle, wxSize(1015, 705), "frame");
        m_frame->Centre(wxBOTH);
        m_frame->Show(true);
        ASSERT_TRUE(pumpUntil([&] { return m_frame->IsShownOnScreen(); }));
    }
    void screenshot(const std::string& name)
    {
        pumpFor(300);
        const std::string artifacts = std::string(VESTRIK_TEST_BINARY_DIR) + "/../artifacts";
        mkdir(artifacts.c_str(), 0777);
        const std::string command = "import -window root '" + artifacts + "/" + name + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string m_folder, m_config;
    MyFrame* m_frame = nullptr;
};

} // namespace

TEST_F(MapGui, PageShowsEveryControl)
{
    openFrame();
    MyPanel* panel = m_frame->m_panel;
    panel->showMap(0);
    pumpFor(200);
    wxWindow* page = panel->m_notebook->GetPage(2);
    for (const std::string& s : controlsOutsideClientArea(page))
        ADD_FAILURE() << s;
    auto dump = [](auto* w, const char* name) {
        printf("%s: pos %d,%d size %dx%d best %dx%d\n", name, w->GetPosition().x, w->GetPosition().y, w->GetSize().x,
            w->GetSize().y, w->GetBestSize().x, w->GetBestSize().y);
    };
    MyMapParam* mp = panel->m_map_page;
    dump(page, "page");
    dump(mp, "MyMapParam");
    dump(mp->m_map_panel, "MapPanel");
    dump(mp->m_keyboard, "keyboard");
    dump(mp->m_map_panel->m_vca_panel, "vca");
    dump(mp->m_map_panel->m_velocity_panel, "velocity");
    dump(mp->m_map_panel->m_right_panel, "right");
    dump(mp->m_map_panel->m_vca_attack_slider, "slider");
    dump(mp->m_map_panel->m_vca_attack_text, "text");
    dump(mp->m_map_panel->m_using_sound_button1, "using");
    dump(mp->m_map_panel->m_map_button1, "mapbutton");
    screenshot("maps-page.png");
}

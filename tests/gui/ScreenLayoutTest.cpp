// The main window's pages and the "MIDI Keyboard" dialog as a user sees them: under a window
// manager that gives every window its frame, on the screen this executable's display has
// (1280x1024 or 1024x768), at the smallest, the default and the largest font the configuration
// offers, with the desktop's font at the same size.

#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "preset/MIDIKeyboardDlg.h"
#include "preset/PresetKeyboard.h"
#include "support/MainWindowFixture.h"
#include "widgets/Look.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/notebook.h>

namespace {

class ScreenLayout : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    std::string named(const std::string& name) const
    {
        return "screen-" + std::to_string(wxDisplay(0u).GetGeometry().GetWidth()) + "-" + name + "-"
            + std::to_string(GetParam());
    }
    // Under a window manager a window takes its frame and its final size a while after it shows:
    // once the window manager has framed it and the program has placed it.
    void settle(wxWindow* window)
    {
        ASSERT_TRUE(pumpUntil([&] { return !frameOnScreen(window).IsEmpty() && !m_frame->m_window_rules->placing(); }))
            << "the window was never placed";
    }
};

TEST_P(ScreenLayout, PagesAndKeyboardDialogFitTheScreen)
{
    DesktopFontSize font(GetParam());
    writeFile(m_config, Bytes { uint8_t(GetParam()) });
    ASSERT_NO_FATAL_FAILURE(openFrame());
    ASSERT_NO_FATAL_FAILURE(settle(m_frame));
    ASSERT_TRUE(wxDisplay(0u).GetGeometry().Contains(m_frame->GetScreenRect()));
    const std::pair<int, const char*> pages[]
        = { { 0, "samples-page" }, { 1, "sounds-page" }, { 2, "maps-page" }, { 3, "presets-page" } };
    for (auto [index, name] : pages) {
        m_panel->m_notebook->SetSelection(size_t(index));
        pumpFor(400);
        expectAllVisible(m_panel->m_notebook->GetPage(size_t(index)), named(name));
        screenshot(m_frame, named(name));
    }

    MIDIKeyboardDlg* dialog = m_panel->m_keyboard_dialog;
    menu(ID_MIDI_KEYBOARD);
    ASSERT_TRUE(pumpUntil([&] { return dialog->IsShownOnScreen(); }));
    ASSERT_NO_FATAL_FAILURE(settle(dialog));
    // Whole on the screen with its frame, and every white key drawn whole.
    expectAllVisible(dialog, named("midi-keyboard"));
    PresetKeyboard* keyboard = dialog->m_keyboard;
    for (const KeyRect& key : keyboard->m_key_rects)
        EXPECT_LE(key.x + key.width, keyboard->GetClientSize().GetWidth()) << "key " << key.note;
    screenshot(dialog, named("midi-keyboard"));
}

INSTANTIATE_TEST_SUITE_P(FontSizes, ScreenLayout, ::testing::Values(4, 8, 12));

} // namespace

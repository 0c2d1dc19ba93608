// Every window of the program as a user meets it under a real window manager (openbox beside the
// test's Xvfb display, at each screen size the build registers): where its frame, decorations
// included, opens, and what Escape does to it.

#include "../samples/SoundFontBytes.h"
#include "app/AboutDlg.h"
#include "app/ConfigDlg.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "app/WindowRules.h"
#include "instrument/InstrumentMemory.h"
#include "map/MapScaledValuesDialog.h"
#include "map/MyMapParam.h"
#include "preset/MyPresetParam.h"
#include "samples/LoadSampleDlg.h"
#include "samples/Samples.h"
#include "samples/SoundNameList.h"
#include "sound/MySoundParam.h"
#include "support/HeldConversion.h"
#include "support/MainWindowFixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/vlbox.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>

namespace {

// The window's frame as the window manager draws it, in screen pixels: empty while unmapped.
wxRect frameOnScreen(wxTopLevelWindow* window)
{
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window->GetHandle()));
    if (!gdk || !gdk_window_is_viewable(gdk))
        return wxRect();
    GdkRectangle r;
    gdk_window_get_frame_extents(gdk, &r);
    return wxRect(r.x, r.y, r.width, r.height);
}

std::string text(const wxRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x"
        + std::to_string(r.height);
}

std::set<wxWindow*> shownTopLevels()
{
    std::set<wxWindow*> shown;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown())
            shown.insert(window);
    return shown;
}

// What a test saw of one window.
struct Seen {
    wxWeakRef<wxTopLevelWindow> window; // null once the window is destroyed
    bool isMain = false;
    wxRect frame; // as the window manager drew it
    wxRect client; // the client area on the screen
    bool closed = false; // hidden after Escape
    std::string failure; // what went wrong on the way, if anything
    std::vector<std::string> warnings; // the toolkit's while the window opened
};

// Escape as it reaches the program: a key press of the real keyboard that a window of `top`
// got. Seen before the program's own rules act on it.
class EscapeWatch : public wxEventFilter {
public:
    EscapeWatch() { wxEvtHandler::AddFilter(this); }
    ~EscapeWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CHAR_HOOK && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
            if (auto* from = wxDynamicCast(event.GetEventObject(), wxWindow))
                m_reached.insert(wxGetTopLevelParent(from));
        return Event_Skip;
    }
    bool reached(wxWindow* top) const { return m_reached.count(top) != 0; }

private:
    std::set<wxWindow*> m_reached;
};

// How long a window may take to open, be placed and take the keyboard before the test gives up on
// it: a bound for a window that never comes, not a measure.
constexpr int kWindowBoundMs = 60000;

class WindowPlacement : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        writeFile(m_config, Bytes { uint8_t(GetParam()) }); // the font size
        {
            ToolkitWarnings warnings;
            ASSERT_NO_FATAL_FAILURE(openFrame());
            // Started once the main window stands where it belongs.
            ASSERT_TRUE(
                pumpUntil([&] { return !frameOnScreen(m_frame).IsEmpty() && !m_frame->m_window_rules->placing(); },
                    kWindowBoundMs))
                << "the main window was never placed";
            m_start_warnings = warnings.take();
        }
        ASSERT_EQ(m_frame->m_font_size_u8, GetParam());
    }

    // Runs `open`, which shows a window without or with modality (then returning only when the
    // window has closed). Meanwhile waits until a window appears that was not shown before, the
    // window manager has framed it and the program has placed it, notes where, and, when
    // `escape`, once the window has the keyboard presses Escape on the real keyboard and waits
    // until the window got it. Every wait has a bound; a modal run that outlives it is ended.
    Seen watch(const std::function<void()>& open, bool escape, const std::string& shot = std::string())
    {
        Seen seen;
        ToolkitWarnings warnings;
        EscapeWatch keys;
        const std::set<wxWindow*> before = shownTopLevels();
        const auto start = std::chrono::steady_clock::now();
        auto late
            = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kWindowBoundMs); };
        bool done = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            auto* dialog = dynamic_cast<wxDialog*>(seen.window.get());
            if (done) {
                // A modal run that Escape did not end is ended here, so that the test goes on.
                if (dialog && dialog->IsModal() && (keys.reached(dialog) || late())) {
                    seen.failure = "Escape left it open";
                    dialog->EndModal(wxID_ABORT);
                }
                return;
            }
            if (!seen.window) {
                for (wxWindow* window : shownTopLevels())
                    if (!before.count(window))
                        seen.window = dynamic_cast<wxTopLevelWindow*>(window);
            }
            if (seen.window) {
                const wxRect frame = frameOnScreen(seen.window);
                // Framed, placed, and the keyboard's when a key is to reach it.
                if (!frame.IsEmpty() && !m_frame->m_window_rules->placing() && (!escape || seen.window->IsActive())) {
                    seen.frame = frame;
                    seen.client = seen.window->GetClientRect();
                    seen.client.SetPosition(seen.window->ClientToScreen(wxPoint(0, 0)));
                    if (!shot.empty())
                        screenshotOfScreen(shot);
                    done = true;
                    if (escape) {
                        wxUIActionSimulator keys;
                        keys.Char(WXK_ESCAPE);
                    }
                    return;
                }
            }
            if (late()) {
                seen.failure = !seen.window                ? "no window showed"
                    : frameOnScreen(seen.window).IsEmpty() ? "the window manager never framed it"
                    : m_frame->m_window_rules->placing()   ? "it was never placed"
                                                           : "it never had the keyboard";
                done = true;
                if (dialog && dialog->IsModal())
                    dialog->EndModal(wxID_ABORT);
            }
        });
        timer.Start(50);
        open();
        EXPECT_TRUE(pumpUntil([&] { return done; }, kWindowBoundMs + 5000));
        if (escape && seen.failure.empty()) {
            // The key has been handled once the window got it (a modal run ends on the way).
            EXPECT_TRUE(pumpUntil([&] { return !seen.window || keys.reached(seen.window); }, kWindowBoundMs))
                << "Escape never reached the window";
            seen.closed = !seen.window || !seen.window->IsShown();
        }
        timer.Stop();
        seen.warnings = warnings.take();
        return seen;
    }

    // The frame lies wholly on the display, with the window manager's decorations around the
    // client area, where the program's rule puts a window of that size: over the main window.
    void expectPlaced(const Seen& seen, const std::string& what)
    {
        ASSERT_FALSE(seen.frame.IsEmpty()) << what << ": " << seen.failure;
        const wxRect area = wxDisplay(0u).GetClientArea();
        EXPECT_TRUE(area.Contains(seen.frame))
            << what << ": frame " << text(seen.frame) << " on a display of " << text(area);
        EXPECT_TRUE(seen.frame.Contains(seen.client) && seen.frame.GetHeight() > seen.client.GetHeight())
            << what << ": no title bar around the client area " << text(seen.client) << " in " << text(seen.frame);
        std::optional<ScreenRect> owner;
        if (!seen.isMain) {
            const wxRect main = frameOnScreen(m_frame);
            owner = ScreenRect { main.x, main.y, main.width, main.height };
        }
        const ScreenRect wanted = placeTopLevel(
            seen.frame.width, seen.frame.height, owner, ScreenRect { area.x, area.y, area.width, area.height });
        // The window manager's frame can differ from the toolkit's guess by a few pixels.
        EXPECT_NEAR(seen.frame.x, wanted.x, 4) << what << ": frame " << text(seen.frame);
        EXPECT_NEAR(seen.frame.y, wanted.y, 4) << what << ": frame " << text(seen.frame);
    }

    // Keeps the whole screen, window manager's frames included, as
    // artifacts/screen-<width>x<height>-<font>-<name>.png.
    void screenshotOfScreen(const std::string& name)
    {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        const std::string file = artifactPath("screen-" + std::to_string(screen.width) + "x"
            + std::to_string(screen.height) + "-" + std::to_string(GetParam()) + "-" + name + ".png");
        EXPECT_EQ(std::system(("import -window root '" + file + "' 2>/dev/null").c_str()), 0) << file;
    }

    void showPage(int index)
    {
        m_panel->m_notebook->SetSelection(size_t(index));
        wxWindow* page = m_panel->m_notebook->GetPage(size_t(index));
        ASSERT_TRUE(pumpUntil([&] { return page->IsShownOnScreen(); }));
    }

    // A SoundFont of `count` short samples named "Sample 00000" on, as the file the next Load opens.
    void writeNames(size_t count)
    {
        m_open = m_folder + "/names-" + std::to_string(count) + ".sf2";
        writeFile(std::string(m_open.utf8_str()), soundFontOfManyNames(count, [](size_t i) {
            char name[21];
            std::snprintf(name, sizeof name, "Sample %05zu", i);
            return std::string(name);
        }));
    }

    // Opens the import dialog of slot 1 and runs `drive` in place of its modal loop; the dialog is
    // hidden after it.
    void driveImportDialog(const std::function<void(LoadSampleDlg*)>& drive)
    {
        m_drive_dialog = [&](wxDialog* dialog) {
            auto* d = static_cast<LoadSampleDlg*>(dialog);
            drive(d);
            d->Hide();
            pumpFor(100);
        };
        m_panel->m_samples_page->importIntoSlot(0);
        m_drive_dialog = nullptr;
    }

    // Shows the import dialog where the program places it, waits until it has the keyboard, and
    // loads the file the next Load opens.
    void showAndLoad(LoadSampleDlg* d)
    {
        d->Show();
        ASSERT_TRUE(pumpUntil(
            [&] { return !frameOnScreen(d).IsEmpty() && !m_frame->m_window_rules->placing() && d->IsActive(); },
            kWindowBoundMs));
        clickButton(d->m_load_button);
    }

    std::vector<std::string> m_start_warnings; // the toolkit's while the main window opened
};

// The program starts as a user starts it, its main window framed and placed by the window
// manager, without a warning of the toolkit's (a control given less room than it needs).
TEST_P(WindowPlacement, TheMainWindowOpensWithoutAToolkitWarning)
{
    EXPECT_EQ(m_start_warnings, std::vector<std::string>());
}

TEST_P(WindowPlacement, EveryDialogOpensOnScreenOverTheMainWindowAndEscapeClosesIt)
{
    {
        // The main window itself, centred on the display.
        Seen seen;
        seen.isMain = true;
        seen.frame = frameOnScreen(m_frame);
        seen.client = m_frame->GetClientRect();
        seen.client.SetPosition(m_frame->ClientToScreen(wxPoint(0, 0)));
        expectPlaced(seen, "main window");
    }

    struct Case {
        const char* what;
        const char* shot; // the screenshot's name
        int page; // shown first, -1 for none
        std::function<void()> open;
    };
    const Case cases[] = {
        { "configuration", "configuration", -1, [&] { menu(ID_CONFIG); } },
        { "About", "about", -1, [&] { menu(ID_ABOUT); } },
        { "sample import", "import", 0, [&] { m_panel->m_samples_page->importIntoSlot(0); } },
        { "wave generator", "wave-generator", 0, [&] { m_panel->openWaveGenerator(0); } },
        { "sound copy", "sound-copy", 1, [&] { m_panel->m_sound_page->copySound(); } },
        { "map copy", "map-copy", 2, [&] { m_panel->m_map_page->copyMap(); } },
        { "scaled values", "scaled-values", 2, [&] { showScaledValues(0, m_panel->m_map_page); } },
        { "preset copy", "preset-copy", 3, [&] { m_panel->m_preset_page->copyPreset(); } },
        { "MIDI keyboard", "midi-keyboard", -1, [&] { menu(ID_MIDI_KEYBOARD); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.page >= 0)
            showPage(c.page);
        const Seen seen = watch(c.open, true, c.shot);
        expectPlaced(seen, c.what);
        EXPECT_EQ(seen.failure, "") << c.what;
        EXPECT_EQ(seen.warnings, std::vector<std::string>()) << c.what;
        EXPECT_TRUE(seen.closed) << c.what << ": Escape left it open";
        if (seen.window && seen.window->IsShown()) {
            seen.window->Hide();
            pumpFor(100);
        }
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_P(WindowPlacement, TheTransferDialogStaysWhileItsTransferRunsAndComesBackOnScreen)
{
    TransferProgress& progress = m_panel->m_progress;
    Seen seen = watch([&] { progress.update("Receiving sample #1 (10.0)", 10, true); }, true, "transfer");
    expectPlaced(seen, "transfer dialog");
    EXPECT_EQ(seen.warnings, std::vector<std::string>());
    EXPECT_FALSE(seen.closed) << "Escape, as the close box, leaves a running transfer's dialog shown";
    // The transfer ends; the next one shows the dialog again, on the screen.
    progress.hide();
    pumpFor(200);
    seen = watch([&] { progress.update("Receiving sample #1 (20.0)", 20, true); }, false);
    expectPlaced(seen, "transfer dialog shown again");
    EXPECT_EQ(progress.value(), 20);
    progress.hide();
}

TEST_P(WindowPlacement, TheLogWindowOpensOnScreen)
{
    const Seen seen = watch([&] { menu(ID_SHOW_LOG); }, false, "log");
    expectPlaced(seen, "log window");
    EXPECT_EQ(seen.warnings, std::vector<std::string>());
    m_frame->logWindow()->GetFrame()->Hide();
}

// Row n of a list stands wholly in its client area.
bool rowInView(wxVListBox* list, int n)
{
    if (n == wxNOT_FOUND)
        return false;
    const wxRect row = list->GetItemRect(size_t(n));
    return !row.IsEmpty() && row.GetTop() >= 0 && row.GetBottom() < list->GetClientSize().y;
}

// The "Sound:" list of the import dialog, with the dialog where the program opens it (centred
// over the main window, which is centred on the screen), opens with the SoundFont's last name
// chosen: its popup lies wholly on the screen, below the box when it fits there, else above it,
// and the highlighted row is in view; the real keyboard moves that row and it stays in view.
TEST_P(WindowPlacement, TheSoundListOfTheImportDialogLiesOnTheScreen)
{
    showPage(0);
    for (size_t count : { size_t(20000), size_t(1418) }) {
        SCOPED_TRACE(std::to_string(count) + " names");
        writeNames(count);
        driveImportDialog([&](LoadSampleDlg* d) {
            ASSERT_NO_FATAL_FAILURE(showAndLoad(d));
            SoundNameBox* box = d->m_sound_combo;
            ASSERT_EQ(box->GetCount(), count);
            const int last = int(count) - 1;
            box->SetSelection(last);
            box->Popup();
            wxWindow* popup = box->GetPopupWindow();
            wxVListBox* list = box->popupList();
            ASSERT_TRUE(popup && list);
            ASSERT_TRUE(pumpUntil([&] { return popup->IsShownOnScreen() && list->IsShownOnScreen(); }));
            pumpFor(100);
            const wxRect screen = wxDisplay(0u).GetGeometry();
            const wxRect frame = popup->GetScreenRect();
            const wxRect boxOnScreen = box->GetScreenRect();
            EXPECT_TRUE(screen.Contains(frame)) << "popup " << text(frame) << " on a screen of " << text(screen);
            EXPECT_GT(frame.height, 3 * list->GetCharHeight()) << "a popup of a few rows at least";
            if (boxOnScreen.GetBottom() + 1 + frame.height <= screen.GetBottom() + 1)
                EXPECT_EQ(frame.y, boxOnScreen.GetBottom() + 1) << "below the box " << text(boxOnScreen);
            else
                EXPECT_TRUE(frame.GetBottom() < boxOnScreen.y || frame.y > boxOnScreen.GetBottom())
                    << "the popup " << text(frame) << " covers the box " << text(boxOnScreen);
            EXPECT_EQ(list->GetSelection(), last);
            EXPECT_TRUE(rowInView(list, last)) << "the last name";
            screenshotOfScreen("import-sound-list-" + std::to_string(count));

            // The real keyboard: the highlighted row moves and stays in view.
            const struct {
                int key;
                const char* name;
            } keys[] = { { WXK_HOME, "Home" }, { WXK_PAGEDOWN, "PageDown" }, { WXK_PAGEDOWN, "PageDown" },
                { WXK_END, "End" }, { WXK_PAGEUP, "PageUp" }, { WXK_UP, "Up" } };
            wxUIActionSimulator keyboard;
            for (const auto& k : keys) {
                const int before = list->GetSelection();
                keyboard.Char(k.key);
                EXPECT_TRUE(pumpUntil([&] { return list->GetSelection() != before; }, kWindowBoundMs)) << k.name;
                pumpFor(50);
                EXPECT_TRUE(rowInView(list, list->GetSelection())) << k.name << ": row " << list->GetSelection();
            }
            EXPECT_EQ(box->GetSelection(), last) << "nothing chosen while the list only moved";
            keyboard.Char(WXK_ESCAPE);
            EXPECT_TRUE(pumpUntil([&] { return !box->IsPopupShown(); }, kWindowBoundMs));
            pumpFor(100);
            EXPECT_TRUE(d->IsShown()) << "Escape in the list closes the list only";
            EXPECT_EQ(box->GetSelection(), last);

            // A click on a row in view chooses that name.
            box->Popup();
            ASSERT_TRUE(pumpUntil([&] { return list->IsShownOnScreen(); }));
            pumpFor(100);
            const int clicked = last - 2;
            ASSERT_TRUE(rowInView(list, clicked));
            const wxRect row = list->GetItemRect(size_t(clicked));
            keyboard.MouseMove(list->ClientToScreen(wxPoint(row.x + row.width / 2, row.y + row.height / 2)));
            keyboard.MouseClick();
            EXPECT_TRUE(
                pumpUntil([&] { return !box->IsPopupShown() && box->GetSelection() == clicked; }, kWindowBoundMs));
            EXPECT_TRUE(pumpUntil([&] { return d->importer().soundFontIndex() == size_t(clicked); }, kWindowBoundMs));
        });
    }
    EXPECT_TRUE(m_boxes.empty());
}

// A strip along the bottom of the screen that the window manager keeps free of other windows, as a
// taskbar does: a dock window that reserves it. The work area shrinks once the manager took it in.
class Taskbar {
public:
    explicit Taskbar(int height)
    {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_DOCK);
        gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
        gtk_window_set_default_size(GTK_WINDOW(m_window), screen.width, height);
        gtk_window_move(GTK_WINDOW(m_window), screen.x, screen.GetBottom() + 1 - height);
        gtk_widget_realize(m_window);
        // left, right, top, bottom, then the start and end of each edge's strip.
        const long strut[12] = { 0, 0, 0, height, 0, 0, 0, 0, 0, 0, screen.x, screen.GetRight() };
        gdk_property_change(gtk_widget_get_window(m_window), gdk_atom_intern("_NET_WM_STRUT_PARTIAL", FALSE),
            gdk_atom_intern("CARDINAL", FALSE), 32, GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(strut), 12);
        gtk_widget_show(m_window);
    }
    ~Taskbar() { gtk_widget_destroy(m_window); }
    Taskbar(const Taskbar&) = delete;
    Taskbar& operator=(const Taskbar&) = delete;

private:
    GtkWidget* m_window;
};

// The "Sound:" list opens inside the work area of the screen, not over a taskbar, and not beyond
// the screen's edge when the dialog stands partly beyond it: below the box where the list fits in
// the work area, else above it, else as tall as the larger room, in whole rows, the chosen name
// in view. Cases where the screen below the box has room for the list and the work area has not,
// and where the box reaches past the screen's right edge.
TEST_P(WindowPlacement, TheSoundListOpensInsideTheWorkArea)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const int stripHeight = 40;
    Taskbar taskbar(stripHeight);
    ASSERT_TRUE(pumpUntil(
        [&] { return wxDisplay(0u).GetClientArea().GetBottom() == screen.GetBottom() - stripHeight; }, kWindowBoundMs))
        << "the window manager never reserved the strip";
    const wxRect area = wxDisplay(0u).GetClientArea();
    showPage(0);

    struct Case {
        const char* what;
        size_t names;
        // Where the box is to stand, from the popup's height when all it shows fits.
        std::function<wxPoint(const wxRect& box, int fullHeight)> boxAt;
    };
    const Case cases[] = {
        { "the work area's room below one row short", 12,
            [&](const wxRect& box, int full) {
                return wxPoint(box.x, area.GetBottom() - (full - 10) - box.height + 1);
            } },
        { "the box past the screen's right edge", 20000,
            [&](const wxRect& box, int) { return wxPoint(screen.GetRight() + 1 - box.width + 117, box.y); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeNames(c.names);
        driveImportDialog([&](LoadSampleDlg* d) {
            ASSERT_NO_FATAL_FAILURE(showAndLoad(d));
            SoundNameBox* box = d->m_sound_combo;
            ASSERT_EQ(box->GetCount(), c.names);
            const int last = int(c.names) - 1;
            box->SetSelection(last);
            wxWindow* popup = nullptr;
            wxVListBox* list = nullptr;
            auto open = [&] {
                box->Popup();
                popup = box->GetPopupWindow();
                list = box->popupList();
                ASSERT_TRUE(popup && list);
                ASSERT_TRUE(pumpUntil([&] { return popup->IsShownOnScreen() && list->IsShownOnScreen(); }));
                pumpFor(100);
            };
            auto close = [&] {
                box->Dismiss();
                ASSERT_TRUE(pumpUntil([&] { return !popup->IsShownOnScreen(); }));
            };
            // Where the dialog stands as the program opened it, the list's height when all fits.
            ASSERT_NO_FATAL_FAILURE(open());
            const int full = popup->GetSize().y;
            ASSERT_NO_FATAL_FAILURE(close());

            const wxRect before = box->GetScreenRect();
            const wxPoint wanted = c.boxAt(before, full);
            d->Move(d->GetPosition() + (wanted - before.GetPosition()));
            ASSERT_TRUE(pumpUntil([&] { return box->GetScreenRect().GetPosition() == wanted; }, kWindowBoundMs))
                << "the window manager left the box at " << text(box->GetScreenRect()) << ", not at " << wanted.x << ","
                << wanted.y;
            ASSERT_NO_FATAL_FAILURE(open());
            const wxRect at = box->GetScreenRect();
            const wxRect frame = popup->GetScreenRect();
            const int row = list->GetItemRect(size_t(last)).height; // the chosen row is in view
            ASSERT_GT(row, 0) << "the chosen name is out of view";
            screenshotOfScreen("import-sound-list-work-area-" + std::to_string(c.names));
            std::printf("%s, %zu names: box %s, list %s, work area %s, screen %s\n", c.what, c.names, text(at).c_str(),
                text(frame).c_str(), text(area).c_str(), text(screen).c_str());
            EXPECT_TRUE(area.Contains(frame)) << "list " << text(frame) << " in a work area of " << text(area);
            const int below = area.GetBottom() - at.GetBottom(), above = at.y - area.y;
            if (full <= below) {
                EXPECT_EQ(frame.y, at.GetBottom() + 1) << "below the box, where it fits";
                EXPECT_EQ(frame.height, full);
            } else if (full <= above) {
                EXPECT_EQ(frame.GetBottom(), at.y - 1) << "above the box, where it fits";
                EXPECT_EQ(frame.height, full);
            } else {
                EXPECT_TRUE(frame.y == at.GetBottom() + 1 || frame.GetBottom() == at.y - 1) << "beside the box";
                EXPECT_GT(frame.height, std::max(below, above) - row - (full - list->GetClientSize().y))
                    << "as tall as the larger room";
            }
            EXPECT_LE(frame.height, SoundNameBox::kPopupMaxHeight);
            EXPECT_EQ(list->GetClientSize().y % row, 0) << "whole rows";
            EXPECT_EQ(list->GetSelection(), last);
            EXPECT_TRUE(rowInView(list, last)) << "the chosen name";
            ASSERT_NO_FATAL_FAILURE(close());
        });
    }
    EXPECT_TRUE(m_boxes.empty());
}

// What the toolkit's accessibility layer tells of a GTK widget: its role, its name, its text and
// the names of what labels it.
struct Accessible {
    std::string role, name, text, labelledBy;
};

Accessible accessibleOf(GtkWidget* widget)
{
    Accessible out;
    AtkObject* object = widget ? gtk_widget_get_accessible(widget) : nullptr;
    if (!object)
        return out;
    out.role = atk_role_get_name(atk_object_get_role(object));
    if (const char* name = atk_object_get_name(object))
        out.name = name;
    if (ATK_IS_TEXT(object)) {
        gchar* text = atk_text_get_text(ATK_TEXT(object), 0, -1);
        out.text = text ? text : "";
        g_free(text);
    }
    AtkRelationSet* relations = atk_object_ref_relation_set(object);
    if (AtkRelation* relation
        = relations ? atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY) : nullptr) {
        GPtrArray* targets = atk_relation_get_target(relation);
        for (guint i = 0; targets && i < targets->len; ++i) {
            const char* name = atk_object_get_name(ATK_OBJECT(g_ptr_array_index(targets, i)));
            out.labelledBy += (out.labelledBy.empty() ? "" : ", ") + std::string(name ? name : "");
        }
    }
    if (relations)
        g_object_unref(relations);
    return out;
}

// The toolkit's own idea of where the keyboard is: on the "Sound:" box's field. The program's can
// name the box while the keys go elsewhere.
bool soundBoxHasKeyboard(LoadSampleDlg* d)
{
    wxTextCtrl* field = d->m_sound_combo->GetTextCtrl();
    return field && gtk_window_get_focus(GTK_WINDOW(d->GetHandle())) == field->GetHandle();
}

// The "Sound:" box of the import dialog works as the toolkit's drop-down list does, with the real
// keyboard and mouse: Tab reaches it from the field before it, a click gives it the keyboard, the
// keys on the closed box choose (the field that had the keyboard before keeps its value), Alt+Down
// and Space open it, Space in the open list chooses, and Escape closes the open list, not the
// dialog. The toolkit's accessibility layer reads it as a text holding the chosen name, labelled
// "Sound:".
TEST_P(WindowPlacement, TheSoundBoxTakesTheKeyboardAndIsReadAsTheToolkitsBox)
{
    showPage(0);
    const int count = 40;
    writeNames(count);
    driveImportDialog([&](LoadSampleDlg* d) {
        ASSERT_NO_FATAL_FAILURE(showAndLoad(d));
        SoundNameBox* box = d->m_sound_combo;
        ASSERT_EQ(box->GetCount(), unsigned(count));
        ASSERT_TRUE(box->IsEnabled());
        auto focused = [&] { return soundBoxHasKeyboard(d); };
        auto chosen = [&](int n) {
            return pumpUntil([&] { return box->GetSelection() == n && d->importer().soundFontIndex() == size_t(n); },
                kWindowBoundMs);
        };
        wxUIActionSimulator input;
        const int end = d->m_end_spin->GetValue();

        // Tab from the End point field.
        d->m_end_spin->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == d->m_end_spin; }, kWindowBoundMs));
        input.Char(WXK_TAB);
        ASSERT_TRUE(pumpUntil(focused, kWindowBoundMs)) << "Tab from End point went elsewhere";
        GtkWidget* gtkFocus = gtk_window_get_focus(GTK_WINDOW(d->GetHandle()));
        Accessible read = accessibleOf(gtkFocus);
        EXPECT_EQ(read.role, "text");
        EXPECT_EQ(read.text, "Sample 00000");
        EXPECT_EQ(read.labelledBy, "Sound:");
        std::printf("The focused box, as its accessible object reads: role \"%s\", name \"%s\", text \"%s\", labelled "
                    "by \"%s\"\n",
            read.role.c_str(), read.name.c_str(), read.text.c_str(), read.labelledBy.c_str());

        // The keys of the closed box, each from where the last left it.
        const struct {
            int key;
            const char* name;
            int then;
        } keys[] = { { WXK_DOWN, "Down", 1 }, { WXK_PAGEDOWN, "PageDown", 11 }, { WXK_END, "End", count - 1 },
            { WXK_DOWN, "Down at the last", count - 1 }, { WXK_PAGEUP, "PageUp", count - 11 }, { WXK_HOME, "Home", 0 },
            { WXK_UP, "Up at the first", 0 }, { WXK_DOWN, "Down", 1 } };
        for (const auto& k : keys) {
            input.Char(k.key);
            EXPECT_TRUE(chosen(k.then)) << k.name << ": " << box->GetSelection();
            EXPECT_TRUE(focused()) << k.name;
        }
        EXPECT_EQ(accessibleOf(gtk_window_get_focus(GTK_WINDOW(d->GetHandle()))).text, "Sample 00001");

        // Alt+Down opens it; Escape closes the list and leaves the dialog and the keyboard's place.
        input.Char(WXK_DOWN, wxMOD_ALT);
        EXPECT_TRUE(pumpUntil([&] { return box->IsPopupShown(); }, kWindowBoundMs)) << "Alt+Down";
        input.Char(WXK_ESCAPE);
        EXPECT_TRUE(pumpUntil([&] { return !box->IsPopupShown() && focused(); }, kWindowBoundMs));
        EXPECT_TRUE(d->IsShown()) << "the first Escape closes the list only";

        // Space opens it too; in the open list Down moves the highlighted row only, and Space
        // chooses that row and closes the list, as Enter does.
        input.Char(WXK_SPACE);
        EXPECT_TRUE(pumpUntil([&] { return box->IsPopupShown(); }, kWindowBoundMs)) << "Space on the closed box";
        input.Char(WXK_DOWN);
        EXPECT_TRUE(pumpUntil([&] { return box->popupList()->GetSelection() == 2; }, kWindowBoundMs));
        EXPECT_EQ(box->GetSelection(), 1) << "nothing chosen while the list only moved";
        input.Char(WXK_SPACE);
        EXPECT_TRUE(pumpUntil([&] { return !box->IsPopupShown() && focused(); }, kWindowBoundMs))
            << "Space in the open list";
        EXPECT_TRUE(chosen(2)) << box->GetSelection();

        // A click on the box, the keyboard at End point before: the list opens, Escape closes it,
        // and Down chooses the next name; End point is as it was.
        d->m_end_spin->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == d->m_end_spin; }, kWindowBoundMs));
        const wxRect field = box->GetScreenRect();
        input.MouseMove(field.GetLeft() + field.GetWidth() / 3, field.GetTop() + field.GetHeight() / 2);
        input.MouseClick();
        EXPECT_TRUE(pumpUntil([&] { return box->IsPopupShown(); }, kWindowBoundMs)) << "a click on the box";
        input.Char(WXK_ESCAPE);
        EXPECT_TRUE(pumpUntil([&] { return !box->IsPopupShown() && focused(); }, kWindowBoundMs));
        EXPECT_TRUE(d->IsShown());
        input.Char(WXK_DOWN);
        EXPECT_TRUE(chosen(3)) << box->GetSelection();
        EXPECT_EQ(d->m_end_spin->GetValue(), end);

        // A click on the box's button too.
        d->m_end_spin->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == d->m_end_spin; }, kWindowBoundMs));
        input.MouseMove(field.GetRight() - 4, field.GetTop() + field.GetHeight() / 2);
        input.MouseClick();
        EXPECT_TRUE(pumpUntil([&] { return box->IsPopupShown(); }, kWindowBoundMs)) << "a click on the box's button";
        input.Char(WXK_ESCAPE);
        EXPECT_TRUE(pumpUntil([&] { return !box->IsPopupShown() && focused(); }, kWindowBoundMs));
        screenshotOfScreen("import-sound-box-focused");

        // How many Tabs from the dialog's first control, for the record.
        wxWindow* first = nullptr;
        for (wxWindow* child : d->GetChildren())
            if (!first && child->IsEnabled() && child->AcceptsFocus())
                first = child;
        ASSERT_TRUE(first);
        first->SetFocus();
        ASSERT_TRUE(pumpUntil([&] {
            wxWindow* at = wxWindow::FindFocus();
            return at && (at == first || at->GetParent() == first);
        }));
        int presses = 0;
        while (!focused() && presses < 20) {
            wxWindow* before = wxWindow::FindFocus();
            input.Char(WXK_TAB);
            ++presses;
            pumpUntil([&] { return wxWindow::FindFocus() != before; }, kWindowBoundMs);
        }
        std::printf("Tab presses from the dialog's first control (%s) to the box: %d\n",
            wxString(first->GetClassInfo()->GetClassName()).utf8_str().data(), presses);
    });
    EXPECT_TRUE(m_boxes.empty());
}

// The close box in the window manager's title bar, at its right end.
wxPoint closeBoxOf(wxTopLevelWindow* window)
{
    const wxRect frame = frameOnScreen(window);
    const int title = window->ClientToScreen(wxPoint(0, 0)).y - frame.y;
    return wxPoint(frame.GetRight() - title / 2, frame.y + title / 2);
}

// Escape and a click on the close box while a conversion runs, with the real keyboard and mouse:
// the dialog closes once the conversion has ended, as it closes when none runs, and the slot
// stays as it was. A name chosen before the close is not converted: the box shows the name the
// dialog keeps.
TEST_P(WindowPlacement, ACloseAskedForDuringAConversionIsCarriedOutWhenItEnds)
{
    showPage(0);
    writeNames(4);
    auto slot = [&] {
        ImageLock lock(*m_memory);
        return std::make_pair(
            std::vector<uint8_t>(m_memory->m_soundparam_au8[0], m_memory->m_soundparam_au8[0] + kSoundRawBytes),
            std::string(m_memory->m_sound_name_au8[0]));
    };
    const auto before = slot();
    wxUIActionSimulator input;
    const struct {
        const char* what;
        std::function<void(LoadSampleDlg*)> ask;
    } ways[] = {
        { "Escape", [&](LoadSampleDlg*) { input.Char(WXK_ESCAPE); } },
        { "the close box",
            [&](LoadSampleDlg* d) {
                input.MouseMove(closeBoxOf(d));
                input.MouseClick();
            } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        driveImportDialog([&](LoadSampleDlg* d) {
            ASSERT_NO_FATAL_FAILURE(showAndLoad(d));
            SoundNameBox* box = d->m_sound_combo;
            ASSERT_EQ(box->GetCount(), 4u);
            box->GetTextCtrl()->SetFocus();
            ASSERT_TRUE(pumpUntil([&] { return soundBoxHasKeyboard(d); }, kWindowBoundMs));
            CloseWatch asked(d);
            HeldConversion held(
                d,
                [&] {
                    EXPECT_FALSE(d->m_cancel_button->IsEnabled()) << "no conversion runs";
                    // A name chosen meanwhile waits for the conversion's end; the close drops it.
                    input.Char(WXK_DOWN);
                    EXPECT_TRUE(pumpUntil([&] { return box->GetSelection() == 2; }, kWindowBoundMs));
                    way.ask(d);
                    EXPECT_TRUE(pumpUntil([&] { return asked.count() > 0; }, kWindowBoundMs))
                        << "no close request came";
                    EXPECT_TRUE(d->IsShown()) << "closed inside the conversion";
                },
                3 * kWindowBoundMs);
            // Down on the box chooses the next name, which is converted.
            input.Char(WXK_DOWN);
            ASSERT_TRUE(
                pumpUntil([&] { return held.conversions() > 0 && d->m_cancel_button->IsEnabled(); }, kWindowBoundMs));
            EXPECT_FALSE(d->IsShown()) << "the dialog stayed open after the conversion";
            EXPECT_EQ(held.conversions(), 1) << "the name chosen meanwhile was converted";
            EXPECT_EQ(d->importer().soundFontIndex(), 1u);
            EXPECT_EQ(box->GetSelection(), 1) << "the box shows another name than the importer holds";
        });
        EXPECT_EQ(slot(), before) << "something was imported";
    }
    EXPECT_TRUE(m_boxes.empty());
}

// A point of the screen on item n of a radio box: the middle of the points that lie on it.
wxPoint itemOf(wxRadioBox* box, int n)
{
    const wxRect r = box->GetScreenRect();
    long x = 0, y = 0, count = 0;
    for (int dy = 0; dy < r.height; dy += 2)
        for (int dx = 0; dx < r.width; dx += 2)
            if (box->GetItemFromPoint(wxPoint(r.x + dx, r.y + dy)) == n) {
                x += r.x + dx;
                y += r.y + dy;
                ++count;
            }
    return count ? wxPoint(int(x / count), int(y / count)) : wxDefaultPosition;
}

// The keyboard during a conversion, with the real keyboard and mouse: a click on a rate gives the
// rate buttons the keyboard, and their conversion gives it back to them. The next conversion starts
// with the keyboard there; meanwhile a click on the "Sound:" box and Escape, which closes its list,
// leave it on the box, where it stays after the conversion: Down then chooses the next name, not
// the next rate.
TEST_P(WindowPlacement, TheKeyboardStaysWhereTheUserPutItDuringAConversion)
{
    showPage(0);
    writeNames(4);
    driveImportDialog([&](LoadSampleDlg* d) {
        ASSERT_NO_FATAL_FAILURE(showAndLoad(d));
        SoundNameBox* box = d->m_sound_combo;
        wxRadioBox* rates = d->m_sample_rate_box;
        ASSERT_EQ(box->GetCount(), 4u);
        auto ratesHaveKeyboard = [&] {
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(d->GetHandle()));
            return focus && gtk_widget_is_ancestor(focus, GTK_WIDGET(rates->GetHandle()));
        };
        wxUIActionSimulator input;
        const wxPoint rate = itemOf(rates, 1);
        ASSERT_NE(rate, wxDefaultPosition);
        input.MouseMove(rate);
        input.MouseClick();
        ASSERT_TRUE(pumpUntil(
            [&] { return d->importer().targetRate() == 31250 && d->m_cancel_button->IsEnabled(); }, kWindowBoundMs));
        EXPECT_TRUE(pumpUntil(ratesHaveKeyboard, kWindowBoundMs)) << "the rate's conversion kept the keyboard";

        const wxRect field = box->GetScreenRect();
        const wxPoint onBox(field.GetLeft() + field.GetWidth() / 3, field.GetTop() + field.GetHeight() / 2);
        HeldConversion held(
            d,
            [&] {
                EXPECT_FALSE(d->m_cancel_button->IsEnabled()) << "no conversion runs";
                input.MouseMove(onBox);
                input.MouseClick();
                EXPECT_TRUE(pumpUntil([&] { return box->IsPopupShown(); }, kWindowBoundMs)) << "a click on the box";
                input.Char(WXK_ESCAPE);
                EXPECT_TRUE(pumpUntil([&] { return !box->IsPopupShown() && soundBoxHasKeyboard(d); }, kWindowBoundMs))
                    << "Escape left the keyboard elsewhere";
            },
            3 * kWindowBoundMs);
        // The wheel on the box chooses the next name, which is converted; the keyboard stays on the rates.
        input.MouseMove(onBox);
        ASSERT_TRUE(turnWheel(-1)) << "no XTest";
        ASSERT_TRUE(pumpUntil(
            [&] {
                return held.conversions() > 0 && d->importer().soundFontIndex() == 1 && d->m_cancel_button->IsEnabled();
            },
            kWindowBoundMs));
        EXPECT_TRUE(soundBoxHasKeyboard(d)) << "the keyboard went back to the rates";
        input.Char(WXK_DOWN);
        EXPECT_TRUE(
            pumpUntil([&] { return box->GetSelection() == 2 && d->importer().soundFontIndex() == 2; }, kWindowBoundMs))
            << "Down chose no name";
        EXPECT_EQ(rates->GetSelection(), 1) << "Down chose another rate";
        EXPECT_EQ(d->importer().targetRate(), 31250u);
    });
    EXPECT_TRUE(m_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(FontSizes, WindowPlacement, ::testing::Values(8, 12));

} // namespace

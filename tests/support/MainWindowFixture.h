#pragma once
// The real main window for GUI tests. Each test gets a folder of its own with its own configuration
// file, boxes and file choices answered by script instead of by a user, the main window opened and
// closed, on request the instrument simulator behind a pseudo-terminal that the program opens as
// its burst interface, and helpers that work controls as the toolkit does when a user works them.

#include "support/GuiTestUtil.h"
#include "support/PtySimulator.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class InstrumentMemory;
class MyFrame;
class MyPanel;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxDialog;
class wxOwnerDrawnComboBox;
class SoundNameBox;
class wxRadioBox;
class wxSlider;
class wxSpinCtrl;
class wxToggleButton;

using Bytes = std::vector<uint8_t>;

// The whole file, or nothing when it cannot be read.
Bytes readFile(const std::string& path);
// Writes `bytes` as the whole file; a failure fails the test.
void writeFile(const std::string& path, const Bytes& bytes);

// Events as the toolkit sends them when a user works a control, after the control took its value.
void clickButton(wxButton* button);
void clickToggle(wxToggleButton* button); // flips it
void tick(wxCheckBox* box, bool on);
void scrollSlider(wxSlider* slider, int value, wxEventType type = wxEVT_SCROLL_THUMBTRACK);
void choose(wxChoice* choice, int index);
void choose(wxComboBox* combo, int index);
void choose(wxOwnerDrawnComboBox* combo, int index);
void choose(SoundNameBox* box, int index);
void choose(wxRadioBox* box, int index);
void spin(wxSpinCtrl* control, int value);
// A command event of `type` from `control`, carrying `value`.
void fireCommand(wxWindow* control, wxEventType type, int value = 0);
// A menu command as it arrives after the user chose it from a menu that opened over `window`.
void chooseMenuItem(wxWindow* window, int id);
// Types into a text field or spin control with the real keyboard, as a user does: focus, select
// all, `text` (lower-case letters, digits, blanks, '-', '.'), then `finish` (Tab or Enter).
void typeInto(wxWindow* field, const std::string& text, int finish);

// Where `page` would have to scroll to show all it holds: a virtual size, or a minimum size of
// its sizer, beyond its client area. Empty when everything fits.
std::string scrollNeeded(wxWindow* page);

// How the program reaches the instrument: the burst interface at a clock divider, with or without
// the receive handshake, "Online" on or off.
struct BurstLink {
    uint8_t divider = 4;
    bool rxHandshake = true;
    bool online = false;
};

class MainWindowTest : public ::testing::Test {
protected:
    // A configuration file for that link, every other setting at its default.
    static Bytes burstConfig(const BurstLink& link);

    void SetUp() override;
    void TearDown() override;

    // Opens the main window at the program's size, centred on the screen (or at m_frame_at).
    void openFrame();
    void closeFrame();
    // Waits until the main window opened last has drawn its panel (and so laid it out) once.
    bool waitForFirstPaint();
    // Runs at the end of openFrame, for a fixture's own pointers into the window.
    virtual void frameOpened() { }
    // The instrument simulator on a pseudo-terminal, and the program set up to reach it there.
    void openFrameOnSimulator(const BurstLink& link = BurstLink());

    // A command of the frame's menus; a checkable item is set to `checked` first.
    void menu(int id);
    void checkMenu(int id, bool checked);
    // Waits until the main window has carried out every request a transfer step queued for it.
    void waitForQueuedRequests();
    // Waits until every send has ended, the remembered ones included (and `alsoDone` holds).
    void waitForSends(const std::function<bool()>& alsoDone = nullptr, int timeoutMs = 120000);
    // Runs `f` in its turn among the requests that transfer steps queue for the main window, and
    // waits until it has run. The window carries out none of the others while f runs, however
    // long it takes (the queue's drain does not nest): a transfer's progress and its end wait,
    // so f sees the window as the requests before it left it, whatever the worker does
    // meanwhile. False when f did not run.
    bool whileQueueHeld(const std::function<void()>& f);
    // The same from any thread, without waiting: f runs in the turn it takes now. A driver of the
    // instrument simulator calls it when the instrument reaches a step, to have f see the window
    // as the requests the program queued before that step left it. False when the window takes
    // no more requests.
    bool holdQueueAt(std::function<void()> f);

    // Fails the test for each control of `window` that is clipped, squeezed or hidden.
    void expectAllVisible(wxWindow* window, const std::string& what = std::string());
    // Fails the test when `page` would have to scroll to show all it holds.
    void expectNoScrolling(wxWindow* page, const std::string& what);
    // Keeps what `window` shows as artifacts/<name>.png, once pending drawing is done.
    void screenshot(wxWindow* window, const std::string& name);
    // artifacts/<name> in the build folder, the folder made when missing.
    static std::string artifactPath(const std::string& name);

    std::string m_folder, m_config; // the test's own folder, removed after it, and its configuration file
    std::vector<std::string> m_boxes; // "caption: text" of every message box
    std::vector<std::string> m_questions; // "caption: text" of every yes/no question ...
    bool m_answer = true; // ... and the answer each gets
    std::vector<std::string> m_file_dialogs; // "message | wildcard" of every file dialog ...
    wxString m_open, m_save; // ... and the paths the open and save dialogs return
    std::vector<std::string> m_dialog_titles; // every dialog of the program shown modally ...
    std::function<void(wxDialog*)> m_drive_dialog; // ... driven by this instead of a modal loop when set
    wxPoint m_frame_at = wxDefaultPosition;
    // openFrame builds every page and dialog that the program builds only when first shown.
    bool m_build_all_windows = true;

    bool m_painted = false; // the panel of the main window opened last has been drawn
    MyFrame* m_frame = nullptr;
    MyPanel* m_panel = nullptr;
    InstrumentMemory* m_memory = nullptr;
    InstrumentSimulator m_sim;
    std::unique_ptr<PtySimulator> m_pty;
};

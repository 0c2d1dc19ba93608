/*
 * Helpers and a gtest fixture for driving the program's main window. The free functions read and
 * write files and imitate the user: each sets a control's value, then dispatches the matching wx
 * event straight to the control's handler chain. MainWindowTest::SetUp gives each test its own
 * temporary folder and config path through the environment. It also replaces the message box,
 * question, file chooser and modal dialog hooks with recorders that return the fixture's preset
 * answers. openFrame builds the window; openFrameOnSimulator first sets up a PtySimulator and
 * writes a burst config. The wait helpers pump the event loop until the program's sends and queued
 * requests have finished.
 */
#include "support/MainWindowFixture.h"

#include "app/ConfigFile.h"
#include "app/GuiSupport.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/AtomicFile.h"
#include "instrument/MidiInterface.h"
#include "samples/SoundNameList.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/odcombo.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

// A missing or unreadable file gives an empty result, just as an empty file does.
Bytes readFile(const std::string& path)
{
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open ends this helper with a fatal failure before anything is written.
    ASSERT_NE(f, nullptr) << path;
    // Writing nothing is skipped, so an empty file is expected to give 0 written, matching size 0.
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    EXPECT_EQ(std::fclose(f), 0) << path;
    EXPECT_EQ(written, bytes.size()) << path;
}

namespace {
// The event is processed synchronously, so the handler has finished by the time this returns.
template <class Event> void sendTo(wxWindow* control, Event& event)
{
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}
} // namespace

void fireCommand(wxWindow* control, wxEventType type, int value)
{
    wxCommandEvent event(type, control->GetId());
    event.SetInt(value);
    sendTo(control, event);
}

void clickButton(wxButton* button) { fireCommand(button, wxEVT_BUTTON); }

void clickToggle(wxToggleButton* button)
{
    button->SetValue(!button->GetValue()); // as the toolkit toggles it before the handler runs
    fireCommand(button, wxEVT_TOGGLEBUTTON, button->GetValue());
}

// Setting the value programmatically raises no checkbox event by itself, so the handler is fired
// explicitly with the new state.
void tick(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    fireCommand(box, wxEVT_CHECKBOX, on);
}

void scrollSlider(wxSlider* slider, int value, wxEventType type)
{
    slider->SetValue(value);
    // The event's orientation follows the slider's own style flag, as it would for a real scroll.
    wxScrollEvent event(type, slider->GetId(), value, slider->HasFlag(wxSL_VERTICAL) ? wxVERTICAL : wxHORIZONTAL);
    sendTo(slider, event);
}

namespace {
template <class Control> void select(Control* control, int index, wxEventType type)
{
    control->SetSelection(index);
    fireCommand(control, type, index);
}
} // namespace

void choose(wxChoice* choice, int index) { select(choice, index, wxEVT_CHOICE); }
void choose(wxComboBox* combo, int index) { select(combo, index, wxEVT_COMBOBOX); }
void choose(wxOwnerDrawnComboBox* combo, int index) { select(combo, index, wxEVT_COMBOBOX); }
void choose(SoundNameBox* box, int index) { select(box, index, wxEVT_COMBOBOX); }
void choose(wxRadioBox* box, int index) { select(box, index, wxEVT_RADIOBOX); }

void spin(wxSpinCtrl* control, int value)
{
    control->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, control->GetId());
    event.SetPosition(value);
    sendTo(control, event);
}

void chooseMenuItem(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    sendTo(window, event);
}

// Ctrl+A selects any existing text so the typed text replaces it. The short pumps give the toolkit
// time to deliver each key. The `finish` key is sent last to end the entry.
void typeInto(wxWindow* field, const std::string& text, int finish)
{
    field->SetFocus();
    pumpUntil([&] { return wxWindow::FindFocus() == field; });
    wxUIActionSimulator keys;
    keys.Char('a', wxMOD_CONTROL);
    pumpFor(20);
    for (char c : text) {
        keys.Char(c == ' ' ? int(WXK_SPACE) : int(c));
        pumpFor(10);
    }
    keys.Char(finish);
    pumpFor(100);
}

// Returns an empty string when the page fits its client area; otherwise a description of each
// overflow. Example: virtual size 800x600 in a 800x500 client gives "virtual size 800x600 beyond
// the client area 800x500".
std::string scrollNeeded(wxWindow* page)
{
    auto text = [](const wxSize& s) { return std::to_string(s.GetWidth()) + "x" + std::to_string(s.GetHeight()); };
    const wxSize client = page->GetClientSize();
    std::string out;
    const wxSize virt = page->GetVirtualSize();
    if (virt.GetWidth() > client.GetWidth() || virt.GetHeight() > client.GetHeight())
        out += "virtual size " + text(virt) + " beyond the client area " + text(client);
    if (wxSizer* sizer = page->GetSizer()) {
        const wxSize least = sizer->GetMinSize();
        if (least.GetWidth() > client.GetWidth() || least.GetHeight() > client.GetHeight())
            out += (out.empty() ? "" : "; ") + std::string("sizer's minimum ") + text(least)
                + " beyond the client area " + text(client);
    }
    return out;
}

// Starts from kConfigDataBytes zeros and sets the leading bytes, including the link's divider at
// index 6. The online and receive-handshake flags are stored as 0 or 1 at their fixed offsets, and
// the block is encoded as the config file holds it.
Bytes MainWindowTest::burstConfig(const BurstLink& link)
{
    Bytes data(kConfigDataBytes, 0);
    const uint8_t head[7] = { 8, 0, 0, 1, 0, 1, link.divider }; // font size 8, the burst interface
    std::copy(head, head + 7, data.begin());
    data[3046] = link.online ? 1 : 0;
    data[3048] = 1; // intelligent loop points, as by default
    data[3049] = link.rxHandshake ? 1 : 0;
    return encodeConfigBytes(data);
}

void MainWindowTest::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_'); // parameterized tests
    // A fresh folder of its own: tests of other work trees may run beside this one.
    std::string folder = ::testing::TempDir() + "/vestrik_" + name + "_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed; it
    // returns null on failure.
    ASSERT_NE(mkdtemp(folder.data()), nullptr) << folder;
    m_folder = folder;
    m_config = m_folder + "/Vestrik2012.cfg";
    // The program finds its config through this variable, so every test reads and writes only
    // inside its own folder.
    setenv("VESTRIK_CONFIG_PATH", m_config.c_str(), 1);

    guiHooks().showMessage = [this](wxWindow*, const wxString& caption, const wxString& text) {
        m_boxes.push_back((caption + ": " + text).ToStdString());
    };
    guiHooks().askYesNo = [this](wxWindow*, const wxString& caption, const wxString& text) {
        m_questions.push_back((caption + ": " + text).ToStdString());
        return m_answer;
    };
    guiHooks().chooseOpenPath = [this](wxWindow*, const wxString& message, const wxString& wildcard) {
        m_file_dialogs.push_back((message + " | " + wildcard).ToStdString());
        return m_open;
    };
    guiHooks().chooseSavePath = [this](wxWindow*, const wxString& message, const wxString& wildcard) {
        m_file_dialogs.push_back((message + " | " + wildcard).ToStdString());
        return m_save;
    };
    // The previous hook is captured by value, so dialogs a test does not drive still run as
    // before. When m_drive_dialog is set, the test acts on the dialog instead and its return code
    // is reported.
    guiHooks().showModal = [this, modal = guiHooks().showModal](wxDialog* dialog) {
        m_dialog_titles.push_back(dialog->GetTitle().ToStdString());
        if (!m_drive_dialog)
            return modal(dialog);
        m_drive_dialog(dialog);
        return dialog->GetReturnCode();
    };
    // A loaded machine must not make the simulator run ahead of the program.
    m_sim.packetTimeoutMs = 300;
    m_sim.headerAckTimeoutMs = 5000;
}

void MainWindowTest::TearDown()
{
    // The frame is closed before the pty stops, so the program no longer uses the device. The
    // hooks, failure injection and environment are then restored for the next test.
    closeFrame();
    if (m_pty)
        m_pty->stop();
    resetGuiHooks();
    setAtomicWriteFailureForTest(-1);
    unsetenv("VESTRIK_CONFIG_PATH");
    unsetenv("VESTRIK_SERIAL_DEVICE");
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
}

void MainWindowTest::openFrame()
{
    m_frame = new MyFrame(kProgramTitle, wxSize(1015, 705), "frame");
    // Tests reach every page and dialog directly; a test of building them later says so.
    if (m_build_all_windows)
        m_frame->ensureAllWindows();
    if (m_frame_at == wxDefaultPosition)
        m_frame->Centre(wxBOTH);
    else
        m_frame->Move(m_frame_at);
    m_painted = false;
    // Skip lets normal painting go on; the flag only records that a first paint happened, for
    // waitForFirstPaint.
    m_frame->m_panel->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        event.Skip();
        m_painted = true;
    });
    m_frame->Show(true);
    m_panel = m_frame->m_panel;
    m_memory = m_panel->m_memory_p;
    ASSERT_TRUE(pumpUntil([&] { return m_frame->IsShownOnScreen(); })) << "the main window did not show";
    frameOpened();
}

bool MainWindowTest::waitForFirstPaint()
{
    return pumpUntil([&] { return m_painted; }, 60000);
}

void MainWindowTest::closeFrame()
{
    if (!m_frame)
        return;
    // The pointers are cleared at once because the window is being destroyed; the short pump lets
    // the pending close and destroy events run.
    m_frame->Close(true);
    m_frame = nullptr;
    m_panel = nullptr;
    m_memory = nullptr;
    pumpFor(20);
}

void MainWindowTest::openFrameOnSimulator(const BurstLink& link)
{
    m_pty = std::make_unique<PtySimulator>(m_sim);
    ASSERT_TRUE(m_pty->ok());
    setenv("VESTRIK_SERIAL_DEVICE", m_pty->devicePath().c_str(), 1);
    // The device path and config are in place before the frame is built, so it starts with the
    // burst link described by `link`.
    writeFile(m_config, burstConfig(link));
    ASSERT_NO_FATAL_FAILURE(openFrame());
}

void MainWindowTest::menu(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
}

// The check state is set first and also carried in the event's int, as a user's click on a
// checkable item would deliver it.
void MainWindowTest::checkMenu(int id, bool checked)
{
    m_frame->checkMenu(id, checked);
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetInt(checked ? 1 : 0);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
}

void MainWindowTest::waitForQueuedRequests()
{
    ASSERT_TRUE(pumpUntil([&] { return m_frame->m_queue.size() == 0; })) << "queued requests were never carried out";
}

// The wait has three steps. First until no send is busy and `alsoDone` holds, then until the queue
// is empty, since the last send may have queued more. On the pty, it then waits until the
// simulator has taken in every byte written, because a send ends when its bytes are written, not
// when they arrive.
void MainWindowTest::waitForSends(const std::function<bool()>& alsoDone, int timeoutMs)
{
    auto done = [&] { return m_panel->m_busy_u8.load() == 0 && (!alsoDone || alsoDone()); };
    ASSERT_TRUE(pumpUntil(done, timeoutMs)) << "the sends did not end within " << timeoutMs << " ms";
    ASSERT_NO_FATAL_FAILURE(waitForQueuedRequests()); // whatever the end of the last one queued
    ASSERT_EQ(m_panel->m_busy_u8.load(), 0);
    // A send ends when its bytes are written; the instrument takes them in at the line's pace.
    if (m_pty) {
        const uint64_t written = m_panel->m_midi_p->serialBytesWritten();
        ASSERT_TRUE(pumpUntil([&] { return m_pty->hasTakenIn(written); }))
            << "the instrument never took in the " << written << " bytes written to it";
    }
    if (alsoDone) {
        EXPECT_TRUE(alsoDone());
    }
}

bool MainWindowTest::whileQueueHeld(const std::function<void()>& f)
{
    // A shared flag keeps the posted function valid even if the queue runs it after this wait has
    // timed out and returned.
    auto ran = std::make_shared<bool>(false);
    if (!holdQueueAt([f, ran] {
            f();
            *ran = true;
        }))
        return false;
    // Returns false when the queue refused the function or it did not run before pumpUntil's
    // time-out.
    return pumpUntil([&] { return *ran; });
}

bool MainWindowTest::holdQueueAt(std::function<void()> f) { return m_frame->m_queue.post(std::move(f)); }

void MainWindowTest::expectAllVisible(wxWindow* window, const std::string& what)
{
    for (const std::string& s : controlsOutsideClientArea(window))
        ADD_FAILURE() << what << (what.empty() ? "" : ": ") << "clipped or squeezed: " << s;
}

void MainWindowTest::expectNoScrolling(wxWindow* page, const std::string& what)
{
    EXPECT_EQ(scrollNeeded(page), "") << what << " needs to scroll";
}

void MainWindowTest::screenshot(wxWindow* window, const std::string& name)
{
    pumpFor(300);
    EXPECT_TRUE(saveScreenshot(window, name)) << name;
}

std::string MainWindowTest::artifactPath(const std::string& name)
{
    const std::string folder = std::string(VESTRIK_TEST_BINARY_DIR) + "/../artifacts";
    // mkdir's result is ignored, so an artifacts folder that already exists is fine.
    mkdir(folder.c_str(), 0777);
    return folder + "/" + name;
}

#pragma once
// The windows' side of the shell's seams: message-box and file-choice hooks that tests replace,
// name text conversion, the production log sink and transfer request sink, the "Transfer"
// progress dialog, and the rules every window of the program follows.
//
// Threads: GUI thread, except GuiLogSink::write and GuiTransferUi::post (any thread).

#include "app/GuiQueue.h"
#include "app/Log.h"
#include "instrument/TransferUi.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxWindow;
class wxDialog;
class wxTopLevelWindow;
class wxStaticText;
class wxGauge;
class wxWindowDisabler;

// Modal boxes and file dialogs. Defaults show the toolkit's; tests install scripted ones.
struct GuiHooks {
    std::function<void(wxWindow* parent, const wxString& caption, const wxString& text)> showMessage;
    std::function<bool(wxWindow* parent, const wxString& caption, const wxString& text)> askYesNo;
    // "" when cancelled.
    std::function<wxString(wxWindow* parent, const wxString& message, const wxString& wildcard)> chooseOpenPath;
    std::function<wxString(wxWindow* parent, const wxString& message, const wxString& wildcard)> chooseSavePath;
    // Runs a dialog of the program's own modally (import, copy, scaled values, wave generator) and
    // returns its end code. Tests replace it to drive the dialog and end it without a modal loop.
    std::function<int(wxDialog* dialog)> showModal;
};
GuiHooks& guiHooks();
// Puts the toolkit's dialogs back.
void resetGuiHooks();

// The last net under every event handler: called from the application's OnExceptionInMainLoop
// while an exception that no operation caught is being handled. Logs it and shows a box that says
// why the last operation failed, so that the program goes on and the unsaved image can still be
// saved. Returns true (go on with the event loop).
bool reportUncaughtException();

// Gives a window laid out by its sizer `size`, or more where its sizer needs more: the theme's
// controls and fonts can be larger than the pixel figures the window was drawn up with, and a
// clipped or hidden control is worse than a larger window. The grown size is also the window's
// minimum. Call it once, after the sizer is set; ProgramWindowRules measures again each time the
// window is shown, so texts set later count too.
void sizeAtLeast(wxTopLevelWindow* window, const wxSize& size);

// The rules every window of the program follows, whoever built it and whenever it is shown. The
// main window installs them for its lifetime; they see every event first.
// - Each time a top-level window is shown it is given at least what its sizer needs and placed
//   with placeTopLevel (app/WindowRules.h): centred over the main window while that is shown,
//   otherwise on the display, fitted to the display's client area, frame and decorations
//   included, so its title bar and close box can always be reached.
// - Escape in a dialog does what its close box does: its Cancel where it has one, else it closes.
// - A spin control's text that is not a number leaves its value as it was and shows it again
//   (keepNumberOnBadText, widgets/Look.h).
// GUI thread only.
class ProgramWindowRules : public wxEventFilter {
public:
    explicit ProgramWindowRules(wxTopLevelWindow* mainWindow);
    ~ProgramWindowRules() override;
    ProgramWindowRules(const ProgramWindowRules&) = delete;
    ProgramWindowRules& operator=(const ProgramWindowRules&) = delete;

    int FilterEvent(wxEvent& event) override;
    // True while a window just shown is still being framed and placed.
    bool placing() const { return !m_framing.empty(); }

private:
    // Sizes and places a window that is being shown.
    void place(wxTopLevelWindow* window);
    // Where the rule puts a window whose frame has `frame` size.
    wxRect wantedFrame(const wxSize& frame, const wxTopLevelWindow* window) const;
    // Looks at the windows just shown, as the window manager has framed them so far, and asks it
    // again for the frame the rule wants where the frame it drew differs.
    void checkFrames();

    wxTopLevelWindow* m_main;
    // The size each top-level window was last given while hidden, or had when hidden.
    std::map<const wxObject*, wxSize> m_sizes;
    // Windows just shown, until the window manager has framed them where they belong.
    struct Framing {
        wxRect target; // the frame asked of the window manager last
        wxSize size; // the size the window was given when shown
        wxRect last; // the frame seen at the last look
        unsigned long answers = 0; // the window manager's reports on the window so far
        // The reports and the frame when a correction was last asked for.
        unsigned long answersAsked = 0;
        wxRect frameAsked;
        int requests = 0; // corrections asked for since the window was shown
        // Reset whenever the window manager does something with the window: until then a
        // manager that does nothing more is waited for.
        std::chrono::steady_clock::time_point quietSince;
    };
    std::map<wxTopLevelWindow*, Framing> m_framing;
    wxTimer m_frame_timer;
};

// Names are byte strings, shown as Latin-1 text: byte n is character U+00n, so a name goes to the
// screen and back unchanged, whatever its bytes. A character above U+00FF comes back as '?'.
wxString nameToScreen(const std::string& name);
std::string screenToName(const wxString& text);
// Log lines are UTF-8 when they are valid UTF-8, else taken as Latin-1.
wxString logLineToScreen(const std::string& line);

// Lines of the GUI thread go to the log window at once; other threads' lines go through the
// queue, so they stay in order with the worker's window requests.
class GuiLogSink : public LogSink {
public:
    explicit GuiLogSink(GuiQueue* queue)
        : m_queue(queue)
    {
    }
    void write(const std::string& line) override;

private:
    GuiQueue* m_queue;
};

// The log target until the log window is first shown: keeps every line with its time, and hands
// them over, in order, when the window is built. Passes nothing on (that would raise message boxes).
class KeptLog : public wxLog {
public:
    struct Line {
        wxLogLevel level;
        wxString text;
        wxLogRecordInfo info;
    };
    // The lines so far, oldest first; none are kept after this.
    std::vector<Line> takeLines() { return std::move(m_lines); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override
    {
        m_lines.push_back({ level, text, info });
    }

private:
    std::vector<Line> m_lines;
};

// A transfer step's requests become queued calls of `handler` on the GUI thread.
class GuiTransferUi : public TransferUi {
public:
    GuiTransferUi(GuiQueue* queue, std::function<void(const UiRequest&)> handler)
        : m_queue(queue)
        , m_handler(std::move(handler))
    {
    }
    void post(const UiRequest& request) override;

private:
    GuiQueue* m_queue;
    std::function<void(const UiRequest&)> m_handler;
};

// The "Transfer" dialog: 400 px wide, no parent, a text and a gauge 0..100. While it is up every
// other window is disabled. It is created at the first request that shows it and destroyed when
// hidden or when its value reaches 100. Closed with its close box (or Escape) it only hides, and
// the next request that shows it brings it back.
class TransferProgress {
public:
    TransferProgress();
    ~TransferProgress();
    void update(const std::string& text, int value, bool show);
    void hide();
    bool shown() const { return m_dialog != nullptr; }
    wxString text() const;
    int value() const;

private:
    wxDialog* m_dialog = nullptr;
    wxStaticText* m_text = nullptr;
    wxGauge* m_gauge = nullptr;
    std::unique_ptr<wxWindowDisabler> m_disabler;
};

#pragma once
// The windows' side of the shell's seams: message-box and file-choice hooks that tests replace,
// name text conversion, the production log sink and transfer request sink, and the "Transfer"
// progress dialog.
//
// Threads: GUI thread, except GuiLogSink::write and GuiTransferUi::post (any thread).

#include "app/GuiQueue.h"
#include "app/Log.h"
#include "instrument/TransferUi.h"

#include <wx/log.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxWindow;
class wxDialog;
class wxSize;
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

// Gives a window laid out by its sizer the size the design names, or more where its sizer needs
// more: the toolkit's controls and fonts can be larger than the design's pixel figures, and a
// clipped or hidden control is worse than a larger window. The grown size is also the window's
// minimum. Call it once, after the sizer is set; it measures again each time the window is shown,
// so texts set later count too.
void sizeAtLeast(wxTopLevelWindow* window, const wxSize& size);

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

// The "Transfer" dialog: 400 px wide, no parent, a text and a gauge 0..100. While shown every
// other window is disabled. It is created at the first request that shows it and destroyed when
// hidden or when its value reaches 100.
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

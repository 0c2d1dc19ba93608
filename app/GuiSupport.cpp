#include "app/GuiSupport.h"

#include "app/WindowRules.h"
#include "widgets/Look.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/strconv.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>

namespace {

GuiHooks defaultHooks()
{
    GuiHooks hooks;
    hooks.showMessage = [](wxWindow* parent, const wxString& caption, const wxString& text) {
        wxMessageBox(text, caption, wxOK | wxCENTRE, parent);
    };
    hooks.askYesNo = [](wxWindow* parent, const wxString& caption, const wxString& text) {
        return wxMessageBox(text, caption, wxYES_NO | wxCENTRE, parent) == wxYES;
    };
    hooks.chooseOpenPath = [](wxWindow* parent, const wxString& message, const wxString& wildcard) {
        wxFileDialog dialog(parent, message, "", "", wildcard, wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    };
    hooks.chooseSavePath = [](wxWindow* parent, const wxString& message, const wxString& wildcard) {
        wxFileDialog dialog(parent, message, "", "", wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition,
            wxDefaultSize, "filedlg");
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    };
    hooks.showModal = [](wxDialog* dialog) { return dialog->ShowModal(); };
    return hooks;
}

} // namespace

GuiHooks& guiHooks()
{
    static GuiHooks hooks = defaultHooks();
    return hooks;
}

void resetGuiHooks() { guiHooks() = defaultHooks(); }

bool reportUncaughtException()
{
    std::string what = "an unknown error";
    try {
        throw;
    } catch (const std::bad_alloc&) {
        what = "not enough memory";
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    logMessage("The last operation could not be completed: %s", what.c_str());
    guiHooks().showMessage(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "Error",
        "The last operation could not be completed: " + wxString::FromUTF8(what) + ".");
    return true;
}

wxString nameToScreen(const std::string& name)
{
    // Latin-1: every byte is the character of the same number, so every name survives.
    wxString out;
    out.reserve(name.size());
    for (unsigned char c : name)
        out += wxUniChar(unsigned(c));
    return out;
}

std::string screenToName(const wxString& text)
{
    // A character outside Latin-1 (typed or pasted) becomes '?', never an empty name.
    std::string out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        out += c.GetValue() <= 0xFF ? static_cast<char>(c.GetValue()) : '?';
    return out;
}

wxString logLineToScreen(const std::string& line)
{
    const wxString utf8 = wxString::FromUTF8(line.data(), line.size());
    return (utf8.empty() && !line.empty()) ? nameToScreen(line) : utf8;
}

void sizeAtLeast(wxTopLevelWindow* window, const wxSize& size)
{
    wxSize target = size;
    if (wxSizer* sizer = window->GetSizer()) {
        const wxSize needed = sizer->ComputeFittingWindowSize(window);
        window->SetMinSize(needed);
        target.IncTo(needed); // a -1 in `size` takes what the sizer needs
    }
    window->SetSize(target);
    window->Layout();
}

namespace {

ScreenRect screenRect(const wxRect& r) { return { r.x, r.y, r.width, r.height }; }

// Pixels the toolkit's guess of a window's decorations may be off by.
constexpr int kFrameSlack = 8;
// Corrections of one showing, in case a window manager insists on its own idea.
constexpr int kMaxRequests = 10;
// A window manager that neither moves a window nor reports on it for that long has done with it.
constexpr std::chrono::seconds kQuietLimit(30);

// On its first showing under a window manager GTK gives a window a client area of a pixel or two
// (and the toolkit may even shrink it to its content's least size) until the manager has framed it.
bool holdsPlaceholderSize(const wxTopLevelWindow* window)
{
    const wxSize client = window->GetClientSize();
    return client.GetWidth() < 8 || client.GetHeight() < 8;
}

// The file and message dialogs are the toolkit's own: it places them over their parent and gives
// them its own keys.
bool toolkitDialog(const wxWindow* window)
{
    // C++ casts: the toolkit gives these base classes no class information of their own.
    return dynamic_cast<const wxFileDialogBase*>(window) || dynamic_cast<const wxMessageDialogBase*>(window);
}

} // namespace

ProgramWindowRules::ProgramWindowRules(wxTopLevelWindow* mainWindow)
    : m_main(mainWindow)
{
    m_frame_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { checkFrames(); });
    wxEvtHandler::AddFilter(this);
}

ProgramWindowRules::~ProgramWindowRules() { wxEvtHandler::RemoveFilter(this); }

int ProgramWindowRules::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_DESTROY) {
        // By now the window may no longer know that it is a top-level one.
        m_sizes.erase(event.GetEventObject());
        for (auto it = m_framing.begin(); it != m_framing.end(); ++it)
            if (it->first == event.GetEventObject()) {
                m_framing.erase(it);
                break;
            }
        return Event_Skip;
    }
    if (type == wxEVT_SHOW || type == wxEVT_SIZE) {
        auto* window = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow);
        if (!window || toolkitDialog(window))
            return Event_Skip;
        if (type == wxEVT_SIZE) {
            // Sized while hidden: the size to open at.
            if (!window->IsShown()) {
                m_sizes[window] = window->GetSize();
                layOutBeforeFirstShowing(window);
            }
        } else if (static_cast<wxShowEvent&>(event).IsShown()) {
            place(window);
        } else {
            m_sizes[window] = window->GetSize(); // as the user left it
        }
        return Event_Skip;
    }
    if (type == wxEVT_CREATE || type == wxEVT_SET_FOCUS) {
        if (auto* spin = wxDynamicCast(event.GetEventObject(), wxSpinCtrl))
            keepNumberOnBadText(spin);
        return Event_Skip;
    }
    if (type == wxEVT_CHAR_HOOK) {
        const auto& key = static_cast<wxKeyEvent&>(event);
        auto* from = wxDynamicCast(event.GetEventObject(), wxWindow);
        auto* dialog = from ? wxDynamicCast(wxGetTopLevelParent(from), wxDialog) : nullptr;
        if (key.GetKeyCode() != WXK_ESCAPE || key.HasAnyModifiers() || !dialog || !dialog->IsShown()
            || toolkitDialog(dialog))
            return Event_Skip;
        // The toolkit's own Escape only presses a Cancel button and does nothing in a dialog
        // without one; the close event presses Cancel where there is one and closes otherwise.
        dialog->Close();
        return Event_Processed;
    }
    return Event_Skip;
}

wxRect ProgramWindowRules::wantedFrame(const wxSize& frame, const wxTopLevelWindow* window) const
{
    std::optional<ScreenRect> owner;
    if (m_main && m_main != window && m_main->IsShownOnScreen() && !m_main->IsIconized()) {
        // While the main window is still being placed, over where it is going; otherwise over
        // its frame as the window manager drew it (the toolkit's own idea of where a framed
        // window stands can be off by its decorations).
        const auto placing = m_framing.find(m_main);
        const wxRect main = placing != m_framing.end() ? placing->second.target : frameOnScreen(m_main);
        if (!main.IsEmpty())
            owner = screenRect(main);
    }
    const int display = wxDisplay::GetFromWindow(m_main ? m_main : window);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const ScreenRect r = placeTopLevel(frame.GetWidth(), frame.GetHeight(), owner, screenRect(area));
    return wxRect(r.x, r.y, r.width, r.height);
}

void ProgramWindowRules::place(wxTopLevelWindow* window)
{
    if (window->IsMaximized() || window->IsFullScreen() || window->IsIconized())
        return;
    wxSize size = window->GetSize();
    if (holdsPlaceholderSize(window)) {
        // Its first showing, and the window manager has not framed it yet. It was made before
        // any window was framed, so the size it was made with is its whole size.
        const auto last = m_sizes.find(window);
        size = last != m_sizes.end() ? last->second : madeSize(window);
    }
    // Texts set since the window was built may need more room than it had.
    if (wxSizer* sizer = window->GetSizer()) {
        const wxSize needed = sizer->ComputeFittingWindowSize(window);
        window->SetMinSize(needed);
        size.IncTo(needed);
    }
    const wxRect r = wantedFrame(size, window);
    // A window larger than the display is fitted to it, its own minimum too.
    wxSize least = window->GetMinSize();
    if (least.GetWidth() > r.width || least.GetHeight() > r.height) {
        least.DecTo(r.GetSize());
        window->SetMinSize(least);
    }
    window->SetSize(r.GetSize());
    moveFrameTo(window, r.x, r.y);
    window->Layout();
    // The toolkit only guesses the decorations of a window not yet framed: the window is looked
    // at again once the window manager has drawn its frame.
    Framing& framing = m_framing[window];
    framing = Framing();
    framing.target = r;
    framing.size = r.GetSize();
    framing.answers = framing.answersAsked = windowManagerReports(window);
    framing.quietSince = std::chrono::steady_clock::now();
    if (!m_frame_timer.IsRunning())
        m_frame_timer.Start(25);
}

void ProgramWindowRules::checkFrames()
{
    const auto now = std::chrono::steady_clock::now();
    const bool mainPlacing = m_main && m_framing.count(m_main) != 0;
    for (auto it = m_framing.begin(); it != m_framing.end();) {
        wxTopLevelWindow* window = it->first;
        Framing& framing = it->second;
        if (!window->IsShown()) {
            it = m_framing.erase(it);
            continue;
        }
        const wxRect frame = frameOnScreen(window);
        const unsigned long answers = windowManagerReports(window);
        const bool still = frame == framing.last && answers == framing.answers;
        framing.last = frame;
        framing.answers = answers;
        if (!still) {
            framing.quietSince = now;
        } else if (now - framing.quietSince > kQuietLimit) {
            it = m_framing.erase(it);
            continue;
        }
        // Only a frame that stood still since the last look and holds the window as the toolkit
        // knows it counts: anything else is the window manager at work, or news of its work not
        // yet taken in. However long that takes on a busy machine, nothing is decided before.
        // A window shown over the main window waits until the main window stands where it
        // belongs.
        if (!still || !frameHoldsWindow(window, frame) || (window != m_main && mainPlacing)) {
            ++it;
            continue;
        }
        // A window made before the first frame was drawn can shrink to its content's least size
        // while the toolkit and the window manager settle its first showing.
        const bool shrunk = frame.GetWidth() < framing.size.GetWidth() - kFrameSlack
            || frame.GetHeight() < framing.size.GetHeight() - kFrameSlack;
        const wxRect r = wantedFrame(frame.GetSize(), window);
        if (!shrunk && r == frame) {
            it = m_framing.erase(it);
            continue;
        }
        // A correction is answered, by a report or a change of the frame, before the next is
        // asked for; a window manager that insists on its own idea is given up on.
        if (framing.requests >= kMaxRequests) {
            it = m_framing.erase(it);
            continue;
        }
        if (framing.requests > 0 && answers == framing.answersAsked && frame == framing.frameAsked) {
            ++it;
            continue;
        }
        ++framing.requests;
        framing.answersAsked = answers;
        framing.frameAsked = frame;
        if (shrunk) {
            window->SetSize(framing.size);
            framing.target = wxRect(frame.GetPosition(), framing.size);
            ++it;
            continue;
        }
        if (r.GetSize() != frame.GetSize()) {
            const wxSize smaller = window->GetSize() - (frame.GetSize() - r.GetSize());
            wxSize least = window->GetMinSize();
            least.DecTo(smaller);
            window->SetMinSize(least);
            window->SetSize(smaller);
        }
        moveFrameTo(window, r.x, r.y);
        framing.target = r;
        ++it;
    }
    if (m_framing.empty())
        m_frame_timer.Stop();
}

void GuiLogSink::write(const std::string& line)
{
    if (wxThread::IsMain()) {
        wxLogMessage("%s", logLineToScreen(line));
        return;
    }
    m_queue->post([line] { wxLogMessage("%s", logLineToScreen(line)); });
}

void GuiTransferUi::post(const UiRequest& request)
{
    std::function<void(const UiRequest&)>* handler = &m_handler;
    m_queue->post([handler, request] { (*handler)(request); });
}

TransferProgress::TransferProgress() = default;

TransferProgress::~TransferProgress() { hide(); }

void TransferProgress::update(const std::string& text, int value, bool show)
{
    value = std::clamp(value, 0, 100);
    if (!m_dialog) {
        if (!show)
            return;
        m_dialog = new wxDialog(
            nullptr, wxID_ANY, "Transfer", wxDefaultPosition, wxSize(400, -1), wxCAPTION | wxSTAY_ON_TOP, "progress");
        // Nothing stops a transfer from here: a window manager's close would only hide the
        // progress. The dialog goes when the procedure's phase ends.
        m_dialog->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
            if (event.CanVeto())
                event.Veto();
            else
                event.Skip();
        });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_text = new wxStaticText(m_dialog, wxID_ANY, "");
        m_gauge = new wxGauge(m_dialog, wxID_ANY, 100, wxDefaultPosition, wxSize(380, -1));
        sizer->Add(m_text, 0, wxALL | wxEXPAND, 10);
        sizer->Add(m_gauge, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
        m_dialog->SetSizer(sizer);
        m_text->SetLabel(logLineToScreen(text)); // the first text counts for the size
        sizeAtLeast(m_dialog, wxSize(400, -1));
        m_dialog->Show();
        // Application-modal while it is up: every other window takes no input.
        m_disabler = std::make_unique<wxWindowDisabler>(m_dialog);
    } else if (show && !m_dialog->IsShown()) {
        m_dialog->Show(); // it was closed with its close box while the transfer went on
    }
    m_text->SetLabel(logLineToScreen(text));
    m_gauge->SetValue(value);
    if (value >= 100)
        hide();
}

void TransferProgress::hide()
{
    if (!m_dialog)
        return;
    m_disabler.reset();
    m_dialog->Destroy();
    m_dialog = nullptr;
    m_text = nullptr;
    m_gauge = nullptr;
}

wxString TransferProgress::text() const { return m_text ? m_text->GetLabel() : wxString(); }

int TransferProgress::value() const { return m_gauge ? m_gauge->GetValue() : 0; }

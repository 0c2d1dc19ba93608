#include "app/GuiSupport.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/strconv.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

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

namespace {

void growToSizer(wxTopLevelWindow* window, const wxSize& size)
{
    const wxSize needed = window->GetSizer()->ComputeFittingWindowSize(window);
    window->SetMinSize(needed);
    wxSize target = size;
    target.IncTo(needed); // a -1 in the design's size takes what the sizer needs
    const wxRect old = window->GetRect();
    if (target != old.GetSize()) {
        window->SetSize(target);
        // A window already placed keeps its centre.
        if (window->IsShown())
            window->Move(old.x + (old.width - target.x) / 2, old.y + (old.height - target.y) / 2);
    }
    window->Layout();
}

} // namespace

void sizeAtLeast(wxTopLevelWindow* window, const wxSize& size)
{
    if (!window->GetSizer()) {
        window->SetSize(size);
        return;
    }
    growToSizer(window, size);
    // Some controls know their final size only once they are realised, and texts set after
    // construction change what the sizer needs: measure again whenever the window is shown.
    window->Bind(wxEVT_SHOW, [window, size](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            growToSizer(window, size);
    });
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
        m_dialog->Centre();
        m_dialog->Show();
        // Application-modal while it is up: every other window takes no input.
        m_disabler = std::make_unique<wxWindowDisabler>(m_dialog);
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

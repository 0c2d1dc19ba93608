#include "app/AboutDlg.h"

#include "app/GuiSupport.h"

#include <wx/font.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const char* const kAboutAuthor = "The Vestrik 2012 developers";
const char* const kAboutSupport = "Vestrik 2012 user support";
// A reserved top-level domain: the address can never lead to someone else's site.
const char* const kAboutWeb = "https://vestrik2012.invalid/";
const char* const kAboutDisclaimer
    = "This program is provided as is, without warranty of any kind. Back up the instrument's memory "
      "before you transfer data to it; the authors are not liable for lost sounds or settings.";
const char* const kAboutNotice = "Editor and librarian for the Vestrik sampler";

AboutDlg::AboutDlg(
    wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_title_label = new wxStaticText(this, wxID_ANY, "Vestrik 2012");
    m_title_label->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    top->Add(m_title_label, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 5, 10);
    // Labels sit level with one-line values and at the top of the disclaimer.
    auto row
        = [&](const char* label, wxWindow* value, int labelFlags = wxALIGN_CENTER_VERTICAL, int valueFlags = wxEXPAND) {
              grid->Add(new wxStaticText(this, wxID_ANY, label), 0, labelFlags);
              grid->Add(value, 0, valueFlags);
          };
    m_version_label = new wxStaticText(this, wxID_ANY, "");
    m_build_label = new wxStaticText(this, wxID_ANY, "");
    m_author_label = new wxStaticText(this, wxID_ANY, kAboutAuthor);
    m_support_label = new wxStaticText(this, wxID_ANY, kAboutSupport);
    m_web_link = new wxHyperlinkCtrl(this, wxID_ANY, kAboutWeb, kAboutWeb);
    // High enough for the whole text at the usual fonts; it scrolls at larger ones.
    m_disclaimer_text = new wxTextCtrl(this, wxID_ANY, kAboutDisclaimer, wxDefaultPosition, wxSize(250, 112),
        wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    row("Version", m_version_label);
    row("Build", m_build_label);
    row("Author", m_author_label);
    row("Support", m_support_label);
    row("Web", m_web_link, wxALIGN_CENTER_VERTICAL, wxALIGN_LEFT); // not stretched: its text stays beside the label
    row("Disclaimer", m_disclaimer_text, wxALIGN_TOP);
    top->Add(grid, 1, wxALL | wxEXPAND, 5);

    m_bottom_label = new wxStaticText(this, wxID_ANY, "");
    top->Add(m_bottom_label, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
    sizeAtLeast(this, size);
    // Placed when shown (ProgramWindowRules): here the main window is still being built.
}

About::About(wxWindow* parent)
    : AboutDlg(parent, wxID_ANY, "About", wxDefaultPosition, wxSize(327, 282))
{
    m_build_label->SetLabel("Jul 31 2018");
    m_version_label->SetLabel("Version 1.4");
    m_bottom_label->SetLabel(kAboutNotice);
    // The base measures again for these texts when the dialog is shown.
}

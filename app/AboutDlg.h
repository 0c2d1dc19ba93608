#pragma once
// The About dialog: a generated-style base that builds the controls and a derived class that
// puts the version texts into them. No event handlers. GUI thread only.

#include <wx/dialog.h>

class wxStaticText;
class wxHyperlinkCtrl;
class wxTextCtrl;

class AboutDlg : public wxDialog {
public:
    AboutDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "About",
        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(327, 282),
        long style = wxDEFAULT_DIALOG_STYLE);

    wxStaticText* m_title_label;
    wxStaticText* m_version_label;
    wxStaticText* m_build_label;
    wxStaticText* m_author_label;
    wxStaticText* m_support_label;
    wxHyperlinkCtrl* m_web_link;
    wxTextCtrl* m_disclaimer_text;
    wxStaticText* m_bottom_label;
};

class About : public AboutDlg {
public:
    explicit About(wxWindow* parent);
};

// Texts of the dialog.
extern const char* const kAboutAuthor;
extern const char* const kAboutSupport;
extern const char* const kAboutWeb;
extern const char* const kAboutDisclaimer;
extern const char* const kAboutNotice;

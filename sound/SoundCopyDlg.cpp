/*
 * Lays out the copy dialog as a two-column grid: the destination label and spin, the check box
 * beside an empty spacer text, then the Copy and Cancel toggle buttons. It fits the dialog to the
 * grid and centres it. Each button's toggle event is routed to the virtual onCopy or onCancel, and
 * the destructor unbinds both.
 */
#include "sound/SoundCopyDlg.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

SoundCopyDlg::SoundCopyDlg(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDOUBLE_BORDER, "dialog")
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    // Zero rows and two columns: the grid adds rows as cells arrive, so the six cells fill three
    // rows in the order they are added.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);

    m_destination_label = new wxStaticText(this, wxID_ANY, "Destination:");
    m_destination_label->Wrap(-1);
    grid->Add(m_destination_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The destination spin ranges over 1..16 and starts at 1.
    m_destination_spin = new wxSpinCtrl(
        this, wxID_ANY, "1", wxDefaultPosition, wxSize(50, -1), wxSP_ARROW_KEYS, 1, 16, 1, "wxSpinCtrl");
    // A GTK spin control needs more than 50 pixels for its entry and buttons.
    m_destination_spin->SetMinSize(m_destination_spin->GetBestSize());
    grid->Add(m_destination_spin, 0, wxEXPAND | wxALL, 5);

    m_parameters_only_check = new wxCheckBox(
        this, wxID_ANY, "Copy Parameters only", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    grid->Add(m_parameters_only_check, 0, wxALL, 5);
    // The empty text fills the second cell of the check box's row, which puts Copy and Cancel
    // together on the third row.
    m_spacer_label = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_spacer_label->Wrap(-1);
    grid->Add(m_spacer_label, 0, wxALL, 5);

    m_copy_button
        = new wxToggleButton(this, wxID_ANY, "Copy", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    grid->Add(m_copy_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_cancel_button = new wxToggleButton(
        this, wxID_ANY, "Cancel", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    grid->Add(m_cancel_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    SetSizer(grid);
    Layout();
    // Fit runs after SetSizer, so the dialog takes the grid's minimum size.
    grid->Fit(this);
    Centre(wxBOTH);

    // Binding through the base's member pointers still reaches a derived override, because the
    // handlers are virtual.
    m_copy_button->Bind(wxEVT_TOGGLEBUTTON, &SoundCopyDlg::onCopy, this);
    m_cancel_button->Bind(wxEVT_TOGGLEBUTTON, &SoundCopyDlg::onCancel, this);
}

SoundCopyDlg::~SoundCopyDlg()
{
    // Unbind needs the same event type, handler and object that Bind was given.
    m_copy_button->Unbind(wxEVT_TOGGLEBUTTON, &SoundCopyDlg::onCopy, this);
    m_cancel_button->Unbind(wxEVT_TOGGLEBUTTON, &SoundCopyDlg::onCancel, this);
}

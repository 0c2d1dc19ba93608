/*
 * Builds the copy dialog as a two-column grid with the destination label and spin above the Copy
 * and Cancel toggles, and routes both toggles to virtual handlers. The base handlers let the event
 * pass on. PresetCopyDialog overrides them to store 1 or 0 in m_copy_u8 and end the dialog, so a
 * caller reads m_copy_u8 once ShowModal returns.
 */
#include "preset/PresetCopyDlg.h"

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>

PresetCopyDlg::PresetCopyDlg(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    // Two columns fill row by row: the label and spin first, then Copy and Cancel.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_NONE);

    auto* label
        = new wxStaticText(this, wxID_ANY, "Destination:", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    label->Wrap(-1);
    grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_destination_spin
        = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 12, 1);
    // At least 50 pixels wide, wider when the theme's arrows need more room beside "12".
    m_destination_spin->SetMinSize(wxSize(std::max(50, m_destination_spin->GetBestSize().GetWidth()), -1));
    grid->Add(m_destination_spin, 0, wxEXPAND | wxALL, 5);
    m_copy_button = new wxToggleButton(this, wxID_ANY, "Copy");
    grid->Add(m_copy_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_cancel_button = new wxToggleButton(this, wxID_ANY, "Cancel");
    grid->Add(m_cancel_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    SetSizer(grid);
    Layout();
    grid->Fit(this);
    Centre(wxBOTH);

    // Bound through the virtual handlers, so PresetCopyDialog's overrides are the ones that run.
    m_copy_button->Bind(wxEVT_TOGGLEBUTTON, &PresetCopyDlg::onCopy, this);
    m_cancel_button->Bind(wxEVT_TOGGLEBUTTON, &PresetCopyDlg::onCancel, this);
}

PresetCopyDlg::~PresetCopyDlg() = default;

void PresetCopyDlg::onCopy(wxCommandEvent& event) { event.Skip(); }
void PresetCopyDlg::onCancel(wxCommandEvent& event) { event.Skip(); }

PresetCopyDialog::PresetCopyDialog(wxWindow* parent)
    : PresetCopyDlg(parent, "Copy Preset")
    , m_copy_u8(0)
{
}

void PresetCopyDialog::finish(uint8_t copy)
{
    // Stored before EndModal, so the value is already set when ShowModal returns: Copy gives 1 and
    // wxID_OK, Cancel gives 0 and wxID_CANCEL.
    m_copy_u8 = copy;
    // Ends the modal run explicitly; the close box and Escape take the toolkit's cancel path.
    if (IsModal())
        EndModal(copy ? wxID_OK : wxID_CANCEL);
    else
        Hide();
}

void PresetCopyDialog::onCopy(wxCommandEvent&) { finish(1); }
void PresetCopyDialog::onCancel(wxCommandEvent&) { finish(0); }

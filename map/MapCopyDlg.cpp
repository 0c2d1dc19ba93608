/*
 * Builds the "Copy Map" dialog and turns its clicks into results. MapCopyDlg lays out the
 * destination list, the mappings box and two toggle buttons, and binds them to its virtual
 * handlers. MapCopyDialog fills the list with the sixteen map names, preselects the source and
 * overrides those handlers. Changing the destination enables or disables the box. Either button
 * records m_copy_u8 and the box's state, then ends the dialog, so the caller reads those fields
 * once the modal run returns.
 */
#include "map/MapCopyDlg.h"

#include "map/MapRecords.h"

#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

MapCopyDlg::MapCopyDlg(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxBORDER_THEME)
{
    // Two columns, filled row by row: the label and the list, then the box and an empty cell, then
    // Copy and Cancel.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_NONE);

    grid->Add(new wxStaticText(this, wxID_ANY, "Destination:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Read-only: a typed text that names no map cannot leave the list without a selection.
    m_destination_combo
        = new wxOwnerDrawnComboBox(this, wxID_ANY, "", wxDefaultPosition, wxSize(70, -1), 0, nullptr, wxCB_READONLY);
    // The minimum and maximum are both 70 pixels, so the list keeps that width whatever the grid
    // offers it.
    m_destination_combo->SetMinSize(wxSize(70, -1));
    m_destination_combo->SetMaxSize(wxSize(70, -1));
    grid->Add(m_destination_combo, 0, wxALL, 5);

    m_mappings_check = new wxCheckBox(this, wxID_ANY, "Copy Sound Mappings");
    grid->Add(m_mappings_check, 0, wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, ""), 0, wxALL, 5);

    m_copy_button = new wxToggleButton(this, wxID_ANY, "Copy");
    grid->Add(m_copy_button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_cancel_button = new wxToggleButton(this, wxID_ANY, "Cancel");
    grid->Add(m_cancel_button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    SetSizer(grid);
    Layout();
    grid->Fit(this);
    Centre(wxBOTH);

    // The handlers are virtual, so these bindings made in the base reach MapCopyDialog's
    // overrides.
    m_destination_combo->Bind(wxEVT_COMBOBOX, &MapCopyDlg::onDestinationChanged, this);
    m_copy_button->Bind(wxEVT_TOGGLEBUTTON, &MapCopyDlg::onCopy, this);
    m_cancel_button->Bind(wxEVT_TOGGLEBUTTON, &MapCopyDlg::onCancel, this);
}

MapCopyDlg::~MapCopyDlg()
{
    m_destination_combo->Unbind(wxEVT_COMBOBOX, &MapCopyDlg::onDestinationChanged, this);
    m_copy_button->Unbind(wxEVT_TOGGLEBUTTON, &MapCopyDlg::onCopy, this);
    m_cancel_button->Unbind(wxEVT_TOGGLEBUTTON, &MapCopyDlg::onCancel, this);
}

MapCopyDialog::MapCopyDialog(wxWindow* parent, uint8_t source)
    : MapCopyDlg(parent, "Copy Map")
    , m_copy_u8(0)
    , m_copy_mappings_u8(0)
    , m_mappings_allowed_u8(1)
    , m_source_u8(source)
{
    for (const char* name : { "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G" })
        m_destination_combo->Append(name);
    // Index i in the list is map i+1, so source 9 preselects "A"; a source of 16 or more leaves
    // nothing selected.
    m_destination_combo->SetSelection(source < 16 ? source : wxNOT_FOUND);
    updateMappingsCheckBox();
}

void MapCopyDialog::updateMappingsCheckBox()
{
    const bool allowed = sameHalf(m_source_u8, m_destination_combo->GetSelection());
    m_mappings_check->Enable(allowed);
    m_mappings_allowed_u8 = allowed ? 1 : 0;
}

void MapCopyDialog::onDestinationChanged(wxCommandEvent&) { updateMappingsCheckBox(); }

void MapCopyDialog::finish(int code)
{
    // Ends the modal run; shown without one (a test drives it), it only hides.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

void MapCopyDialog::onCopy(wxCommandEvent&)
{
    m_copy_u8 = 1;
    // The box is read even while disabled, since a disabled box keeps its tick;
    // m_mappings_allowed_u8 holds whether the current destination allowed it.
    m_copy_mappings_u8 = m_mappings_check->GetValue() ? 1 : 0;
    finish(wxID_OK);
}

void MapCopyDialog::onCancel(wxCommandEvent&)
{
    m_copy_u8 = 0;
    m_copy_mappings_u8 = m_mappings_check->GetValue() ? 1 : 0;
    finish(wxID_CANCEL);
}

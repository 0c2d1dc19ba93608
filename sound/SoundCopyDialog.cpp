/*
 * Records which of the copy dialog's two buttons was pressed in m_result_u8, then hides the dialog
 * so that its modal showing ends.
 */
#include "sound/SoundCopyDialog.h"

#include <wx/checkbox.h>

SoundCopyDialog::SoundCopyDialog(wxWindow* parent)
    : SoundCopyDlg(parent, "Copy Sound")
    , m_result_u8(0)
{
    m_parameters_only_check->SetValue(true);
}

void SoundCopyDialog::onCopy(wxCommandEvent&)
{
    m_result_u8 = 1;
    Hide();
}

void SoundCopyDialog::onCancel(wxCommandEvent&)
{
    m_result_u8 = 0;
    Hide();
}

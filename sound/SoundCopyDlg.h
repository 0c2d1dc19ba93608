#pragma once
// The "Copy Sound" dialog in the program's generated-base style: this base builds the destination
// spin, the "Copy Parameters only" check box and the two buttons and sends each button's click to
// a virtual handler that only skips it; SoundCopyDialog records which button closed it.
// GUI thread only.

#include <wx/dialog.h>

class wxCheckBox;
class wxSpinCtrl;
class wxStaticText;
class wxToggleButton;

class SoundCopyDlg : public wxDialog {
public:
    SoundCopyDlg(wxWindow* parent, const wxString& title);
    ~SoundCopyDlg() override;

    wxStaticText* m_destination_label;
    wxSpinCtrl* m_destination_spin; // destination sound 1..16
    wxCheckBox* m_parameters_only_check;
    wxStaticText* m_spacer_label;
    wxToggleButton* m_copy_button;
    wxToggleButton* m_cancel_button;

protected:
    static void skipEvent(wxEvent& event) { event.Skip(); }
    virtual void onCopy(wxCommandEvent& event) { skipEvent(event); }
    virtual void onCancel(wxCommandEvent& event) { skipEvent(event); }
};

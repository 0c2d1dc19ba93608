#pragma once
// The "Copy Preset" dialog: a destination 1..12 and the toggles "Copy" and "Cancel". Built for one
// use: the spin always starts at 1.
//
// Threads: GUI thread only.

#include <wx/dialog.h>

#include <cstdint>

class wxSpinCtrl;
class wxToggleButton;

class PresetCopyDlg : public wxDialog {
public:
    PresetCopyDlg(wxWindow* parent, const wxString& title);
    ~PresetCopyDlg() override;

    wxSpinCtrl* m_destination_spin;
    wxToggleButton* m_copy_button;
    wxToggleButton* m_cancel_button;

protected:
    virtual void onCopy(wxCommandEvent& event);
    virtual void onCancel(wxCommandEvent& event);
};

class PresetCopyDialog : public PresetCopyDlg {
public:
    explicit PresetCopyDialog(wxWindow* parent);

    uint8_t m_copy_u8; // 1 when left through "Copy"

protected:
    void onCopy(wxCommandEvent& event) override;
    void onCancel(wxCommandEvent& event) override;

private:
    void finish(uint8_t copy);
};

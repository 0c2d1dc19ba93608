#pragma once
// "Copy Sound": the copy dialog the sound page shows for its "Copy" command. It keeps the spin
// value and the check box between showings and records which button closed it. GUI thread only.

#include "sound/SoundCopyDlg.h"

#include <cstdint>

class SoundCopyDialog : public SoundCopyDlg {
public:
    // "Copy Parameters only" ticked, result 0.
    explicit SoundCopyDialog(wxWindow* parent);

    uint8_t m_result_u8; // 1 = "Copy" pressed, 0 = "Cancel" (or the close box: the page clears it)

protected:
    // Both hide the dialog, which ends its modal showing.
    void onCopy(wxCommandEvent& event) override;
    void onCancel(wxCommandEvent& event) override;
};

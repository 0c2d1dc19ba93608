#pragma once
// The "Copy Map" dialog: the destination map, and whether the sounds' mappings (hi key and
// transpose of the map's position) are copied too, which is allowed only within one half
// (maps 1-8 or 9-16). MapCopyDlg builds the controls; MapCopyDialog gives them meaning.
//
// Threads: GUI thread only.

#include <wx/dialog.h>

#include <cstdint>

class wxCheckBox;
class wxOwnerDrawnComboBox;
class wxToggleButton;

class MapCopyDlg : public wxDialog {
public:
    MapCopyDlg(wxWindow* parent, const wxString& title);
    ~MapCopyDlg() override;

    wxOwnerDrawnComboBox* m_destination_combo;
    wxCheckBox* m_mappings_check;
    wxToggleButton* m_copy_button;
    wxToggleButton* m_cancel_button;

protected:
    virtual void onDestinationChanged(wxCommandEvent& event) { event.Skip(); }
    virtual void onCopy(wxCommandEvent& event) { event.Skip(); }
    virtual void onCancel(wxCommandEvent& event) { event.Skip(); }
};

class MapCopyDialog : public MapCopyDlg {
public:
    MapCopyDialog(wxWindow* parent, uint8_t source);

    // Enables "Copy Sound Mappings" while source and destination share a half; a disabled box
    // keeps its tick.
    void updateMappingsCheckBox();

    uint8_t m_copy_u8; // 1 when left with "Copy"
    uint8_t m_copy_mappings_u8; // the box's state when "Copy" or "Cancel" was clicked
    uint8_t m_mappings_allowed_u8;
    uint8_t m_source_u8;

protected:
    void onDestinationChanged(wxCommandEvent& event) override;
    void onCopy(wxCommandEvent& event) override;
    void onCancel(wxCommandEvent& event) override;

private:
    void finish(int code);
};

#pragma once
// The "Scaled Values of Sound n" dialog that a press on the map keyboard opens: the sound's
// parameters as the current map scales them, and its amplifier and filter envelopes scaled (in
// the sound's colour) over its own (white). A click on the filter graph switches it between the
// envelope and the envelope-amount view. It only reads the image.
// MapScaledValuesDialog builds the controls; MapScaleValuesDlg fills them.
//
// Threads: GUI thread only.

#include "map/MapScaling.h"

#include <wx/dialog.h>

#include <array>
#include <cstdint>

class EnvDisp;
class InstrumentMemory;
class MyMapParam;
class wxPanel;
class wxTextCtrl;

class MapScaledValuesDialog : public wxDialog {
public:
    MapScaledValuesDialog(wxWindow* parent, const wxString& title, const wxSize& size);
    ~MapScaledValuesDialog() override;

    // The nineteen value fields, by ScaledField.
    std::array<wxTextCtrl*, kScaledFieldCount> m_value_texts {};
    wxPanel* m_vca_graph_panel;
    EnvDisp* m_vca_graph;
    wxPanel* m_vcf_graph_panel; // its sizer is the titled box around the VCF graph
    EnvDisp* m_vcf_graph;

protected:
    virtual void onVcfGraphClick(wxMouseEvent& event) { event.Skip(); }

private:
    wxPanel* valuePanel(int columns, std::initializer_list<const char*> headings,
        std::initializer_list<const char*> labels, int firstField);
    wxPanel* graphPanel(const wxString& title, const wxFont& font, EnvDisp*& graph);
};

class MapScaleValuesDlg : public MapScaledValuesDialog {
public:
    MapScaleValuesDlg(wxWindow* parent, InstrumentMemory* memory, uint8_t map, uint8_t sound);

    // Fills every field and both graphs from the records, and repaints the graphs.
    void updateValues();

    InstrumentMemory* m_memory;
    uint8_t m_sound_u8;
    uint8_t m_map_u8;
    uint8_t m_vcf_amount_view_u8;

protected:
    void onVcfGraphClick(wxMouseEvent& event) override;
};

// Shows the scaled values of `sound` under the page's current map, modally.
void showScaledValues(uint8_t sound, MyMapParam* page);

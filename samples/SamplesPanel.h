#pragma once
// The " Samples " page's controls: two banks of eight rows (label, length, rate, Play, Delete,
// Import, Export, Generate, name) under a header with the bank's fill gauge and percent box, and
// "Save all". Each button and name box calls a virtual handler of its own, whose default only
// skips the event; Samples overrides them all.
//
// Threads: GUI thread only.

#include <wx/panel.h>

class wxButton;
class wxGauge;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;

constexpr int kSampleRows = 16;

// X(n) for every row n = 1..16.
#define VESTRIK_SAMPLE_ROWS(X) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16)

class SamplesPanel : public wxPanel {
public:
    SamplesPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
        const wxSize& size = wxSize(960, 553), long style = wxTAB_TRAVERSAL);
    ~SamplesPanel() override;

    // Controls, in the order of building. Index 0 is Bank A / row 1.
    wxStaticText* m_bank_title[2];
    wxGauge* m_fill_gauge[2];
    wxTextCtrl* m_percent_box[2];
    wxStaticText* m_row_label[kSampleRows];
    wxTextCtrl* m_length_box[kSampleRows];
    wxTextCtrl* m_rate_box[kSampleRows];
    wxButton* m_play_button[kSampleRows];
    wxButton* m_delete_button[kSampleRows];
    wxButton* m_import_button[kSampleRows];
    wxButton* m_export_button[kSampleRows];
    wxButton* m_generate_button[kSampleRows];
    wxTextCtrl* m_name_box[kSampleRows];
    wxStaticLine* m_separator[2];
    wxButton* m_save_all_button;

protected:
    static void skipEvent(wxEvent& event) { event.Skip(); }

#define VESTRIK_ROW_HANDLERS(n)                                                                                        \
    virtual void onPlay##n(wxCommandEvent& event) { skipEvent(event); }                                                \
    virtual void onDelete##n(wxCommandEvent& event) { skipEvent(event); }                                              \
    virtual void onImport##n(wxCommandEvent& event) { skipEvent(event); }                                              \
    virtual void onExport##n(wxCommandEvent& event) { skipEvent(event); }                                              \
    virtual void onGenerate##n(wxCommandEvent& event) { skipEvent(event); }                                            \
    virtual void onNameChanged##n(wxCommandEvent& event) { skipEvent(event); }
    VESTRIK_SAMPLE_ROWS(VESTRIK_ROW_HANDLERS)
#undef VESTRIK_ROW_HANDLERS
    virtual void onSaveAll(wxCommandEvent& event) { skipEvent(event); }

private:
    // Column of a row's control, in the order of its handlers.
    enum Column { PlayColumn, DeleteColumn, ImportColumn, ExportColumn, GenerateColumn, NameColumn, ColumnCount };
    static int controlId(int row, Column column) { return wxID_HIGHEST + 100 + row * ColumnCount + column; }
    void buildBank(wxSizer* page, int bank);
    // The page's controls, made without being measured (measuring each of them as it was made
    // took a third of the page's build at start-up); fitToTexts and the layout size them.
    wxStaticText* makeText(const char* text, long style);
    wxButton* makeRowButton(int id, const char* text);
    wxTextCtrl* makeRowBox(wxWindowID id, int width, long style);
    // Makes the row labels as wide as the widest of them, each text box as wide as the widest
    // text it shows, in the page's font, and the row buttons as tall as the first.
    void fitToTexts();
    void onCreated(wxWindowCreateEvent& event);
    void dispatch(wxCommandEvent& event);

    bool m_fitted = false;
};

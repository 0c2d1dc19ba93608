#pragma once
// The " Samples " page: shows the 16 slots and the fill of both banks from the memory image, keeps
// the whole-memory send blocked while a bank overflows, and carries out each row's Play, Delete,
// Import, Export, Generate and name edit, and "Save all".
//
// Threads: GUI thread only. The image lock is held only to read or change the image, never
// across a dialog, a file or a refresh.

#include "samples/SamplesPanel.h"

#include <cstdint>

class AudioPlayer;
class InstrumentMemory;
class LoadSampleDlg;
class MyPanel;
class WaveGen;

class Samples : public SamplesPanel {
public:
    Samples(wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, AudioPlayer* player, WaveGen* waveGen);
    ~Samples() override;

    // Every control from the memory image, then the send rule.
    void updatePage();
    // "15.625kHz", "31.250kHz" or "41.667kHz" by the slot's rate code; "" without a sample.
    wxString rateText(uint8_t slot) const;

    void playSample(uint8_t k);
    void deleteSample(uint8_t k);
    void importIntoSlot(uint8_t k);
    void exportWave(uint8_t k);
    void saveAllWaves();
    void generateIntoSlot(uint8_t k);
    void storeName(wxTextCtrl* box, uint8_t k);

    MyPanel* m_panel_p;
    InstrumentMemory* m_memory_p;
    WaveGen* m_wave_gen_p;
    LoadSampleDlg* m_import_dialog_p; // built at the first import, then kept (null until then)
    AudioPlayer* m_player_p;

    // The page's import dialog, built at the first call: the page is part of the first paint,
    // the dialog is not.
    LoadSampleDlg* importDialog();

protected:
#define VESTRIK_ROW_OVERRIDES(n)                                                                                       \
    void onPlay##n(wxCommandEvent&) override { playSample(n - 1); }                                                    \
    void onDelete##n(wxCommandEvent&) override { deleteSample(n - 1); }                                                \
    void onImport##n(wxCommandEvent&) override { importIntoSlot(n - 1); }                                              \
    void onExport##n(wxCommandEvent&) override { exportWave(n - 1); }                                                  \
    void onGenerate##n(wxCommandEvent&) override { generateIntoSlot(n - 1); }                                          \
    void onNameChanged##n(wxCommandEvent&) override { storeName(m_name_box[n - 1], n - 1); }
    VESTRIK_SAMPLE_ROWS(VESTRIK_ROW_OVERRIDES)
#undef VESTRIK_ROW_OVERRIDES
    void onSaveAll(wxCommandEvent&) override { saveAllWaves(); }

private:
    // After the image changed under the page: the page, the loop editor's view and points.
    void refreshAfterChange();
};

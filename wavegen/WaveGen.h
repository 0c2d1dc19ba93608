#pragma once
// The wave generator dialog: WaveGenModel (wavegen/WaveGenModel.h) with its windows: the wave
// view, the notebook of the model page and the four DCO pages, the "Play" toggle, the "Export"
// button and the note keyboard. The main panel builds it once and shows it modally for a target
// sound; it lives, hidden between showings, as long as the panel.
//
// Threads: GUI thread only.

#include "wavegen/WaveGenModel.h"
#include "widgets/Keyboard.h"

#include <wx/dialog.h>

class AudioPlayer;
class DCOSet;
class InstrumentMemory;
class MyPanel;
class SynModel;
class WaveDisp;
class WaveGen;
class wxButton;
class wxNotebook;
class wxSizeEvent;
class wxToggleButton;
class wxUpdateUIEvent;

// Fixed ids of the dialog's own event table; wx 3.2 takes ids below 32767 only.
enum WaveGenIds {
    ID_WAVEGEN_EXPORT = 20000,
    ID_WAVEGEN_PLAY = 20001,
};

// The note keyboard: a key press (or moving onto a key with the button held) sets the note.
class WaveKeyboard : public Keyboard {
public:
    WaveKeyboard(wxWindow* parent, const wxSize& size, WaveGen* owner);
    // Resets every key, colours the note red and the keys around it pale, repaints.
    void markPlayableRange(uint8_t note, int below, int above);
    void onKeyDown() override;

    WaveGen* m_owner;
};

class WaveGen : public wxDialog, public WaveGenModel {
public:
    // Builds the dialog (not shown) and requests the first wave at the engine's defaults; it is
    // rendered once the event loop runs.
    WaveGen(wxWindow* parent, InstrumentMemory* memory, MyPanel* panel, AudioPlayer* player, const wxSize& size,
        const wxString& name);
    ~WaveGen() override;

    // The model page and the four DCO pages from the engine.
    void updatePages();
    // Every control measured again, the pages, the notebook and the client area grown to hold
    // them whole: at construction and once the dialog is first shown.
    void fitToControls();
    wxWindow* buildModelPage(wxNotebook* notebook);
    wxWindow* buildDcoPage(wxNotebook* notebook, uint32_t index);

    void onExport(wxCommandEvent& event);
    void onPlay(wxCommandEvent& event);

    WaveDisp* m_wave_disp = nullptr;
    wxNotebook* m_notebook = nullptr;
    MyPanel* m_panel;
    WaveKeyboard* m_keyboard = nullptr;
    wxToggleButton* m_play_button = nullptr;
    wxButton* m_export_button = nullptr;
    SynModel* m_model_page = nullptr;
    DCOSet* m_dco_pages[4] = {};

protected:
    // Renders after the events already waiting (a drag's queued thumb moves write the engine
    // first), and so at most once between two repaints of the wave.
    void scheduleRender() override;
    void titleChanged() override;
    void markKeys(uint8_t note, int below, int above) override;
    void waveChanged() override;
    void settingsLoaded() override;
    void exported() override;

private:
    // Export waits while a transfer runs.
    void onUpdateExport(wxUpdateUIEvent& event);
    // Keeps the client area at least as large as the controls need.
    void onSize(wxSizeEvent& event);

    wxSize m_client_asked; // the client size onSize last asked for
    int m_built_width = 0; // the width given at construction
    bool m_fitted_shown = false; // fitToControls ran after the first showing

    wxDECLARE_EVENT_TABLE();
};

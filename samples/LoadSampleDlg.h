#pragma once
// The sample import dialog: shows the import core's state and forwards every event to it. One
// object per owning page, kept between openings, so the last source, its conversion and the trim
// points are still there at the next import.
//
// Threads: GUI thread. Conversions run on helper threads while this thread shows a busy cursor
// and keeps repainting; no window takes input meanwhile but the "Sound:" box, and a name chosen
// there then is converted when the running conversion ends, so that the importer always ends at
// the name the box shows. Escape and the close box close the dialog when the running conversion
// ends, wherever the keyboard was, and a name still waiting then is dropped. The keyboard is always
// on a control afterwards, after a Load on Load when it had gone elsewhere.

#include "samples/LoadSampleDialog.h"
#include "samples/SampleImporter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class AudioPlayer;
class InstrumentMemory;
class MyPanel;

class LoadSampleDlg : public LoadSampleDialog {
public:
    // The panel is not used by the dialog; the pages pass it like the other pointers.
    LoadSampleDlg(wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, AudioPlayer* player);
    ~LoadSampleDlg() override;

    // Shows the dialog modally for slot k (0..15), titled "Import Sample k+1"; returns when it
    // closes, whether a sample was stored or not. The caller refreshes its views.
    void importSample(uint8_t k);

    const SampleImporter& importer() const { return m_importer; }
    uint8_t slot() const { return m_slot_u8; }

    // Seams for tests: runs on each conversion's helper thread before its work, and the most
    // conversions that ever ran on the importer at once (one, once any ran).
    std::function<void()> m_before_conversion;
    int mostConversionsAtOnce() const { return m_most_at_once; }

    // The handlers, public so that tests drive the dialog as its controls would.
    void onSampleRate(wxCommandEvent& event) override;
    void onStartPoint(wxSpinEvent& event) override;
    void onEndPoint(wxSpinEvent& event) override;
    void onChannel(wxCommandEvent& event) override;
    void onSound(wxCommandEvent& event) override;
    void onLoad(wxCommandEvent& event) override;
    void onPlay(wxCommandEvent& event) override;
    void onImport(wxCommandEvent& event) override;
    void onCancel(wxCommandEvent& event) override;

private:
    bool stereoMode() const;
    ImportChannel channelChoice() const;
    // Runs a load or conversion of the file at `path` on a helper thread; the view shows nothing
    // while it runs. When it cannot complete (no memory, no thread), the importer is put back as it
    // was, a box says why, and the result is false: the caller then leaves the controls as they are.
    // Also false, at once and without a box, while another one runs: its thread owns the importer.
    // A close asked for meanwhile is carried out when it ends. `starter` is the control that
    // started it: the keyboard goes there afterwards when the control that had it is gone.
    bool whileBusy(wxWindow* starter, const std::string& path, const std::function<void()>& work);
    // The work of whileBusy, with the conversion marked as running.
    bool convertAside(wxWindow* starter, const std::string& path, const std::function<void()>& work);
    // Converts the sample the "Sound:" box shows, until the importer holds it: a choice made while
    // a conversion ran was left for that conversion's end.
    void convertChosenSound(bool always);
    // Puts the importer's conversion into the fields, the spins and the view.
    void showConversion();
    void showSampleWords();
    // The box "Could not load <file name>: <reason>"; only a log line once a close was asked for.
    void showLoadError(const std::string& path, const std::string& reason);
    void close(int code);

    InstrumentMemory* m_memory_p;
    AudioPlayer* m_player_p;
    uint8_t m_slot_u8 = 0;
    SampleImporter m_importer;
    bool m_converting = false; // a load or conversion runs on a helper thread
    bool m_close_asked = false; // Escape or the close box came during a conversion of this opening
    // Keeps the keyboard while a conversion disabled its control; hidden and out of the focus chain
    // otherwise.
    wxWindow* m_keyboard_holder = nullptr;
    std::atomic<int> m_at_once { 0 };
    std::atomic<int> m_most_at_once { 0 };
};

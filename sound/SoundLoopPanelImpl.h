#pragma once
// The " Loop Editor " page of the current sound: mirrors the loop-point model (sound/LoopPoints.h)
// in its six address spins and the waveform view's markers, and the record's flags, velocity
// start, tune, size and rate in the other controls; forwards every edit through the window-free
// edits (the model's operations, writeLoopFlags, writeVelocityStart/writeTune) and the shell's
// online road; forwards the context menus' commands to the sound page.
//
// Every edit here refreshes only this page. Address edits then repaint the view, restart a looped
// preview and send; flag edits send and then restart the preview; slider edits only send.
//
// Threads: GUI thread only. The image lock is taken by the edits themselves and around each
// snapshot of the record, and around the waveform view's paint (it draws the slot's words); never
// across a refresh, a dialog or a start call.

#include "sound/LoopControls.h"
#include "sound/LoopPoints.h"
#include "sound/SoundLoopPanel.h"

#include <cstdint>
#include <functional>

class InstrumentMemory;
class MyPanel;
class MySoundParam;

class SoundLoopPanelImpl : public SoundLoopPanel {
public:
    SoundLoopPanelImpl(wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, uint8_t sound, MySoundParam* owner);
    ~SoundLoopPanelImpl() override;

    // Makes sound 0..15 current and reloads the whole page.
    void setSound(uint8_t sound);
    // Reloads the six addresses (with the bounds of a freshly chosen sound) and the view's markers,
    // length and loop flags from the record, and repaints the view. For callers that changed the
    // sample or its addresses.
    void updateLoopPoints();
    // Reloads the other controls from the record. Does nothing while an address edit writes. When
    // the record's addresses or length are no longer those the spins show (another road changed
    // them without reloading this page), the spins are reloaded too, so that no spin shows a value
    // the next address edit would write over the record.
    void updateControls();

    // While false (the page or its owner reloading controls), address handlers still correct their
    // spin but write nothing.
    void setEventsEnabled(bool enabled) { m_model.setEventsEnabled(enabled); }
    bool eventsEnabled() const { return m_model.eventsEnabled(); }
    const LoopPointModel& model() const { return m_model; }
    wxSpinCtrl* spinOf(LoopPoint point) const;

    MyPanel* m_panel_p;
    uint8_t m_sound_u8;
    InstrumentMemory* m_memory_p;
    MySoundParam* m_owner_p;
    uint8_t m_writing_u8; // 1 while an address edit writes, repaints, restarts and sends

protected:
    void onLoad(wxCommandEvent& event) override;
    void onSave(wxCommandEvent& event) override;
    void onGetSound(wxCommandEvent& event) override;
    void onGetSoundParameters(wxCommandEvent& event) override;
    void onCopy(wxCommandEvent& event) override;
    void onCopyParametersToAll(wxCommandEvent& event) override;
    void onDeleteSampleData(wxCommandEvent& event) override;
    void onImportWav(wxCommandEvent& event) override;
    void onExportWav(wxCommandEvent& event) override;
    void onWaveGenerator(wxCommandEvent& event) override;
    void onPurge(wxCommandEvent& event) override;
    void onStartSpin(wxSpinEvent& event) override;
    void onStartJumpBack(wxCommandEvent& event) override;
    void onStartStepBack(wxCommandEvent& event) override;
    void onStartStepForward(wxCommandEvent& event) override;
    void onStartJumpForward(wxCommandEvent& event) override;
    void onSustainStartSpin(wxSpinEvent& event) override;
    void onSustainStartJumpBack(wxCommandEvent& event) override;
    void onSustainStartStepBack(wxCommandEvent& event) override;
    void onSustainStartStepForward(wxCommandEvent& event) override;
    void onSustainStartJumpForward(wxCommandEvent& event) override;
    void onReleaseStartSpin(wxSpinEvent& event) override;
    void onReleaseStartJumpBack(wxCommandEvent& event) override;
    void onReleaseStartStepBack(wxCommandEvent& event) override;
    void onReleaseStartStepForward(wxCommandEvent& event) override;
    void onReleaseStartJumpForward(wxCommandEvent& event) override;
    void onEndSpin(wxSpinEvent& event) override;
    void onEndJumpBack(wxCommandEvent& event) override;
    void onEndStepBack(wxCommandEvent& event) override;
    void onEndStepForward(wxCommandEvent& event) override;
    void onEndJumpForward(wxCommandEvent& event) override;
    void onSustainEndSpin(wxSpinEvent& event) override;
    void onSustainEndJumpBack(wxCommandEvent& event) override;
    void onSustainEndStepBack(wxCommandEvent& event) override;
    void onSustainEndStepForward(wxCommandEvent& event) override;
    void onSustainEndJumpForward(wxCommandEvent& event) override;
    void onReleaseEndSpin(wxSpinEvent& event) override;
    void onReleaseEndJumpBack(wxCommandEvent& event) override;
    void onReleaseEndStepBack(wxCommandEvent& event) override;
    void onReleaseEndStepForward(wxCommandEvent& event) override;
    void onReleaseEndJumpForward(wxCommandEvent& event) override;
    void onSustainLoopCheck(wxCommandEvent& event) override;
    void onLoopCheck(wxCommandEvent& event) override;
    void onPlayToggle(wxCommandEvent& event) override;
    void onBackForwardCheck(wxCommandEvent& event) override;
    void onPlayModeSelect(wxCommandEvent& event) override;
    void onSliderScroll(wxCommandEvent& event) override;

private:
    using LoopOperation = std::function<LoopOutcome(LoopPointModel&, const LoopContext&)>;
    // One address operation: the model step and the record write, the spins mirrored; when it
    // wrote, markers, repaint, preview restart and send; then the page's refresh.
    void addressEdit(const LoopOperation& operation);
    void spinEdit(LoopPoint point);
    void searchEdit(LoopPoint point, SearchDirection direction);
    void jumpEdit(LoopPoint point, SearchDirection direction);
    // Every spin gets its range (never inverted) and then its value from the model.
    void mirrorSpins();
    LoopFlagBoxes readFlagBoxes() const;
    void showFlagBoxes(const LoopFlagBoxes& boxes);
    void flagEdit(const LoopFlagBoxes& boxes);
    void onWavePaint(wxPaintEvent& event);
    void onWaveSize(wxSizeEvent& event);

    LoopPointModel m_model;
    LoopRecord m_shown_record; // the record's addresses and length as the spins were loaded or wrote them
};

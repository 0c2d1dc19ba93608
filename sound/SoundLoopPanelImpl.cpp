/*
 * Mirrors one sound's loop record from InstrumentMemory into the Loop Editor page's spins, flag
 * boxes, texts and sliders, and turns that page's control events into edits. Address rows go
 * through addressEdit, which runs one LoopOperation on m_model via runLoopEdit, mirrors the spins
 * and, when the edit was written, moves the view's markers, restarts playback and forwards the
 * edit online. m_shown_record holds the loop record last loaded into the model; updateControls
 * compares it with a fresh snapshot to choose between a full reload and a refresh of the
 * length-bound Start and End spins only. m_writing_u8 is set while a written address edit is
 * forwarded, so any updateControls call made meanwhile returns at once. The sound commands pass to
 * the owning MySoundParam.
 */
#include "sound/SoundLoopPanelImpl.h"

#include "app/MyPanel.h"
#include "instrument/InstrumentMemory.h"
#include "sound/MySoundParam.h"
#include "widgets/WaveDisp.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/odcombo.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

using P = LoopPoint;
using D = SearchDirection;

// Each of the six loop points once, in the order mirrorSpins sets their spins.
constexpr LoopPoint kPoints[kLoopPointCount]
    = { P::Start, P::End, P::SustainStart, P::SustainEnd, P::ReleaseStart, P::ReleaseEnd };

} // namespace

// The view's paint and size go to this class; the three play-mode choices are appended in the
// index order that onPlayModeSelect hands to viewModeForPlayMode, and the view starts in
// WaveShadeStartEnd with choice 0 selected.
SoundLoopPanelImpl::SoundLoopPanelImpl(
    wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, uint8_t sound, MySoundParam* owner)
    : SoundLoopPanel(parent, wxSize(970, 410))
    , m_panel_p(panel)
    , m_sound_u8(sound)
    , m_memory_p(memory)
    , m_owner_p(owner)
    , m_writing_u8(0)
{
    // The view draws the slot's words, which the worker may be writing: its paint takes the lock.
    m_wave_disp->Bind(wxEVT_PAINT, &SoundLoopPanelImpl::onWavePaint, this);
    // Keeps the view's initial size equal to what the layout gives it; see onWaveSize.
    m_wave_disp->Bind(wxEVT_SIZE, &SoundLoopPanelImpl::onWaveSize, this);
    setSound(sound);
    for (const char* choice : { "whole sample", "sustain loop", "release loop" })
        m_play_mode_combo->Append(choice);
    m_play_mode_combo->SetSelection(0);
    m_wave_disp->m_view_mode_u32 = WaveShadeStartEnd;
    m_wave_disp->Refresh(true);
    updateControls();
}

// Removes the two bindings made in the constructor, so the view's paint and size events no longer
// reach this object once it is being destroyed.
SoundLoopPanelImpl::~SoundLoopPanelImpl()
{
    m_wave_disp->Unbind(wxEVT_PAINT, &SoundLoopPanelImpl::onWavePaint, this);
    m_wave_disp->Unbind(wxEVT_SIZE, &SoundLoopPanelImpl::onWaveSize, this);
}

// The fallback after the switch is reached only for a value outside the six enumerators, and then
// yields the start spin.
wxSpinCtrl* SoundLoopPanelImpl::spinOf(LoopPoint point) const
{
    switch (point) {
    case P::Start:
        return m_start_spin;
    case P::End:
        return m_end_spin;
    case P::SustainStart:
        return m_sustain_start_spin;
    case P::SustainEnd:
        return m_sustain_end_spin;
    case P::ReleaseStart:
        return m_release_start_spin;
    case P::ReleaseEnd:
        return m_release_end_spin;
    }
    return m_start_spin;
}

// ---- reloads ----

void SoundLoopPanelImpl::setSound(uint8_t sound)
{
    // An index of kSoundCount or more is ignored and leaves every control as it was.
    if (sound >= kSoundCount)
        return;
    m_sound_u8 = sound;
    // The reload runs with events off, so setting the spins and boxes for the new sound does not
    // reach the edit handlers.
    setEventsEnabled(false);
    m_wave_disp->m_data_au16 = m_memory_p->m_sample_au16[sound];
    updateLoopPoints();
    updateControls();
    setEventsEnabled(true);
}

void SoundLoopPanelImpl::updateLoopPoints()
{
    // Full reload: the loop part of the snapshot becomes m_shown_record and the model's state, all
    // six spins follow the model, and the markers are drawn with the record's sample_status.
    const SoundParams record = soundSnapshot(*m_memory_p, m_sound_u8);
    m_shown_record = loopRecordOf(record);
    m_model.load(m_shown_record);
    mirrorSpins();
    m_wave_disp->m_data_au16 = m_memory_p->m_sample_au16[m_sound_u8];
    setLoopMarkers(*m_wave_disp, m_model, record.sample_status);
    m_wave_disp->Refresh(true);
}

void SoundLoopPanelImpl::updateControls()
{
    // While a written address edit is being forwarded, the controls are left untouched until
    // addressEdit calls this again.
    if (m_writing_u8)
        return;
    const SoundParams record = soundSnapshot(*m_memory_p, m_sound_u8);
    // A loop record changed from outside, for example a sustain start set by another page, reloads
    // the model and all six spins; otherwise only the Start and End spins get their range and
    // value from the model again.
    if (loopRecordOf(record) != m_shown_record) {
        updateLoopPoints();
    } else {
        m_model.setLength(m_shown_record.length);
        for (LoopPoint point : { P::Start, P::End }) {
            const SpinRange range = m_model.spinRange(point);
            spinOf(point)->SetRange(range.min, range.max);
            spinOf(point)->SetValue(m_model.value(point));
        }
    }
    const LoopControlsView view = loopControlsViewOf(record);
    // ChangeValue, unlike SetValue, sends no text event.
    m_size_text->ChangeValue(view.sizeText);
    m_rate_text->ChangeValue(view.rateText);
    showFlagBoxes(view.flags);
    m_velocity_slider->SetValue(view.velocitySlider);
    m_tune_slider->SetValue(view.tuneSlider);
}

// The range is set before the value, so a value valid only in the new range is not held to the old
// one.
void SoundLoopPanelImpl::mirrorSpins()
{
    for (LoopPoint point : kPoints) {
        const SpinRange range = m_model.spinRange(point);
        wxSpinCtrl* spin = spinOf(point);
        spin->SetRange(range.min, range.max);
        spin->SetValue(m_model.value(point));
    }
}

// ---- address edits ----

void SoundLoopPanelImpl::addressEdit(const LoopOperation& operation)
{
    // The intelligent-loop-points flag is true only with an owner whose byte is nonzero. The spins
    // are mirrored whether or not the edit was written, so a spin value the model refused shows
    // the model's value again.
    const SoundEdit edit = runLoopEdit(
        *m_memory_p, m_sound_u8, m_model, m_owner_p && m_owner_p->m_intelligent_loop_points_u8 != 0, operation);
    mirrorSpins();
    if (edit.written) {
        // m_shown_record is taken from the record just written, so the updateControls call below
        // finds it equal and does not reload the model it already holds.
        m_writing_u8 = 1;
        const SoundParams record = soundSnapshot(*m_memory_p, m_sound_u8);
        m_shown_record = loopRecordOf(record);
        setLoopMarkers(*m_wave_disp, m_model, record.sample_status);
        m_wave_disp->Refresh(true);
        // Playback restarts only when the owner is playing, so the new points are heard at once.
        if (m_owner_p && m_owner_p->m_playing_u8)
            m_owner_p->playSample();
        forwardEditOnline(*m_panel_p->m_controller, edit, m_sound_u8);
        m_writing_u8 = 0;
    }
    // Runs after m_writing_u8 is cleared, otherwise it would return without refreshing.
    updateControls();
}

void SoundLoopPanelImpl::spinEdit(LoopPoint point)
{
    // The value is read now and captured by copy, so the operation uses the spin's value at the
    // time of the event.
    const int32_t value = spinOf(point)->GetValue();
    addressEdit([point, value](LoopPointModel& model, const LoopContext& context) {
        return model.spinChanged(point, value, context);
    });
}

void SoundLoopPanelImpl::searchEdit(LoopPoint point, SearchDirection direction)
{
    // The "<" and ">" buttons step with model.search; jumpEdit below serves "<<" and ">>" with
    // model.jump.
    addressEdit([point, direction](LoopPointModel& model, const LoopContext& context) {
        return model.search(point, direction, context);
    });
}

void SoundLoopPanelImpl::jumpEdit(LoopPoint point, SearchDirection direction)
{
    addressEdit([point, direction](LoopPointModel& model, const LoopContext& context) {
        return model.jump(point, direction, context);
    });
}

// Each row maps spin to spinEdit, "<<" and ">>" to jumpEdit and "<" and ">" to searchEdit,
// Backward for the left buttons and Forward for the right ones.
void SoundLoopPanelImpl::onStartSpin(wxSpinEvent&) { spinEdit(P::Start); }
void SoundLoopPanelImpl::onStartJumpBack(wxCommandEvent&) { jumpEdit(P::Start, D::Backward); }
void SoundLoopPanelImpl::onStartStepBack(wxCommandEvent&) { searchEdit(P::Start, D::Backward); }
void SoundLoopPanelImpl::onStartStepForward(wxCommandEvent&) { searchEdit(P::Start, D::Forward); }
void SoundLoopPanelImpl::onStartJumpForward(wxCommandEvent&) { jumpEdit(P::Start, D::Forward); }
void SoundLoopPanelImpl::onSustainStartSpin(wxSpinEvent&) { spinEdit(P::SustainStart); }
void SoundLoopPanelImpl::onSustainStartJumpBack(wxCommandEvent&) { jumpEdit(P::SustainStart, D::Backward); }
void SoundLoopPanelImpl::onSustainStartStepBack(wxCommandEvent&) { searchEdit(P::SustainStart, D::Backward); }
void SoundLoopPanelImpl::onSustainStartStepForward(wxCommandEvent&) { searchEdit(P::SustainStart, D::Forward); }
void SoundLoopPanelImpl::onSustainStartJumpForward(wxCommandEvent&) { jumpEdit(P::SustainStart, D::Forward); }
void SoundLoopPanelImpl::onReleaseStartSpin(wxSpinEvent&) { spinEdit(P::ReleaseStart); }
void SoundLoopPanelImpl::onReleaseStartJumpBack(wxCommandEvent&) { jumpEdit(P::ReleaseStart, D::Backward); }
void SoundLoopPanelImpl::onReleaseStartStepBack(wxCommandEvent&) { searchEdit(P::ReleaseStart, D::Backward); }
void SoundLoopPanelImpl::onReleaseStartStepForward(wxCommandEvent&) { searchEdit(P::ReleaseStart, D::Forward); }
void SoundLoopPanelImpl::onReleaseStartJumpForward(wxCommandEvent&) { jumpEdit(P::ReleaseStart, D::Forward); }
void SoundLoopPanelImpl::onEndSpin(wxSpinEvent&) { spinEdit(P::End); }
void SoundLoopPanelImpl::onEndJumpBack(wxCommandEvent&) { jumpEdit(P::End, D::Backward); }
void SoundLoopPanelImpl::onEndStepBack(wxCommandEvent&) { searchEdit(P::End, D::Backward); }
void SoundLoopPanelImpl::onEndStepForward(wxCommandEvent&) { searchEdit(P::End, D::Forward); }
void SoundLoopPanelImpl::onEndJumpForward(wxCommandEvent&) { jumpEdit(P::End, D::Forward); }
void SoundLoopPanelImpl::onSustainEndSpin(wxSpinEvent&) { spinEdit(P::SustainEnd); }
void SoundLoopPanelImpl::onSustainEndJumpBack(wxCommandEvent&) { jumpEdit(P::SustainEnd, D::Backward); }
void SoundLoopPanelImpl::onSustainEndStepBack(wxCommandEvent&) { searchEdit(P::SustainEnd, D::Backward); }
void SoundLoopPanelImpl::onSustainEndStepForward(wxCommandEvent&) { searchEdit(P::SustainEnd, D::Forward); }
void SoundLoopPanelImpl::onSustainEndJumpForward(wxCommandEvent&) { jumpEdit(P::SustainEnd, D::Forward); }
void SoundLoopPanelImpl::onReleaseEndSpin(wxSpinEvent&) { spinEdit(P::ReleaseEnd); }
void SoundLoopPanelImpl::onReleaseEndJumpBack(wxCommandEvent&) { jumpEdit(P::ReleaseEnd, D::Backward); }
void SoundLoopPanelImpl::onReleaseEndStepBack(wxCommandEvent&) { searchEdit(P::ReleaseEnd, D::Backward); }
void SoundLoopPanelImpl::onReleaseEndStepForward(wxCommandEvent&) { searchEdit(P::ReleaseEnd, D::Forward); }
void SoundLoopPanelImpl::onReleaseEndJumpForward(wxCommandEvent&) { jumpEdit(P::ReleaseEnd, D::Forward); }

// ---- flags, sliders, play mode ----

LoopFlagBoxes SoundLoopPanelImpl::readFlagBoxes() const
{
    LoopFlagBoxes boxes;
    // The four boxes' order here and in showFlagBoxes is the index order of LoopFlagBoxes; both
    // arrays must change together.
    const wxCheckBox* checks[kLoopFlagBoxCount]
        = { m_sustain_loop_check, m_release_loop_check, m_back_forward_check, m_reverse_check };
    for (int k = 0; k < kLoopFlagBoxCount; ++k)
        boxes[size_t(k)] = { checks[k]->GetValue(), checks[k]->IsEnabled() };
    return boxes;
}

void SoundLoopPanelImpl::showFlagBoxes(const LoopFlagBoxes& boxes)
{
    wxCheckBox* checks[kLoopFlagBoxCount]
        = { m_sustain_loop_check, m_release_loop_check, m_back_forward_check, m_reverse_check };
    for (int k = 0; k < kLoopFlagBoxCount; ++k) {
        checks[k]->SetValue(boxes[size_t(k)].ticked);
        checks[k]->Enable(boxes[size_t(k)].enabled);
    }
}

void SoundLoopPanelImpl::flagEdit(const LoopFlagBoxes& boxes)
{
    // The written flags are refreshed, forwarded and, when playing, heard before the view's loop
    // switches are set from the status byte read back after the write rather than from the boxes.
    const SoundEdit edit = writeLoopFlags(*m_memory_p, m_sound_u8, boxes);
    updateControls();
    forwardEditOnline(*m_panel_p->m_controller, edit, m_sound_u8);
    if (m_owner_p && m_owner_p->m_playing_u8)
        m_owner_p->playSample();
    const uint8_t status = soundSnapshot(*m_memory_p, m_sound_u8).sample_status;
    m_wave_disp->m_sustain_on_u8 = (status & SustainLoopOn) ? 1 : 0;
    m_wave_disp->m_release_on_u8 = (status & ReleaseLoopOn) ? 1 : 0;
}

void SoundLoopPanelImpl::onSustainLoopCheck(wxCommandEvent&)
{
    // clickLoopFlag may change other boxes in response to this click; its result is shown before
    // writing, whereas onLoopCheck writes the boxes exactly as read.
    const LoopFlagBoxes boxes = clickLoopFlag(readFlagBoxes(), LoopFlagBox::SustainLoop);
    showFlagBoxes(boxes);
    flagEdit(boxes);
}

void SoundLoopPanelImpl::onBackForwardCheck(wxCommandEvent&)
{
    const LoopFlagBoxes boxes = clickLoopFlag(readFlagBoxes(), LoopFlagBox::BackForward);
    showFlagBoxes(boxes);
    flagEdit(boxes);
}

void SoundLoopPanelImpl::onLoopCheck(wxCommandEvent&) { flagEdit(readFlagBoxes()); }

void SoundLoopPanelImpl::onSliderScroll(wxCommandEvent& event)
{
    // Only the moved slider's byte takes the slider's value; the other keeps what the record holds.
    const SoundEdit edit = event.GetEventObject() == m_tune_slider
        ? writeTune(*m_memory_p, m_sound_u8, m_tune_slider->GetValue(), EditRefresh::Page)
        : writeVelocityStart(*m_memory_p, m_sound_u8, m_velocity_slider->GetValue(), EditRefresh::Page);
    // Refreshes from the record before forwarding, the same order flagEdit uses.
    updateControls();
    forwardEditOnline(*m_panel_p->m_controller, edit, m_sound_u8);
}

void SoundLoopPanelImpl::onPlayModeSelect(wxCommandEvent&)
{
    // Playback stops on every choice; a selection for which viewModeForPlayMode gives no mode
    // leaves the view mode unchanged.
    if (m_owner_p)
        m_owner_p->stopPlayback();
    if (const std::optional<uint32_t> mode = viewModeForPlayMode(m_play_mode_combo->GetSelection())) {
        m_wave_disp->m_view_mode_u32 = *mode;
        m_wave_disp->Refresh(true);
    }
}

void SoundLoopPanelImpl::onPlayToggle(wxCommandEvent&)
{
    if (!m_owner_p)
        return;
    // Playback runs while either this page's toggle or the owner's is down and stops only when
    // both are up.
    if (m_owner_p->m_play_button->GetValue() || m_play_button->GetValue())
        m_owner_p->playSample();
    else
        m_owner_p->stopPlayback();
}

// ---- the waveform view ----

void SoundLoopPanelImpl::onWavePaint(wxPaintEvent&)
{
    wxPaintDC dc(m_wave_disp);
    m_wave_disp->DoPrepareDC(dc);
    // The lock is taken after the DC is prepared and held until render returns and the lock leaves
    // scope.
    ImageLock lock(*m_memory_p);
    m_wave_disp->render(dc);
}

void SoundLoopPanelImpl::onWaveSize(wxSizeEvent& event)
{
    // Skipped first so the default size handling still runs on every path, including the early
    // returns.
    event.Skip();
    // The view draws at the size it was made with; the layout gives it the height the controls
    // below leave, so that becomes its size at zoom 1.
    const wxSize size = m_wave_disp->GetClientSize();
    // A zero or negative size, as for a hidden view, keeps the last size and zoom.
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return;
    // For example a first layout at 900 by 300 stores both and resets the zoom; a later event with
    // the same 900 by 300 returns here and keeps the user's zoom.
    if (uint32_t(size.GetWidth()) == m_wave_disp->m_initial_width_u32
        && uint32_t(size.GetHeight()) == m_wave_disp->m_initial_height_u32)
        return;
    m_wave_disp->m_initial_width_u32 = uint32_t(size.GetWidth());
    m_wave_disp->m_initial_height_u32 = uint32_t(size.GetHeight());
    m_wave_disp->resetZoom();
}

// ---- the sound commands ----

void SoundLoopPanelImpl::onLoad(wxCommandEvent&) { m_owner_p->loadSoundFile(); }
// Like onLoad, these pass straight to the owner; onGetSound and onGetSoundParameters instead call
// getSoundFromInstrument, differing only in its last argument, true or false.
void SoundLoopPanelImpl::onSave(wxCommandEvent&) { m_owner_p->saveSoundFile(); }
void SoundLoopPanelImpl::onGetSound(wxCommandEvent&)
{
    getSoundFromInstrument(*m_memory_p, *m_panel_p, m_sound_u8, true);
}
void SoundLoopPanelImpl::onGetSoundParameters(wxCommandEvent&)
{
    getSoundFromInstrument(*m_memory_p, *m_panel_p, m_sound_u8, false);
}
void SoundLoopPanelImpl::onCopy(wxCommandEvent&) { m_owner_p->copySound(); }
void SoundLoopPanelImpl::onCopyParametersToAll(wxCommandEvent&) { m_owner_p->copyParametersToAll(); }
void SoundLoopPanelImpl::onDeleteSampleData(wxCommandEvent&) { m_owner_p->onDeleteSample(); }
void SoundLoopPanelImpl::onImportWav(wxCommandEvent&) { m_owner_p->importWav(); }
void SoundLoopPanelImpl::onExportWav(wxCommandEvent&) { m_owner_p->onExportWave(); }
void SoundLoopPanelImpl::onWaveGenerator(wxCommandEvent&) { m_owner_p->openWaveGenerator(); }
void SoundLoopPanelImpl::onPurge(wxCommandEvent&) { m_owner_p->onPurge(); }

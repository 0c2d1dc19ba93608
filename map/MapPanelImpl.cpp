/*
 * Gives the map controls their behaviour: each edit reads or writes the current map in the shared
 * InstrumentMemory under an ImageLock, then refreshes what it touches. m_map_u8 holds the current
 * map index; chooseMap keeps it, the page and the keyboard in step and reloads everything. Scale
 * sliders go through scaleEdit, which finds the slider and text for a scale byte in scaleControl,
 * writes the byte, marks the affected graph dirty and sends the map online. updateEnvelopeGraphs
 * redraws a graph only while its dirty flag is set, then clears the flag, but sets the eight
 * using-sound toggles on every call.
 */
#include "map/MapPanelImpl.h"

#include "app/MyPanel.h"
#include "instrument/InstrumentMemory.h"
#include "map/MapKeyboard.h"
#include "map/MapRecords.h"
#include "map/MapScaling.h"
#include "map/MyMapParam.h"
#include "widgets/EnvDisp.h"

#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {
// The scale bytes that have a slider, in the page's order.
constexpr int kSliderBytes[] = { 18, 19, 5, 11, 21, 4, 2, 3, 0, 1, 10, 8, 9, 6, 7, 14, 12, 16, 17 };

// Replaces every curve on the graph with the given list; an empty list leaves the graph blank, and
// Refresh queues the repaint.
void addCurves(EnvDisp* graph, const std::vector<EnvelopeCurve>& curves)
{
    graph->clearEnvelopes();
    for (const EnvelopeCurve& c : curves)
        graph->addEnvelope(c.attack, c.decay, c.sustain, c.release, c.release2, c.peak, c.colour, c.xShift, c.yShift);
    graph->Refresh();
}
} // namespace

// The dirty flags start at 1 so that the first updateEnvelopeGraphs draws both graphs. m_map_u8
// starts at 0, matching the toggle pressed below, so the controls and graphs load map 0.
MapPanelImpl::MapPanelImpl(wxWindow* parent, MyPanel* mainPanel, InstrumentMemory* memory, MyMapParam* page)
    : MapPanel(parent, wxSize(980, 452))
    , m_main_panel(mainPanel)
    , m_memory(memory)
    , m_map_u8(0)
    , m_page(page)
    , m_vcf_amount_view_u8(0)
    , m_relabel_vcf_u8(0)
    , m_vca_dirty_u8(1)
    , m_vcf_dirty_u8(1)
{
    pressMapButton(0);
    updateControls();
    updateEnvelopeGraphs();
    setSelectFirst();
}

// The :: selects the free function of the same name, so this member does not call itself.
wxString MapPanelImpl::formatScalePercent(int scale) { return wxString(::formatScalePercent(scale)); }

// Bytes with no slider fall to the default and come back with null pointers. updateControls uses
// the result for every kSliderBytes entry without a check, so each byte listed there needs its
// case here.
MapPanelImpl::ScaleControl MapPanelImpl::scaleControl(int byte) const
{
    switch (byte) {
    case 0:
        return { 0, m_vca_release_slider, m_vca_release_text };
    case 1:
        return { 1, m_vca_release2_slider, m_vca_release2_text };
    case 2:
        return { 2, m_vca_decay_slider, m_vca_decay_text };
    case 3:
        return { 3, m_vca_sustain_slider, m_vca_sustain_text };
    case 4:
        return { 4, m_vca_attack_slider, m_vca_attack_text };
    case 5:
        return { 5, m_vca_peak_slider, m_vca_peak_text };
    case 6:
        return { 6, m_vcf_release_slider, m_vcf_release_text };
    case 7:
        return { 7, m_vcf_release2_slider, m_vcf_release2_text };
    case 8:
        return { 8, m_vcf_decay_slider, m_vcf_decay_text };
    case 9:
        return { 9, m_vcf_sustain_slider, m_vcf_sustain_text };
    case 10:
        return { 10, m_vcf_attack_slider, m_vcf_attack_text };
    case 11:
        return { 11, m_vcf_peak_slider, m_vcf_peak_text };
    case 12:
        return { 12, m_resonance_slider, m_resonance_text };
    case 14:
        return { 14, m_cutoff_slider, m_cutoff_text };
    case 16:
        return { 16, m_env_amount_slider, m_env_amount_text };
    case 17:
        return { 17, m_kb_track_slider, m_kb_track_text };
    case 18:
        return { 18, m_vel_attack_slider, m_vel_attack_text };
    case 19:
        return { 19, m_vel_release_slider, m_vel_release_text };
    case 21:
        return { 21, m_sample_start_slider, m_sample_start_text };
    default:
        return { byte, nullptr, nullptr };
    }
}

// Raised after a map is chosen or selected and after a sound is opened, always under the image
// lock.
void MapPanelImpl::setSelectFirst()
{
    ImageLock lock(*m_memory);
    m_memory->m_select_first_u8 = 1;
}

// Releases all sixteen toggles and resets their colour, so after pressMapButton at most one toggle
// is lit.
void MapPanelImpl::clearMapButtons()
{
    const std::vector<wxToggleButton*> buttons = mapButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->SetValue(false);
        buttons[i]->SetBackgroundColour(i == 1 ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT) : *wxBLACK);
    }
}

void MapPanelImpl::pressMapButton(uint8_t map)
{
    clearMapButtons();
    // An index past the last map leaves every toggle released.
    if (map >= kMapCount)
        return;
    // GTK draws a pressed toggle with a dark background just like a released one: the current
    // map's toggle is lit so that it can be told apart.
    wxToggleButton* button = mapButtons()[map];
    button->SetValue(true);
    button->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
}

// Lights the toggle and marks both graphs for redraw, but leaves m_map_u8 and the controls as they
// are. Unlike chooseMap it reloads nothing, and the graphs change only at the next
// updateEnvelopeGraphs.
void MapPanelImpl::selectMapButton(uint8_t map)
{
    pressMapButton(map);
    m_vca_dirty_u8 = 1;
    m_vcf_dirty_u8 = 1;
    setSelectFirst();
}

void MapPanelImpl::updateControls()
{
    m_vca_dirty_u8 = 1;
    m_vcf_dirty_u8 = 1;
    // The map is copied out under the lock and the widgets are set from the copy, so the lock is
    // not held while they change.
    MapParams map;
    {
        ImageLock lock(*m_memory);
        // The & 15 keeps the index in 0..15 whatever m_map_u8 holds.
        map = m_memory->m_map_ast[m_map_u8 & 15];
    }
    for (int byte : kSliderBytes) {
        const ScaleControl control = scaleControl(byte);
        const uint8_t value = map.bytes()[byte];
        // Sliders and ChangeValue raise no event: loading the controls sends nothing.
        control.slider->SetValue(sliderValueOfByte(value));
        // The field shows the byte centred on 128: byte 128 gives formatScalePercent(0), byte 160
        // gives 32 and byte 100 gives -28.
        control.text->ChangeValue(formatScalePercent(int(value) - 128));
    }
    m_reverse_check->SetValue((map.flags & kMapReverseBit) != 0);
}

void MapPanelImpl::setUsingSoundButton(uint8_t sound, bool used)
{
    // sound & 7 picks the toggle and the label is the 1-based sound number: sound 11 lands on
    // toggle index 3, labelled 12.
    wxToggleButton* button = usingSoundButtons()[sound & 7];
    button->SetLabel(wxString::Format("%d", sound + 1));
    button->SetValue(used);
}

void MapPanelImpl::updateEnvelopeGraphs()
{
    // All sounds and the map are copied under one lock, so the graphs are built from a single
    // snapshot of the image.
    SoundParams sounds[kSoundCount];
    MapParams map;
    {
        ImageLock lock(*m_memory);
        std::copy(m_memory->m_sound_ast, m_memory->m_sound_ast + kSoundCount, sounds);
        map = m_memory->m_map_ast[m_map_u8 & 15];
    }
    // The last argument chooses the VCF envelope amount view instead of the plain envelope view.
    const MapGraphs graphs = buildMapGraphs(sounds, map, m_map_u8 & 15, m_vcf_amount_view_u8 != 0);
    // The toggles are set on every call, dirty or not; this needs at least eight entries in
    // usingSound and usingPressed.
    for (int k = 0; k < 8; ++k)
        setUsingSoundButton(graphs.usingSound[size_t(k)], graphs.usingPressed[size_t(k)]);
    if (m_vca_dirty_u8) {
        addCurves(m_vca_graph, graphs.vca);
        m_vca_dirty_u8 = 0;
    }
    if (m_vcf_dirty_u8) {
        // The title follows the view once a curve is drawn in it; a map without drawn sounds
        // leaves the old one.
        if (m_relabel_vcf_u8 && !graphs.vcf.empty()) {
            // The cast relies on the panel's sizer being the titled box; Layout afterwards resizes
            // the box to fit the new title.
            auto* box = static_cast<wxStaticBoxSizer*>(m_vcf_graph_panel->GetSizer());
            box->GetStaticBox()->SetLabel(m_vcf_amount_view_u8 ? "VCF Envelope Amount" : "VCF Envelope Graph");
            m_vcf_graph_panel->Layout();
            m_relabel_vcf_u8 = 0;
        }
        addCurves(m_vcf_graph, graphs.vcf);
        m_vcf_dirty_u8 = 0;
    }
}

void MapPanelImpl::sendOnline()
{
    // The map goes out by its index through the main panel's controller.
    m_main_panel->m_controller->sendEditOnline(ShellController::OnlineItem::Map, m_map_u8);
}

void MapPanelImpl::scaleEdit(int byte)
{
    // A byte without a slider returns here, before the memory, the text or the graphs change.
    const ScaleControl control = scaleControl(byte);
    if (!control.slider)
        return;
    const int value = control.slider->GetValue();
    {
        ImageLock lock(*m_memory);
        applyScaleEdit(*m_memory, m_map_u8, byte, value);
    }
    control.text->ChangeValue(formatScalePercent(value));
    // A byte that affects neither graph sets no flag; updateEnvelopeGraphs still runs below and
    // refreshes the using-sound toggles.
    switch (graphOfScaleByte(byte)) {
    case MapGraph::Vca:
        m_vca_dirty_u8 = 1;
        break;
    case MapGraph::Vcf:
        m_vcf_dirty_u8 = 1;
        break;
    case MapGraph::None:
        break;
    }
    sendOnline();
    updateEnvelopeGraphs();
}

void MapPanelImpl::chooseMap(uint8_t map)
{
    pressMapButton(map);
    // Both indexes are set before updateControls, which reads m_map_u8 and marks both graphs dirty
    // so the following updateEnvelopeGraphs redraws them.
    m_page->m_map_u8 = map;
    m_map_u8 = map;
    updateControls();
    updateEnvelopeGraphs();
    setSelectFirst();
    // The keyboard may be absent; when present it is pointed at the same map and repainted.
    if (m_page->m_keyboard) {
        m_page->m_keyboard->m_map_u8 = map;
        m_page->m_keyboard->Refresh();
    }
}

void MapPanelImpl::openSoundAt(int position)
{
    // Maps 0..7 open sounds 0..7 and maps 8..15 open sounds 8..15: map 10 at position 3 opens
    // sound 11.
    const int sound = (m_map_u8 < 8 ? 0 : 8) + position;
    // Whether or not the sound takes part in the map; the toggle is set again at the next refresh.
    m_main_panel->showSound(uint8_t(sound));
    setSelectFirst();
}

void MapPanelImpl::onMapButton1(wxCommandEvent&) { chooseMap(0); }
void MapPanelImpl::onMapButton2(wxCommandEvent&) { chooseMap(1); }
void MapPanelImpl::onMapButton3(wxCommandEvent&) { chooseMap(2); }
void MapPanelImpl::onMapButton4(wxCommandEvent&) { chooseMap(3); }
void MapPanelImpl::onMapButton5(wxCommandEvent&) { chooseMap(4); }
void MapPanelImpl::onMapButton6(wxCommandEvent&) { chooseMap(5); }
void MapPanelImpl::onMapButton7(wxCommandEvent&) { chooseMap(6); }
void MapPanelImpl::onMapButton8(wxCommandEvent&) { chooseMap(7); }
void MapPanelImpl::onMapButton9(wxCommandEvent&) { chooseMap(8); }
void MapPanelImpl::onMapButton10(wxCommandEvent&) { chooseMap(9); }
void MapPanelImpl::onMapButton11(wxCommandEvent&) { chooseMap(10); }
void MapPanelImpl::onMapButton12(wxCommandEvent&) { chooseMap(11); }
void MapPanelImpl::onMapButton13(wxCommandEvent&) { chooseMap(12); }
void MapPanelImpl::onMapButton14(wxCommandEvent&) { chooseMap(13); }
void MapPanelImpl::onMapButton15(wxCommandEvent&) { chooseMap(14); }
void MapPanelImpl::onMapButton16(wxCommandEvent&) { chooseMap(15); }

void MapPanelImpl::onVcfGraphClick(wxMouseEvent&)
{
    // Flips the view and asks for both a redraw and a retitle; the title changes only once the new
    // view draws a curve.
    m_vcf_amount_view_u8 = m_vcf_amount_view_u8 ? 0 : 1;
    m_vcf_dirty_u8 = 1;
    m_relabel_vcf_u8 = 1;
    updateEnvelopeGraphs();
}

// Sets no dirty flag, so the redraw below refreshes the using-sound toggles and redraws a graph
// only if it was already marked.
void MapPanelImpl::onReverse(wxCommandEvent&)
{
    {
        ImageLock lock(*m_memory);
        applyReverse(*m_memory, m_map_u8, m_reverse_check->GetValue());
    }
    updateEnvelopeGraphs();
    sendOnline();
}

// Each scale handler passes its scale byte, which must have a case in scaleControl, or scaleEdit
// returns without doing anything.
void MapPanelImpl::onVelocityAttack(wxScrollEvent&) { scaleEdit(18); }
void MapPanelImpl::onVelocityRelease(wxScrollEvent&) { scaleEdit(19); }
void MapPanelImpl::onVcaPeak(wxScrollEvent&) { scaleEdit(5); }
void MapPanelImpl::onVcfPeak(wxScrollEvent&) { scaleEdit(11); }
void MapPanelImpl::onSampleStart(wxScrollEvent&) { scaleEdit(kMapVelocityStartByte); }
void MapPanelImpl::onLoad(wxCommandEvent&) { m_page->loadMapFile(); }
void MapPanelImpl::onSave(wxCommandEvent&) { m_page->saveMapFile(); }
void MapPanelImpl::onCopy(wxCommandEvent&) { m_page->copyMap(); }
void MapPanelImpl::onVcaAttack(wxScrollEvent&) { scaleEdit(4); }
void MapPanelImpl::onVcaDecay(wxScrollEvent&) { scaleEdit(2); }
void MapPanelImpl::onVcaSustain(wxScrollEvent&) { scaleEdit(3); }
void MapPanelImpl::onVcaRelease(wxScrollEvent&) { scaleEdit(0); }
void MapPanelImpl::onVcaRelease2(wxScrollEvent&) { scaleEdit(1); }
void MapPanelImpl::onVcfAttack(wxScrollEvent&) { scaleEdit(10); }
void MapPanelImpl::onVcfDecay(wxScrollEvent&) { scaleEdit(8); }
void MapPanelImpl::onVcfSustain(wxScrollEvent&) { scaleEdit(9); }
void MapPanelImpl::onVcfRelease(wxScrollEvent&) { scaleEdit(6); }
void MapPanelImpl::onVcfRelease2(wxScrollEvent&) { scaleEdit(7); }
void MapPanelImpl::onCutoff(wxScrollEvent&) { scaleEdit(14); }
void MapPanelImpl::onResonance(wxScrollEvent&) { scaleEdit(12); }
void MapPanelImpl::onEnvAmount(wxScrollEvent&) { scaleEdit(16); }
void MapPanelImpl::onKbTrack(wxScrollEvent&) { scaleEdit(17); }
// The position is the toggle's place 0..7; openSoundAt adds the bank of the current map.
void MapPanelImpl::onUsingSound1(wxCommandEvent&) { openSoundAt(0); }
void MapPanelImpl::onUsingSound2(wxCommandEvent&) { openSoundAt(1); }
void MapPanelImpl::onUsingSound3(wxCommandEvent&) { openSoundAt(2); }
void MapPanelImpl::onUsingSound4(wxCommandEvent&) { openSoundAt(3); }
void MapPanelImpl::onUsingSound5(wxCommandEvent&) { openSoundAt(4); }
void MapPanelImpl::onUsingSound6(wxCommandEvent&) { openSoundAt(5); }
void MapPanelImpl::onUsingSound7(wxCommandEvent&) { openSoundAt(6); }
void MapPanelImpl::onUsingSound8(wxCommandEvent&) { openSoundAt(7); }

/*
 * Builds the wave generator's notebook pages. SynthModel and DCOSetPanel lay out the controls and
 * bind each radio box, combo box and slider to a member handler. The slider handlers defined here
 * only skip the event. SynModel and DCOSet override the handlers to pass the control's current
 * value to the owner's edit methods. Their updateControls read the engine's values back through
 * modelPageValues and dcoPageValues. Values written into controls go through setSliderClamped and
 * selectRadioClamped, so an engine value outside a control's range never reaches it. Each page
 * keeps its built size, and fitContent measures everything again without shrinking below that
 * size.
 */
#include "wavegen/WaveGenPages.h"

#include "wavegen/SynthEngine.h"
#include "wavegen/WaveGen.h"

#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// Every slider edits at each of these: a drag at every thumb position (the owner's renders
// catch up with the edits, wavegen/WaveGenModel.h).
const wxEventType kScrollEvents[]
    = { wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED };

// The position of a label is the value passed on: choosing Sine passes 3 to editDcoWave or
// editModWave, and Noise passes 4.
const wxString kWaveChoices[] = { "Saw", "Triangle", "PWM", "Sine", "Noise" };
// The selection index goes straight to editModel. Additive is the fallback when the engine holds
// an index outside these six.
const wxString kModelChoices[] = { "12 Ring mod", "1234 Ring mod", "12 XOR", "1234 XOR", "Additive", "FM" };
// The index goes to setSampleRate. SynModel selects index 2 at construction, the same as the
// model's starting rate index.
const wxString kRateChoices[] = { "15.625 kHz", "31.250 kHz", "41.667 kHz" };
// The combo's index is the length mode passed to editLengthMode. Only index 0, fixed length,
// enables the sample length slider.
const char* const kLengthModes[]
    = { "fixed length", "DCO1 interval", "DCO2 interval", "DCO3 interval", "DCO4 interval" };

// Vertical sliders get a fixed height; their width is left to the default.
constexpr int kVerticalSliderHeight = 130;

// Binding all nine scroll types makes keys, page clicks, thumb drags and releases all edit.
// Unbinding walks the same list, so a destructor removes exactly the bindings its constructor
// added.
template <class Owner, class Handler> void bindSlider(wxSlider* slider, Owner* owner, Handler handler, bool connect)
{
    for (wxEventType type : kScrollEvents) {
        if (connect)
            slider->Bind(wxEventTypeTag<wxScrollEvent>(type), handler, owner);
        else
            slider->Unbind(wxEventTypeTag<wxScrollEvent>(type), handler, owner);
    }
}

template <class Owner, class Handler> void bindRadio(wxRadioBox* radio, Owner* owner, Handler handler, bool connect)
{
    if (connect)
        radio->Bind(wxEVT_RADIOBOX, handler, owner);
    else
        radio->Unbind(wxEVT_RADIOBOX, handler, owner);
}

// Every window from `window` down is measured again when next asked.
void forgetBestSizes(wxWindow* window)
{
    // Each window's cached best size is dropped before its children are visited, so fitContent
    // measures the whole tree again.
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        forgetBestSizes(child);
}

// A panel never smaller than its content, and at least the size it was built at.
void keepAtLeast(wxWindow* window, const wxSize& size)
{
    // Layout runs first so the sizer's minimum reflects the current children.
    window->Layout();
    // Worked example: content needing 700x220 on a page built at 810x194 gives a minimum of
    // 810x220, the larger of each dimension.
    const wxSize best = window->GetSizer() ? window->GetSizer()->GetMinSize() : window->GetBestSize();
    window->SetMinSize(
        wxSize(std::max(best.GetWidth(), size.GetWidth()), std::max(best.GetHeight(), size.GetHeight())));
}

wxSlider* horizontalSlider(wxWindow* parent, int value, int minimum, int maximum, int width)
{
    // Only the width is fixed; -1 leaves the height to the default.
    return new wxSlider(parent, wxID_ANY, value, minimum, maximum, wxDefaultPosition, wxSize(width, -1),
        wxSL_HORIZONTAL | wxSL_VALUE_LABEL | wxSUNKEN_BORDER);
}

wxSlider* verticalSlider(wxWindow* parent, int value, int minimum, int maximum)
{
    // wxSL_INVERSE puts the maximum at the top, so raising the thumb raises the value.
    return new wxSlider(parent, wxID_ANY, value, minimum, maximum, wxDefaultPosition, wxSize(-1, kVerticalSliderHeight),
        wxSL_VERTICAL | wxSL_INVERSE | wxSL_VALUE_LABEL);
}

// Sliders in one row with their labels under them.
void sliderRow(wxWindow* parent, wxSizer* into, std::initializer_list<std::pair<wxSlider*, const char*>> sliders)
{
    // There are two rows and one column per slider. Sliders fill the first row and labels the
    // second, so each label lands under its slider in the same column.
    auto* grid = new wxFlexGridSizer(2, static_cast<int>(sliders.size()), 0, 6);
    for (const auto& s : sliders)
        grid->Add(s.first, 0, wxALIGN_CENTER_HORIZONTAL);
    for (const auto& s : sliders)
        grid->Add(new wxStaticText(parent, wxID_ANY, s.second), 0, wxALIGN_CENTER_HORIZONTAL);
    into->Add(grid, 0, wxALL, 4);
}

} // namespace

void setSliderClamped(wxSlider* slider, int64_t value)
{
    // The clamp is done in 64 bits before narrowing to int. For example, 300000 on the sample
    // length slider (1023..262144) shows 262144, and -5 on a 0..127 slider shows 0.
    const int64_t clamped = std::clamp<int64_t>(value, slider->GetMin(), slider->GetMax());
    slider->SetValue(static_cast<int>(clamped));
}

void selectRadioClamped(wxRadioBox* radio, int64_t value, int fallback)
{
    // A negative or too-large value selects the fallback instead: a model value of 9 with six
    // choices selects ModelAdditive.
    const bool valid = value >= 0 && value < static_cast<int64_t>(radio->GetCount());
    radio->SetSelection(valid ? static_cast<int>(value) : fallback);
}

// ---- SynthModel ----

SynthModel::SynthModel(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL)
    , m_built_size(size)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_panel = new wxPanel(this, wxID_ANY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    auto* algorithm = new wxStaticBoxSizer(wxHORIZONTAL, m_panel, "Algorithm");
    wxStaticBox* algorithmBox = algorithm->GetStaticBox();
    // The controls are created as children of the static box, not of the inner panel that holds
    // the box.
    m_model_radio = new wxRadioBox(algorithmBox, wxID_ANY, "Model", wxDefaultPosition, wxDefaultSize,
        WXSIZEOF(kModelChoices), kModelChoices, 1, wxRA_SPECIFY_COLS);
    algorithm->Add(m_model_radio, 0, wxALL, 4);
    m_fm_panel = new wxPanel(algorithmBox, wxID_ANY);
    auto* fmGrid = new wxFlexGridSizer(2, 2, 6, 8);
    m_fm_algorithm_label = new wxStaticText(m_fm_panel, wxID_ANY, "FM Algorithm");
    // FM algorithm runs 0..13 and FM feedback 0..127, both starting at 0.
    m_fm_algorithm_slider = horizontalSlider(m_fm_panel, 0, 0, 13, 200);
    m_fm_feedback_label = new wxStaticText(m_fm_panel, wxID_ANY, "FM Feedback");
    m_fm_feedback_slider = horizontalSlider(m_fm_panel, 0, 0, 127, 200);
    fmGrid->Add(m_fm_algorithm_label, 0, wxALIGN_CENTER_VERTICAL);
    fmGrid->Add(m_fm_algorithm_slider, 0, wxEXPAND);
    fmGrid->Add(m_fm_feedback_label, 0, wxALIGN_CENTER_VERTICAL);
    fmGrid->Add(m_fm_feedback_slider, 0, wxEXPAND);
    m_fm_panel->SetSizer(fmGrid);
    algorithm->Add(m_fm_panel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);

    auto* output = new wxStaticBoxSizer(wxHORIZONTAL, m_panel, "Output");
    wxStaticBox* outputBox = output->GetStaticBox();
    m_rate_radio = new wxRadioBox(outputBox, wxID_ANY, "Sample rate", wxDefaultPosition, wxDefaultSize,
        WXSIZEOF(kRateChoices), kRateChoices, 1, wxRA_SPECIFY_COLS);
    output->Add(m_rate_radio, 0, wxALL, 4);
    auto* lengthGrid = new wxFlexGridSizer(2, 2, 6, 8);
    m_length_mode_label = new wxStaticText(outputBox, wxID_ANY, "Length mode");
    // The combo is created empty and SynModel appends the modes. Because wxCB_DROPDOWN lets the
    // user type, onLengthMode sees a negative selection for typed text.
    m_length_mode_combo
        = new wxComboBox(outputBox, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
    m_sample_length_label = new wxStaticText(outputBox, wxID_ANY, "Sample length");
    // The starting value and the minimum are both 1023; the maximum is 262144.
    m_sample_length_slider = horizontalSlider(outputBox, 1023, 1023, 262144, 200);
    lengthGrid->Add(m_length_mode_label, 0, wxALIGN_CENTER_VERTICAL);
    lengthGrid->Add(m_length_mode_combo, 0, wxEXPAND);
    lengthGrid->Add(m_sample_length_label, 0, wxALIGN_CENTER_VERTICAL);
    lengthGrid->Add(m_sample_length_slider, 0, wxEXPAND);
    output->Add(lengthGrid, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);

    row->Add(algorithm, 0, wxEXPAND);
    // A fixed 30x30 spacer separates the Algorithm and Output boxes.
    row->Add(30, 30);
    row->Add(output, 0, wxEXPAND);
    m_panel->SetSizer(row);
    top->Add(m_panel, 0, wxALL, 2);
    SetSizer(top);
    keepAtLeast(this, size);
    // Handlers are bound only after every control exists, since connectEvents dereferences each
    // pointer.
    connectEvents(true);
}

// Unbinding uses the same member pointers as binding, so every handler added in the constructor is
// removed here.
SynthModel::~SynthModel() { connectEvents(false); }

void SynthModel::fitContent()
{
    // Sizes are forgotten first so the minimum is computed from fresh measurements, never below
    // the size the page was built at.
    forgetBestSizes(this);
    keepAtLeast(this, m_built_size);
}

// Skipping lets the scroll event carry on to other handlers when no override handles it.
void SynthModel::onFmAlgorithm(wxScrollEvent& event) { skipEvent(event); }
void SynthModel::onFmFeedback(wxScrollEvent& event) { skipEvent(event); }
void SynthModel::onSampleLength(wxScrollEvent& event) { skipEvent(event); }

void SynthModel::connectEvents(bool connect)
{
    // Member pointers to virtual functions dispatch through the object's slots, so the page's
    // overrides run.
    bindRadio(m_model_radio, this, &SynthModel::onModel, connect);
    bindSlider(m_fm_algorithm_slider, this, &SynthModel::onFmAlgorithm, connect);
    bindSlider(m_fm_feedback_slider, this, &SynthModel::onFmFeedback, connect);
    bindRadio(m_rate_radio, this, &SynthModel::onSampleRate, connect);
    // The combo has a single event type, so it is bound directly instead of through a helper.
    if (connect)
        m_length_mode_combo->Bind(wxEVT_COMBOBOX, &SynthModel::onLengthMode, this);
    else
        m_length_mode_combo->Unbind(wxEVT_COMBOBOX, &SynthModel::onLengthMode, this);
    bindSlider(m_sample_length_slider, this, &SynthModel::onSampleLength, connect);
}

// ---- SynModel ----

SynModel::SynModel(wxWindow* parent, WaveGen* owner)
    : SynthModel(parent, wxSize(810, 194))
    , m_owner(owner)
{
    // The radio is set from the engine's model global; a value outside the six choices selects
    // Additive.
    selectRadioClamped(m_model_radio, synth::g_synthModel_u32, synth::ModelAdditive);
    m_rate_radio->SetSelection(2);
    // The modes are appended in table order, so the combo index equals the mode value and 0 is
    // fixed length.
    for (const char* mode : kLengthModes)
        m_length_mode_combo->Append(mode);
    m_length_mode_combo->SetSelection(0);
}

void SynModel::updateControls()
{
    // Only the model radio and the three sliders are refreshed; the rate radio and the length mode
    // combo are left as they are.
    const ModelPageValues v = m_owner->modelPageValues();
    selectRadioClamped(m_model_radio, v.model, synth::ModelAdditive);
    setSliderClamped(m_fm_algorithm_slider, v.fmAlgorithm);
    setSliderClamped(m_fm_feedback_slider, v.fmFeedback);
    setSliderClamped(m_sample_length_slider, v.sampleLength);
}

void SynModel::onModel(wxCommandEvent&) { m_owner->editModel(m_model_radio->GetSelection()); }

void SynModel::onFmAlgorithm(wxScrollEvent&) { m_owner->editFmAlgorithm(m_fm_algorithm_slider->GetValue()); }

void SynModel::onFmFeedback(wxScrollEvent&) { m_owner->editFmFeedback(m_fm_feedback_slider->GetValue()); }

void SynModel::onSampleRate(wxCommandEvent&)
{
    // The rate index goes straight to setSampleRate, which also marks the keys again.
    m_owner->setSampleRate(static_cast<uint32_t>(m_rate_radio->GetSelection()));
}

void SynModel::onLengthMode(wxCommandEvent& event)
{
    const int selection = event.GetSelection();
    if (selection < 0)
        return; // text typed into the field
    m_owner->editLengthMode(selection);
    // The slider is enabled only for fixed length, the one mode in which its value sets the
    // length.
    m_sample_length_slider->Enable(selection == 0);
}

void SynModel::onSampleLength(wxScrollEvent&) { m_owner->editSampleLength(m_sample_length_slider->GetValue()); }

// ---- DCOSetPanel ----

DCOSetPanel::DCOSetPanel(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL)
    , m_built_size(size)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_panel = new wxPanel(this, wxID_ANY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    // Each group: a panel holding a labelled box.
    auto group = [&](wxPanel*& panel, const char* title) {
        // Each group is a panel on m_panel holding a labelled box sizer. The box sizer is returned
        // so controls can be added to it.
        panel = new wxPanel(m_panel, wxID_ANY);
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, panel, title);
        panel->SetSizer(box);
        // A 6-pixel gap follows each group in the row.
        row->Add(panel, 0, wxEXPAND | wxRIGHT, 6);
        return box;
    };

    wxStaticBoxSizer* dco = group(m_dco_panel, "DCO");
    m_wave_radio = new wxRadioBox(dco->GetStaticBox(), wxID_ANY, "Wave", wxDefaultPosition, wxDefaultSize,
        WXSIZEOF(kWaveChoices), kWaveChoices, 1, wxRA_SPECIFY_COLS);
    dco->Add(m_wave_radio, 0, wxALL, 4);
    // The four DCO sliders sit on their own panel inside the box, forming one row beside the wave
    // radio.
    m_dco_slider_panel = new wxPanel(dco->GetStaticBox(), wxID_ANY);
    m_volume_slider = verticalSlider(m_dco_slider_panel, 0, 0, 127);
    // Transpose runs -30..30 and tune -50..50, both centred on 0.
    m_transpose_slider = verticalSlider(m_dco_slider_panel, 0, -30, 30);
    m_tune_slider = verticalSlider(m_dco_slider_panel, 0, -50, 50);
    m_sub_slider = verticalSlider(m_dco_slider_panel, 0, 0, 127);
    auto* dcoSliders = new wxBoxSizer(wxHORIZONTAL);
    sliderRow(m_dco_slider_panel, dcoSliders,
        { { m_volume_slider, "Volume" }, { m_transpose_slider, "Transpose" }, { m_tune_slider, "Tune" },
            { m_sub_slider, "Sub" } });
    m_dco_slider_panel->SetSizer(dcoSliders);
    dco->Add(m_dco_slider_panel, 0, wxALIGN_CENTER_VERTICAL);

    wxStaticBoxSizer* mod = group(m_mod_panel, "Volume modulation");
    m_mod_wave_radio = new wxRadioBox(mod->GetStaticBox(), wxID_ANY, "Wave", wxDefaultPosition, wxDefaultSize,
        WXSIZEOF(kWaveChoices), kWaveChoices, 1, wxRA_SPECIFY_COLS);
    // Index 4 (Noise) is only the built default; the DCOSet constructor replaces it from the
    // engine.
    m_mod_wave_radio->SetSelection(4);
    mod->Add(m_mod_wave_radio, 0, wxALL, 4);
    m_modulation_slider = verticalSlider(mod->GetStaticBox(), 0, 0, 127);
    // The frequency slider runs 5..10000, and DCOSet passes its value as milli-hertz, so it spans
    // 0.005 to 10 Hz.
    m_frequency_slider = verticalSlider(mod->GetStaticBox(), 5, 5, 10000);
    sliderRow(mod->GetStaticBox(), mod, { { m_modulation_slider, "Modulation" }, { m_frequency_slider, "Frequency" } });

    wxStaticBoxSizer* env = group(m_env_panel, "Envelope");
    m_attack_slider = verticalSlider(env->GetStaticBox(), 0, 0, 127);
    m_decay_slider = verticalSlider(env->GetStaticBox(), 0, 0, 127);
    // Sustain has the widest range, 0..32767; the other envelope sliders run 0..127.
    m_sustain_slider = verticalSlider(env->GetStaticBox(), 0, 0, 32767);
    m_env_mod_slider = verticalSlider(env->GetStaticBox(), 0, 0, 127);
    sliderRow(env->GetStaticBox(), env,
        { { m_attack_slider, "Attack" }, { m_decay_slider, "Decay" }, { m_sustain_slider, "Sustain" },
            { m_env_mod_slider, "Mod" } });

    m_panel->SetSizer(row);
    top->Add(m_panel, 0, wxALL, 2);
    SetSizer(top);
    keepAtLeast(this, size);
    connectEvents(true);
}

DCOSetPanel::~DCOSetPanel() { connectEvents(false); }

void DCOSetPanel::fitContent()
{
    forgetBestSizes(this);
    keepAtLeast(this, m_built_size);
}

void DCOSetPanel::onVolume(wxScrollEvent& event) { skipEvent(event); }
void DCOSetPanel::onTranspose(wxScrollEvent& event) { skipEvent(event); }
void DCOSetPanel::onTune(wxScrollEvent& event) { skipEvent(event); }
void DCOSetPanel::onSub(wxScrollEvent& event) { skipEvent(event); }
void DCOSetPanel::onModulation(wxScrollEvent& event) { skipEvent(event); }
void DCOSetPanel::onFrequency(wxScrollEvent& event) { skipEvent(event); }
void DCOSetPanel::onEnvelope(wxScrollEvent& event) { skipEvent(event); }

void DCOSetPanel::connectEvents(bool connect)
{
    bindRadio(m_wave_radio, this, &DCOSetPanel::onWave, connect);
    bindSlider(m_volume_slider, this, &DCOSetPanel::onVolume, connect);
    bindSlider(m_transpose_slider, this, &DCOSetPanel::onTranspose, connect);
    bindSlider(m_tune_slider, this, &DCOSetPanel::onTune, connect);
    bindSlider(m_sub_slider, this, &DCOSetPanel::onSub, connect);
    bindRadio(m_mod_wave_radio, this, &DCOSetPanel::onModWave, connect);
    bindSlider(m_modulation_slider, this, &DCOSetPanel::onModulation, connect);
    bindSlider(m_frequency_slider, this, &DCOSetPanel::onFrequency, connect);
    // All four envelope sliders share one handler, which reads every slider together.
    for (wxSlider* s : { m_attack_slider, m_decay_slider, m_sustain_slider, m_env_mod_slider })
        bindSlider(s, this, &DCOSetPanel::onEnvelope, connect);
}

// ---- DCOSet ----

DCOSet::DCOSet(wxWindow* parent, uint32_t index, WaveGen* owner)
    : DCOSetPanel(parent, wxSize(847, 210))
    , m_index_u32(index)
    , m_owner(owner)
{
    // Only the two radio boxes are set from the engine here; the sliders keep their built values
    // until updateControls runs.
    const DcoPageValues v = m_owner->dcoPageValues(static_cast<int>(m_index_u32));
    selectRadioClamped(m_wave_radio, v.wave, synth::WaveSaw);
    selectRadioClamped(m_mod_wave_radio, v.modWave, synth::WaveSaw);
}

void DCOSet::updateControls()
{
    const DcoPageValues v = m_owner->dcoPageValues(static_cast<int>(m_index_u32));
    // Each value is clamped to its slider's range: an attack or decay above 127 shows 127.
    setSliderClamped(m_sub_slider, v.sub);
    selectRadioClamped(m_wave_radio, v.wave, synth::WaveSaw);
    selectRadioClamped(m_mod_wave_radio, v.modWave, synth::WaveSaw);
    setSliderClamped(m_frequency_slider, v.frequency);
    setSliderClamped(m_modulation_slider, v.modulation);
    setSliderClamped(m_volume_slider, v.volume);
    setSliderClamped(m_transpose_slider, v.transpose);
    setSliderClamped(m_tune_slider, v.tune);
    setSliderClamped(m_attack_slider, v.attack);
    setSliderClamped(m_decay_slider, v.decay);
    setSliderClamped(m_sustain_slider, v.sustain);
    setSliderClamped(m_env_mod_slider, v.mod);
}

void DCOSet::onWave(wxCommandEvent&)
{
    // The page's index selects which DCO's engine entries are edited.
    m_owner->editDcoWave(static_cast<int>(m_index_u32), m_wave_radio->GetSelection());
}

void DCOSet::onVolume(wxScrollEvent&)
{
    m_owner->editVolume(static_cast<int>(m_index_u32), m_volume_slider->GetValue());
}

void DCOSet::onTranspose(wxScrollEvent&)
{
    m_owner->editTranspose(static_cast<int>(m_index_u32), m_transpose_slider->GetValue());
}

void DCOSet::onTune(wxScrollEvent&) { m_owner->editTune(static_cast<int>(m_index_u32), m_tune_slider->GetValue()); }

void DCOSet::onSub(wxScrollEvent&) { m_owner->editSub(static_cast<int>(m_index_u32), m_sub_slider->GetValue()); }

void DCOSet::onModWave(wxCommandEvent&)
{
    m_owner->editModWave(static_cast<int>(m_index_u32), m_mod_wave_radio->GetSelection());
}

void DCOSet::onModulation(wxScrollEvent&)
{
    m_owner->editModulation(static_cast<int>(m_index_u32), m_modulation_slider->GetValue());
}

void DCOSet::onFrequency(wxScrollEvent&)
{
    // The raw slider value is passed as milli-hertz: the minimum position, 5, asks for 0.005 Hz.
    m_owner->editModFrequency(static_cast<int>(m_index_u32), m_frequency_slider->GetValue());
}

void DCOSet::onEnvelope(wxScrollEvent&)
{
    // One slider moved writes all four: the envelope always matches what the page shows.
    m_owner->editEnvelope(static_cast<int>(m_index_u32), m_attack_slider->GetValue(), m_decay_slider->GetValue(),
        m_sustain_slider->GetValue(), m_env_mod_slider->GetValue());
}

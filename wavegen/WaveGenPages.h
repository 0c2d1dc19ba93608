#pragma once
// The wave generator's notebook pages: "SynModel" (model, FM algorithm and feedback, output
// rate, length mode and length) and "DCO 1".."DCO 4" (wave, volume, transpose, tune, sub-
// oscillator, volume modulation and amplitude envelope of one oscillator). Each comes as a base
// panel that builds the controls and connects them to virtual handlers that only skip the event
// (SynthModel, DCOSetPanel), and a page that writes the engine through its owner, which renders
// again (SynModel, DCOSet).
//
// Threads: GUI thread only.

#include <wx/panel.h>

#include <cstdint>

class WaveGen;
class wxComboBox;
class wxRadioBox;
class wxSlider;
class wxStaticText;
class wxScrollEvent;

class SynthModel : public wxPanel {
public:
    SynthModel(wxWindow* parent, const wxSize& size);
    ~SynthModel() override;
    // Measures every control again and keeps the panel at least its built size and its content's.
    // Text measured before the window was realized can come out smaller than it is drawn in a
    // font other than the toolkit's own.
    void fitContent();

    wxPanel* m_panel;
    wxRadioBox* m_model_radio;
    wxPanel* m_fm_panel;
    wxStaticText* m_fm_algorithm_label;
    wxSlider* m_fm_algorithm_slider;
    wxStaticText* m_fm_feedback_label;
    wxSlider* m_fm_feedback_slider;
    wxRadioBox* m_rate_radio;
    wxStaticText* m_length_mode_label;
    wxComboBox* m_length_mode_combo;
    wxStaticText* m_sample_length_label;
    wxSlider* m_sample_length_slider;

protected:
    static void skipEvent(wxEvent& event) { event.Skip(); }
    virtual void onModel(wxCommandEvent& event) { skipEvent(event); }
    virtual void onFmAlgorithm(wxScrollEvent& event);
    virtual void onFmFeedback(wxScrollEvent& event);
    virtual void onSampleRate(wxCommandEvent& event) { skipEvent(event); }
    virtual void onLengthMode(wxCommandEvent& event) { skipEvent(event); }
    virtual void onSampleLength(wxScrollEvent& event);

private:
    void connectEvents(bool connect);

    wxSize m_built_size;
};

class SynModel : public SynthModel {
public:
    SynModel(wxWindow* parent, WaveGen* owner);
    // Model, FM algorithm, FM feedback and length from the engine and the owner; the rate, the
    // length mode and the slider's enabled state are the owner's to set after a load.
    void updateControls();

    WaveGen* m_owner;

protected:
    void onModel(wxCommandEvent& event) override;
    void onFmAlgorithm(wxScrollEvent& event) override;
    void onFmFeedback(wxScrollEvent& event) override;
    void onSampleRate(wxCommandEvent& event) override;
    void onLengthMode(wxCommandEvent& event) override;
    void onSampleLength(wxScrollEvent& event) override;
};

class DCOSetPanel : public wxPanel {
public:
    DCOSetPanel(wxWindow* parent, const wxSize& size);
    ~DCOSetPanel() override;
    // As SynthModel::fitContent.
    void fitContent();

    wxPanel* m_panel;
    wxPanel* m_dco_panel;
    wxRadioBox* m_wave_radio;
    wxPanel* m_dco_slider_panel;
    wxSlider* m_volume_slider;
    wxSlider* m_transpose_slider;
    wxSlider* m_tune_slider;
    wxSlider* m_sub_slider;
    wxPanel* m_mod_panel;
    wxRadioBox* m_mod_wave_radio;
    wxSlider* m_modulation_slider;
    wxSlider* m_frequency_slider;
    wxPanel* m_env_panel;
    wxSlider* m_attack_slider;
    wxSlider* m_decay_slider;
    wxSlider* m_sustain_slider;
    wxSlider* m_env_mod_slider;

protected:
    static void skipEvent(wxEvent& event) { event.Skip(); }
    virtual void onWave(wxCommandEvent& event) { skipEvent(event); }
    virtual void onVolume(wxScrollEvent& event);
    virtual void onTranspose(wxScrollEvent& event);
    virtual void onTune(wxScrollEvent& event);
    virtual void onSub(wxScrollEvent& event);
    virtual void onModWave(wxCommandEvent& event) { skipEvent(event); }
    virtual void onModulation(wxScrollEvent& event);
    virtual void onFrequency(wxScrollEvent& event);
    virtual void onEnvelope(wxScrollEvent& event);

private:
    void connectEvents(bool connect);

    wxSize m_built_size;
};

class DCOSet : public DCOSetPanel {
public:
    DCOSet(wxWindow* parent, uint32_t index, WaveGen* owner);
    // Every control of the page from the engine, values outside a slider's range at its end.
    void updateControls();

    uint32_t m_index_u32; // DCO 0..3
    WaveGen* m_owner;

protected:
    void onWave(wxCommandEvent& event) override;
    void onVolume(wxScrollEvent& event) override;
    void onTranspose(wxScrollEvent& event) override;
    void onTune(wxScrollEvent& event) override;
    void onSub(wxScrollEvent& event) override;
    void onModWave(wxCommandEvent& event) override;
    void onModulation(wxScrollEvent& event) override;
    void onFrequency(wxScrollEvent& event) override;
    void onEnvelope(wxScrollEvent& event) override;
};

// The slider set to `value`, or to the end of its range that `value` lies beyond.
void setSliderClamped(wxSlider* slider, int64_t value);
// The radio box's choice `value`, or `fallback` when it offers no such choice.
void selectRadioClamped(wxRadioBox* radio, int64_t value, int fallback);

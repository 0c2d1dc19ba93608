/*
 * Builds the import dialog's controls top to bottom in one vertical sizer: the waveform view, the
 * target-rate box, a four-column grid of read-only fields and the start and end spins, the channel
 * box, the sound row and the four buttons. Each control's event is bound to a private forwarder
 * that calls the matching virtual handler, so a subclass that overrides the handlers receives the
 * events, and the destructor unbinds the same pairs. The spins start with a range of 0..0, and the
 * channel box, sound box and root key field start disabled; a subclass is left to fill and enable
 * them.
 */
#include "samples/LoadSampleDialog.h"

#include "samples/SoundNameList.h"
#include "widgets/WaveDisp.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// Defined here because wxSpinEvent is only declared in the header, and passing it as a wxEvent
// needs the complete type.
void LoadSampleDialog::onStartPoint(wxSpinEvent& event) { skipEvent(event); }

void LoadSampleDialog::onEndPoint(wxSpinEvent& event) { skipEvent(event); }

LoadSampleDialog::LoadSampleDialog(
    wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_wave_view = new WaveDisp(this, wxSize(570, 185));
    // The minimum is pinned too, so SetSizerAndFit below cannot shrink the view under 570 by 185.
    m_wave_view->SetMinSize(wxSize(570, 185));
    top->Add(m_wave_view, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    const wxString rates[] = { "15.625kHz", "31.250kHz", "41.667kHz" };
    m_sample_rate_box = new wxRadioBox(
        this, wxID_ANY, "Sample rate", wxDefaultPosition, wxDefaultSize, 3, rates, 1, wxRA_SPECIFY_ROWS);
    top->Add(m_sample_rate_box, 0, wxALL | wxEXPAND, 5);

    // Zero rows and four columns: rows grow as cells are added, so each row holds two label and
    // field pairs.
    auto* fields = new wxFlexGridSizer(0, 4, 4, 8);
    auto label = [this, fields](const char* text) {
        fields->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };
    label("Input sample rate:");
    m_input_rate_text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(110, -1), wxTE_READONLY);
    fields->Add(m_input_rate_text, 0, wxALIGN_CENTER_VERTICAL);
    label("Sample words:");
    m_sample_words_text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(110, -1), wxTE_READONLY);
    fields->Add(m_sample_words_text, 0, wxALIGN_CENTER_VERTICAL);
    label("Start point:");
    m_start_spin = new wxSpinCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(150, -1), wxSP_ARROW_KEYS, 0, 0, 0);
    fields->Add(m_start_spin, 0, wxALIGN_CENTER_VERTICAL);
    label("End point:");
    m_end_spin = new wxSpinCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(150, -1), wxSP_ARROW_KEYS, 0, 0, 0);
    fields->Add(m_end_spin, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(fields, 0, wxALL, 5);

    const wxString channels[] = { "both (merge)", "left", "right" };
    m_channel_box = new wxRadioBox(
        this, wxID_ANY, "Channel", wxDefaultPosition, wxDefaultSize, 3, channels, 1, wxRA_SPECIFY_ROWS);
    // Starts on the right channel and disabled, until a WAV file is loaded in mono mode.
    m_channel_box->SetSelection(2);
    m_channel_box->Disable();
    top->Add(m_channel_box, 0, wxALL | wxEXPAND, 5);

    auto* sound = new wxBoxSizer(wxHORIZONTAL);
    auto* soundLabel = new wxStaticText(this, wxID_ANY, "Sound:");
    sound->Add(soundLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_sound_combo = new SoundNameBox(this, wxID_ANY, wxSize(120, -1));
    m_sound_combo->setLabel(soundLabel);
    // Wide enough for a SoundFont sample's name of 20 characters.
    m_sound_combo->SetMinSize(wxSize(200, m_sound_combo->GetBestSize().y));
    m_sound_combo->Disable();
    sound->Add(m_sound_combo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sound->Add(new wxStaticText(this, wxID_ANY, "Root key:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_root_key_text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(70, -1), wxTE_READONLY);
    m_root_key_text->Disable();
    sound->Add(m_root_key_text, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // No border of its own: each item in the row already carries 5 pixels.
    top->Add(sound, 0, wxALL, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_load_button = new wxButton(this, wxID_ANY, "Load");
    m_play_button = new wxButton(this, wxID_ANY, "Play");
    m_import_button = new wxButton(this, wxID_ANY, "Import");
    m_cancel_button = new wxButton(this, wxID_ANY, "Cancel");
    for (wxButton* b : { m_load_button, m_play_button, m_import_button, m_cancel_button })
        buttons->Add(b, 0, wxALL, 5);
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    // At least the given size, larger where the controls need it.
    SetSizerAndFit(top);
    const wxSize fitted = GetSize();
    SetSize(wxSize(std::max(fitted.x, size.x), std::max(fitted.y, size.y)));
    Layout();

    // Bound to the forwarders rather than to the virtual handlers directly, so each call is
    // dispatched to the override.
    m_sample_rate_box->Bind(wxEVT_RADIOBOX, &LoadSampleDialog::sampleRateEvent, this);
    m_start_spin->Bind(wxEVT_SPINCTRL, &LoadSampleDialog::startPointEvent, this);
    m_end_spin->Bind(wxEVT_SPINCTRL, &LoadSampleDialog::endPointEvent, this);
    m_channel_box->Bind(wxEVT_RADIOBOX, &LoadSampleDialog::channelEvent, this);
    m_sound_combo->Bind(wxEVT_COMBOBOX, &LoadSampleDialog::soundEvent, this);
    m_load_button->Bind(wxEVT_BUTTON, &LoadSampleDialog::loadEvent, this);
    m_play_button->Bind(wxEVT_BUTTON, &LoadSampleDialog::playEvent, this);
    m_import_button->Bind(wxEVT_BUTTON, &LoadSampleDialog::importEvent, this);
    m_cancel_button->Bind(wxEVT_BUTTON, &LoadSampleDialog::cancelEvent, this);
}

LoadSampleDialog::~LoadSampleDialog()
{
    // Each pair matches its Bind exactly (event type, method and object); a differing pair would
    // leave the binding in place.
    m_sample_rate_box->Unbind(wxEVT_RADIOBOX, &LoadSampleDialog::sampleRateEvent, this);
    m_start_spin->Unbind(wxEVT_SPINCTRL, &LoadSampleDialog::startPointEvent, this);
    m_end_spin->Unbind(wxEVT_SPINCTRL, &LoadSampleDialog::endPointEvent, this);
    m_channel_box->Unbind(wxEVT_RADIOBOX, &LoadSampleDialog::channelEvent, this);
    m_sound_combo->Unbind(wxEVT_COMBOBOX, &LoadSampleDialog::soundEvent, this);
    m_load_button->Unbind(wxEVT_BUTTON, &LoadSampleDialog::loadEvent, this);
    m_play_button->Unbind(wxEVT_BUTTON, &LoadSampleDialog::playEvent, this);
    m_import_button->Unbind(wxEVT_BUTTON, &LoadSampleDialog::importEvent, this);
    m_cancel_button->Unbind(wxEVT_BUTTON, &LoadSampleDialog::cancelEvent, this);
}

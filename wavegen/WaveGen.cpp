#include "wavegen/WaveGen.h"

#include "app/MyPanel.h"
#include "wavegen/WaveGenPages.h"
#include "widgets/WaveDisp.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace {
constexpr int kWaveViewHeight = 200;
constexpr int kNotebookHeight = 240;
constexpr int kKeyboardHeight = 150;
constexpr int kButtonWidth = 90;

wxSize atLeast(const wxSize& a, const wxSize& b)
{
    return wxSize(std::max(a.GetWidth(), b.GetWidth()), std::max(a.GetHeight(), b.GetHeight()));
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(WaveGen, wxDialog)
    EVT_BUTTON(ID_WAVEGEN_EXPORT, WaveGen::onExport)
    EVT_TOGGLEBUTTON(ID_WAVEGEN_PLAY, WaveGen::onPlay)
    EVT_UPDATE_UI(ID_WAVEGEN_EXPORT, WaveGen::onUpdateExport)
wxEND_EVENT_TABLE();
// clang-format on

// ---- WaveKeyboard ----

WaveKeyboard::WaveKeyboard(wxWindow* parent, const wxSize& size, WaveGen* owner)
    : Keyboard(parent, size)
    , m_owner(owner)
{
}

void WaveKeyboard::markPlayableRange(uint8_t note, int below, int above)
{
    resetKeyColours();
    for (const auto& [key, colour] : playableRangeColours(note, below, above)) {
        m_upper_colours[key] = colour;
        m_lower_colours[key] = colour;
    }
    Refresh();
}

void WaveKeyboard::onKeyDown() { m_owner->setNote(m_key_u8); }

// ---- WaveGen ----

WaveGen::WaveGen(wxWindow* parent, InstrumentMemory* memory, MyPanel* panel, AudioPlayer* player, const wxSize& size,
    const wxString& name)
    : wxDialog(parent, wxID_ANY, "", wxDefaultPosition, size,
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLIP_CHILDREN, name)
    , WaveGenModel(memory, player) // the engine has its defaults before the pages read them
    , m_panel(panel)
{
    if (m_panel)
        m_busy_p = &m_panel->m_busy_u8;
    setSound(0);

    const int width = size.GetWidth();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(10, 10);

    auto* waveRow = new wxBoxSizer(wxHORIZONTAL);
    waveRow->Add(5, 5);
    m_wave_disp = new WaveDisp(this, wxSize(width - 15, kWaveViewHeight));
    m_wave_disp->m_data_au16 = m_wave_au16.get();
    waveRow->Add(m_wave_disp, 0);
    top->Add(waveRow, 0);
    top->Add(10, 10);

    // The notebook is as wide as the keyboard; on a toolkit whose controls need more room than
    // the pages were laid out for, it grows with them.
    auto* bookRow = new wxBoxSizer(wxHORIZONTAL);
    bookRow->Add(5, 5);
    m_notebook = new wxNotebook(this, wxID_ANY);
    m_notebook->AddPage(buildModelPage(m_notebook), "SynModel", true);
    for (uint32_t i = 0; i < 4; ++i)
        m_notebook->AddPage(buildDcoPage(m_notebook, i), wxString::Format("DCO %u", i + 1), false);
    m_notebook->SetMinSize(atLeast(m_notebook->GetBestSize(), wxSize(width - 10, kNotebookHeight)));
    bookRow->Add(m_notebook, 0);
    bookRow->Add(5, 5);
    top->Add(bookRow, 0);
    top->Add(10, 10);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(5, 5);
    m_play_button = new wxToggleButton(this, ID_WAVEGEN_PLAY, "Play", wxDefaultPosition, wxSize(kButtonWidth, -1));
    buttonRow->Add(m_play_button, 0);
    buttonRow->Add(10, 10);
    m_export_button = new wxButton(this, ID_WAVEGEN_EXPORT, "Export", wxDefaultPosition, wxSize(kButtonWidth, -1));
    buttonRow->Add(m_export_button, 0);
    top->Add(buttonRow, 0);
    top->Add(10, 10);

    auto* keyRow = new wxBoxSizer(wxHORIZONTAL);
    keyRow->Add(5, 5);
    m_keyboard = new WaveKeyboard(this, wxSize(width - 10, kKeyboardHeight), this);
    keyRow->Add(m_keyboard, 0);
    top->Add(keyRow, 0);

    SetSizer(top);
    // The given size, unless the controls need more.
    const wxSize client = atLeast(GetClientSize(), top->GetMinSize());
    if (client != GetClientSize())
        SetClientSize(client);
    Layout();

    setNote(m_note_u8);
    // The sliders show the engine's values from the start, so that touching one envelope slider
    // does not write the others' built-in zeros into the envelope.
    updatePages();
}

WaveGen::~WaveGen()
{
    // The pages and the wave view go before the wave buffer of the model base does.
    DestroyChildren();
}

wxWindow* WaveGen::buildModelPage(wxNotebook* notebook)
{
    auto* page = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_model_page = new SynModel(page, this);
    sizer->Add(m_model_page, 0);
    page->SetSizer(sizer);
    return page;
}

wxWindow* WaveGen::buildDcoPage(wxNotebook* notebook, uint32_t index)
{
    auto* page = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_dco_pages[index] = new DCOSet(page, index, this);
    sizer->Add(m_dco_pages[index], 0);
    page->SetSizer(sizer);
    return page;
}

void WaveGen::updatePages()
{
    m_model_page->updateControls();
    for (DCOSet* page : m_dco_pages)
        page->updateControls();
}

void WaveGen::onPlay(wxCommandEvent&)
{
    if (m_play_button->GetValue()) {
        startPreview();
    } else {
        m_play_button->SetValue(false);
        stopPreview();
    }
}

void WaveGen::onExport(wxCommandEvent&)
{
    if (!exportAllowed())
        return; // a transfer started after the button was last enabled
    m_play_button->SetValue(false);
    exportToSound();
    // wx asserts on EndModal for a dialog that is not modal (tests drive it unshown).
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void WaveGen::onUpdateExport(wxUpdateUIEvent& event) { event.Enable(exportAllowed()); }

void WaveGen::scheduleRender()
{
    // A call left when the dialog goes is dropped with it.
    CallAfter([this] { runScheduledRender(); });
}

void WaveGen::titleChanged() { SetTitle(wxString::FromUTF8(title().c_str())); }

void WaveGen::markKeys(uint8_t note, int below, int above)
{
    if (m_keyboard)
        m_keyboard->markPlayableRange(note, below, above);
}

void WaveGen::waveChanged()
{
    if (!m_wave_disp)
        return;
    m_wave_disp->m_length_u32 = m_length_u32;
    m_wave_disp->Refresh(true);
}

void WaveGen::settingsLoaded()
{
    selectRadioClamped(m_model_page->m_rate_radio, m_rate_index_u32, 2);
    m_model_page->m_length_mode_combo->SetSelection(static_cast<int>(std::min<uint32_t>(m_length_mode_u32, 4)));
    m_model_page->m_sample_length_slider->Enable(m_length_mode_u32 == LengthFixed);
    updatePages();
}

void WaveGen::exported()
{
    if (!m_panel)
        return;
    m_panel->updateAllViews();
    m_panel->resetWaveView();
    m_panel->refreshLoopPage();
}

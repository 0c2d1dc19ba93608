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
constexpr int kFrameBorderAllowance = 8;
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
    EVT_SIZE(WaveGen::onSize)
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
    // A dialog takes no look from its parent by itself: the pages show the program's font size
    // as the main window does.
    if (parent)
        SetFont(parent->GetFont());
    if (m_panel)
        m_busy_p = &m_panel->m_busy_u8;
    setSound(0);

    // The controls are laid out a few pixels narrower than the window is given: a window manager's
    // border takes its share of the width, and the framed window still fits a screen as wide as
    // the window (1024 pixels).
    const int width = m_built_width = size.GetWidth() - kFrameBorderAllowance;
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
    // the pages were laid out for, it grows with them (fitToControls).
    auto* bookRow = new wxBoxSizer(wxHORIZONTAL);
    bookRow->Add(5, 5);
    m_notebook = new wxNotebook(this, wxID_ANY);
    m_notebook->AddPage(buildModelPage(m_notebook), "SynModel", true);
    for (uint32_t i = 0; i < 4; ++i)
        m_notebook->AddPage(buildDcoPage(m_notebook, i), wxString::Format("DCO %u", i + 1), false);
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
    top->Add(10, 10); // the keyboard's bottom edge stays clear of the window's

    SetSizer(top);
    fitToControls();
    // Measured again once shown: text measured before the window was realized can come out
    // smaller than it is drawn in the program's font.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() && !m_fitted_shown) {
            m_fitted_shown = true;
            CallAfter([this] { fitToControls(); });
        }
    });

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

void WaveGen::fitToControls()
{
    m_model_page->fitContent();
    for (DCOSet* page : m_dco_pages)
        page->fitContent();
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
        m_notebook->GetPage(i)->InvalidateBestSize();
    m_notebook->InvalidateBestSize();
    m_notebook->SetMinSize(atLeast(m_notebook->GetBestSize(), wxSize(m_built_width - 10, kNotebookHeight)));
    // The given size, unless the controls need more (onSize keeps that room once a window
    // manager's title bar takes its share).
    const wxSize client = atLeast(GetClientSize(), GetSizer()->GetMinSize());
    if (client != GetClientSize())
        SetClientSize(client);
    Layout();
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

void WaveGen::onSize(wxSizeEvent& event)
{
    event.Skip(); // the sizer lays the controls out as usual
    // The size given at construction is the window's, and the toolkit learns the height of the
    // window manager's title bar only once the window is shown: it then keeps the window's size
    // and takes the title bar out of the client area, which would cut the keyboard's bottom. The
    // client area grows back to the room the controls need (asked once for each size, so that a
    // window manager that refuses is not asked again and again).
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    const wxSize client = GetClientSize();
    const wxSize wanted = atLeast(client, sizer->GetMinSize());
    if (wanted != client && wanted != m_client_asked) {
        m_client_asked = wanted;
        SetClientSize(wanted);
    }
}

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

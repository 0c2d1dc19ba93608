/*
 * Builds the loop editor page's widgets: a wave view, a sunken panel of six address rows (each a
 * label, a spin and four buttons), and a sunken controls panel. The controls panel holds the size
 * and rate fields, the loop check boxes, the play mode choice and the velocity and tune sliders.
 * Every handler here only skips its event, so the work is left to a derived page. This panel wires
 * events through m_connections, and its destructor disconnects them before deleting the four
 * context menus. When the page's width changes, arrangeAddressRows rebuilds the address panel as
 * two or three rows.
 */
#include "sound/SoundLoopPanel.h"

#include "widgets/Look.h"
#include "widgets/WaveDisp.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace {

// The outer border used around the panels in the page grid and around several controls.
constexpr int kBorder = 5;
constexpr int kWaveWidth = 950;
// The view is made at this height; the address and control rows below keep the height they need,
// and the view takes what they leave, down to kWaveMinHeight.
constexpr int kWaveHeight = 185;
constexpr int kWaveMinHeight = 90;
// The initial spin width, before fitSpinToText is given a six-digit sample.
constexpr int kSpinWidth = 80;

// Used for both the address panel and the controls panel.
wxPanel* sunkenPanel(wxWindow* parent)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
}

wxStaticText* label(wxWindow* parent, const wxString& text) { return new wxStaticText(parent, wxID_ANY, text); }

// As narrow as its text allows: a row of three address groups, each a spin and four buttons, then
// fits the page's width at the default font.
wxButton* rowButton(wxWindow* parent, const wxString& text)
{
    // wxBU_EXACTFIT sizes each button to its text instead of to the toolkit's standard button
    // width.
    return new wxButton(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
}

wxSpinCtrl* addressSpin(wxWindow* parent)
{
    // Range and value as generated; the derived page sets the real ranges.
    auto* spin = new wxSpinCtrl(
        parent, wxID_ANY, "0", wxDefaultPosition, wxSize(kSpinWidth, -1), wxSP_ARROW_KEYS | wxALIGN_RIGHT, 0, 10, 0);
    fitSpinToText(spin, "000000");
    return spin;
}

} // namespace

// The build order matters: the three panels exist before the page grid adds them, and the menus
// and events are connected last, after every control exists.
SoundLoopPanel::SoundLoopPanel(wxWindow* parent, const wxSize& size)
    // Made without a height: the notebook gives the page the height it has, and a page made taller
    // would ask the notebook for that height.
    : wxScrolledWindow(
        parent, wxID_ANY, wxDefaultPosition, wxSize(size.GetWidth(), -1), wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL)
{
    useCompactControls(this);
    buildWavePanel();
    buildAddressPanel();
    buildControlsPanel();

    // A one-column grid; only row 0, the wave panel, is growable, so it takes any spare height.
    auto* grid = new wxFlexGridSizer(1, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    grid->Add(m_wave_panel, 1, wxEXPAND | wxALL, kBorder);
    // Each empty cell makes a zero-sized row between two panels.
    grid->Add(0, 0);
    grid->Add(m_address_panel, 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    grid->Add(0, 0);
    grid->Add(m_controls_panel, 0, wxEXPAND | wxALL, kBorder);
    SetSizer(grid);
    // arrangeAddressRows is passed in as the callback.
    fitSubPage(this, [this] { arrangeAddressRows(); });
    Bind(wxEVT_SIZE, &SoundLoopPanel::onPageSize, this);

    // The page menu is built here; the other three are built with their panels, so all four exist
    // before the loop below.
    m_page_menu = buildSoundCommandMenu();
    for (wxMenu* menu : { m_wave_menu, m_address_menu, m_controls_menu, m_page_menu })
        connectMenu(menu);
    // A right click on each panel opens that panel's own menu; a click on the page itself opens
    // the fourth.
    m_connections.bind(m_wave_panel, wxEVT_RIGHT_DOWN, &SoundLoopPanel::onContextMenu1, this);
    m_connections.bind(m_address_panel, wxEVT_RIGHT_DOWN, &SoundLoopPanel::onContextMenu2, this);
    m_connections.bind(m_controls_panel, wxEVT_RIGHT_DOWN, &SoundLoopPanel::onContextMenu3, this);
    m_connections.bind(this, wxEVT_RIGHT_DOWN, &SoundLoopPanel::onContextMenu4, this);
    connectEvents();
}

SoundLoopPanel::~SoundLoopPanel()
{
    // Disconnecting comes before the menus are deleted; the panel deletes its four menus itself.
    m_connections.disconnectAll();
    for (wxMenu* menu : { m_wave_menu, m_address_menu, m_controls_menu, m_page_menu })
        delete menu;
}

void SoundLoopPanel::buildWavePanel()
{
    m_wave_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_wave_disp = new WaveDisp(m_wave_panel, wxSize(kWaveWidth, kWaveHeight));
    // The view is made at height 185 but may shrink to 90 when the rows below need the room.
    m_wave_disp->SetMinSize(wxSize(-1, kWaveMinHeight));
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_wave_disp, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kBorder);
    m_wave_panel->SetSizer(box);
    m_wave_menu = buildSoundCommandMenu();
}

void SoundLoopPanel::buildAddressPanel()
{
    m_address_panel = sunkenPanel(this);
    wxPanel* p = m_address_panel;
    useTightButtons(p);
    struct Row {
        const char* text;
        wxSpinCtrl** spin;
        wxButton** buttons;
    };
    // Starts come first, then ends, so rows r and r + 3 are the start and end of the same group:
    // the sample, the sustain loop and the release loop.
    const Row rows[6] = {
        { " Start Address", &m_start_spin, m_start_buttons },
        { "Sustain Loop Start", &m_sustain_start_spin, m_sustain_start_buttons },
        { "Release Loop Start", &m_release_start_spin, m_release_start_buttons },
        { "End Address", &m_end_spin, m_end_buttons },
        { "   Sustain Loop End", &m_sustain_end_spin, m_sustain_end_buttons },
        { "Release Loop End", &m_release_end_spin, m_release_end_buttons },
    };
    // The button order is jump back, step back, step forward, jump forward, matching the handlers
    // in connectEvents.
    const char* const buttonTexts[4] = { "<<", "<", ">", ">>" };
    for (int r = 0; r < 6; ++r) {
        // Each address row has six cells: the label, the spin and the four buttons, in the order
        // the grid adds them.
        m_address_cells[r][0] = label(p, rows[r].text);
        *rows[r].spin = addressSpin(p);
        m_address_cells[r][1] = *rows[r].spin;
        for (int b = 0; b < 4; ++b) {
            rows[r].buttons[b] = rowButton(p, buttonTexts[b]);
            m_address_cells[r][2 + b] = rows[r].buttons[b];
        }
    }
    // During construction the page usually has no client width yet, so the test below comes out
    // false and the wide layout is built.
    arrangeAddressRows();
    m_address_menu = buildSoundCommandMenu();
}

// Returns true only when it has built a new sizer; callers lay out again only then.
bool SoundLoopPanel::arrangeAddressRows()
{
    // The cells' borders: a little room around the label, above and below the spin, and after the
    // last button of a group before the next group's label.
    const int flags[6] = { wxLEFT | wxRIGHT, wxTOP | wxBOTTOM, 0, 0, 0, wxRIGHT };
    const int borders[6] = { 3, 2, 0, 0, 0, 6 };

    // Width of two rows of three groups: each column as wide as the wider of its two cells.
    int wide = m_address_panel->GetSize().GetWidth() - m_address_panel->GetClientSize().GetWidth();
    for (int group = 0; group < 3; ++group)
        for (int cell = 0; cell < 6; ++cell) {
            int widest = 0;
            // Each column is as wide as the wider of the group's start cell and end cell.
            for (int r : { group, group + 3 })
                widest = std::max(widest, m_address_cells[r][cell]->GetEffectiveMinSize().GetWidth());
            // A cell adds its border once for each flagged side: the label adds 3 on the left and
            // 3 on the right, the spin adds nothing to the width, and the last button adds 6.
            wide += widest + ((flags[cell] & wxLEFT) ? borders[cell] : 0)
                + ((flags[cell] & wxRIGHT) ? borders[cell] : 0);
        }
    // The page's room for the panel: its client width less the panel's borders in the page.
    const int room = GetClientSize().GetWidth() - 2 * kBorder;
    // With a room of 900 and a wide width of 950 the rows turn narrow; a width of 0 never does.
    const bool narrow = GetClientSize().GetWidth() > 0 && wide > room;
    // When the layout is unchanged nothing is rebuilt, so repeated size events cost only the
    // measurement.
    if (m_address_panel->GetSizer() && narrow == m_address_rows_narrow)
        return false;
    m_address_rows_narrow = narrow;

    if (wxSizer* old = m_address_panel->GetSizer())
        old->Clear(false); // the windows leave it before they join the new one
    // 18 columns hold three six-cell groups, so the 36 cells fill two rows; 12 columns hold two
    // groups, which gives three rows.
    auto* grid = new wxFlexGridSizer(narrow ? 12 : 18, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    // Two rows: the starts, then the ends. Three rows: each loop's start beside its end.
    const int narrowOrder[6] = { 0, 3, 1, 4, 2, 5 };
    for (int k = 0; k < 6; ++k) {
        const int r = narrow ? narrowOrder[k] : k;
        for (int cell = 0; cell < 6; ++cell)
            grid->Add(m_address_cells[r][cell], 0, wxALIGN_CENTER_VERTICAL | flags[cell], borders[cell]);
    }
    // Passing true deletes the emptied old sizer.
    m_address_panel->SetSizer(grid, true);
    return true;
}

void SoundLoopPanel::onPageSize(wxSizeEvent& event)
{
    // Skipping lets the default size handling still run.
    event.Skip();
    // FitInside updates the scrolled area for the new panel height before the page lays out again.
    if (arrangeAddressRows()) {
        FitInside();
        Layout();
    }
}

void SoundLoopPanel::buildControlsPanel()
{
    m_controls_panel = sunkenPanel(this);
    wxPanel* p = m_controls_panel;
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    // Four columns: the label, the field or control, a gap and the check box.
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    const int cell = wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL;

    wxStaticText* sizeLabel = label(p, "Sample Size");
    sizeLabel->SetToolTip("Size of Sample in WORDS");
    m_size_text = soundReadOnlyField(p, 80, "0000000");
    m_size_text->SetToolTip("Size of Sample in WORDS");
    m_sustain_loop_check = new wxCheckBox(p, wxID_ANY, "Sustain Loop", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    grid->Add(sizeLabel, 0, cell, kBorder);
    grid->Add(m_size_text, 0, cell | wxTOP, 2);
    // In a flex grid the widest cell sets the column width, so this 16-pixel spacer gives the gap
    // before the check boxes.
    grid->Add(16, 0);
    grid->Add(m_sustain_loop_check, 0, cell | wxALIGN_RIGHT, kBorder);

    m_rate_text = soundReadOnlyField(p, 80, "41.667kHz");
    m_reverse_check = new wxCheckBox(p, wxID_ANY, "Reverse", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    grid->Add(label(p, "   Sample Rate"), 0, cell, kBorder);
    grid->Add(m_rate_text, 0, cell | wxTOP, 2);
    grid->Add(0, 0);
    grid->Add(m_reverse_check, 0, cell | wxALIGN_RIGHT, kBorder);

    m_play_button = new wxToggleButton(p, wxID_ANY, "P L A Y", wxDefaultPosition, wxSize(63, 20));
    m_play_button->Hide();
    m_back_forward_check = new wxCheckBox(p, wxID_ANY, "Back/Forward", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    m_back_forward_check->SetToolTip(
        "This is only available in conjunction with the Release Loop and will disable the Sustain Loop");
    grid->Add(m_play_button, 0, cell, kBorder);
    grid->Add(0, 0); // of this row only "Back/Forward" shows
    grid->Add(0, 0);
    grid->Add(m_back_forward_check, 0, cell | wxALIGN_RIGHT, kBorder);

    const wxString playTip = "This affects the preview of Samples only - not a parameter of the Soundset";
    wxStaticText* playLabel = label(p, "      Play Mode");
    playLabel->SetToolTip(playTip);
    m_play_mode_combo = new wxOwnerDrawnComboBox(
        p, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(95, -1), 0, nullptr, wxCB_READONLY);
    m_play_mode_combo->SetToolTip(playTip);
    const wxSize comboFit = m_play_mode_combo->GetSizeFromTextSize(m_play_mode_combo->GetTextExtent("whole sample"));
    // The combo is at least 95 pixels wide, and wider if the toolkit needs more to show "whole
    // sample".
    m_play_mode_combo->SetMinSize(wxSize(std::max(95, comboFit.GetWidth()), -1));
    m_release_loop_check = new wxCheckBox(p, wxID_ANY, "Release Loop", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    grid->Add(playLabel, 0, cell, kBorder);
    grid->Add(m_play_mode_combo, 0, cell | wxTOP | wxBOTTOM, 2);
    grid->Add(0, 0);
    grid->Add(m_release_loop_check, 0, cell | wxALIGN_RIGHT, kBorder);

    auto* sliders = new wxFlexGridSizer(2, 0, 0);
    // The velocity range -127..127 matches the slider values that velocitySliderValue produces.
    m_velocity_slider = new wxSlider(
        p, wxID_ANY, 0, -127, 127, wxDefaultPosition, wxSize(80, -1), wxSL_HORIZONTAL | wxSL_LABELS | wxBORDER_SUNKEN);
    m_tune_slider = new wxSlider(p, wxID_ANY, 0, 0, 22, wxDefaultPosition, wxSize(80, -1),
        wxSL_HORIZONTAL | wxSL_LABELS | wxSL_INVERSE | wxBORDER_SUNKEN);
    const wxString tuneTip = "Each step will tune the sample down by ~4.5% of a semitone";
    m_tune_slider->SetToolTip(tuneTip);
    for (wxSlider* slider : { m_velocity_slider, m_tune_slider })
        slider->SetMinSize(wxSize(std::max(160, slider->GetBestSize().GetWidth()), -1));
    sliders->Add(label(p, "  Velocity Start"), 0, cell, kBorder);
    sliders->Add(m_velocity_slider, 0, wxEXPAND | wxRIGHT, kBorder);
    wxStaticText* tuneLabel = label(p, "Tune");
    tuneLabel->SetToolTip(tuneTip);
    sliders->Add(tuneLabel, 0, cell | wxALIGN_RIGHT, kBorder);
    sliders->Add(m_tune_slider, 0, wxEXPAND | wxRIGHT, kBorder);

    row->Add(grid, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 2);
    row->Add(sliders, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
    // The stretch spacer keeps both grids at the panel's left side.
    row->AddStretchSpacer(1);
    p->SetSizer(row);
    m_controls_menu = buildSoundCommandMenu();
}

void SoundLoopPanel::connectMenu(wxMenu* menu)
{
    // A chosen item's event travels up from the window the menu opened over to this page.
    using Handler = void (SoundLoopPanel::*)(wxCommandEvent&);
    // The array order must follow the SoundCommand enumerators, because index k is turned into
    // SoundCommand(k) below.
    const Handler handlers[kSoundCommandCount] = { &SoundLoopPanel::onLoad, &SoundLoopPanel::onSave,
        &SoundLoopPanel::onGetSound, &SoundLoopPanel::onGetSoundParameters, &SoundLoopPanel::onCopy,
        &SoundLoopPanel::onCopyParametersToAll, &SoundLoopPanel::onDeleteSampleData, &SoundLoopPanel::onImportWav,
        &SoundLoopPanel::onExportWav, &SoundLoopPanel::onWaveGenerator, &SoundLoopPanel::onPurge };
    for (int k = 0; k < kSoundCommandCount; ++k)
        m_connections.bind(this, wxEVT_MENU, handlers[k], this, soundCommandId(menu, SoundCommand(k)));
}

void SoundLoopPanel::connectEvents()
{
    using SpinHandler = void (SoundLoopPanel::*)(wxSpinEvent&);
    using ButtonHandler = void (SoundLoopPanel::*)(wxCommandEvent&);
    struct Row {
        wxSpinCtrl* spin;
        wxButton** buttons;
        SpinHandler onSpin;
        ButtonHandler onButton[4];
    };
    // The rows come in the same order as in buildAddressPanel, and each row's button handlers
    // follow the <<, <, >, >> order.
    const Row rows[6] = {
        { m_start_spin, m_start_buttons, &SoundLoopPanel::onStartSpin,
            { &SoundLoopPanel::onStartJumpBack, &SoundLoopPanel::onStartStepBack, &SoundLoopPanel::onStartStepForward,
                &SoundLoopPanel::onStartJumpForward } },
        { m_sustain_start_spin, m_sustain_start_buttons, &SoundLoopPanel::onSustainStartSpin,
            { &SoundLoopPanel::onSustainStartJumpBack, &SoundLoopPanel::onSustainStartStepBack,
                &SoundLoopPanel::onSustainStartStepForward, &SoundLoopPanel::onSustainStartJumpForward } },
        { m_release_start_spin, m_release_start_buttons, &SoundLoopPanel::onReleaseStartSpin,
            { &SoundLoopPanel::onReleaseStartJumpBack, &SoundLoopPanel::onReleaseStartStepBack,
                &SoundLoopPanel::onReleaseStartStepForward, &SoundLoopPanel::onReleaseStartJumpForward } },
        { m_end_spin, m_end_buttons, &SoundLoopPanel::onEndSpin,
            { &SoundLoopPanel::onEndJumpBack, &SoundLoopPanel::onEndStepBack, &SoundLoopPanel::onEndStepForward,
                &SoundLoopPanel::onEndJumpForward } },
        { m_sustain_end_spin, m_sustain_end_buttons, &SoundLoopPanel::onSustainEndSpin,
            { &SoundLoopPanel::onSustainEndJumpBack, &SoundLoopPanel::onSustainEndStepBack,
                &SoundLoopPanel::onSustainEndStepForward, &SoundLoopPanel::onSustainEndJumpForward } },
        { m_release_end_spin, m_release_end_buttons, &SoundLoopPanel::onReleaseEndSpin,
            { &SoundLoopPanel::onReleaseEndJumpBack, &SoundLoopPanel::onReleaseEndStepBack,
                &SoundLoopPanel::onReleaseEndStepForward, &SoundLoopPanel::onReleaseEndJumpForward } },
    };
    for (const Row& row : rows) {
        m_connections.bind(row.spin, wxEVT_SPINCTRL, row.onSpin, this);
        for (int b = 0; b < 4; ++b)
            m_connections.bind(row.buttons[b], wxEVT_BUTTON, row.onButton[b], this);
    }
    m_connections.bind(m_sustain_loop_check, wxEVT_CHECKBOX, &SoundLoopPanel::onSustainLoopCheck, this);
    // Reverse and Release Loop share one handler.
    m_connections.bind(m_reverse_check, wxEVT_CHECKBOX, &SoundLoopPanel::onLoopCheck, this);
    m_connections.bind(m_release_loop_check, wxEVT_CHECKBOX, &SoundLoopPanel::onLoopCheck, this);
    m_connections.bind(m_play_button, wxEVT_TOGGLEBUTTON, &SoundLoopPanel::onPlayToggle, this);
    m_connections.bind(m_back_forward_check, wxEVT_CHECKBOX, &SoundLoopPanel::onBackForwardCheck, this);
    m_connections.bind(m_play_mode_combo, wxEVT_COMBOBOX, &SoundLoopPanel::onPlayModeSelect, this);
    // One event per change of value, thumb tracking included; the toolkit's scroll events would
    // run each edit two or three times.
    m_connections.bind(m_velocity_slider, wxEVT_SLIDER, &SoundLoopPanel::onSliderScroll, this);
    m_connections.bind(m_tune_slider, wxEVT_SLIDER, &SoundLoopPanel::onSliderScroll, this);
}

// Each context menu pops up over the panel it belongs to.
void SoundLoopPanel::onContextMenu1(wxMouseEvent& event) { popUpAtPress(event, m_wave_panel, m_wave_menu); }
void SoundLoopPanel::onContextMenu2(wxMouseEvent& event) { popUpAtPress(event, m_address_panel, m_address_menu); }
void SoundLoopPanel::onContextMenu3(wxMouseEvent& event) { popUpAtPress(event, m_controls_panel, m_controls_menu); }
void SoundLoopPanel::onContextMenu4(wxMouseEvent& event) { popUpAtPress(event, this, m_page_menu); }

// Each handler below only skips its event, so it passes on to whatever the derived page does with
// it.
void SoundLoopPanel::onLoad(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSave(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onGetSound(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onGetSoundParameters(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onCopy(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onCopyParametersToAll(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onDeleteSampleData(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onImportWav(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onExportWav(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onWaveGenerator(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onPurge(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onStartSpin(wxSpinEvent& event) { event.Skip(); }
void SoundLoopPanel::onStartJumpBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onStartStepBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onStartStepForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onStartJumpForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainStartSpin(wxSpinEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainStartJumpBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainStartStepBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainStartStepForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainStartJumpForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseStartSpin(wxSpinEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseStartJumpBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseStartStepBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseStartStepForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseStartJumpForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onEndSpin(wxSpinEvent& event) { event.Skip(); }
void SoundLoopPanel::onEndJumpBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onEndStepBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onEndStepForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onEndJumpForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainEndSpin(wxSpinEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainEndJumpBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainEndStepBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainEndStepForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainEndJumpForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseEndSpin(wxSpinEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseEndJumpBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseEndStepBack(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseEndStepForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onReleaseEndJumpForward(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSustainLoopCheck(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onLoopCheck(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onPlayToggle(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onBackForwardCheck(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onPlayModeSelect(wxCommandEvent& event) { event.Skip(); }
void SoundLoopPanel::onSliderScroll(wxCommandEvent& event) { event.Skip(); }

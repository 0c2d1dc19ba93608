/*
 * Builds the widgets of the sound page's sample sub-page inside a scrolled window. It has four
 * panels: a read-only column of the eight memory addresses; the sample configuration with velocity
 * start and tune sliders, root key, read-only rate and two disabled status check boxes; a map
 * configuration of eight rows of high key, transpose and volume; and a column of map toggles. Each
 * panel, and the page itself, has a command menu shown on a right click. Every menu item and
 * control event is bound through m_connections, and the handlers here only pass the event on.
 */
#include "sound/SoundSamplePanel.h"

#include "widgets/Look.h"

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace {

// Space in pixels around boxes and beside labels; kCell is the flag set for grid cells that keep
// that space at left and right and sit vertically centred.
constexpr int kBorder = 5;
constexpr int kCell = wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL;

// Each box is a panel of its own, so it can draw a sunken border and catch right clicks for its
// own menu.
wxPanel* sunkenPanel(wxWindow* parent)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
}

wxStaticText* label(wxWindow* parent, const wxString& text) { return new wxStaticText(parent, wxID_ANY, text); }

wxFlexGridSizer* boxGrid(int columns)
{
    auto* grid = new wxFlexGridSizer(columns, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    return grid;
}

// A text field that reports Enter (or, for the last two high-key rows, every change).
wxTextCtrl* noteField(wxWindow* parent, int width, long style)
{
    auto* field = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(width, -1), style);
    // The field is as wide as the caller asks, and never narrower than the size that fits the
    // sample note text in the current font, so a larger font does not clip it.
    const wxSize fit = field->GetSizeFromTextSize(field->GetTextExtent("C#-2"));
    field->SetMinSize(wxSize(std::max(width, fit.GetWidth()), -1));
    return field;
}

} // namespace

SoundSamplePanel::SoundSamplePanel(wxWindow* parent, const wxSize& size)
    // Made without a height: the notebook gives the page the height it has.
    : wxScrolledWindow(
        parent, wxID_ANY, wxDefaultPosition, wxSize(size.GetWidth(), -1), wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL)
{
    useCompactControls(this);
    buildMemoryBox();
    buildSampleBox();
    buildMapBox();
    buildToggleColumn();

    // Five columns: memory, sample and map boxes, then a blank cell and the toggle column. Only
    // the three boxes grow with the page, so the toggles keep their width at the right.
    auto* grid = new wxFlexGridSizer(5, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    for (int column = 0; column < 3; ++column)
        grid->AddGrowableCol(column);
    grid->Add(m_memory_panel, 1, wxEXPAND | wxALL, kBorder);
    grid->Add(m_sample_panel, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, kBorder);
    grid->Add(m_map_panel, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, kBorder);
    grid->Add(soundBlank(this), 0, 0, 0);
    grid->Add(m_toggle_panel, 0, wxTOP | wxBOTTOM | wxRIGHT, kBorder);
    SetSizer(grid);
    fitSubPage(this);

    // The four box menus come from their build functions and the page menu from here, so all five
    // exist before connectMenu binds them.
    m_page_menu = buildSoundCommandMenu();
    for (wxMenu* menu : { m_memory_menu, m_sample_menu, m_map_menu, m_toggle_menu, m_page_menu })
        connectMenu(menu);
    // A right click on a box opens that box's menu; a right click on the page itself opens the
    // page menu.
    m_connections.bind(m_memory_panel, wxEVT_RIGHT_DOWN, &SoundSamplePanel::onContextMenu1, this);
    m_connections.bind(m_sample_panel, wxEVT_RIGHT_DOWN, &SoundSamplePanel::onContextMenu2, this);
    m_connections.bind(m_map_panel, wxEVT_RIGHT_DOWN, &SoundSamplePanel::onContextMenu3, this);
    m_connections.bind(m_toggle_panel, wxEVT_RIGHT_DOWN, &SoundSamplePanel::onContextMenu4, this);
    m_connections.bind(this, wxEVT_RIGHT_DOWN, &SoundSamplePanel::onContextMenu5, this);
    connectEvents();
}

SoundSamplePanel::~SoundSamplePanel()
{
    // The panel deletes the five menus itself, after every binding made through m_connections has
    // been removed.
    m_connections.disconnectAll();
    for (wxMenu* menu : { m_memory_menu, m_sample_menu, m_map_menu, m_toggle_menu, m_page_menu })
        delete menu;
}

wxTextCtrl* SoundSamplePanel::addressText(int index) const
{
    // Same order as the rows built in buildMemoryBox: begin, start, sustain start and end, release
    // start and end, end, finish. An index outside 0..7 gives null.
    wxTextCtrl* const texts[8] = { m_begin_text, m_start_text, m_sustain_start_text, m_sustain_end_text,
        m_release_start_text, m_release_end_text, m_end_text, m_finish_text };
    return index >= 0 && index < 8 ? texts[index] : nullptr;
}

void SoundSamplePanel::buildMemoryBox()
{
    m_memory_panel = sunkenPanel(this);
    wxPanel* p = m_memory_panel;
    wxFlexGridSizer* grid = boxGrid(2);
    grid->AddGrowableCol(1);
    grid->Add(soundHeading(p, "Mem"), 0, wxALIGN_RIGHT | wxTOP, 3);
    grid->Add(soundHeading(p, "ory"), 0, wxTOP, 3);
    // Fields and labels are walked in parallel, so a row's label and its member pointer must keep
    // the same index; addressText relies on that order too.
    wxTextCtrl** fields[8] = { &m_begin_text, &m_start_text, &m_sustain_start_text, &m_sustain_end_text,
        &m_release_start_text, &m_release_end_text, &m_end_text, &m_finish_text };
    const char* const labels[8] = { "Begin Address", "Start Address", "Sustain Loop Start", "Sustain Loop End",
        "Release Loop Start", "Release Loop End", "End Address", "Finish Address" };
    for (int k = 0; k < 8; ++k) {
        grid->Add(label(p, labels[k]), 0, kCell, kBorder);
        *fields[k] = soundReadOnlyField(p, 90, "0x000000");
        grid->Add(*fields[k], 0, wxEXPAND | wxRIGHT | wxTOP | wxBOTTOM, 1);
    }
    p->SetSizer(grid);
    m_memory_menu = buildSoundCommandMenu();
}

void SoundSamplePanel::buildSampleBox()
{
    m_sample_panel = sunkenPanel(this);
    wxPanel* p = m_sample_panel;
    wxFlexGridSizer* grid = boxGrid(2);
    grid->AddGrowableCol(1);
    grid->Add(soundHeading(p, "Sample"), 0, wxALIGN_RIGHT | wxTOP, 3);
    grid->Add(soundHeading(p, " Configuration"), 0, wxTOP, 3);
    // Pairs of zero-width, four-pixel-high spacers fill both columns of a grid row to leave a gap.
    grid->Add(0, 4);
    grid->Add(0, 4);

    // Velocity start runs -127..127 and starts at 0; wxSL_LABELS shows the value and the ends.
    m_velocity_slider
        = new wxSlider(p, wxID_ANY, 0, -127, 127, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_LABELS);
    // Tune runs 0..22 and starts at 0; wxSL_INVERSE swaps the slider's ends.
    m_tune_slider = new wxSlider(
        p, wxID_ANY, 0, 0, 22, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_LABELS | wxSL_INVERSE);
    const wxString tuneTip = "Each step will tune the sample down by ~4.5% of a semitone";
    m_tune_slider->SetToolTip(tuneTip);
    // Both sliders are at least 120 pixels wide, or wider when their best size asks for it.
    for (wxSlider* slider : { m_velocity_slider, m_tune_slider })
        slider->SetMinSize(wxSize(std::max(120, slider->GetBestSize().GetWidth()), -1));
    grid->Add(label(p, "Velocity Start"), 0, kCell, kBorder);
    grid->Add(m_velocity_slider, 0, wxEXPAND | wxRIGHT, kBorder);
    wxStaticText* tuneLabel = label(p, "Tune");
    tuneLabel->SetToolTip(tuneTip);
    grid->Add(tuneLabel, 0, kCell, kBorder);
    grid->Add(m_tune_slider, 0, wxEXPAND | wxRIGHT, kBorder);
    grid->Add(0, 4);
    grid->Add(0, 4);

    // The field processes Enter, and connectEvents binds only wxEVT_TEXT_ENTER for it, so typing
    // alone applies nothing.
    m_root_key_text = noteField(p, 60, wxTE_PROCESS_ENTER);
    grid->Add(label(p, "Root Key"), 0, kCell, kBorder);
    grid->Add(m_root_key_text, 0, wxRIGHT | wxTOP | wxBOTTOM, 1);
    m_rate_text = soundReadOnlyField(p, 80, "41.667kHz");
    grid->Add(label(p, "Sample Rate"), 0, kCell, kBorder);
    grid->Add(m_rate_text, 0, wxRIGHT | wxTOP | wxBOTTOM, 1);

    // The user cannot change them; they show the status bit. They stand in a row of their own
    // under the grid, so that the wider of them does not widen the grid's label column.
    m_deleted_check = new wxCheckBox(p, wxID_ANY, "Sample deleted");
    m_deleted_check->Disable();
    m_sampled_check = new wxCheckBox(p, wxID_ANY, "Sampled");
    m_sampled_check->Disable();
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    checks->Add(m_deleted_check, 0, kCell, kBorder);
    checks->Add(m_sampled_check, 0, kCell, kBorder);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(grid, 0, wxEXPAND);
    box->Add(checks, 0, wxTOP, 3);
    p->SetSizer(box);
    m_sample_menu = buildSoundCommandMenu();
}

void SoundSamplePanel::buildMapBox()
{
    m_map_panel = sunkenPanel(this);
    wxPanel* p = m_map_panel;
    useTightButtons(p);
    wxFlexGridSizer* grid = boxGrid(4);
    // An empty cell over the label column keeps each heading above its own column.
    grid->Add(0, 0);
    grid->Add(label(p, "High Key"), 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 3);
    grid->Add(label(p, "Transpose"), 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 3);
    wxStaticText* volume = label(p, "Volume");
    volume->SetToolTip("Controls Volume per Map");
    grid->Add(volume, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 3);
    for (int row = 0; row < kRows; ++row) {
        // Labelled for the sound's half by the derived page; wide enough for either half.
        m_map_labels[row] = new wxStaticText(p, wxID_ANY, "Map 8");
        m_map_labels[row]->SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).Bold()));
        m_map_labels[row]->SetMinSize(m_map_labels[row]->GetTextExtent("Map W"));
        // Rows 7 and 8 apply their text at every change; the others on Enter.
        const long style = wxTE_CENTRE | (row < 6 ? wxTE_PROCESS_ENTER : 0);
        m_high_key_texts[row] = noteField(p, 60, style);
        // Read-only; the sample text sizes it for a signed three-digit value.
        m_transpose_texts[row] = soundReadOnlyField(p, 60, "-128", wxTE_CENTRE);
        // Volume per map runs 0..255 and starts at 255.
        m_volume_spins[row] = new wxSpinCtrl(
            p, wxID_ANY, "255", wxDefaultPosition, wxSize(60, -1), wxSP_ARROW_KEYS | wxALIGN_RIGHT, 0, 255, 255);
        fitSpinToText(m_volume_spins[row], "0000");
        grid->Add(m_map_labels[row], 0, kCell, kBorder);
        grid->Add(m_high_key_texts[row], 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP | wxBOTTOM, 1);
        grid->Add(m_transpose_texts[row], 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP | wxBOTTOM, 1);
        grid->Add(m_volume_spins[row], 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP | wxBOTTOM, 1);
    }
    // The rows keep their widths; the box around them grows with the page. The heading stands
    // over the rows' middle: in a cell of its own it would widen the column under it.
    auto* centred = new wxBoxSizer(wxVERTICAL);
    centred->Add(soundHeading(p, "Map Configuration"), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 3);
    centred->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxRIGHT, kBorder);
    p->SetSizer(centred);
    m_map_menu = buildSoundCommandMenu();
}

void SoundSamplePanel::buildToggleColumn()
{
    m_toggle_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    wxPanel* p = m_toggle_panel;
    // The toggle column is built with m_map_toggles, which connectEvents binds afterwards.
    p->SetSizer(soundMapToggleColumn(p, m_map_toggles, 30, 30));
    m_toggle_menu = buildSoundCommandMenu();
}

void SoundSamplePanel::connectMenu(wxMenu* menu)
{
    using Handler = void (SoundSamplePanel::*)(wxCommandEvent&);
    // The handlers stand in SoundCommand order: entry k answers SoundCommand(k). A new command
    // needs its handler at the matching index, and the array's size follows kSoundCommandCount.
    const Handler handlers[kSoundCommandCount] = { &SoundSamplePanel::onLoad, &SoundSamplePanel::onSave,
        &SoundSamplePanel::onGetSound, &SoundSamplePanel::onGetSoundParameters, &SoundSamplePanel::onCopy,
        &SoundSamplePanel::onCopyParametersToAll, &SoundSamplePanel::onDeleteSampleData, &SoundSamplePanel::onImportWav,
        &SoundSamplePanel::onExportWav, &SoundSamplePanel::onWaveGenerator, &SoundSamplePanel::onPurge };
    for (int k = 0; k < kSoundCommandCount; ++k)
        m_connections.bind(this, wxEVT_MENU, handlers[k], this, soundCommandId(menu, SoundCommand(k)));
}

void SoundSamplePanel::connectEvents()
{
    // One event per change of value, thumb tracking included.
    m_connections.bind(m_velocity_slider, wxEVT_SLIDER, &SoundSamplePanel::onSliderScroll, this);
    m_connections.bind(m_tune_slider, wxEVT_SLIDER, &SoundSamplePanel::onSliderScroll, this);
    // Only Enter in the root key field reaches onRootKeyEnter.
    m_connections.bind(m_root_key_text, wxEVT_TEXT_ENTER, &SoundSamplePanel::onRootKeyEnter, this);
    using Handler = void (SoundSamplePanel::*)(wxCommandEvent&);
    const Handler highKeys[kRows] = { &SoundSamplePanel::onHighKey1, &SoundSamplePanel::onHighKey2,
        &SoundSamplePanel::onHighKey3, &SoundSamplePanel::onHighKey4, &SoundSamplePanel::onHighKey5,
        &SoundSamplePanel::onHighKey6, &SoundSamplePanel::onHighKey7, &SoundSamplePanel::onHighKey8 };
    const Handler toggles[kRows] = { &SoundSamplePanel::onUsedInMap1, &SoundSamplePanel::onUsedInMap2,
        &SoundSamplePanel::onUsedInMap3, &SoundSamplePanel::onUsedInMap4, &SoundSamplePanel::onUsedInMap5,
        &SoundSamplePanel::onUsedInMap6, &SoundSamplePanel::onUsedInMap7, &SoundSamplePanel::onUsedInMap8 };
    for (int row = 0; row < kRows; ++row) {
        // Rows 0..5 answer Enter only. Rows 6 and 7 answer every wxEVT_TEXT, which wxWidgets also
        // sends when the text is set with SetValue.
        if (row < 6)
            m_connections.bind(m_high_key_texts[row], wxEVT_TEXT_ENTER, highKeys[row], this);
        else
            m_connections.bind(m_high_key_texts[row], wxEVT_TEXT, highKeys[row], this);
        // All eight volume spins share one handler, so the row can be told only from the event's
        // object.
        m_connections.bind(m_volume_spins[row], wxEVT_SPINCTRL, &SoundSamplePanel::onVolumeSpin, this);
        m_connections.bind(m_map_toggles[row], wxEVT_TOGGLEBUTTON, toggles[row], this);
    }
}

void SoundSamplePanel::onContextMenu1(wxMouseEvent& event) { popUpAtPress(event, m_memory_panel, m_memory_menu); }
void SoundSamplePanel::onContextMenu2(wxMouseEvent& event) { popUpAtPress(event, m_sample_panel, m_sample_menu); }
void SoundSamplePanel::onContextMenu3(wxMouseEvent& event) { popUpAtPress(event, m_map_panel, m_map_menu); }
void SoundSamplePanel::onContextMenu4(wxMouseEvent& event) { popUpAtPress(event, m_toggle_panel, m_toggle_menu); }
void SoundSamplePanel::onContextMenu5(wxMouseEvent& event) { popUpAtPress(event, this, m_page_menu); }

// Each handler below only skips, so the event goes on to any further handler bound for it; none of
// them edits anything itself.
void SoundSamplePanel::onLoad(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onSave(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onGetSound(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onGetSoundParameters(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onCopy(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onCopyParametersToAll(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onDeleteSampleData(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onImportWav(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onExportWav(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onWaveGenerator(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onPurge(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onSliderScroll(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onRootKeyEnter(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onHighKey1(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onVolumeSpin(wxSpinEvent& event) { event.Skip(); }
void SoundSamplePanel::onHighKey2(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onHighKey3(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onHighKey4(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onHighKey5(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onHighKey6(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onHighKey7(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onHighKey8(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onUsedInMap1(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onUsedInMap2(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onUsedInMap3(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onUsedInMap4(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onUsedInMap5(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onUsedInMap6(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onUsedInMap7(wxCommandEvent& event) { event.Skip(); }
void SoundSamplePanel::onUsedInMap8(wxCommandEvent& event) { event.Skip(); }

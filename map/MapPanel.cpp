/*
 * Builds the layout of the map editor page and wires its events. Under a row of sixteen map
 * toggles, a five-column grid holds three rows. The first has the VCA and VCF envelope graphs and
 * the velocity section. The second has the VCA and VCF envelope sections and a right-hand panel
 * with the filter section and the "Using Sound" toggles. Narrow spacer columns stand between them,
 * and a third row holds only empty cells. The page and each section get their own Load/Save/Copy
 * popup menu, shown on a right-click of their background. Bindings made through connect are
 * recorded and undone newest first by the destructor; the handlers here only call Skip.
 */
#include "map/MapPanel.h"

#include "map/MapControls.h"
#include "widgets/EnvDisp.h"

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

// Border in pixels around nearly every item, so two neighbouring cells stand 10 pixels apart.
constexpr int kBorder = 5;

wxFont headingFont() { return wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).Bold().FaceName("Tahoma")); }

wxStaticText* heading(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->SetFont(headingFont());
    return label;
}

// wxST_NO_AUTORESIZE keeps the label at its first size should its text change later.
wxStaticText* label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
}

// Fills a grid cell: a flex grid places items strictly in the order they are added, so a skipped
// cell would shift every later item.
wxStaticText* blank(wxWindow* parent) { return new wxStaticText(parent, wxID_ANY, ""); }

// Vertical, +127 at the top. The Windows-only styles (both-sided ticks, selection range) are
// left out: GTK has neither, and a selection range does not go with an inverted slider. GTK
// draws value labels beside the trough, which would make the 19 sliders wider than the window;
// the percentage field under each slider shows its value instead. The sliders are a little
// shorter than GTK's default, so that the page and the keyboard fit the notebook's height.
constexpr int kSliderLength = 80;
wxSlider* scaleSlider(wxWindow* parent) { return new ScaleSlider(parent, kSliderLength); }

wxTextCtrl* valueField(wxWindow* parent)
{
    // Sized for "200%", the widest text the fields are laid out for, and limited to that many
    // characters.
    ValueField* field = new ValueField(parent, "200%");
    field->SetMaxLength(4);
    return field;
}

// The sunken border marks a section; tab traversal lets Tab move between its controls.
wxPanel* sectionPanel(wxWindow* parent)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
}

wxPanel* plainPanel(wxWindow* parent)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

// Only the column count is fixed; rows follow from how many items are added, filled left to right.
wxFlexGridSizer* sectionGrid(int columns)
{
    auto* grid = new wxFlexGridSizer(columns, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    return grid;
}

// The panel needs its sizer before Layout; Fit then sets the panel to the sizer's minimum size,
// which is what the outer grid sees.
void fitSection(wxPanel* panel, wxSizer* sizer)
{
    panel->SetSizer(sizer);
    panel->Layout();
    sizer->Fit(panel);
}

const int kCentred = wxALL | wxALIGN_CENTER_HORIZONTAL;

} // namespace

MapPanel::MapPanel(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL)
{
    // At least 980 pixels wide, so that the editor spans the page as the keyboard below does; the
    // heights are what the controls need, so that the keyboard still fits the notebook page at
    // the default font.
    auto* page = new wxBoxSizer(wxVERTICAL);
    page->SetMinSize(wxSize(980, -1));
    auto* selector = new wxBoxSizer(wxHORIZONTAL);
    selector->SetMinSize(wxSize(980, 32));
    buildSelectorRow(selector);

    // Columns 0, 2 and 4 hold the sections; 1 and 3 are spacers, 4 pixels wide in the first row
    // and 2 in the second.
    auto* grid = new wxFlexGridSizer(5, 0, 0);
    grid->SetMinSize(wxSize(980, -1));
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    // Columns 0 to 3 share spare width; column 4, holding the velocity section and the right
    // panel, keeps its natural width.
    for (int column = 0; column < 4; ++column)
        grid->AddGrowableCol(column);

    grid->Add(buildGraphSection("VCA Envelope Graph", m_vca_graph), 1, wxALL | wxEXPAND, kBorder);
    // The graph's parent is the static box, and the box's parent is the section panel, so the
    // grandparent is the panel buildGraphSection returned.
    m_vca_graph_panel = static_cast<wxPanel*>(m_vca_graph->GetGrandParent());
    grid->Add(4, 0);
    // The VCF sections keep the same border as the VCA sections beside them, so that the two
    // graphs and the two slider sections stand level, each pair the same height.
    grid->Add(buildGraphSection("VCF Envelope Graph", m_vcf_graph), 1, wxALL | wxEXPAND, kBorder);
    m_vcf_graph_panel = static_cast<wxPanel*>(m_vcf_graph->GetGrandParent());
    m_vcf_graph->SetToolTip("Click to switch between VCF Envelope Settings and VCF Cutoff Modulation by the "
                            "Envelope Settings");
    grid->Add(4, 0);
    buildVelocitySection();
    grid->Add(m_velocity_panel, 1, wxALL | wxEXPAND, kBorder);

    // buildEnvelopeSection fills these in the order Attack, Decay, Sustain, Release, 2nd Rel., the
    // order of its labels; the loop below copies them into the named members.
    wxSlider* vcaSliders[5];
    wxTextCtrl* vcaTexts[5];
    buildEnvelopeSection(m_vca_panel, "VCA", vcaSliders, vcaTexts);
    grid->Add(m_vca_panel, 1, wxALL | wxEXPAND, kBorder);
    grid->Add(2, 0);
    wxSlider* vcfSliders[5];
    wxTextCtrl* vcfTexts[5];
    buildEnvelopeSection(m_vcf_panel, "VCF", vcfSliders, vcfTexts);
    grid->Add(m_vcf_panel, 1, wxALL | wxEXPAND, kBorder);
    grid->Add(2, 0);
    // buildRightPanel gives the filter section its own 5-pixel border, so the right panel is added
    // below without one.
    buildRightPanel();
    // As high as the row, so that the filter section stands level with the envelope sections.
    grid->Add(m_right_panel, 0, wxEXPAND, 0);

    wxSlider** vca[5] = { &m_vca_attack_slider, &m_vca_decay_slider, &m_vca_sustain_slider, &m_vca_release_slider,
        &m_vca_release2_slider };
    wxTextCtrl** vcaT[5]
        = { &m_vca_attack_text, &m_vca_decay_text, &m_vca_sustain_text, &m_vca_release_text, &m_vca_release2_text };
    wxSlider** vcf[5] = { &m_vcf_attack_slider, &m_vcf_decay_slider, &m_vcf_sustain_slider, &m_vcf_release_slider,
        &m_vcf_release2_slider };
    wxTextCtrl** vcfT[5]
        = { &m_vcf_attack_text, &m_vcf_decay_text, &m_vcf_sustain_text, &m_vcf_release_text, &m_vcf_release2_text };
    for (int i = 0; i < 5; ++i) {
        *vca[i] = vcaSliders[i];
        *vcaT[i] = vcaTexts[i];
        *vcf[i] = vcfSliders[i];
        *vcfT[i] = vcfTexts[i];
    }

    // A third row of empty cells; the middle one is a fixed 0x0 item.
    grid->Add(0, 0, 1, wxEXPAND);
    grid->Add(0, 0, 1, wxEXPAND);
    grid->Add(0, 0);
    grid->Add(0, 0, 1, wxEXPAND);
    grid->Add(0, 0, 1, wxEXPAND);

    // The selector stretches across the page; the grid keeps its own width, at least 980 pixels.
    page->Add(selector, 0, wxEXPAND, 0);
    page->Add(grid, 0, 0, 0);
    SetSizer(page);
    // The size given is where the layout starts; what the controls need on this toolkit wins.
    SetMinSize(wxDefaultSize);
    Layout();

    // The page menu must exist before connectEvents, which binds the command ids of all seven
    // menus.
    m_page_menu = buildMenu();
    // Mouse events do not travel up to parents, so only a right-click on a window bound this way,
    // not on a control inside it, opens a menu.
    connect(this, wxEVT_RIGHT_DOWN, &MapPanel::onContextMenu7);
    connectEvents();
}

MapPanel::~MapPanel()
{
    // The derived handlers are gone already; no event of a dying control may reach them.
    for (auto it = m_disconnects.rbegin(); it != m_disconnects.rend(); ++it)
        (*it)();
    // Popup menus belong to no window, so the panel deletes the seven it built.
    for (wxMenu* menu :
        { m_velocity_menu, m_vca_menu, m_vcf_menu, m_filter_outer_menu, m_filter_menu, m_right_menu, m_page_menu })
        delete menu;
}

template <typename Event, typename Source>
void MapPanel::connect(Source* source, const wxEventTypeTag<Event>& type, void (MapPanel::*handler)(Event&))
{
    // The handler runs on this panel, whichever control sent the event.
    source->Bind(type, handler, this);
    // Keeps what the destructor needs to undo exactly this binding: the same source, type, handler
    // and instance.
    m_disconnects.push_back([source, type, handler, this] { source->Unbind(type, handler, this); });
}

void MapPanel::connectSlider(wxSlider* slider, void (MapPanel::*handler)(wxScrollEvent&))
{
    // The same handler gets every kind of slider motion: arrow and page steps, Home and End, each
    // thumb position during a drag, the thumb's release and the final change.
    for (const wxEventTypeTag<wxScrollEvent>& type :
        { wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
            wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED })
        connect(slider, type, handler);
}

void MapPanel::buildSelectorRow(wxSizer* row)
{
    static const char* const kNames[16]
        = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G" };
    wxToggleButton** buttons[16] = { &m_map_button1, &m_map_button2, &m_map_button3, &m_map_button4, &m_map_button5,
        &m_map_button6, &m_map_button7, &m_map_button8, &m_map_button9, &m_map_button10, &m_map_button11,
        &m_map_button12, &m_map_button13, &m_map_button14, &m_map_button15, &m_map_button16 };
    const wxFont font(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_SWISS, wxFONTSTYLE_SLANT, wxFONTWEIGHT_BOLD);
    for (int i = 0; i < 16; ++i) {
        // The line goes before the ninth button, parting maps 1-8 from 9-G, the two halves the
        // copy dialog keeps mappings within.
        if (i == 8) {
            m_selector_line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL);
            row->Add(m_selector_line, 0, wxALL | wxEXPAND, 9);
        }
        auto* button = new wxToggleButton(this, wxID_ANY, kNames[i], wxDefaultPosition, wxSize(50, -1), wxBORDER_THEME);
        button->SetFont(font);
        button->SetForegroundColour(*wxWHITE);
        // Button 2 (index 1) takes the system text colour as its background; the others are black,
        // all with white text.
        button->SetBackgroundColour(i == 1 ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT) : *wxBLACK);
        *buttons[i] = button;
        row->Add(button, 0, wxALL, kBorder);
    }
}

wxPanel* MapPanel::buildGraphSection(const wxString& title, EnvDisp*& graph)
{
    wxPanel* panel = plainPanel(this);
    panel->SetFont(headingFont());
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, title);
    // The graph is a child of the static box, not of the panel; the constructor relies on that to
    // find the panel again.
    graph = new EnvDisp(wxSize(300, 177), box->GetStaticBox());
    box->Add(graph, 1, wxEXPAND, 0);
    fitSection(panel, box);
    return panel;
}

void MapPanel::buildVelocitySection()
{
    m_velocity_panel = sectionPanel(this);
    wxPanel* p = m_velocity_panel;
    // Six columns, giving four rows: headings with a short line and the Reverse box, sliders,
    // labels, value fields. Column 4 holds the separators and column 5 the sample-start controls.
    wxFlexGridSizer* grid = sectionGrid(6);

    grid->Add(blank(p), 0, wxALL, kBorder);
    // "Velocity" and "Scaling" fill columns 1 and 2, so together they stand centred over the four
    // sliders in columns 0 to 3.
    grid->Add(heading(p, "Velocity"), 0, kCentred | wxALIGN_BOTTOM, kBorder);
    grid->Add(heading(p, "Scaling"), 0, kCentred | wxALIGN_BOTTOM, kBorder);
    grid->Add(blank(p), 0, wxALL, kBorder);
    auto* shortLine = new wxStaticLine(p, wxID_ANY, wxDefaultPosition, wxSize(-1, 25), wxLI_VERTICAL);
    // A 25-pixel line in column 4, above the full-length separator in the slider row.
    shortLine->Enable(false);
    grid->Add(shortLine, 0, kCentred, kBorder);
    m_reverse_check = new wxCheckBox(p, wxID_ANY, " Reverse", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    m_reverse_check->SetToolTip("Reverses all samples in this map");
    grid->Add(m_reverse_check, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, kBorder);

    m_vel_attack_slider = scaleSlider(p);
    m_vel_attack_slider->SetToolTip("Influences both ADSRs");
    m_vel_release_slider = scaleSlider(p);
    m_vel_release_slider->SetToolTip("Influences both ADSRs");
    m_vca_peak_slider = scaleSlider(p);
    m_vca_peak_slider->SetToolTip("VCA Envelope Amount");
    m_vcf_peak_slider = scaleSlider(p);
    m_vcf_peak_slider->SetToolTip("Scale VCF Envelope Amount");
    for (wxSlider* slider : { m_vel_attack_slider, m_vel_release_slider, m_vca_peak_slider, m_vcf_peak_slider })
        grid->Add(slider, 0, kCentred | wxEXPAND, kBorder);
    // Fills column 4 of the slider row with a line as long as the sliders, parting the velocity
    // sliders from sample start.
    grid->Add(new wxStaticLine(p, wxID_ANY, wxDefaultPosition, wxSize(-1, kSliderLength), wxLI_VERTICAL), 0,
        kCentred | wxEXPAND, kBorder);
    m_sample_start_slider = scaleSlider(p);
    // The same tip goes on the slider and on its label.
    const wxString startTip = "Impact of Velocity on start point of all samples in this map";
    m_sample_start_slider->SetToolTip(startTip);
    grid->Add(m_sample_start_slider, 0, kCentred | wxEXPAND, kBorder);

    for (const char* text : { "Attack ", "Release", "VCA Peak", "VFC Peak" })
        grid->Add(label(p, text), 0, kCentred, kBorder);
    // Blank cells keep the separator column empty in the label and field rows.
    grid->Add(blank(p), 0, wxALL, kBorder);
    wxStaticText* startLabel = label(p, "Sample Start");
    startLabel->SetToolTip(startTip);
    grid->Add(startLabel, 0, kCentred, kBorder);

    m_vel_attack_text = valueField(p);
    m_vel_release_text = valueField(p);
    m_vca_peak_text = valueField(p);
    m_vcf_peak_text = valueField(p);
    for (wxTextCtrl* field : { m_vel_attack_text, m_vel_release_text, m_vca_peak_text, m_vcf_peak_text })
        grid->Add(field, 0, kCentred, kBorder);
    grid->Add(blank(p), 0, wxALL, kBorder);
    m_sample_start_text = valueField(p);
    grid->Add(m_sample_start_text, 0, kCentred, kBorder);

    fitSection(p, grid);
    m_velocity_menu = buildMenu();
    connect(p, wxEVT_RIGHT_DOWN, &MapPanel::onContextMenu1);
}

void MapPanel::buildEnvelopeSection(wxPanel*& panel, const wxString& name, wxSlider* sliders[5], wxTextCtrl* texts[5])
{
    panel = sectionPanel(this);
    wxPanel* p = panel;
    // Five columns, all growable with equal share, so spare width is spread evenly across the five
    // sliders.
    wxFlexGridSizer* grid = sectionGrid(5);
    for (int column = 0; column < 5; ++column)
        grid->AddGrowableCol(column);

    grid->Add(blank(p), 0, wxALL, kBorder);
    // The name, "Envelope" and "Scaling" fill columns 1 to 3, centred over the five sliders.
    grid->Add(heading(p, name), 0, kCentred | wxALIGN_BOTTOM, kBorder);
    grid->Add(heading(p, "Envelope"), 0, kCentred | wxALIGN_BOTTOM, kBorder);
    grid->Add(heading(p, "Scaling"), 0, kCentred | wxALIGN_BOTTOM, kBorder);
    grid->Add(blank(p), 0, wxALL, kBorder);
    for (int i = 0; i < 5; ++i) {
        sliders[i] = scaleSlider(p);
        grid->Add(sliders[i], 0, kCentred | wxEXPAND, kBorder);
    }
    for (const char* text : { "Attack", "Decay", "Sustain", "Release", "    2nd Rel." })
        grid->Add(label(p, text), 0, kCentred, kBorder);
    for (int i = 0; i < 5; ++i) {
        texts[i] = valueField(p);
        grid->Add(texts[i], 0, kCentred, kBorder);
    }
    // Only the exact name "VCA" counts; any other name gets the VCF menu and handler.
    const bool isVca = name == "VCA";
    if (isVca) {
        // Only the VCA section gets a fifth row: a 0x4 spacer and four expanding fillers, so it is
        // at least 4 pixels taller.
        grid->Add(0, 4);
        for (int i = 0; i < 4; ++i)
            grid->Add(0, 0, 1, wxEXPAND);
    }
    fitSection(p, grid);
    if (isVca) {
        m_vca_menu = buildMenu();
        connect(p, wxEVT_RIGHT_DOWN, &MapPanel::onContextMenu2);
    } else {
        m_vcf_menu = buildMenu();
        connect(p, wxEVT_RIGHT_DOWN, &MapPanel::onContextMenu3);
    }
}

void MapPanel::buildRightPanel()
{
    m_right_panel = plainPanel(this);
    // Three columns: the filter section, an empty cell, the "Using Sound" grid.
    auto* rightGrid = new wxFlexGridSizer(3, 0, 0);
    rightGrid->AddGrowableRow(0);
    rightGrid->SetFlexibleDirection(wxHORIZONTAL);

    m_filter_outer_panel = plainPanel(m_right_panel);
    m_filter_outer_menu = buildMenu();
    // The outer panel has its own menu, shown by a right-click in the margin around the sunken
    // filter section.
    connect(m_filter_outer_panel, wxEVT_RIGHT_DOWN, &MapPanel::onContextMenu4);

    m_filter_panel = sectionPanel(m_filter_outer_panel);
    wxPanel* p = m_filter_panel;
    // Four columns for Cutoff, Reson., Env. Amt and KB Track; the first row puts the heading in
    // columns 1 and 2 and an expanding filler in column 3.
    wxFlexGridSizer* grid = sectionGrid(4);
    grid->Add(blank(p), 0, wxALL, kBorder);
    grid->Add(heading(p, "Filter"), 0, kCentred | wxALIGN_BOTTOM, kBorder);
    grid->Add(heading(p, "Scaling"), 0, kCentred | wxALIGN_BOTTOM, kBorder);
    grid->Add(0, 0, 1, wxEXPAND);
    m_cutoff_slider = scaleSlider(p);
    m_resonance_slider = scaleSlider(p);
    m_env_amount_slider = scaleSlider(p);
    m_kb_track_slider = scaleSlider(p);
    for (wxSlider* slider : { m_cutoff_slider, m_resonance_slider, m_env_amount_slider, m_kb_track_slider })
        grid->Add(slider, 0, kCentred | wxEXPAND, kBorder);
    for (const char* text : { "Cutoff ", "Reson.", "Env. Amt", "KB Track" })
        grid->Add(label(p, text), 0, kCentred, kBorder);
    m_cutoff_text = valueField(p);
    m_resonance_text = valueField(p);
    m_env_amount_text = valueField(p);
    m_kb_track_text = valueField(p);
    for (wxTextCtrl* field : { m_cutoff_text, m_resonance_text, m_env_amount_text, m_kb_track_text })
        grid->Add(field, 0, kCentred, kBorder);
    // A closing row: the 0x3 spacer with a 5-pixel border on every side takes 10 by 13 pixels, so
    // the row is at least 13 high.
    grid->Add(0, 3, 0, wxALL, kBorder);
    for (int i = 0; i < 3; ++i)
        grid->Add(0, 0, 1, wxALL | wxEXPAND, kBorder);
    fitSection(p, grid);
    m_filter_menu = buildMenu();
    connect(p, wxEVT_RIGHT_DOWN, &MapPanel::onContextMenu5);

    // The filter section keeps its own 5-pixel border, on all sides as the envelope sections
    // beside it; the extra gaps before it and before the "Using Sound" toggles are left out, so
    // that the row fits the window's width at the default font.
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 with wxEXPAND lets the filter section fill the outer panel, less its border.
    outer->Add(m_filter_panel, 1, wxALL | wxEXPAND, kBorder);
    fitSection(m_filter_outer_panel, outer);

    // Two columns: a top row that takes spare height (row 0 is growable), the "Using" and "Sound"
    // labels, then the eight toggles in four rows of two.
    auto* using_ = new wxFlexGridSizer(2, 0, 0);
    using_->SetFlexibleDirection(wxBOTH);
    using_->AddGrowableRow(0);
    // Gives the growable top row an 18-pixel minimum.
    using_->Add(0, 18);
    using_->Add(0, 0);
    using_->Add(new wxStaticText(m_right_panel, wxID_ANY, "Using"), 0, wxALIGN_CENTER_HORIZONTAL, 0);
    using_->Add(new wxStaticText(m_right_panel, wxID_ANY, "Sound"), 0, wxALIGN_CENTER_HORIZONTAL, 0);
    wxToggleButton** buttons[8]
        = { &m_using_sound_button1, &m_using_sound_button2, &m_using_sound_button3, &m_using_sound_button4,
              &m_using_sound_button5, &m_using_sound_button6, &m_using_sound_button7, &m_using_sound_button8 };
    for (int i = 0; i < 8; ++i) {
        // Buttons 1 and 2 ask for 32 pixels, the rest for 30.
        const int width = i < 2 ? 32 : 30;
        *buttons[i] = new wxToggleButton(m_right_panel, wxID_ANY, wxString::Format("%d", i + 1), wxDefaultPosition,
            wxSize(width, -1), wxBORDER_THEME);
        // GTK pads a button's text more than that width allows: room for "16" and the padding wins.
        const int needed = (*buttons[i])->GetTextExtent("16").GetWidth() + 26;
        (*buttons[i])->SetMinSize(wxSize(std::max(width, needed), -1));
        using_->Add(*buttons[i], 0, wxLEFT | wxRIGHT | wxEXPAND, kBorder);
    }

    rightGrid->Add(m_filter_outer_panel, 0, wxEXPAND, 0);
    rightGrid->Add(0, 0);
    // The "Using Sound" grid gets a border on every side but the right.
    rightGrid->Add(using_, 0, wxTOP | wxBOTTOM | wxLEFT | wxEXPAND, kBorder);
    fitSection(m_right_panel, rightGrid);
    m_right_menu = buildMenu();
    connect(m_right_panel, wxEVT_RIGHT_DOWN, &MapPanel::onContextMenu6);
}

// wxID_ANY gives each menu its own item ids; menuItems depends on this order: Load, Save,
// separator, Copy.
wxMenu* MapPanel::buildMenu()
{
    auto* menu = new wxMenu();
    menu->Append(wxID_ANY, "Load");
    menu->Append(wxID_ANY, "Save");
    menu->AppendSeparator();
    menu->Append(wxID_ANY, "Copy");
    return menu;
}

MapPanel::MenuItems MapPanel::menuItems(const wxMenu* menu) const
{
    const wxMenuItemList& items = menu->GetMenuItems();
    // Indices 0, 1 and 3; index 2 is the separator.
    return { items[0]->GetId(), items[1]->GetId(), items[3]->GetId() };
}

// In map order, index 0 is map 1; connectEvents pairs these by index with onMapButton1 to
// onMapButton16.
std::vector<wxToggleButton*> MapPanel::mapButtons() const
{
    return { m_map_button1, m_map_button2, m_map_button3, m_map_button4, m_map_button5, m_map_button6, m_map_button7,
        m_map_button8, m_map_button9, m_map_button10, m_map_button11, m_map_button12, m_map_button13, m_map_button14,
        m_map_button15, m_map_button16 };
}

std::vector<wxToggleButton*> MapPanel::usingSoundButtons() const
{
    return { m_using_sound_button1, m_using_sound_button2, m_using_sound_button3, m_using_sound_button4,
        m_using_sound_button5, m_using_sound_button6, m_using_sound_button7, m_using_sound_button8 };
}

void MapPanel::connectEvents()
{
    void (MapPanel::*mapHandlers[16])(wxCommandEvent&)
        = { &MapPanel::onMapButton1, &MapPanel::onMapButton2, &MapPanel::onMapButton3, &MapPanel::onMapButton4,
              &MapPanel::onMapButton5, &MapPanel::onMapButton6, &MapPanel::onMapButton7, &MapPanel::onMapButton8,
              &MapPanel::onMapButton9, &MapPanel::onMapButton10, &MapPanel::onMapButton11, &MapPanel::onMapButton12,
              &MapPanel::onMapButton13, &MapPanel::onMapButton14, &MapPanel::onMapButton15, &MapPanel::onMapButton16 };
    const std::vector<wxToggleButton*> maps = mapButtons();
    for (int i = 0; i < 16; ++i)
        connect(maps[size_t(i)], wxEVT_TOGGLEBUTTON, mapHandlers[i]);
    connect(m_vcf_graph, wxEVT_LEFT_DOWN, &MapPanel::onVcfGraphClick);
    connect(m_reverse_check, wxEVT_CHECKBOX, &MapPanel::onReverse);

    // Each slider paired with its handler; connectSlider binds all nine scroll event types for
    // each pair.
    const std::pair<wxSlider*, void (MapPanel::*)(wxScrollEvent&)> sliders[] = {
        { m_vel_attack_slider, &MapPanel::onVelocityAttack },
        { m_vel_release_slider, &MapPanel::onVelocityRelease },
        { m_vca_peak_slider, &MapPanel::onVcaPeak },
        { m_vcf_peak_slider, &MapPanel::onVcfPeak },
        { m_sample_start_slider, &MapPanel::onSampleStart },
        { m_vca_attack_slider, &MapPanel::onVcaAttack },
        { m_vca_decay_slider, &MapPanel::onVcaDecay },
        { m_vca_sustain_slider, &MapPanel::onVcaSustain },
        { m_vca_release_slider, &MapPanel::onVcaRelease },
        { m_vca_release2_slider, &MapPanel::onVcaRelease2 },
        { m_vcf_attack_slider, &MapPanel::onVcfAttack },
        { m_vcf_decay_slider, &MapPanel::onVcfDecay },
        { m_vcf_sustain_slider, &MapPanel::onVcfSustain },
        { m_vcf_release_slider, &MapPanel::onVcfRelease },
        { m_vcf_release2_slider, &MapPanel::onVcfRelease2 },
        { m_cutoff_slider, &MapPanel::onCutoff },
        { m_resonance_slider, &MapPanel::onResonance },
        { m_env_amount_slider, &MapPanel::onEnvAmount },
        { m_kb_track_slider, &MapPanel::onKbTrack },
    };
    for (const auto& [slider, handler] : sliders)
        connectSlider(slider, handler);

    void (MapPanel::*usingHandlers[8])(wxCommandEvent&)
        = { &MapPanel::onUsingSound1, &MapPanel::onUsingSound2, &MapPanel::onUsingSound3, &MapPanel::onUsingSound4,
              &MapPanel::onUsingSound5, &MapPanel::onUsingSound6, &MapPanel::onUsingSound7, &MapPanel::onUsingSound8 };
    const std::vector<wxToggleButton*> using_ = usingSoundButtons();
    for (int i = 0; i < 8; ++i)
        connect(using_[size_t(i)], wxEVT_TOGGLEBUTTON, usingHandlers[i]);

    // A menu command travels from the section that showed the menu up to this panel.
    for (wxMenu* menu :
        { m_velocity_menu, m_vca_menu, m_vcf_menu, m_filter_outer_menu, m_filter_menu, m_right_menu, m_page_menu }) {
        // Each menu has its own ids, so each of the seven needs its own three bindings.
        const MenuItems items = menuItems(menu);
        Bind(wxEVT_MENU, &MapPanel::onLoad, this, items.load);
        Bind(wxEVT_MENU, &MapPanel::onSave, this, items.save);
        Bind(wxEVT_MENU, &MapPanel::onCopy, this, items.copy);
    }
}

void MapPanel::popUp(wxMouseEvent& event, wxMenu* menu)
{
    // The clicked window: the event's position is in its coordinates, so the menu opens on that
    // window, at the click.
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    // Falls back to the panel when the event's source is no window.
    if (!window)
        window = this;
    window->PopupMenu(menu, event.GetPosition());
}

// Numbers 1 to 7 stand for the menus of the velocity, VCA, VCF, filter margin, filter, right panel
// and page.
void MapPanel::onContextMenu1(wxMouseEvent& event) { popUp(event, m_velocity_menu); }
void MapPanel::onContextMenu2(wxMouseEvent& event) { popUp(event, m_vca_menu); }
void MapPanel::onContextMenu3(wxMouseEvent& event) { popUp(event, m_vcf_menu); }
void MapPanel::onContextMenu4(wxMouseEvent& event) { popUp(event, m_filter_outer_menu); }
void MapPanel::onContextMenu5(wxMouseEvent& event) { popUp(event, m_filter_menu); }
void MapPanel::onContextMenu6(wxMouseEvent& event) { popUp(event, m_right_menu); }
void MapPanel::onContextMenu7(wxMouseEvent& event) { popUp(event, m_page_menu); }

// Each handler here only calls Skip, so wx goes on looking for another handler of the event.
void MapPanel::onMapButton1(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton2(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton3(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton4(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton5(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton6(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton7(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton8(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton9(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton10(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton11(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton12(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton13(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton14(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton15(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onMapButton16(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onVcfGraphClick(wxMouseEvent& event) { event.Skip(); }
void MapPanel::onReverse(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onVelocityAttack(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVelocityRelease(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcaPeak(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcfPeak(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onSampleStart(wxScrollEvent& event) { event.Skip(); }
// The three commands from any of the seven menus arrive here; since each menu has its own ids, the
// event's id tells which menu sent it.
void MapPanel::onLoad(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onSave(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onCopy(wxCommandEvent& event) { event.Skip(); }
// Scroll handlers run for every event type connectSlider bound, many times during one drag.
void MapPanel::onVcaAttack(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcaDecay(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcaSustain(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcaRelease(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcaRelease2(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcfAttack(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcfDecay(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcfSustain(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcfRelease(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onVcfRelease2(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onCutoff(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onResonance(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onEnvAmount(wxScrollEvent& event) { event.Skip(); }
void MapPanel::onKbTrack(wxScrollEvent& event) { event.Skip(); }
// The "Using Sound" toggles 1 to 8, bound by index in connectEvents.
void MapPanel::onUsingSound1(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onUsingSound2(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onUsingSound3(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onUsingSound4(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onUsingSound5(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onUsingSound6(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onUsingSound7(wxCommandEvent& event) { event.Skip(); }
void MapPanel::onUsingSound8(wxCommandEvent& event) { event.Skip(); }

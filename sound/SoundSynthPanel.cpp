#include "sound/SoundSynthPanel.h"

#include "widgets/EnvDisp.h"
#include "widgets/Look.h"

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace {

constexpr int kBorder = 5;
// The graphs are made at this size; the slider sections below them keep the height they need,
// and the graphs take what is left, down to kGraphMinHeight.
constexpr int kGraphWidth = 285;
constexpr int kGraphHeight = 169;
constexpr int kGraphMinHeight = 60;
// Each slider's length: as long as the page's height allows at the default font once the graphs
// keep a useful height.
constexpr int kSliderLength = 64;

// Vertical, the maximum at the top, with the current value beside the thumb; the range's ends are
// in labels above and below it. The toolkit reports a default length of 100 pixels as its best
// height, more than the page has room for: it is drawn whole at `length`.
class SectionSlider : public wxSlider {
public:
    SectionSlider(wxWindow* parent, const AnalogueField& field, int length)
        : wxSlider(parent, wxID_ANY, field.initial, field.minimum, field.maximum, wxDefaultPosition, wxSize(-1, length),
            wxSL_VERTICAL | wxSL_INVERSE | wxSL_VALUE_LABEL)
        , m_length(length)
    {
    }

protected:
    wxSize DoGetBestSize() const override { return wxSize(wxSlider::DoGetBestSize().GetWidth(), m_length); }

private:
    int m_length;
};

// The current value is drawn left of a slider's trough, so the trough lies right of the slider's
// middle: the ends of its range are written over and under the trough itself. On this toolkit the
// trough's middle lies this far from the slider's right edge (the compact look's padding, the
// trough's margin and half its width); elsewhere the labels stand over the slider's middle.
#ifdef __WXGTK3__
constexpr int kTroughFromRight = 10;
#endif

void addRangeLabel(wxSizer* column, wxStaticText* label)
{
#ifdef __WXGTK3__
    auto inset
        = [label] { return std::max(0, kTroughFromRight - label->GetTextExtent(label->GetLabel()).GetWidth() / 2); };
    wxSizerItem* item = column->Add(label, 0, wxALIGN_RIGHT | wxRIGHT, inset());
    // Measured before it is realized, a text at another font than the default comes out at
    // another width than it is drawn: it is placed again once realized.
    label->Bind(wxEVT_CREATE, [label, item, inset](wxWindowCreateEvent& event) {
        event.Skip();
        if (event.GetWindow() == label)
            item->SetBorder(inset());
    });
#else
    column->Add(label, 0, wxALIGN_CENTER_HORIZONTAL);
#endif
}

wxFont sectionFont() { return wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).Bold()); }

wxPanel* sunkenPanel(wxWindow* parent)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
}

wxPanel* plainPanel(wxWindow* parent)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}

// The text under a slider: the value as the instrument's display shows it.
wxTextCtrl* valueText(wxWindow* parent)
{
    // No length limit: this toolkit refuses a whole text that would pass it ("INST." has five
    // characters), and nothing can be typed into a read-only field anyway.
    wxTextCtrl* text = soundReadOnlyField(parent, 40, "INST.", wxTE_CENTRE);
    text->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    text->SetToolTip("Value as seen on Vestrik Display");
    return text;
}

} // namespace

SoundSynthPanel::SoundSynthPanel(wxWindow* parent, const wxSize& size)
    // Made without a height: the notebook gives the page the height it has.
    : wxScrolledWindow(
        parent, wxID_ANY, wxDefaultPosition, wxSize(size.GetWidth(), -1), wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL)
{
    useCompactControls(this);
    m_vca_graph_panel = buildGraphSection("VCA Envelope Graph", m_vca_graph, m_vca_graph_box);
    m_vcf_graph_panel = buildGraphSection("VCF Envelope Graph", m_vcf_graph, m_vcf_graph_box);
    m_vcf_graph->SetToolTip(
        "Click to switch between VCF Envelope Settings and VCF Cutoff Modulation by the Envelope Settings");
    m_velocity_panel = buildSliderSection(AnalogueSection::Velocity, "Velocity");
    buildToggleColumn();
    m_vca_panel = buildSliderSection(AnalogueSection::VcaEnvelope, "VCA Envelope");
    m_vcf_panel = buildSliderSection(AnalogueSection::VcfEnvelope, "VCF Envelope");
    m_filter_panel = buildSliderSection(AnalogueSection::Filter, "Filter");

    auto* grid = new wxFlexGridSizer(4, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    for (int column = 0; column < 3; ++column)
        grid->AddGrowableCol(column);
    grid->AddGrowableRow(0);
    grid->Add(m_vca_graph_panel, 1, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    grid->Add(m_vcf_graph_panel, 1, wxEXPAND | wxRIGHT, kBorder);
    grid->Add(m_velocity_panel, 1, wxEXPAND | wxRIGHT | wxTOP, kBorder);
    grid->Add(m_toggle_panel, 0, wxEXPAND | wxRIGHT, kBorder);
    grid->Add(m_vca_panel, 1, wxEXPAND | wxALL, kBorder);
    grid->Add(m_vcf_panel, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, kBorder);
    grid->Add(m_filter_panel, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, kBorder);
    grid->Add(76, 0);
    SetSizer(grid);
    fitSubPage(this);

    m_page_menu = buildSoundCommandMenu();
    for (wxMenu* menu : { m_vca_graph_menu, m_vcf_graph_menu, m_velocity_menu, m_toggle_menu, m_vca_menu, m_vcf_menu,
             m_filter_menu, m_page_menu })
        connectMenu(menu);
    using MouseHandler = void (SoundSynthPanel::*)(wxMouseEvent&);
    const std::pair<wxWindow*, MouseHandler> sections[8] = {
        { m_vca_graph_panel, &SoundSynthPanel::onContextMenu1 },
        { m_vcf_graph_panel, &SoundSynthPanel::onContextMenu2 },
        { m_velocity_panel, &SoundSynthPanel::onContextMenu3 },
        { m_toggle_panel, &SoundSynthPanel::onContextMenu4 },
        { m_vca_panel, &SoundSynthPanel::onContextMenu5 },
        { m_vcf_panel, &SoundSynthPanel::onContextMenu6 },
        { m_filter_panel, &SoundSynthPanel::onContextMenu7 },
        { this, &SoundSynthPanel::onContextMenu8 },
    };
    for (const auto& [window, handler] : sections)
        m_connections.bind(window, wxEVT_RIGHT_DOWN, handler, this);
    connectEvents();
}

SoundSynthPanel::~SoundSynthPanel()
{
    m_connections.disconnectAll();
    for (wxMenu* menu : { m_vca_graph_menu, m_vcf_graph_menu, m_velocity_menu, m_toggle_menu, m_vca_menu, m_vcf_menu,
             m_filter_menu, m_page_menu })
        delete menu;
}

int SoundSynthPanel::fieldIndexOf(const wxObject* slider) const
{
    for (int k = 0; k < kAnalogueFieldCount; ++k)
        if (m_sliders[k] == slider)
            return k;
    return -1;
}

wxPanel* SoundSynthPanel::buildGraphSection(const wxString& title, EnvDisp*& graph, wxStaticBox*& box)
{
    wxPanel* panel = plainPanel(this);
    panel->SetFont(sectionFont());
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, panel, title);
    box = sizer->GetStaticBox();
    graph = new EnvDisp(wxSize(kGraphWidth, kGraphHeight), box);
    graph->SetMinSize(wxSize(kGraphWidth, kGraphMinHeight));
    // The graph draws at its size: it follows what the layout gives it.
    m_connections.bind(graph, wxEVT_SIZE, &SoundSynthPanel::onGraphSize, this);
    sizer->Add(graph, 1, wxEXPAND, 0);
    panel->SetSizer(sizer);
    (title.StartsWith("VCA") ? m_vca_graph_menu : m_vcf_graph_menu) = buildSoundCommandMenu();
    return panel;
}

wxPanel* SoundSynthPanel::buildSliderSection(AnalogueSection section, const wxString& heading)
{
    wxPanel* p = sunkenPanel(this);
    std::vector<int> rows;
    for (int k = 0; k < kAnalogueFieldCount; ++k)
        if (kAnalogueFields[size_t(k)].section == section)
            rows.push_back(k);
    const int columns = int(rows.size());
    auto* grid = new wxFlexGridSizer(columns, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    for (int column = 0; column < columns; ++column)
        if (!(columns == 5 && column == 2))
            grid->AddGrowableCol(column);

    // Each column: the maximum, the slider, the minimum, the name, the display value.
    for (int k : rows) {
        const AnalogueField& field = kAnalogueFields[size_t(k)];
        auto* column = new wxBoxSizer(wxVERTICAL);
        m_max_labels[k] = new wxStaticText(p, wxID_ANY, wxString::Format("%d", field.maximum));
        addRangeLabel(column, m_max_labels[k]);
        m_sliders[k] = new SectionSlider(p, field, kSliderLength);
        if (field.tooltip)
            m_sliders[k]->SetToolTip(field.tooltip);
        column->Add(m_sliders[k], 0, wxALIGN_CENTER_HORIZONTAL);
        m_min_labels[k] = new wxStaticText(p, wxID_ANY, wxString::Format("%d", field.minimum));
        addRangeLabel(column, m_min_labels[k]);
        grid->Add(column, 0, wxALIGN_CENTER_HORIZONTAL);
    }
    // The names stand apart: at a larger font "Sustain" and "Release" would read as one.
    for (int k : rows)
        grid->Add(new wxStaticText(p, wxID_ANY, kAnalogueFields[size_t(k)].label), 0,
            wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 4);
    for (int k : rows) {
        m_value_texts[k] = valueText(p);
        grid->Add(m_value_texts[k], 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 2);
    }
    // The heading sits over the middle of the section as one word; split over two grid cells it
    // would show the gap between their columns.
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(soundHeading(p, heading), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 2);
    box->Add(grid, 1, wxEXPAND);
    p->SetSizer(box);
    wxMenu* menu = buildSoundCommandMenu();
    switch (section) {
    case AnalogueSection::Velocity:
        m_velocity_menu = menu;
        break;
    case AnalogueSection::VcaEnvelope:
        m_vca_menu = menu;
        break;
    case AnalogueSection::VcfEnvelope:
        m_vcf_menu = menu;
        break;
    case AnalogueSection::Filter:
        m_filter_menu = menu;
        break;
    }
    return p;
}

void SoundSynthPanel::buildToggleColumn()
{
    m_toggle_panel = plainPanel(this);
    wxPanel* p = m_toggle_panel;
    p->SetSizer(soundMapToggleColumn(p, m_map_toggles, 32, 30));
    m_toggle_menu = buildSoundCommandMenu();
}

void SoundSynthPanel::connectMenu(wxMenu* menu)
{
    using Handler = void (SoundSynthPanel::*)(wxCommandEvent&);
    const Handler handlers[kSoundCommandCount] = { &SoundSynthPanel::onLoad, &SoundSynthPanel::onSave,
        &SoundSynthPanel::onGetSound, &SoundSynthPanel::onGetSoundParameters, &SoundSynthPanel::onCopy,
        &SoundSynthPanel::onCopyParametersToAll, &SoundSynthPanel::onDeleteSampleData, &SoundSynthPanel::onImportWav,
        &SoundSynthPanel::onExportWav, &SoundSynthPanel::onWaveGenerator, &SoundSynthPanel::onPurge };
    for (int k = 0; k < kSoundCommandCount; ++k)
        m_connections.bind(this, wxEVT_MENU, handlers[k], this, soundCommandId(menu, SoundCommand(k)));
}

void SoundSynthPanel::connectEvents()
{
    using Handler = void (SoundSynthPanel::*)(wxCommandEvent&);
    // In the table's order: Velocity, VCA envelope, VCF envelope, Filter, each left to right.
    const Handler sliders[kAnalogueFieldCount]
        = { &SoundSynthPanel::onAttackVelocity, &SoundSynthPanel::onReleaseVelocity, &SoundSynthPanel::onVcaPeak,
              &SoundSynthPanel::onVcfPeak, &SoundSynthPanel::onVcaAttack, &SoundSynthPanel::onVcaDecay,
              &SoundSynthPanel::onVcaSustain, &SoundSynthPanel::onVcaRelease, &SoundSynthPanel::onVcaRelease2,
              &SoundSynthPanel::onVcfAttack, &SoundSynthPanel::onVcfDecay, &SoundSynthPanel::onVcfSustain,
              &SoundSynthPanel::onVcfRelease, &SoundSynthPanel::onVcfRelease2, &SoundSynthPanel::onCutoff,
              &SoundSynthPanel::onResonance, &SoundSynthPanel::onEnvAmount, &SoundSynthPanel::onKbTrack };
    // One event per change of value, thumb tracking included.
    for (int k = 0; k < kAnalogueFieldCount; ++k)
        m_connections.bind(m_sliders[k], wxEVT_SLIDER, sliders[k], this);
    const Handler toggles[kToggles] = { &SoundSynthPanel::onUsedInMap1, &SoundSynthPanel::onUsedInMap2,
        &SoundSynthPanel::onUsedInMap3, &SoundSynthPanel::onUsedInMap4, &SoundSynthPanel::onUsedInMap5,
        &SoundSynthPanel::onUsedInMap6, &SoundSynthPanel::onUsedInMap7, &SoundSynthPanel::onUsedInMap8 };
    for (int i = 0; i < kToggles; ++i)
        m_connections.bind(m_map_toggles[i], wxEVT_TOGGLEBUTTON, toggles[i], this);
    m_connections.bind(m_vcf_graph, wxEVT_LEFT_DOWN, &SoundSynthPanel::onVcfGraphClick, this);
}

void SoundSynthPanel::onGraphSize(wxSizeEvent& event)
{
    event.Skip();
    auto* graph = static_cast<EnvDisp*>(event.GetEventObject());
    const wxSize size = graph->GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return;
    graph->m_width_u32 = uint32_t(size.GetWidth());
    graph->m_height_u32 = uint32_t(size.GetHeight());
    graph->Refresh(true);
}

void SoundSynthPanel::onContextMenu1(wxMouseEvent& event) { popUpAtPress(event, m_vca_graph_panel, m_vca_graph_menu); }
void SoundSynthPanel::onContextMenu2(wxMouseEvent& event) { popUpAtPress(event, m_vcf_graph_panel, m_vcf_graph_menu); }
void SoundSynthPanel::onContextMenu3(wxMouseEvent& event) { popUpAtPress(event, m_velocity_panel, m_velocity_menu); }
void SoundSynthPanel::onContextMenu4(wxMouseEvent& event) { popUpAtPress(event, m_toggle_panel, m_toggle_menu); }
void SoundSynthPanel::onContextMenu5(wxMouseEvent& event) { popUpAtPress(event, m_vca_panel, m_vca_menu); }
void SoundSynthPanel::onContextMenu6(wxMouseEvent& event) { popUpAtPress(event, m_vcf_panel, m_vcf_menu); }
void SoundSynthPanel::onContextMenu7(wxMouseEvent& event) { popUpAtPress(event, m_filter_panel, m_filter_menu); }
void SoundSynthPanel::onContextMenu8(wxMouseEvent& event) { popUpAtPress(event, this, m_page_menu); }

void SoundSynthPanel::onLoad(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onSave(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onGetSound(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onGetSoundParameters(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onCopy(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onCopyParametersToAll(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onDeleteSampleData(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onImportWav(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onExportWav(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onWaveGenerator(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onPurge(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcfGraphClick(wxMouseEvent& event) { event.Skip(); }
void SoundSynthPanel::onAttackVelocity(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onReleaseVelocity(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcaPeak(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcfPeak(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onUsedInMap1(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onUsedInMap2(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onUsedInMap3(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onUsedInMap4(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onUsedInMap5(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onUsedInMap6(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onUsedInMap7(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onUsedInMap8(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcaAttack(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcaDecay(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcaSustain(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcaRelease(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcaRelease2(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcfAttack(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcfDecay(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcfSustain(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcfRelease(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onVcfRelease2(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onCutoff(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onResonance(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onEnvAmount(wxCommandEvent& event) { event.Skip(); }
void SoundSynthPanel::onKbTrack(wxCommandEvent& event) { event.Skip(); }

/*
 * Lays out the scaled-values dialog and fills it from one sound and one map. The base constructor
 * builds a two-column grid whose rows are velocity|filter values, VCA graph|VCF graph, then VCA
 * envelope|VCF envelope. valuePanel files each value field in m_value_texts under its ScaledField
 * index. MapScaleValuesDlg copies both records under the image lock, lets buildScaledValues
 * compute the texts and curves, and pushes them into the fields and graphs. A click on the VCF
 * graph flips the amount view and refills everything.
 */
#include "map/MapScaledValuesDialog.h"

#include "app/GuiSupport.h"
#include "instrument/InstrumentMemory.h"
#include "map/MapControls.h"
#include "map/MyMapParam.h"
#include "widgets/EnvDisp.h"

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr int kBorder = 5;

wxFont headingFont() { return wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).Bold().FaceName("Tahoma")); }

// Clearing first keeps the curves of an earlier fill from piling up when updateValues runs again.
void fillGraph(EnvDisp* graph, const std::vector<EnvelopeCurve>& curves)
{
    graph->clearEnvelopes();
    for (const EnvelopeCurve& c : curves)
        graph->addEnvelope(c.attack, c.decay, c.sustain, c.release, c.release2, c.peak, c.colour, c.xShift, c.yShift);
}

} // namespace

MapScaledValuesDialog::MapScaledValuesDialog(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE | wxBORDER_THEME)
{
    // Panels are added in pairs, so each pair forms one row of this two-column grid.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_NONE);

    // Fields take indices firstField up to firstField + columns - 1. The four panels give 5 + 4 +
    // 5 + 5 = 19 fields, covering every ScaledField. updateValues writes to each slot of
    // m_value_texts without a null check.
    wxPanel* velocity = valuePanel(5, { "", "", "Velocity", "", "" },
        { "Attack ", "Release", "VCA Peak", "VCF Peak", "S. Start" }, FieldVelAttack);
    grid->Add(velocity, 0, wxALL | wxEXPAND, kBorder);
    grid->Add(valuePanel(4, { "", "Fil", "ter", "" }, { "Cutoff ", "Reson.", "Env. Amt", "KB Track" }, FieldCutoff), 0,
        wxALL | wxEXPAND, kBorder);

    m_vca_graph_panel = graphPanel("VCA Envelope Graph", headingFont(), m_vca_graph);
    grid->Add(m_vca_graph_panel, 1, wxALL | wxEXPAND, kBorder);
    m_vcf_graph_panel = graphPanel("VCF Envelope Graph", wxFont(wxFontInfo(8).Bold()), m_vcf_graph);
    m_vcf_graph->SetToolTip("Click to switch between VCF Envelope Settings and VCF Cutoff Modulation by the "
                            "Envelope Settings");
    grid->Add(m_vcf_graph_panel, 1, wxALL | wxEXPAND, kBorder);

    const std::initializer_list<const char*> envelope = { "Attack", "Decay", "Sustain", "Release", "  2nd Rel." };
    grid->Add(valuePanel(5, { "", "VCA", "Envelope", "", "" }, envelope, FieldVcaAttack), 0, wxALL | wxEXPAND, kBorder);
    grid->Add(valuePanel(5, { "", "VCF", "Envelope", "", "" }, envelope, FieldVcfAttack), 0, wxALL | wxEXPAND, kBorder);

    SetSizer(grid);
    grid->Fit(this);
    Centre(wxBOTH);

    // The handler is virtual, so this binding through the base member pointer reaches the
    // MapScaleValuesDlg override; the base version only skips the event.
    m_vcf_graph->Bind(wxEVT_LEFT_DOWN, &MapScaledValuesDialog::onVcfGraphClick, this);
}

MapScaledValuesDialog::~MapScaledValuesDialog()
{
    // Unbind needs the same handler and object that Bind was given.
    m_vcf_graph->Unbind(wxEVT_LEFT_DOWN, &MapScaledValuesDialog::onVcfGraphClick, this);
}

wxPanel* MapScaledValuesDialog::valuePanel(
    int columns, std::initializer_list<const char*> headings, std::initializer_list<const char*> labels, int firstField)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
    auto* grid = new wxFlexGridSizer(columns, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    // The grid fills row by row with `columns` cells, giving a heading row, a label row and a
    // field row. A heading split over two cells, such as "Fil" "ter", reads as one word.
    for (const char* text : headings) {
        auto* heading = new wxStaticText(panel, wxID_ANY, text);
        heading->SetFont(headingFont());
        grid->Add(heading, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    }
    for (const char* text : labels) {
        auto* label = new wxStaticText(panel, wxID_ANY, text);
        if (std::string(text) == "S. Start")
            label->SetToolTip("Sample Start Point");
        grid->Add(label, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    }
    for (int i = 0; i < columns; ++i) {
        // No length limit: the user cannot type here, and "INST." must show whole.
        auto* field = new ValueField(panel, "INST.");
        m_value_texts[size_t(firstField + i)] = field;
        grid->Add(field, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    }
    panel->SetSizer(grid);
    grid->Fit(panel);
    return panel;
}

wxPanel* MapScaledValuesDialog::graphPanel(const wxString& title, const wxFont& font, EnvDisp*& graph)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    panel->SetFont(font);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, title);
    // The graph is returned through the reference into the caller's member, and its parent is the
    // box's static box, as wxStaticBoxSizer children require.
    graph = new EnvDisp(wxSize(245, 150), box->GetStaticBox());
    box->Add(graph, 1, wxEXPAND, 0);
    panel->SetSizer(box);
    box->Fit(panel);
    return panel;
}

MapScaleValuesDlg::MapScaleValuesDlg(wxWindow* parent, InstrumentMemory* memory, uint8_t map, uint8_t sound)
    : MapScaledValuesDialog(parent, "", wxDefaultSize)
    , m_memory(memory)
    , m_sound_u8(sound)
    , m_map_u8(map)
    , m_vcf_amount_view_u8(0)
{
    SetTitle(wxString::Format("Scaled Values of Sound %d", sound + 1));
    updateValues();
}

void MapScaleValuesDlg::updateValues()
{
    SoundParams sound;
    MapParams map;
    {
        ImageLock lock(*m_memory);
        // The & 15 keeps both indices inside the 16 records. The copies let the lock end with this
        // block, before the values are built and drawn.
        sound = m_memory->m_sound_ast[m_sound_u8 & 15];
        map = m_memory->m_map_ast[m_map_u8 & 15];
    }
    const ScaledValues values
        = buildScaledValues(sound, m_sound_u8 & 15, map, m_map_u8 & 15, m_vcf_amount_view_u8 != 0);
    for (size_t i = 0; i < m_value_texts.size(); ++i)
        m_value_texts[i]->ChangeValue(values.texts[i]);
    fillGraph(m_vca_graph, values.vca);
    // The static_cast relies on graphPanel having set a wxStaticBoxSizer on this panel. Layout
    // follows because the new title can change the box's width.
    auto* box = static_cast<wxStaticBoxSizer*>(m_vcf_graph_panel->GetSizer());
    box->GetStaticBox()->SetLabel(values.vcfTitle);
    m_vcf_graph_panel->Layout();
    fillGraph(m_vcf_graph, values.vcf);
    m_vca_graph->Refresh();
    m_vcf_graph->Refresh();
}

void MapScaleValuesDlg::onVcfGraphClick(wxMouseEvent&)
{
    m_vcf_amount_view_u8 = m_vcf_amount_view_u8 ? 0 : 1;
    updateValues();
}

void showScaledValues(uint8_t sound, MyMapParam* page)
{
    // The dialog takes the page's map as it is at this moment; it lives on the stack until
    // showModal returns.
    MapScaleValuesDlg dialog(page, page->m_memory, page->m_map_u8, sound);
    guiHooks().showModal(&dialog);
}

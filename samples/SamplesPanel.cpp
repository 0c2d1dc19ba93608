#include "samples/SamplesPanel.h"

#include "widgets/Look.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

using Handler = void (SamplesPanel::*)(wxCommandEvent&);

const char* const kRowLabels[kSampleRows]
    = { "Sample 1  ", "Sample 2", "Sample 3", "Sample 4", "Sample 5", "Sample 6", "Sample 7", "Sample 8   ", "Sample 9",
          "Sample 10", "Sample 11", "Sample 12", "Sample 13", "Sample 14", "Sample 15", "Sample 16" };

constexpr int kBorder = 5;
constexpr int kButtonWidth = 100;
// The widest texts the boxes show: a length of six digits (a slot holds at most 526336 words),
// the rates, a typed name of fifteen characters, and a bank filled many times over.
const char* const kWidestLength = "888888";
const char* const kRates[3] = { "15.625kHz", "31.250kHz", "41.667kHz" };
const wxString kWidestName(wxUniChar('N'), 15);
const char* const kWidestPercent = "8888%";

// The width `box` needs to show each of `texts` whole, and at least `least`.
int widthFor(wxTextCtrl* box, std::initializer_list<wxString> texts, int least)
{
    int width = least;
    for (const wxString& text : texts)
        width = std::max(width, textBoxWidthFor(box, text));
    return width;
}

// A box that only shows a value: read-only, and it never takes the focus, from the keyboard or
// the mouse, so its text never shows selected as if it waited to be typed over.
void showsOnly(wxTextCtrl* box)
{
    box->SetEditable(false);
    box->DisableFocusFromKeyboard();
    box->SetCanFocus(false);
}

} // namespace

SamplesPanel::SamplesPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style)
{
    auto* page = new wxBoxSizer(wxVERTICAL);
    for (int bank = 0; bank < 2; ++bank) {
        buildBank(page, bank);
        m_separator[bank] = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(935, -1), wxLI_HORIZONTAL);
        // Less room above and below the line than beside it, so that both banks and "Save all"
        // fit the notebook page at the largest font too.
        page->AddSpacer(3);
        page->Add(m_separator[bank], 0, wxLEFT | wxRIGHT, kBorder);
        page->AddSpacer(2);
    }
    m_save_all_button = new wxButton(this, wxID_HIGHEST + 99, "Save all");
    makeCompact(m_save_all_button);
    page->Add(m_save_all_button, 0, wxALL, kBorder);
    SetSizer(page);
    fitToTexts();
    Layout();

    Bind(wxEVT_CREATE, &SamplesPanel::onCreated, this);
    Bind(wxEVT_BUTTON, &SamplesPanel::dispatch, this);
    Bind(wxEVT_TEXT, &SamplesPanel::dispatch, this);
}

SamplesPanel::~SamplesPanel()
{
    // No handler may run while the derived page is already gone.
    Unbind(wxEVT_BUTTON, &SamplesPanel::dispatch, this);
    Unbind(wxEVT_TEXT, &SamplesPanel::dispatch, this);
}

void SamplesPanel::buildBank(wxSizer* page, int bank)
{
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    m_bank_title[bank] = makeText(bank == 0 ? " Bank A " : " Bank B ", wxALIGN_RIGHT | wxBORDER_RAISED);
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_bank_title[bank]->SetFont(bold);
    m_bank_title[bank]->SetForegroundColour(wxColour(255, 255, 255));
    m_bank_title[bank]->SetBackgroundColour(wxColour(0, 0, 0));
    header->Add(m_bank_title[bank], 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    header->Add(makeText("", 0), 0, wxALL, kBorder);
    m_fill_gauge[bank]
        = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(820, -1), wxGA_HORIZONTAL | wxGA_SMOOTH);
    makeCompact(m_fill_gauge[bank]);
    // 820 pixels wide where the row has room; narrower at a large font, so that the wider title
    // and percent box still fit beside it.
    m_fill_gauge[bank]->SetMinSize(wxSize(600, -1));
    m_fill_gauge[bank]->SetMaxSize(wxSize(820, -1));
    header->Add(m_fill_gauge[bank], 1, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    m_percent_box[bank] = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(40, -1), wxTE_CENTRE);
    showsOnly(m_percent_box[bank]);
    makeCompact(m_percent_box[bank]);
    m_percent_box[bank]->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    // A read-only box is drawn a few pixels taller than an editable one: the title's border keeps
    // the row's room above and below it.
    header->Add(m_percent_box[bank], 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, kBorder);
    header->Add(makeText("", 0), 0, wxALL, kBorder);
    page->Add(header, 0, wxEXPAND, 0);

    auto* grid = new wxFlexGridSizer(0, 9, 0, 0);
    const wxFont labelFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma");
    for (int row = bank * 8; row < bank * 8 + 8; ++row) {
        m_row_label[row] = makeText(kRowLabels[row], 0);
        m_row_label[row]->SetFont(labelFont);
        grid->Add(m_row_label[row], 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, kBorder);
        m_length_box[row] = makeRowBox(wxID_ANY, 70, wxTE_READONLY);
        m_rate_box[row] = makeRowBox(wxID_ANY, 80, wxTE_READONLY);
        for (wxTextCtrl* box : { m_length_box[row], m_rate_box[row] })
            grid->Add(box, 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_VERTICAL, 2);
        wxButton** columns[] = { m_play_button, m_delete_button, m_import_button, m_export_button, m_generate_button };
        const char* texts[] = { "Play", "Delete", "Import", "Export", "Generate" };
        for (int c = 0; c < 5; ++c) {
            columns[c][row] = makeRowButton(controlId(row, Column(c)), texts[c]);
            grid->Add(columns[c][row], 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_VERTICAL, 2);
        }
        m_name_box[row] = makeRowBox(controlId(row, NameColumn), 140, 0);
        m_name_box[row]->SetMaxLength(15);
        grid->Add(m_name_box[row], 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_VERTICAL, 2);
    }
    page->Add(grid, 1, wxLEFT | wxRIGHT, kBorder);
}

// The page's texts never change: each is measured when laid out, not also as it is made and at
// each change of its font.
wxStaticText* SamplesPanel::makeText(const char* text, long style)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxSize(1, 1), style | wxST_NO_AUTORESIZE);
    label->SetMinSize(wxDefaultSize);
    return label;
}

// Made at a whole size, which the toolkit takes as it is: a missing height would be measured at
// once, for nothing, as the style that follows changes it. fitToTexts gives the real sizes.
wxButton* SamplesPanel::makeRowButton(int id, const char* text)
{
    auto* button = new wxButton(this, id, text, wxDefaultPosition, wxSize(kButtonWidth, 1));
    makeCompact(button);
    return button;
}

wxTextCtrl* SamplesPanel::makeRowBox(wxWindowID id, int width, long style)
{
    auto* box = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(width, 1), style);
    if (style & wxTE_READONLY)
        showsOnly(box);
    makeCompact(box);
    return box;
}

void SamplesPanel::fitToTexts()
{
    // Both banks' columns line up: every row label as wide as the widest.
    int labelWidth = 0;
    for (wxStaticText* label : m_row_label) {
        label->SetMinSize(wxDefaultSize);
        label->InvalidateBestSize();
        labelWidth = std::max(labelWidth, label->GetBestSize().x);
    }
    for (wxStaticText* label : m_row_label)
        label->SetMinSize(wxSize(labelWidth, -1));
    // The percent box keeps one width whatever the header row's room: at least 40 pixels.
    for (wxTextCtrl* box : m_percent_box) {
        const int width = widthFor(box, { kWidestPercent }, 40);
        box->SetMinSize(wxSize(width, -1));
        box->SetMaxSize(wxSize(width, -1));
    }
    // Every row button is as tall as the first, measured here like the texts: before and again
    // after the page is realized (its style then gives other sizes).
    m_play_button[0]->SetMinSize(wxDefaultSize);
    m_play_button[0]->InvalidateBestSize();
    const int buttonHeight = m_play_button[0]->GetBestSize().y;
    wxButton** columns[] = { m_play_button, m_delete_button, m_import_button, m_export_button, m_generate_button };
    for (wxButton** column : columns)
        for (int row = 0; row < kSampleRows; ++row)
            column[row]->SetMinSize(wxSize(kButtonWidth, buttonHeight));
    for (int row = 0; row < kSampleRows; ++row) {
        m_length_box[row]->SetMinSize(wxSize(widthFor(m_length_box[row], { kWidestLength }, 70), -1));
        m_rate_box[row]->SetMinSize(wxSize(widthFor(m_rate_box[row], { kRates[0], kRates[1], kRates[2] }, 80), -1));
        m_name_box[row]->SetMinSize(wxSize(widthFor(m_name_box[row], { kWidestName }, 140), -1));
    }
}

void SamplesPanel::onCreated(wxWindowCreateEvent& event)
{
    event.Skip();
    if (event.GetWindow() != this || m_fitted)
        return;
    m_fitted = true;
    // Texts measured before the page was realized come out narrower than they are drawn at
    // another font; once it is, the labels and boxes are measured again and the page laid out
    // anew.
    CallAfter([this] {
        fitToTexts();
        GetParent()->Layout();
        Layout();
    });
}

void SamplesPanel::dispatch(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == m_save_all_button->GetId() && event.GetEventType() == wxEVT_BUTTON) {
        onSaveAll(event);
        return;
    }
    const int first = controlId(0, PlayColumn);
    const int offset = id - first;
    if (offset < 0 || offset >= kSampleRows * ColumnCount) {
        event.Skip();
        return;
    }
    const int row = offset / ColumnCount;
    const int column = offset % ColumnCount;
    // Text events come only from name boxes, clicks only from buttons.
    if ((column == NameColumn) != (event.GetEventType() == wxEVT_TEXT)) {
        event.Skip();
        return;
    }
#define VESTRIK_ROW_TABLE(n)                                                                                           \
    { &SamplesPanel::onPlay##n, &SamplesPanel::onDelete##n, &SamplesPanel::onImport##n, &SamplesPanel::onExport##n,    \
        &SamplesPanel::onGenerate##n, &SamplesPanel::onNameChanged##n },
    static const Handler handlers[kSampleRows][ColumnCount] = { VESTRIK_SAMPLE_ROWS(VESTRIK_ROW_TABLE) };
#undef VESTRIK_ROW_TABLE
    (this->*handlers[row][column])(event);
}

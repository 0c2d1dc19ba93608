/*
 * Builds the preset editor's controls and wires their events without storing anything itself. The
 * constructor makes the row of twelve preset toggles, builds the five section panels and the map
 * area, and lays them out in two rows. It then fixes the panel's height and only after that binds
 * the events, once every control exists. The page and each section carry their own copy of the
 * Load/Save/Copy popup menu, opened by a right click and bound to the same three handlers. The
 * handlers at the end of the file only skip their events, so processing goes on past these
 * bindings.
 */
#include "preset/PresetPanel.h"

#include "widgets/Look.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace {

// Minimum width of a list box; EntryWideChoice widens it for longer entries.
constexpr int kChoiceWidth = 100;
// Border in pixels around most cells, on each side it is applied to.
constexpr int kBorder = 5;

// The nine scroll events a slider sends; its handler runs at every one of them.
std::array<wxEventTypeTag<wxScrollEvent>, 9> scrollEvents()
{
    // With THUMBTRACK among them, the handler runs at each step of a drag, not just at the
    // release.
    return { wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
        wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED };
}

// Section headers: bold 8 point, sans-serif (the face asked for is rarely installed here).
wxFont headerFont() { return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD); }

wxStaticText* label(wxWindow* parent, const wxString& text, const wxString& tip = wxString(), long style = 0)
{
    auto* l = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style);
    // An empty tip sets no tooltip at all.
    if (!tip.empty())
        l->SetToolTip(tip);
    return l;
}

wxStaticText* header(wxWindow* parent, const wxString& text, long style = 0, const wxSize& size = wxDefaultSize)
{
    auto* l = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, size, style);
    // Set on the label once it is made, so the bold 8 point font replaces the page's font for this
    // text only.
    l->SetFont(headerFont());
    return l;
}

wxSlider* slider(wxWindow* parent, int value, int min, int max, const wxString& tip = wxString(),
    const wxSize& size = wxDefaultSize, long extraStyle = 0)
{
    // wxSL_LABELS shows the value and the range ends beside the track; extraStyle adds to these,
    // as wxSL_TOP does for the arp rate.
    auto* s = new wxSlider(parent, wxID_ANY, value, min, max, wxDefaultPosition, size,
        wxSL_HORIZONTAL | wxSL_LABELS | wxSUNKEN_BORDER | extraStyle);
    if (!tip.empty())
        s->SetToolTip(tip);
    return s;
}

// A list at least `width` pixels wide, wider when one of its entries needs more in the page's
// font: a chosen entry always shows whole. (Its entries are appended after it is made.)
class EntryWideChoice : public wxChoice {
public:
    EntryWideChoice(wxWindow* parent, int width)
        : wxChoice(parent, wxID_ANY)
        , m_width(width)
    {
    }

protected:
    wxSize DoGetBestSize() const override
    {
        const wxSize best = wxChoice::DoGetBestSize();
        // With m_width 100, entries needing 80 pixels give 100 and entries needing 140 give 140;
        // the height stays the toolkit's.
        return wxSize(std::max(m_width, best.GetWidth()), best.GetHeight());
    }

private:
    int m_width;
};

// Without a width argument, the list is at least kChoiceWidth, 100 pixels, wide.
wxChoice* choice(wxWindow* parent, int width = kChoiceWidth, const wxString& tip = wxString())
{
    auto* c = new EntryWideChoice(parent, width);
    if (!tip.empty())
        c->SetToolTip(tip);
    return c;
}

wxTextCtrl* splitText(wxWindow* parent, int width)
{
    // wxTE_PROCESS_ENTER makes Enter send wxEVT_TEXT_ENTER, the only event bound for these texts,
    // so typing alone stores nothing; the width is fixed and the height is the toolkit's.
    return new wxTextCtrl(
        parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1), wxTE_CENTRE | wxTE_PROCESS_ENTER);
}

wxToggleButton* darkToggle(wxWindow* parent, const wxString& text, int minWidth)
{
    auto* t
        = new wxToggleButton(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxBU_EXACTFIT);
    useDarkToggle(t);
    // The width is taken after useDarkToggle and is the larger of minWidth and the best width:
    // minWidth 30 with a best width of 24 gives 30, and with 38 gives 38.
    t->SetMinSize(wxSize(std::max(minWidth, t->GetBestSize().GetWidth()), -1));
    return t;
}

// Tooltip of the MIDI mode list, with one mode per line.
const char* const kMidiModeTip = "Mode 0   : SYSEX only  \n"
                                 "Mode 1   : Omni \n"
                                 "Mode 3A : Operate on Base Channel \n"
                                 "Mode 3B : Assign left Map to left Channel and right Map to right Channel \n"
                                 "Mode 4   : MIDI note on/off RX only, Sound# = Channel#\n"
                                 "- - - - Voice Expansion Modes/MIDI Overflow - - - - \n"
                                 "Mode 1.   : Omni, no voice stealing\n"
                                 "Mode 3.A: 3A, no MIDI TX outside of Channel \n"
                                 "Mode 3.B: 3B, no modulations on right Channel \n"
                                 "Mode 4.   : Mode 4, w/ local OFF";

} // namespace

PresetPanel::PresetPanel(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL)
{
    // The page's own menu, shown by a right click on the panel's free background.
    m_page_menu = buildMenu();
    Bind(wxEVT_RIGHT_DOWN, &PresetPanel::onContextMenu1, this);

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    // 980 pixels is the width of the preset row: four toggles of 71 and eight of 72 make 860, and
    // the 5 pixel border on both sides of each of the twelve adds 120.
    mainSizer->SetMinSize(wxSize(980, -1));
    auto* presetRow = new wxBoxSizer(wxHORIZONTAL);
    presetRow->SetMinSize(wxSize(980, 32));
    // Uses the system GUI font's point size, so the numbers follow the desktop's font size, in a
    // slanted bold sans-serif face.
    const wxFont toggleFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize(), wxFONTFAMILY_SWISS,
        wxFONTSTYLE_SLANT, wxFONTWEIGHT_BOLD);
    for (int i = 0; i < 12; ++i) {
        const int width = (i == 0 || i == 2 || i == 4 || i == 8) ? 71 : 72;
        auto* t = new wxToggleButton(
            this, wxID_ANY, wxString::Format("%d", i + 1), wxDefaultPosition, wxSize(width, -1), wxBORDER_THEME);
        t->SetFont(toggleFont);
        useDarkToggle(t);
        // Toggle 0 is labelled "1" and is bound to onPresetButton1 below.
        m_preset_toggles[size_t(i)] = t;
        presetRow->Add(t, 0, wxALL, kBorder);
    }
    mainSizer->Add(presetRow);

    // The sections in two rows: Modulation, Controls, Stacking above; Arpeggiator, MIDI and the
    // map area below, with stretchable gaps between them. (One five-column grid would make each
    // column as wide as its widest section, wider than the page with the themed controls here.)
    buildModulation();
    // The build methods create the section panels that the two rows below place, so they must run
    // before those Add calls read the member pointers.
    buildControls();
    buildStacking();
    buildArpeggiator();
    buildMidi();
    auto* sections = new wxBoxSizer(wxVERTICAL);
    sections->SetMinSize(wxSize(980, -1));
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(m_modulation_panel, 0, wxEXPAND | wxALL, kBorder);
    upper->AddStretchSpacer();
    upper->Add(m_controls_panel, 0, wxEXPAND | wxALL, kBorder);
    upper->AddStretchSpacer();
    upper->Add(m_stacking_panel, 0, wxEXPAND | wxALL, kBorder);
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(m_arp_panel, 0, wxEXPAND | wxALL, kBorder);
    lower->AddStretchSpacer();
    lower->Add(m_midi_panel, 0, wxEXPAND | wxALL, kBorder);
    lower->AddStretchSpacer();
    // The map area is a sizer of its own from buildMapArea, centred in the row's height without a
    // border; the spacer after it gives the right edge its 5 pixels.
    lower->Add(buildMapArea(), 0, wxALIGN_CENTER_VERTICAL);
    lower->AddSpacer(kBorder);
    sections->Add(upper, 0, wxEXPAND);
    sections->Add(lower, 0, wxEXPAND);
    mainSizer->Add(sections, 0, wxEXPAND);
    SetSizer(mainSizer);

    // Runs after SetSizer, because fixHeight reads the sizer's minimum height, and with every
    // section already in it.
    fixHeight();

    // Connections, in the order of the members.
    bindMenu(m_page_menu);
    // Entry i is the handler of toggle i, so toggle 0 goes to onPresetButton1 and toggle 11 to
    // onPresetButton12.
    const decltype(&PresetPanel::onPresetButton1) presetHandlers[12]
        = { &PresetPanel::onPresetButton1, &PresetPanel::onPresetButton2, &PresetPanel::onPresetButton3,
              &PresetPanel::onPresetButton4, &PresetPanel::onPresetButton5, &PresetPanel::onPresetButton6,
              &PresetPanel::onPresetButton7, &PresetPanel::onPresetButton8, &PresetPanel::onPresetButton9,
              &PresetPanel::onPresetButton10, &PresetPanel::onPresetButton11, &PresetPanel::onPresetButton12 };
    for (size_t i = 0; i < 12; ++i)
        m_preset_toggles[i]->Bind(wxEVT_TOGGLEBUTTON, presetHandlers[i], this);

    auto bindSlider = [this](wxSlider* s, void (PresetPanel::*handler)(wxScrollEvent&)) {
        // A slider is bound once per scroll type, so all nine reach the same handler.
        for (const auto& type : scrollEvents())
            s->Bind(type, handler, this);
    };
    auto bindChoice
        = [this](wxChoice* c, void (PresetPanel::*handler)(wxCommandEvent&)) { c->Bind(wxEVT_CHOICE, handler, this); };
    // Every check box goes to onCheckBox, and every list except the two map lists goes to
    // onChoice.
    auto bindCheck = [this](wxCheckBox* c) { c->Bind(wxEVT_CHECKBOX, &PresetPanel::onCheckBox, this); };

    bindSlider(m_lfo_frequency_slider, &PresetPanel::onLfoFrequency);
    bindSlider(m_initial_amount_slider, &PresetPanel::onInitialAmount);
    bindSlider(m_mod_velocity_slider, &PresetPanel::onModVelocity);
    bindChoice(m_pitch_target_choice, &PresetPanel::onChoice);
    bindChoice(m_vcf_target_choice, &PresetPanel::onChoice);
    bindChoice(m_vca_target_choice, &PresetPanel::onChoice);
    // Each section's menu is bound separately: its items got fresh ids when it was built, so the
    // page menu's bindings do not cover them.
    bindMenu(m_modulation_menu);

    bindChoice(m_left_map_choice, &PresetPanel::onLeftMap);
    bindChoice(m_keyboard_mode_choice, &PresetPanel::onChoice);
    bindChoice(m_right_map_choice, &PresetPanel::onRightMap);
    // Only Enter stores a split point text; see splitText.
    m_map_split_text->Bind(wxEVT_TEXT_ENTER, &PresetPanel::onMapSplitPoint, this);
    bindSlider(m_key_transpose_slider, &PresetPanel::onKeyTranspose);
    bindCheck(m_dynamic_allocation_check);
    bindSlider(m_velocity_threshold_slider, &PresetPanel::onVelocityThreshold);
    bindSlider(m_wheel_range_slider, &PresetPanel::onWheelRange);
    bindMenu(m_controls_menu);

    bindChoice(m_voices_choice, &PresetPanel::onChoice);
    bindCheck(m_stacking_enable_check);
    bindSlider(m_stack_delay_slider, &PresetPanel::onStackDelay);
    bindSlider(m_stack_detune_slider, &PresetPanel::onStackDetune);
    bindMenu(m_stacking_menu);

    bindChoice(m_arp_mode_choice, &PresetPanel::onChoice);
    bindChoice(m_arp_octaves_choice, &PresetPanel::onChoice);
    bindChoice(m_arp_repeats_choice, &PresetPanel::onChoice);
    bindChoice(m_arp_latch_choice, &PresetPanel::onChoice);
    m_arp_split_text->Bind(wxEVT_TEXT_ENTER, &PresetPanel::onArpSplitPoint, this);
    bindChoice(m_arp_split_type_choice, &PresetPanel::onChoice);
    bindSlider(m_arp_rate_slider, &PresetPanel::onArpRate);
    bindCheck(m_arp_enable_check);
    bindMenu(m_arp_menu);

    bindChoice(m_left_channel_choice, &PresetPanel::onChoice);
    bindCheck(m_rx_mod_wheel_check);
    bindCheck(m_tx_mod_wheel_check);
    bindChoice(m_right_channel_choice, &PresetPanel::onChoice);
    bindCheck(m_rx_pitch_wheel_check);
    bindCheck(m_tx_pitch_wheel_check);
    bindChoice(m_midi_mode_choice, &PresetPanel::onChoice);
    bindCheck(m_rx_prg_change_check);
    bindCheck(m_tx_prg_change_check);
    bindCheck(m_rx_pressure_check);
    bindCheck(m_tx_pressure_check);
    bindMenu(m_midi_menu);

    // The two map buttons and their sixteen sound toggles each have a handler of their own, picked
    // by index from the tables.
    m_left_map_button->Bind(wxEVT_TOGGLEBUTTON, &PresetPanel::onLeftMapButton, this);
    const decltype(&PresetPanel::onLeftSound1) leftHandlers[8] = { &PresetPanel::onLeftSound1,
        &PresetPanel::onLeftSound2, &PresetPanel::onLeftSound3, &PresetPanel::onLeftSound4, &PresetPanel::onLeftSound5,
        &PresetPanel::onLeftSound6, &PresetPanel::onLeftSound7, &PresetPanel::onLeftSound8 };
    for (size_t i = 0; i < 8; ++i)
        m_left_sound_toggles[i]->Bind(wxEVT_TOGGLEBUTTON, leftHandlers[i], this);
    m_right_map_button->Bind(wxEVT_TOGGLEBUTTON, &PresetPanel::onRightMapButton, this);
    const decltype(&PresetPanel::onRightSound1) rightHandlers[8]
        = { &PresetPanel::onRightSound1, &PresetPanel::onRightSound2, &PresetPanel::onRightSound3,
              &PresetPanel::onRightSound4, &PresetPanel::onRightSound5, &PresetPanel::onRightSound6,
              &PresetPanel::onRightSound7, &PresetPanel::onRightSound8 };
    for (size_t i = 0; i < 8; ++i)
        m_right_sound_toggles[i]->Bind(wxEVT_TOGGLEBUTTON, rightHandlers[i], this);
}

void PresetPanel::fixHeight()
{
    // The editor keeps the height its controls need at the page's font whatever room its parent
    // has: its sections are never stretched apart, and the "Edit:" row follows right below.
    SetMinSize(wxDefaultSize);
    // Earlier limits are cleared before the new ones are set.
    SetMaxSize(wxDefaultSize);
    // Minimum and maximum both become the sizer's minimum height, so the height is fixed while the
    // width, given as -1, stays free.
    const int height = GetSizer()->GetMinSize().GetHeight();
    SetMinSize(wxSize(-1, height));
    SetMaxSize(wxSize(-1, height));
    // Layout places the children at the fixed height.
    Layout();
}

PresetPanel::~PresetPanel()
{
    // The controls go with the window; the popup menus belong to the page.
    for (wxMenu* menu : { m_page_menu, m_modulation_menu, m_controls_menu, m_stacking_menu, m_arp_menu, m_midi_menu })
        delete menu;
}

wxMenu* PresetPanel::buildMenu()
{
    // The items come in a fixed order (Load 0, Save 1, separator 2, Copy 3), which bindMenu
    // depends on; wxID_ANY gives each item a fresh id.
    auto* menu = new wxMenu();
    menu->Append(wxID_ANY, "Load", wxEmptyString, wxITEM_NORMAL);
    menu->Append(wxID_ANY, "Save", wxEmptyString, wxITEM_NORMAL);
    menu->AppendSeparator();
    menu->Append(wxID_ANY, "Copy", wxEmptyString, wxITEM_NORMAL);
    return menu;
}

void PresetPanel::bindMenu(wxMenu* menu)
{
    // A chosen item's event travels up from the window the menu opened over to this page.
    const wxMenuItemList& items = menu->GetMenuItems();
    // Each binding is on the panel for one id; the separator at index 2 is passed over, so Copy is
    // item 3.
    Bind(wxEVT_MENU, &PresetPanel::onLoad, this, items[0]->GetId());
    Bind(wxEVT_MENU, &PresetPanel::onSave, this, items[1]->GetId());
    Bind(wxEVT_MENU, &PresetPanel::onCopy, this, items[3]->GetId());
}

void PresetPanel::popUp(wxMouseEvent& event, wxMenu* menu)
{
    // The menu opens over the window that took the click, at the click's position in that window's
    // coordinates; a source that is not a window falls back to this panel.
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!window)
        window = this;
    window->PopupMenu(menu, event.GetPosition());
}

// onContextMenu1 serves the page background, and 2 to 6 serve the section panels in the order
// modulation, controls, stacking, arpeggiator, MIDI.
void PresetPanel::onContextMenu1(wxMouseEvent& event) { popUp(event, m_page_menu); }
void PresetPanel::onContextMenu2(wxMouseEvent& event) { popUp(event, m_modulation_menu); }
void PresetPanel::onContextMenu3(wxMouseEvent& event) { popUp(event, m_controls_menu); }
void PresetPanel::onContextMenu4(wxMouseEvent& event) { popUp(event, m_stacking_menu); }
void PresetPanel::onContextMenu5(wxMouseEvent& event) { popUp(event, m_arp_menu); }
void PresetPanel::onContextMenu6(wxMouseEvent& event) { popUp(event, m_midi_menu); }

wxPanel* PresetPanel::sectionPanel()
{
    // Each section is a sunken-border panel of its own, so a right click on its background reaches
    // that section's menu.
    return new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
}

void PresetPanel::finishSection(wxPanel* panel, wxSizer* sizer)
{
    panel->SetSizer(sizer);
    panel->Layout();
    // Fit sizes the panel to its sizer's minimum, which the outer rows then take as the section's
    // size.
    sizer->Fit(panel);
}

void PresetPanel::buildModulation()
{
    m_modulation_panel = sectionPanel();
    wxPanel* p = m_modulation_panel;
    // Each row has five columns: slider label, slider, a 24 pixel gap, target label and target
    // list. The first row holds the two headers over the sliders and the lists.
    auto* grid = new wxFlexGridSizer(5);
    grid->AddSpacer(0);
    wxStaticText* modulation = header(p, "Modulation", wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    modulation->SetToolTip("LFO and Target settings");
    grid->Add(modulation, 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    grid->AddSpacer(24);
    grid->AddSpacer(0);
    grid->Add(header(p, "Target"), 0, wxLEFT | wxRIGHT, kBorder);

    // Frequency and initial amount run from 0 to 255, velocity from -127 to 127.
    m_lfo_frequency_slider = slider(p, 0, 0, 255, "0 = DC routes wheel voltage as offset to target voltage");
    m_initial_amount_slider = slider(p, 0, 0, 255);
    m_mod_velocity_slider = slider(p, 0, -127, 127);
    wxString targets[] = { "Pitch", "VCF", "VCA" };
    m_pitch_target_choice = choice(p);
    m_vcf_target_choice = choice(p);
    m_vca_target_choice = choice(p);
    struct Row {
        wxStaticText* sliderLabel;
        wxSlider* slider;
        wxStaticText* choiceLabel;
        wxChoice* choice;
    };
    // The labels are made inside the initializer, in row order; only the Pitch label has a tooltip
    // and right alignment.
    const Row rows[] = {
        { label(p, " Frequency"), m_lfo_frequency_slider,
            label(p, targets[0], "Vibrato", wxALIGN_RIGHT | wxST_NO_AUTORESIZE), m_pitch_target_choice },
        { label(p, " Initial Amnt ", "Set level of modulation independent from Wheel position"),
            m_initial_amount_slider, label(p, targets[1]), m_vcf_target_choice },
        { label(p, " Velocity", "Control level of modulation by keyboard velocity"), m_mod_velocity_slider,
            label(p, targets[2]), m_vca_target_choice },
    };
    for (const Row& row : rows) {
        grid->Add(row.sliderLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        // Only the slider expands, filling its column's width.
        grid->Add(row.slider, 0, wxEXPAND | wxALL, kBorder);
        grid->AddSpacer(24);
        grid->Add(row.choiceLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(row.choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The grid sits 10 pixels below the section's top edge.
    sizer->Add(grid, 0, wxTOP, 10);
    finishSection(p, sizer);
    m_modulation_menu = buildMenu();
    p->Bind(wxEVT_RIGHT_DOWN, &PresetPanel::onContextMenu2, this);
}

void PresetPanel::buildControls()
{
    m_controls_panel = sectionPanel();
    wxPanel* p = m_controls_panel;
    // Four columns hold two label and control pairs per row; the header row has "Controls" over
    // the third column and empty texts in the others.
    auto* grid = new wxFlexGridSizer(4);
    grid->Add(label(p, wxEmptyString));
    grid->Add(header(p, wxEmptyString));
    grid->Add(header(p, "Controls"), 0, wxALL, kBorder);
    grid->Add(label(p, wxEmptyString));

    m_left_map_choice = choice(p);
    // 130 pixels for the keyboard mode list, the split text and the wheel slider, all in the
    // second pair's column.
    m_keyboard_mode_choice = choice(p, 130);
    m_right_map_choice = choice(p);
    m_map_split_text = splitText(p, 130);
    const wxString transposeTip = "Transpose keyboard in semitones";
    // Transpose runs from -12 to 12, and its tip is shared with its label.
    m_key_transpose_slider = slider(p, 0, -12, 12, transposeTip);
    // The check box sits in a control cell with an empty label before it.
    m_dynamic_allocation_check = new wxCheckBox(p, wxID_ANY, " Dynamic Allocation");
    const wxString thresholdTip = "Set the velocity switch threshold for VELOCITY SWITCH and VELOCITY CROSSFADE modes";
    // Threshold runs from 0 to 127, starting at 63.
    m_velocity_threshold_slider = slider(p, 63, 0, 127, thresholdTip);
    const wxString wheelTip = "Pitch wheel range in Semitones (+/-)";
    // Wheel range runs from 0 to 4 and is 130 pixels wide, like the other controls in that column.
    m_wheel_range_slider = slider(p, 0, 0, 4, wheelTip, wxSize(130, -1));

    // The eight pairs fill four rows, left pair first: Left Map and Kyb Mode, then Right Map and
    // Split Point, and so on.
    const std::pair<wxWindow*, wxWindow*> cells[] = {
        { label(p, " Left Map"), m_left_map_choice },
        { label(p, "Kyb Mode"), m_keyboard_mode_choice },
        { label(p, " Right Map"), m_right_map_choice },
        { label(p, "Split Point"), m_map_split_text },
        { label(p, " Key Transpose", transposeTip), m_key_transpose_slider },
        { label(p, wxEmptyString), m_dynamic_allocation_check },
        { label(p, " Velocity Thres.", thresholdTip), m_velocity_threshold_slider },
        { label(p, "Wheel", wheelTip), m_wheel_range_slider },
    };
    for (const auto& [text, control] : cells) {
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND | wxALL, kBorder);
    }
    // A 5 by 5 spacer after the twenty cells starts one more row at the bottom of the section.
    grid->Add(5, 5, 1, wxEXPAND);
    finishSection(p, grid);
    m_controls_menu = buildMenu();
    p->Bind(wxEVT_RIGHT_DOWN, &PresetPanel::onContextMenu3, this);
}

void PresetPanel::buildStacking()
{
    m_stacking_panel = sectionPanel();
    wxPanel* p = m_stacking_panel;
    // Three columns, with the third growable and holding only spacers, so extra width goes to the
    // right of the controls.
    auto* grid = new wxFlexGridSizer(3);
    grid->AddGrowableCol(2);
    // A 40 by 40 spacer heads the labels column, beside the header.
    grid->AddSpacer(40);
    grid->Add(header(p, "Stacking  "), 0, wxALL, kBorder);
    grid->AddStretchSpacer();

    m_voices_choice = choice(p);
    m_stacking_enable_check = new wxCheckBox(p, wxID_ANY, " Stacking enable");
    m_stack_delay_slider = slider(p, 0, 0, 127);
    // Delay runs from 0 to 127, detune from 0 to 63.
    m_stack_detune_slider = slider(p, 0, 0, 63);

    grid->Add(label(p, " Voices"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(m_voices_choice, 0, wxALL, kBorder);
    grid->AddSpacer(0);
    // A 1 by 25 spacer stands where a label would be, giving the check box's row at least 25
    // pixels.
    grid->Add(1, 25);
    grid->Add(m_stacking_enable_check, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->AddSpacer(0);
    grid->Add(label(p, " Delay"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(m_stack_delay_slider, 0, wxEXPAND | wxALL, kBorder);
    grid->AddSpacer(0);
    grid->Add(label(p, " Detune"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(m_stack_detune_slider, 0, wxEXPAND | wxALL, kBorder);
    grid->AddSpacer(0);
    finishSection(p, grid);
    m_stacking_menu = buildMenu();
    p->Bind(wxEVT_RIGHT_DOWN, &PresetPanel::onContextMenu4, this);
}

void PresetPanel::buildArpeggiator()
{
    m_arp_panel = sectionPanel();
    wxPanel* p = m_arp_panel;
    // Four columns hold two label and control pairs per row, with the header above the first
    // list's column.
    auto* grid = new wxFlexGridSizer(4);
    // The labels' column is at least 55 pixels wide; a minimum size on the label itself would
    // hold it at the width measured with the font it was made with, too narrow for a larger one.
    grid->Add(55 + 2 * kBorder, 0);
    grid->Add(header(p, "Arpeggiator", wxALIGN_RIGHT | wxST_NO_AUTORESIZE), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    grid->AddSpacer(0);
    grid->AddSpacer(0);

    m_arp_mode_choice = choice(p);
    m_arp_octaves_choice = choice(p);
    m_arp_repeats_choice = choice(p);
    m_arp_latch_choice = choice(p);
    // As wide as the choices beside it: the toolkit's default entry is half as wide again.
    m_arp_split_text = splitText(p, kChoiceWidth);
    m_arp_split_type_choice = choice(p, kChoiceWidth,
        "Below Split: Arpeggiator active below split point\nAbove Split: Arpeggiator active above split point");
    // Rate runs from 0 to 199 and starts at 1; wxSL_TOP places its labels above the track.
    m_arp_rate_slider
        = slider(p, 1, 0, 199, "0 synchronizes the Arpeggiator to the MIDI Clock", wxDefaultSize, wxSL_TOP);
    m_arp_enable_check = new wxCheckBox(p, wxID_ANY, " Arp enable");

    const struct {
        wxWindow* leftLabel;
        wxWindow* leftControl;
        wxWindow* rightLabel;
        wxWindow* rightControl;
        // Border of the right control; the check box in the last row gets 4 instead of 5.
        int rightBorder;
    } rows[] = {
        { label(p, " Arp Mode"), m_arp_mode_choice, label(p, "Split Point"), m_arp_split_text, kBorder },
        { label(p, " Octaves"), m_arp_octaves_choice, label(p, "Split Type"), m_arp_split_type_choice, kBorder },
        { label(p, " Repeats"), m_arp_repeats_choice, label(p, "Rate"), m_arp_rate_slider, kBorder },
        { label(p, " Arp Latch"), m_arp_latch_choice, label(p, wxEmptyString), m_arp_enable_check, 4 },
    };
    for (const auto& row : rows) {
        grid->Add(row.leftLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(row.leftControl, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(row.rightLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        // The right controls expand across the fourth column, while the left lists keep their own
        // width.
        grid->Add(row.rightControl, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND | wxALL, row.rightBorder);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxTOP, 10);
    finishSection(p, sizer);
    m_arp_menu = buildMenu();
    p->Bind(wxEVT_RIGHT_DOWN, &PresetPanel::onContextMenu5, this);
}

void PresetPanel::buildMidi()
{
    m_midi_panel = sectionPanel();
    wxPanel* p = m_midi_panel;
    // A grid bag, so that one label can span two columns in the last row.
    auto* grid = new wxGridBagSizer();
    grid->Add(label(p, wxEmptyString), wxGBPosition(0, 0));
    grid->Add(header(p, wxEmptyString), wxGBPosition(0, 1));
    grid->Add(header(p, "MIDI"), wxGBPosition(0, 2), wxDefaultSpan, wxLEFT | wxRIGHT, kBorder);

    // The channel and mode lists each get kChoiceWidth and a tooltip.
    m_left_channel_choice = choice(p, kChoiceWidth, "Base or Left Channel");
    m_rx_mod_wheel_check = new wxCheckBox(p, wxID_ANY, "RX Mod Wheel");
    m_tx_mod_wheel_check = new wxCheckBox(p, wxID_ANY, "TX Mod Wheel");
    m_right_channel_choice = choice(p, kChoiceWidth, "Right Channel (Modes 3A only)");
    m_rx_pitch_wheel_check = new wxCheckBox(p, wxID_ANY, "RX Pitch Wheel");
    m_tx_pitch_wheel_check = new wxCheckBox(p, wxID_ANY, "TX Pitch Wheel");
    m_midi_mode_choice = choice(p, kChoiceWidth, kMidiModeTip);
    m_rx_prg_change_check = new wxCheckBox(p, wxID_ANY, "RX Prg Change");
    m_tx_prg_change_check = new wxCheckBox(p, wxID_ANY, "TX Prg Change");
    m_rx_pressure_check = new wxCheckBox(p, wxID_ANY, "RX Pressure");
    m_tx_pressure_check = new wxCheckBox(p, wxID_ANY, "TX Pressure");

    // Each row gives the height of the spacer row before it and then its four cells, where a null
    // cell is left empty.
    const struct {
        int gap;
        wxWindow* cells[4];
    } rows[] = {
        { 5, { label(p, " Left Channel"), m_left_channel_choice, m_rx_mod_wheel_check, m_tx_mod_wheel_check } },
        { 10, { label(p, " Right Channel"), m_right_channel_choice, m_rx_pitch_wheel_check, m_tx_pitch_wheel_check } },
        { 10, { label(p, " MIDI Mode"), m_midi_mode_choice, m_rx_prg_change_check, m_tx_prg_change_check } },
        { 16, { nullptr, nullptr, m_rx_pressure_check, m_tx_pressure_check } },
    };
    int row = 1;
    for (const auto& r : rows) {
        // The spacer takes a row of its own in column 0, so the rows run header 0, gap 1, Left
        // Channel 2, gap 3, Right Channel 4, gap 5, MIDI Mode 6, gap 7 and pressure checks 8.
        grid->Add(1, r.gap, wxGBPosition(row++, 0));
        for (int col = 0; col < 4; ++col)
            if (r.cells[col])
                grid->Add(r.cells[col], wxGBPosition(row, col), wxDefaultSpan,
                    wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
        // After the last pass, row is 9, so row - 1 below is 8, the pressure checks' row.
        ++row;
    }
    // The last row's label reaches under the channel labels: in the choices' column alone it
    // would widen the section by a third of a choice.
    grid->Add(label(p, "Pressure as Mod Wheel"), wxGBPosition(row - 1, 0), wxGBSpan(1, 2),
        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT, kBorder);
    // Extra width goes to column 3, which holds the TX check boxes.
    grid->AddGrowableCol(3);
    finishSection(p, grid);
    m_midi_menu = buildMenu();
    p->Bind(wxEVT_RIGHT_DOWN, &PresetPanel::onContextMenu6, this);
}

wxSizer* PresetPanel::buildMapArea()
{
    // References to the members, so that one loop fills the left and right sides alike.
    struct Side {
        wxPanel*& panel;
        wxToggleButton*& button;
        std::array<wxToggleButton*, 8>& toggles;
        const char* label;
        const char* tip;
        int firstSound;
    };
    // Left sounds are labelled 1 to 8 and right ones 9 to 16, from firstSound + i.
    const Side sides[] = {
        { m_left_map_panel, m_left_map_button, m_left_sound_toggles, "Map 1", "Push to go to left Map", 1 },
        { m_right_map_panel, m_right_map_button, m_right_sound_toggles, "Map 9", "Push to go to right Map", 9 },
    };
    for (const Side& side : sides) {
        // Plain borderless panels on this panel, not sunken sections.
        side.panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->AddSpacer(1);
        side.button = darkToggle(side.panel, side.label, 60);
        side.button->SetToolTip(side.tip);
        // No border beside the button: it is as wide as the two columns of toggles below it.
        box->Add(side.button, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, kBorder);
        // Two columns of four toggles, so the left side reads 1 2, 3 4, 5 6, 7 8 from the top.
        auto* toggles = new wxFlexGridSizer(2);
        for (int i = 0; i < 8; ++i) {
            side.toggles[size_t(i)] = darkToggle(side.panel, wxString::Format("%d", side.firstSound + i), 30);
            // wxEXPAND together with the growable rows lets each toggle fill its cell.
            toggles->Add(side.toggles[size_t(i)], 0, wxEXPAND);
        }
        for (int row = 0; row < 4; ++row)
            toggles->AddGrowableRow(size_t(row));
        // Proportion 1 lets the toggle grid take the height left under the button.
        box->Add(toggles, 1, wxEXPAND);
        // At least 60 pixels wide, wider when the button and its border need it; no maximum, which
        // would cut off a button that the theme or a larger font makes wider.
        box->SetMinSize(wxSize(60, -1));
        side.panel->SetSizer(box);
        side.panel->Layout();
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(10);
    // The left map sits at the bottom of the row and the right one at the top, where the sizer
    // puts it by default.
    row->Add(m_left_map_panel, 0, wxALIGN_BOTTOM);
    row->AddSpacer(10);
    row->Add(m_right_map_panel, 0);
    auto* area = new wxBoxSizer(wxVERTICAL);
    // 8 pixels of space above both maps.
    area->AddSpacer(8);
    area->Add(row);
    return area;
}

// These handlers only call Skip, so each event goes on to any later handler for it; none of them
// changes the panel.
void PresetPanel::onLoad(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onSave(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onCopy(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton1(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton2(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton3(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton4(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton5(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton6(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton7(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton8(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton9(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton10(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton11(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onPresetButton12(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLfoFrequency(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onInitialAmount(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onModVelocity(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onChoice(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftMap(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightMap(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onMapSplitPoint(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onKeyTranspose(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onCheckBox(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onVelocityThreshold(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onWheelRange(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onStackDelay(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onStackDetune(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onArpSplitPoint(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onArpRate(wxScrollEvent& event) { event.Skip(); }
void PresetPanel::onLeftMapButton(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftSound1(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftSound2(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftSound3(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftSound4(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftSound5(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftSound6(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftSound7(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onLeftSound8(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightMapButton(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightSound1(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightSound2(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightSound3(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightSound4(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightSound5(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightSound6(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightSound7(wxCommandEvent& event) { event.Skip(); }
void PresetPanel::onRightSound8(wxCommandEvent& event) { event.Skip(); }

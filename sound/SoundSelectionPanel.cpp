/*
 * Builds a horizontal row of sixteen toggle buttons, eight, then a vertical line, then eight. Each
 * button's click is bound through the kHandlers table to its virtual handler, whose base version
 * only skips the event. soundButton maps an index from 0 to 15 to its button member. connectEvents
 * uses it to bind in the constructor and to unbind in the destructor, so the table's order must
 * match the buttons' order.
 */
#include "sound/SoundSelectionPanel.h"

#include <wx/font.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/tglbtn.h>

#include <algorithm>

// Entry i serves soundButton(i), which is button i+1; swapping two entries would route one
// button's click to the other's handler.
const SoundSelectionPanel::Handler SoundSelectionPanel::kHandlers[16] = {
    &SoundSelectionPanel::onSoundButton1,
    &SoundSelectionPanel::onSoundButton2,
    &SoundSelectionPanel::onSoundButton3,
    &SoundSelectionPanel::onSoundButton4,
    &SoundSelectionPanel::onSoundButton5,
    &SoundSelectionPanel::onSoundButton6,
    &SoundSelectionPanel::onSoundButton7,
    &SoundSelectionPanel::onSoundButton8,
    &SoundSelectionPanel::onSoundButton9,
    &SoundSelectionPanel::onSoundButton10,
    &SoundSelectionPanel::onSoundButton11,
    &SoundSelectionPanel::onSoundButton12,
    &SoundSelectionPanel::onSoundButton13,
    &SoundSelectionPanel::onSoundButton14,
    &SoundSelectionPanel::onSoundButton15,
    &SoundSelectionPanel::onSoundButton16,
};

SoundSelectionPanel::SoundSelectionPanel(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel")
{
    // With the minimum and maximum widths both 980, the width is fixed, while -1 leaves the height
    // free.
    SetMinSize(wxSize(980, -1));
    SetMaxSize(wxSize(980, -1));
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    const wxFont font(wxFontInfo(wxNORMAL_FONT->GetPointSize()).Family(wxFONTFAMILY_SWISS).Slant().Bold());
    // All buttons share one font, white text on black, and a width of 50; the platform decides the
    // height.
    auto makeButton = [&](int number) {
        auto* button = new wxToggleButton(this, wxID_ANY, wxString::Format("%d", number), wxDefaultPosition,
            wxSize(50, -1), wxBORDER_DOUBLE, wxDefaultValidator, "check");
        button->SetFont(font);
        button->SetForegroundColour(*wxWHITE);
        button->SetBackgroundColour(*wxBLACK);
        box->Add(button, 0, wxALL, 5);
        return button;
    };
    m_sound_button1 = makeButton(1);
    m_sound_button2 = makeButton(2);
    m_sound_button3 = makeButton(3);
    m_sound_button4 = makeButton(4);
    m_sound_button5 = makeButton(5);
    m_sound_button6 = makeButton(6);
    m_sound_button7 = makeButton(7);
    m_sound_button8 = makeButton(8);
    m_separator_line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL, "staticLine");
    box->Add(m_separator_line, 0, wxEXPAND | wxALL, 9);
    m_sound_button9 = makeButton(9);
    m_sound_button10 = makeButton(10);
    m_sound_button11 = makeButton(11);
    m_sound_button12 = makeButton(12);
    m_sound_button13 = makeButton(13);
    m_sound_button14 = makeButton(14);
    m_sound_button15 = makeButton(15);
    m_sound_button16 = makeButton(16);
    // After the sizer is set, the next line takes the larger of the given height and the row's
    // minimum: a given 30 against a row that needs 40 gives 40.
    SetSizer(box);
    // GTK buttons are taller than the given height: the row's own minimum wins, so none is clipped.
    SetMinSize(wxSize(980, std::max(size.GetHeight(), box->GetMinSize().GetHeight())));
    Layout();
    // Binding comes last, after all sixteen buttons exist, because connectEvents calls a method on
    // every soundButton result.
    connectEvents(true);
}

// Each bind is undone with the same event type, handler and target.
SoundSelectionPanel::~SoundSelectionPanel() { connectEvents(false); }

wxToggleButton* SoundSelectionPanel::soundButton(int sound) const
{
    // The array is rebuilt from the members at each call, so it always reflects their current
    // pointers.
    wxToggleButton* const buttons[16] = { m_sound_button1, m_sound_button2, m_sound_button3, m_sound_button4,
        m_sound_button5, m_sound_button6, m_sound_button7, m_sound_button8, m_sound_button9, m_sound_button10,
        m_sound_button11, m_sound_button12, m_sound_button13, m_sound_button14, m_sound_button15, m_sound_button16 };
    // Out-of-range indexes give null, and connectEvents passes only 0..15, so it never receives
    // null.
    return sound >= 0 && sound < 16 ? buttons[sound] : nullptr;
}

void SoundSelectionPanel::connectEvents(bool connect)
{
    for (int sound = 0; sound < 16; ++sound) {
        wxToggleButton* button = soundButton(sound);
        if (connect)
            button->Bind(wxEVT_TOGGLEBUTTON, kHandlers[sound], this);
        else
            button->Unbind(wxEVT_TOGGLEBUTTON, kHandlers[sound], this);
    }
}

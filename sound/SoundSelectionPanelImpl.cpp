#include "sound/SoundSelectionPanelImpl.h"

#include "app/GuiSupport.h"
#include "instrument/InstrumentMemory.h"
#include "sound/MySoundParam.h"

#include <wx/font.h>
#include <wx/tglbtn.h>

#include <cstring>

SoundSelectionPanelImpl::SoundSelectionPanelImpl(wxWindow* parent, MySoundParam* owner, InstrumentMemory* memory)
    : SoundSelectionPanel(parent, wxSize(980, 42))
    , m_owner_p(owner)
    , m_memory_p(memory)
{
    selectSound(0);
}

void SoundSelectionPanelImpl::updateNames()
{
    for (int sound = 0; sound < kSoundCount; ++sound) {
        // Names are read under the image lock: a running transfer may write them.
        std::string name;
        {
            ImageLock lock(*m_memory_p);
            const char* slot = m_memory_p->m_sound_name_au8[sound];
            name.assign(slot, strnlen(slot, kNameBytes));
        }
        m_names[sound] = nameToScreen(name);
        wxToggleButton* button = soundButton(sound);
        // A name rarely fits into the 50-pixel button: the whole name shows as its tip.
        if (m_names[sound].empty())
            button->UnsetToolTip();
        else
            button->SetToolTip(m_names[sound]);
        fitLabel(sound);
    }
}

void SoundSelectionPanelImpl::fitLabel(uint8_t sound)
{
    wxToggleButton* button = soundButton(sound);
    // The room the button keeps for its text in the bar's fixed width.
    const int room = button->GetMinSize().GetWidth() - kLabelMargin;
    const wxString& name = m_names[sound];
    auto fits = [&](const wxString& text) { return button->GetTextExtent(text).GetWidth() <= room; };
    wxString label = name;
    if (!fits(label)) {
        // The longest beginning of the name that fits with an ellipsis, as a cut name box shows it.
        const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
        auto shortened = [&](size_t n) { return wxString(name.Left(n)).Trim(true) + ellipsis; };
        // Binary search: a name may be 254 characters, and every refresh measures all sixteen.
        size_t fitting = 0; // the longest length known to fit (0: none)
        size_t tooLong = name.length(); // a length known not to fit
        while (tooLong - fitting > 1) {
            const size_t middle = fitting + (tooLong - fitting) / 2;
            if (fits(shortened(middle)))
                fitting = middle;
            else
                tooLong = middle;
        }
        label = fitting > 0 ? shortened(fitting) : wxString();
    }
    // Taken as text: an "&" in a name is no mnemonic.
    button->SetLabelText(label);
}

void SoundSelectionPanelImpl::markSound(uint8_t sound, bool empty)
{
    wxToggleButton* button = soundButton(sound);
    if (!button)
        return;
    wxFontInfo font(8);
    font.Family(wxFONTFAMILY_SWISS).Slant();
    if (!empty)
        font.Bold();
    const wxFont weight(font);
    if (button->GetFont() != weight) {
        button->SetFont(weight);
        fitLabel(sound); // the new font measures the name anew
    }
    button->Refresh(true);
}

void SoundSelectionPanelImpl::selectSound(uint8_t sound)
{
    for (int other = 0; other < kSoundCount; ++other)
        soundButton(other)->SetValue(other == sound);
    showPressedButton();
}

void SoundSelectionPanelImpl::clearSoundButtons()
{
    for (int sound = 0; sound < kSoundCount; ++sound)
        soundButton(sound)->SetValue(false);
    showPressedButton();
}

void SoundSelectionPanelImpl::showPressedButton()
{
    for (int sound = 0; sound < kSoundCount; ++sound) {
        wxToggleButton* button = soundButton(sound);
        const bool pressed = button->GetValue();
        const wxColour background = pressed ? *wxWHITE : *wxBLACK;
        if (button->GetBackgroundColour() == background)
            continue;
        button->SetBackgroundColour(background);
        button->SetForegroundColour(pressed ? *wxBLACK : *wxWHITE);
        button->Refresh();
    }
}

void SoundSelectionPanelImpl::chooseSound(uint8_t sound)
{
    selectSound(sound);
    if (m_owner_p)
        m_owner_p->setSound(sound);
}

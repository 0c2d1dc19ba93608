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
        wxToggleButton* button = soundButton(sound);
        const wxString label = nameToScreen(name);
        button->SetLabel(label);
        // A name rarely fits into the 50-pixel button: the whole name shows as its tip.
        if (label.empty())
            button->UnsetToolTip();
        else
            button->SetToolTip(label);
    }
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
    button->SetFont(wxFont(font));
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

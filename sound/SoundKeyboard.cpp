/*
 * The sound page's keyboard labels keys from a locked copy of the current sound's record, and
 * forwards left and right key presses to the owning page as key-mapping edits.
 */
#include "sound/SoundKeyboard.h"

#include "instrument/InstrumentMemory.h"
#include "sound/MySoundParam.h"
#include "sound/SoundLabels.h"

namespace {
constexpr Rgb kLabelRed { 255, 0, 0 };
}

SoundKeyboard::SoundKeyboard(wxWindow* parent, const wxSize& size, MySoundParam* owner, InstrumentMemory* memory)
    : Keyboard(parent, size)
    , m_owner_p(owner)
    , m_memory_p(memory)
{
}

void SoundKeyboard::updateKeyColours()
{
    // A null memory or a sound index of kSoundCount or more draws no labels.
    if (!m_memory_p || m_sound_u8 >= kSoundCount)
        return;
    SoundParams record;
    {
        // A paint may come while a transfer writes the records.
        ImageLock lock(*m_memory_p);
        // The record is copied, so the labels are built after the lock has been released.
        record = m_memory_p->m_sound_ast[m_sound_u8];
    }
    for (const SoundKeyLabel& label : soundKeyLabels(record, m_sound_u8, m_mode_u32))
        addLabel(label.key, label.text, kLabelRed, false);
}

void SoundKeyboard::onKeyDown()
{
    if (m_owner_p)
        m_owner_p->setKeyMapping(m_key_u8);
}

void SoundKeyboard::onKeyRightDown()
{
    if (m_owner_p)
        m_owner_p->setHiKey(m_key_u8);
}

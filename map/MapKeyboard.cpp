/*
 * Colours the map keyboard and answers its presses from the map's zone list, which is rebuilt from
 * the sound records under the image lock each time it is needed.
 */
#include "map/MapKeyboard.h"

#include "instrument/InstrumentMemory.h"
#include "map/MapScaledValuesDialog.h"
#include "map/MapZones.h"
#include "map/MyMapParam.h"

MapKeyboard::MapKeyboard(MyMapParam* page, uint8_t map, InstrumentMemory* memory, const wxSize& size)
    : Keyboard(page, size)
    , m_page(page)
    , m_map_u8(map)
    , m_memory(memory)
{
}

MapKeyboard::~MapKeyboard() = default;

std::vector<KeyZone> MapKeyboard::buildKeyZones() const
{
    ImageLock lock(*m_memory);
    // Only the low four bits pick the map, so a value of 17 reads as map 1.
    return buildMapKeyZones(m_memory->m_sound_ast, m_map_u8 & 15);
}

void MapKeyboard::updateKeyColours() { paintKeyZones(*this, buildKeyZones()); }

void MapKeyboard::onKeyDown()
{
    if (m_dialog_open)
        return;
    const int sound = soundAtKey(buildKeyZones(), m_key_u8);
    // No zone holds the pressed key.
    if (sound < 0)
        return;
    m_dialog_open = true;
    showScaledValues(uint8_t(sound), m_page);
    m_dialog_open = false;
}

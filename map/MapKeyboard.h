#pragma once
// The keyboard at the foot of the " Maps " page: every key in the colour of the map's sound whose
// zone holds it, each zone's top key labelled with the sound's number, recomputed from the
// records at every paint. A press opens the scaled values of the sound whose zone holds the key.
// It plays nothing.
//
// Threads: GUI thread only.

#include "widgets/KeyZone.h"
#include "widgets/Keyboard.h"

#include <cstdint>
#include <vector>

class InstrumentMemory;
class MyMapParam;

class MapKeyboard : public Keyboard {
public:
    MapKeyboard(MyMapParam* page, uint8_t map, InstrumentMemory* memory, const wxSize& size);
    ~MapKeyboard() override;

    // The map's zone list, read from the records under the image lock.
    std::vector<KeyZone> buildKeyZones() const;

    void updateKeyColours() override;
    void onKeyDown() override;

    MyMapParam* m_page;
    uint8_t m_map_u8; // written by the page's map toggles and MyPanel::showMap
    InstrumentMemory* m_memory;

private:
    bool m_dialog_open = false; // a press while the dialog runs (its own loop) opens no second one
};

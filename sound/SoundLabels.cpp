/*
 * Builds the entries of the page's edit choice list and the keyboard labels for each edit mode
 * from a sound record.
 */
#include "sound/SoundLabels.h"

#include "sound/SoundTexts.h"

std::vector<std::string> editChoices(uint8_t sound)
{
    std::vector<std::string> choices { "Root Key" };
    for (int slot = 0; slot < 8; ++slot)
        choices.push_back("Key mapping in Map " + mapToggleLabel(sound, slot));
    return choices;
}

std::vector<SoundKeyLabel> soundKeyLabels(const SoundParams& record, uint8_t sound, uint32_t mode)
{
    std::vector<SoundKeyLabel> labels { { record.root_key, "R" } };
    // Modes above 8 get only the root key label.
    if (mode == 0) {
        for (int slot = 0; slot < 8; ++slot) {
            const bool inMap = record.transposeMap(slot) != NotInMap;
            labels.push_back({ record.hiKeyMap(slot), inMap ? mapToggleLabel(sound, slot) : std::string() });
        }
    } else if (mode <= 8) {
        const int slot = int(mode) - 1;
        labels.push_back({ record.hiKeyMap(slot), "H" });
        // The sum is truncated to a byte: a root of 60 with a transpose of 5 puts "O" on key 65.
        labels.push_back({ uint8_t(record.root_key + record.transposeMap(slot)), "O" });
    }
    return labels;
}

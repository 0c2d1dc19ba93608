/*
 * Wrappers that fix preset reads and writes at kPresetRawBytes and give a save its file name.
 */
#include "preset/PresetFile.h"

#include "instrument/AtomicFile.h"


bool readPresetFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    // A short file stands for its leading bytes.
    return readFileHead(path, bytes, kPresetRawBytes);
}

bool writePresetFile(const std::string& path, const uint8_t (&row)[kPresetRawBytes])
{
    return writeFileAtomically(path, row, kPresetRawBytes);
}

std::string presetSavePath(const std::string& chosen)
{
    // "bass" becomes "bass.vrp", while "bass.vrp.old" is kept as chosen.
    if (chosen.find(".vrp") != std::string::npos)
        return chosen;
    return chosen + ".vrp";
}

/*
 * Applies each preset edit to the shared instrument image and then reports it to the rest of the
 * program through PresetHub. Each edit checks the preset index and, under the image lock, changes
 * either the decoded record in m_preset_ast or the raw bytes in m_presetparam_au8. It brings the
 * other form in line with encodeParameters or decodeParameters before the lock is released. Only
 * then do the hub calls run: slider edits only send, while the others refresh the views and send
 * through endWithRefresh.
 */
#include "preset/PresetEditor.h"

#include "app/NoteNames.h"
#include "instrument/InstrumentMemory.h"
#include "preset/PresetFile.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

bool fileExists(const std::string& path)
{
    struct stat st;
    // True for any entry stat can reach, a directory included.
    return stat(path.c_str(), &st) == 0;
}

std::string fileNameOnly(const std::string& path)
{
    // Only '/' separates: "/home/a/x.vrp" gives "x.vrp", and a path without one comes back whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

PresetParams PresetEditor::record(uint8_t preset) const
{
    ImageLock lock(*m_memory);
    // The modulo keeps any index inside the array, and the record is returned by value, so the
    // caller holds nothing into the image once the lock is gone.
    return m_memory->m_preset_ast[preset % kPresetCount];
}

void PresetEditor::editSlider(uint8_t preset, PresetSlider slider, int value)
{
    if (preset >= kPresetCount)
        return;
    {
        ImageLock lock(*m_memory);
        // Unlike the other edits, no view is refreshed afterwards; only the send runs once the
        // lock is released.
        storeSlider(m_memory->m_preset_ast[preset], slider, value);
        m_memory->encodeParameters();
    }
    // The hub is called after the block has closed, so the lock is never held while it runs;
    // readers such as record() take the lock themselves.
    m_hub->sendPresetOnline(preset);
}

void PresetEditor::endWithRefresh(uint8_t preset)
{
    m_hub->updateAllViews();
    m_hub->sendPresetOnline(preset);
}

void PresetEditor::editChoices(uint8_t preset, const PresetControls& controls)
{
    if (preset >= kPresetCount)
        return;
    {
        ImageLock lock(*m_memory);
        storeChoices(m_memory->m_preset_ast[preset], controls);
        m_memory->encodeParameters();
    }
    endWithRefresh(preset);
}

void PresetEditor::editChecks(uint8_t preset, const PresetControls& controls)
{
    if (preset >= kPresetCount)
        return;
    {
        ImageLock lock(*m_memory);
        storeChecks(m_memory->m_preset_ast[preset], controls);
        m_memory->encodeParameters();
    }
    endWithRefresh(preset);
}

void PresetEditor::editLeftMap(uint8_t preset, int selection)
{
    if (preset >= kPresetCount)
        return;
    {
        ImageLock lock(*m_memory);
        storeLeftMap(m_memory->m_preset_ast[preset], selection);
        m_memory->encodeParameters();
    }
    endWithRefresh(preset);
}

void PresetEditor::editRightMap(uint8_t preset, int selection)
{
    if (preset >= kPresetCount)
        return;
    {
        ImageLock lock(*m_memory);
        storeRightMap(m_memory->m_preset_ast[preset], selection);
        m_memory->encodeParameters();
    }
    endWithRefresh(preset);
}

bool PresetEditor::editSplitText(uint8_t preset, SplitTarget target, const std::string& text)
{
    uint8_t key = 0;
    if (preset >= kPresetCount || !parseNoteName(text, key))
        return false;
    {
        ImageLock lock(*m_memory);
        PresetParams& r = m_memory->m_preset_ast[preset];
        (target == SplitTarget::Map ? r.map_split_point : r.arp_split_point) = key;
        m_memory->encodeParameters();
    }
    endWithRefresh(preset);
    return true;
}

void PresetEditor::setSplitPointFromKey(uint8_t preset, int comboSelection, uint8_t key)
{
    if (preset >= kPresetCount)
        return;
    {
        ImageLock lock(*m_memory);
        PresetParams& r = m_memory->m_preset_ast[preset];
        // Selection 0 sets the map split point and 1 the arp one; -1 (nothing selected) or any
        // other index stores nothing.
        if (comboSelection == int(SplitTarget::Map))
            r.map_split_point = key;
        else if (comboSelection == int(SplitTarget::Arp))
            r.arp_split_point = key;
        m_memory->encodeParameters();
    }
    endWithRefresh(preset);
}

void PresetEditor::loadPresetFile(uint8_t preset, const std::string& path)
{
    if (preset >= kPresetCount)
        return;
    std::vector<uint8_t> bytes;
    if (!readPresetFile(path, bytes)) {
        m_hub->showMessage("Error", "Could not load Preset File");
        return;
    }
    {
        ImageLock lock(*m_memory);
        // A file of n bytes overwrites only the first n raw bytes, the rest keep the preset's
        // earlier values, and an empty file changes none.
        std::copy(bytes.begin(), bytes.end(), m_memory->m_presetparam_au8[preset]);
        // Decoding rebuilds the records from the raw bytes just written.
        m_memory->decodeParameters();
        // Its closing encode also puts a file's raw bytes into proper two-byte form.
        m_memory->remapMemory();
    }
    endWithRefresh(preset);
}

void PresetEditor::savePresetFile(uint8_t preset, const std::string& chosenPath)
{
    if (preset >= kPresetCount || chosenPath.empty())
        return;
    // "/tmp/bass" becomes "/tmp/bass.vrp"; only then can the path differ from the one the dialog
    // checked.
    const std::string path = presetSavePath(chosenPath);
    // The file dialog asked before overwriting only the name as typed.
    if (path != chosenPath && fileExists(path)
        && !m_hub->askYesNo("Save Preset File", "The file " + fileNameOnly(path) + " exists. Replace it?"))
        return;
    // The bytes are copied out under the lock, so the file write runs without holding it.
    uint8_t row[kPresetRawBytes];
    {
        ImageLock lock(*m_memory);
        std::copy(m_memory->m_presetparam_au8[preset], m_memory->m_presetparam_au8[preset] + kPresetRawBytes, row);
    }
    if (!writePresetFile(path, row))
        m_hub->showMessage("Error", "Could not save Preset File");
}

void PresetEditor::copyPreset(uint8_t preset, uint8_t destination)
{
    if (preset >= kPresetCount || destination >= kPresetCount)
        return;
    {
        ImageLock lock(*m_memory);
        std::copy(m_memory->m_presetparam_au8[preset], m_memory->m_presetparam_au8[preset] + kPresetRawBytes,
            m_memory->m_presetparam_au8[destination]);
        // Decoding after the raw copy gives the destination's record the source's values; the
        // refresh and send then name the destination.
        m_memory->decodeParameters();
    }
    endWithRefresh(destination);
}

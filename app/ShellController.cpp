/*
 * Carries out the main window's commands on the memory image and the MIDI link, and does all
 * window work through ShellView. beginTransfer and endTransfer bracket every procedure. The first
 * locks menus, keyboard and, for image-locking modes, edits, then raises the shared busy byte. The
 * second undoes that, decodes the parameters, reports the result, refreshes the pages and then
 * starts or drops the remembered online sends. Image fields are read and written only inside short
 * ImageLock scopes, and values needed later are copied out first. Most commands finish with
 * setSelectFirst.
 */
#include "app/ShellController.h"

#include "app/ConfigFile.h"
#include "app/Log.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"

#include <sys/stat.h>

namespace {
constexpr uint8_t kPanicKey = 40;
constexpr uint8_t kPanicVelocity = 1;
constexpr uint8_t kModeLayer = 4;
constexpr uint8_t kMidiMode3B = 3;
constexpr uint32_t kResultNoResponse = 2;

// Any stat failure, not only a missing file, counts as absent here.
bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
} // namespace

ShellController::ShellController(
    InstrumentMemory* memory, MidiInterface* midi, ShellView* view, std::atomic<uint8_t>* busy, uint8_t* online)
    : m_memory_p(memory)
    , m_midi_p(midi)
    , m_view(view)
    , m_busy(busy)
    , m_online(online)
{
}

// Called after the other lock scopes of a command have closed, so this one opens its own.
void ShellController::setSelectFirst()
{
    ImageLock lock(*m_memory_p);
    m_memory_p->m_select_first_u8 = 1;
}

void ShellController::beginTransfer()
{
    // Also reached again by an online start that only counted as pending: every step is idempotent.
    uint32_t startedMode;
    {
        ImageLock lock(*m_memory_p);
        // Copied out so the lock is released before the view calls below.
        startedMode = m_memory_p->m_started_mode_u32;
    }
    m_view->lockMenus();
    m_view->setKeyboardBlocked(true);
    // The edits stay blocked to the procedure's end, whatever the progress dialog shows meanwhile.
    if (procedureLocksImage(startedMode) && !m_edits_blocked) {
        m_edits_blocked = true;
        m_view->setEditsBlocked(true);
    }
    m_busy->store(1);
    m_view->disablePlayButtons();
}

void ShellController::endTransfer(bool closeLink)
{
    m_view->unlockMenus();
    m_busy->store(0);
    m_view->setKeyboardBlocked(false);
    if (m_edits_blocked) {
        m_edits_blocked = false;
        m_view->setEditsBlocked(false);
    }
    m_view->enablePlayButtons();
    uint32_t result;
    uint32_t startedMode;
    {
        ImageLock lock(*m_memory_p);
        // Decoded before the pages are refreshed below, so that they show what the procedure
        // brought into the image.
        m_memory_p->decodeParameters();
        result = m_memory_p->m_result_u32;
        startedMode = m_memory_p->m_started_mode_u32;
    }
    if (closeLink && m_midi_p->isOpen()) {
        m_midi_p->close();
        logMessage("Closing MIDI IF");
    }
    // Only result 2 (kResultNoResponse) gets a box; every other result ends silently.
    if (result == kResultNoResponse)
        m_view->showMessage("No Response", "Communication Problem! Please check Settings and Cables!");
    m_view->updateAllViews();
    // Loop points are redrawn only after a get-sound procedure.
    if (startedMode == ModeGetSound)
        m_view->updateLoopPoints();
    m_view->updateSamplesPage();

    // Sends remembered during the procedure go out now, one at a time; each one's end comes back here.
    if (busy())
        return; // a box's nested loop already started the next procedure
    // Each started send calls beginTransfer, and its endTransfer starts the next one, until
    // startNextPendingSend returns false.
    if (result == kResultNoResponse || !*m_online) {
        // Offline they must not go out later unasked; after "No response" each would only bring
        // its own time-outs and box. The drop logs the items it forgets.
        ImageLock lock(*m_memory_p);
        m_memory_p->dropPendingSends();
    } else if (m_memory_p->startNextPendingSend()) { // takes the image lock itself
        beginTransfer();
    }
}

// setSelectFirst runs whether or not the memory image accepted the start.
void ShellController::startTransfer(Transfer which)
{
    bool started = false;
    switch (which) {
    case Transfer::ToPC:
        started = m_memory_p->startTransfer2PC();
        break;
    case Transfer::ToVestrik:
        started = m_memory_p->startTransfer2Vestrik();
        break;
    case Transfer::ParametersToPC:
        started = m_memory_p->startTransferParameter2PC();
        break;
    case Transfer::ParametersToVestrik:
        started = m_memory_p->startTransferParameter2Vestrik();
        break;
    }
    if (started)
        beginTransfer();
    setSelectFirst();
}

// Opens the link without checking isOpen first, then sends a note-on and note-off pair with the
// fixed key and velocity. It does nothing when the open fails.
void ShellController::sendPanic()
{
    if (!m_midi_p->open())
        return;
    m_midi_p->sendNoteOn(kPanicKey, kPanicVelocity);
    m_midi_p->sendNoteOff(kPanicKey, kPanicVelocity);
}

void ShellController::setOnline(bool on)
{
    *m_online = on ? 1 : 0;
    setSelectFirst();
}

// The remap runs under the lock; the two pages are refreshed only after it has been released.
void ShellController::setExtendedMemory(bool on)
{
    logMessage(on ? "Extended memory" : "Standard memory");
    {
        ImageLock lock(*m_memory_p);
        m_memory_p->m_extended_memory_u8 = on ? 1 : 0;
        m_memory_p->remapMemory();
    }
    m_view->updateSoundPage();
    m_view->updateSamplesPage();
}

// The caller must hold the image lock. Every preset gets the same keyboard and MIDI mode, and the
// re-encode brings the encoded image in line with the changed records.
void ShellController::applyStereoModeLocked()
{
    for (PresetParams& preset : m_memory_p->m_preset_ast) {
        preset.keyboard_mode = kModeLayer;
        preset.midi_mode = kMidiMode3B;
    }
    m_memory_p->encodeParameters();
}

void ShellController::applyStereoMode()
{
    ImageLock lock(*m_memory_p);
    applyStereoModeLocked();
}

// Option byte 0 is the stereo flag. Turning it off only clears the flag; the presets keep the
// modes that stereo mode wrote.
void ShellController::setStereoMode(bool on)
{
    {
        ImageLock lock(*m_memory_p);
        m_memory_p->m_options_au8[0] = on ? 1 : 0;
        if (on)
            applyStereoModeLocked();
    }
    m_view->updateAllViews();
}

// present_u8 counts how many flags the file held, and each threshold includes the ones before it.
// With 2, online and extended memory are applied, and loop points and handshake are left as they
// are.
void ShellController::applyOptions(const OptionFlags& options)
{
    if (options.present_u8 >= 1) {
        m_view->setOnlineCheck(options.online_u8);
        *m_online = options.online_u8;
        setSelectFirst();
    }
    if (options.present_u8 >= 2) {
        m_view->setExtendedMemoryCheck(options.extended_memory_u8);
        setExtendedMemory(options.extended_memory_u8);
    }
    if (options.present_u8 >= 3)
        m_view->setIntelligentLoopPoints(options.intelligent_loop_points_u8);
    if (options.present_u8 >= 4) {
        logMessage(options.rx_handshake_u8 ? "RX handshake active" : "RX handshake inactive");
        ImageLock lock(*m_memory_p);
        m_memory_p->m_rx_handshake_u8 = options.rx_handshake_u8;
    }
}

// The program change goes out only when online and idle. A link that fails to open skips it
// without a message.
void ShellController::selectPreset(uint8_t preset)
{
    m_view->showPresetOnPages(preset);
    if (*m_online && !busy()) {
        if (m_midi_p->isOpen() || m_midi_p->open())
            m_midi_p->sendProgramChangeAll(preset);
    }
    setSelectFirst();
}

bool ShellController::sendEditOnline(OnlineItem item, uint8_t index)
{
    if (!*m_online)
        return false;
    bool started = false;
    switch (item) {
    case OnlineItem::Sound:
        started = m_memory_p->startSendSoundOnline(index);
        break;
    case OnlineItem::Map:
        started = m_memory_p->startSendMapOnline(index);
        break;
    case OnlineItem::Preset:
        started = m_memory_p->startSendPresetOnline(index);
        break;
    case OnlineItem::AllSoundParameters:
        started = m_memory_p->startSendSoundParameters();
        break;
    }
    if (started)
        beginTransfer();
    return started;
}

void ShellController::afterLoad(const std::string& title)
{
    m_view->setTitle(title);
    m_view->updateAllViews();
    m_view->resetWaveView();
    m_view->updateLoopPoints();
}

void ShellController::loadDataFile()
{
    // Loop events stay off for the dialog and the load, and are turned back on however the choice
    // ends, cancel included.
    m_view->setLoopEventsEnabled(false);
    const std::string path = m_view->chooseOpenPath();
    if (!path.empty()) {
        // The reader commits into the image only when the whole file is valid.
        if (readDataFileLocked(path))
            afterLoad(titleWithFile(fileNameOnly(path)));
        else
            m_view->showMessage("Error", "Could not load Data File");
    }
    m_view->setLoopEventsEnabled(true);
    setSelectFirst();
    // Read without the lock, after the load's own lock scope has closed.
    m_view->setStereoCheck(m_memory_p->m_options_au8[0] == 1);
}

bool ShellController::readDataFileLocked(const std::string& path)
{
    // The reader does not lock; its commit and remap change the whole image. It shows no window.
    ImageLock lock(*m_memory_p);
    return m_memory_p->readDataFile(path);
}

// The title here holds the whole path as given, unlike loadDataFile, which shows only the file
// name.
bool ShellController::loadDataFileByPath(const std::string& path)
{
    const bool loaded = readDataFileLocked(path);
    if (loaded) {
        afterLoad(titleWithFile(path));
        m_view->setStereoCheck(m_memory_p->m_options_au8[0] == 1);
    }
    setSelectFirst();
    return loaded;
}

void ShellController::saveDataFile()
{
    const std::string chosen = m_view->chooseSavePath();
    if (!chosen.empty()) {
        // For example, "/b/demo" chosen gives "/b/demo.vrk", and an existing "/b/demo.vrk" then
        // needs the Yes of the box.
        const std::string path = savePathFor(chosen);
        // The file dialog confirmed an overwrite only for the name as typed.
        const bool go = path == chosen || !fileExists(path)
            || m_view->askYesNo("Save Data File", "The file " + fileNameOnly(path) + " exists. Replace it?");
        if (go) {
            if (m_memory_p->writeDataFile(path))
                m_view->setTitle(titleWithFile(fileNameOnly(chosen)));
            else
                m_view->showMessage("Error", "Could not save Data File");
        }
    }
    setSelectFirst();
}

void ShellController::discardAll()
{
    m_view->setTitle(kProgramTitle);
    {
        ImageLock lock(*m_memory_p);
        m_memory_p->clearMemory();
        // The stereo defaults are applied again only when the stereo flag is still set after the
        // clear.
        if (m_memory_p->m_options_au8[0] == 1)
            applyStereoModeLocked();
    }
    m_view->updateAllViews();
    m_view->resetWaveView();
    m_view->updateLoopPoints();
    // Like the other file commands: the next online send selects its item first.
    setSelectFirst();
}

void ShellController::dropFiles(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    if (busy()) {
        logMessage("Dropped file ignored while a transfer runs");
        return;
    }
    // Only the first path is loaded; the rest are ignored.
    loadDataFileByPath(paths.front());
}

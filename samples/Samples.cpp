/*
 * Carries out the Samples page against the memory image. Each action takes what it needs from the
 * image under ImageLock into local copies, such as a PageView, the preview words or the list of
 * filled slots, and then uses those copies after the lock is gone. Actions that change the image
 * end in refreshAfterChange, so the page, the wave view and the loop page show the new contents.
 * The import dialog is made once and reused for every import.
 */
#include "samples/Samples.h"

#include "app/AudioPlayer.h"
#include "app/GuiSupport.h"
#include "app/Log.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "samples/LoadSampleDlg.h"
#include "samples/SamplesRules.h"

#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <sys/stat.h>

#include <vector>

namespace {

// fn_str gives the text in the file-name encoding, which stat and the save calls take as a byte
// path.
std::string toPath(const wxString& text) { return std::string(text.fn_str()); }

bool fileExists(const std::string& path)
{
    struct stat info { };
    // Any stat failure counts as "does not exist", not only a missing file.
    return ::stat(path.c_str(), &info) == 0;
}

// What a refresh shows, read under the image lock and shown after it.
struct PageView {
    std::string names[kSampleRows];
    bool holds[kSampleRows];
    int32_t lengths[kSampleRows];
    std::string rates[kSampleRows];
    // Index 0 is Bank A and index 1 is Bank B, the same as the panel's gauges and percent boxes.
    BankFill banks[2];
};

} // namespace

Samples::Samples(wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, AudioPlayer* player, WaveGen* waveGen)
    : SamplesPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(960, 553))
    , m_panel_p(panel)
    , m_memory_p(memory)
    , m_wave_gen_p(waveGen)
    , m_import_dialog_p(nullptr)
    , m_player_p(player)
{
}

LoadSampleDlg* Samples::importDialog()
{
    if (!m_import_dialog_p)
        m_import_dialog_p = new LoadSampleDlg(this, m_panel_p, m_memory_p, m_player_p);
    return m_import_dialog_p;
}

Samples::~Samples()
{
    delete m_import_dialog_p;
    m_import_dialog_p = nullptr;
}

void Samples::updatePage()
{
    PageView view;
    {
        ImageLock lock(*m_memory_p);
        // Only the value 1 turns on extended memory; any other byte is read as not extended.
        const bool extended = m_memory_p->m_extended_memory_u8 == 1;
        for (int k = 0; k < kSampleRows; ++k) {
            const SoundParams& sound = m_memory_p->m_sound_ast[k];
            view.names[k] = nameForBox(m_memory_p->m_sound_name_au8[k]);
            view.holds[k] = slotHoldsSample(sound);
            view.lengths[k] = m_memory_p->getSampleLength(uint8_t(k));
            view.rates[k] = ::rateText(sound);
        }
        for (int bank = 0; bank < 2; ++bank)
            view.banks[bank] = bankFill(*m_memory_p, bank, extended);
    }
    // The controls are set here, after the lock is gone, from the snapshot alone.
    for (int k = 0; k < kSampleRows; ++k) {
        // ChangeValue raises no text event: a refresh stores no name.
        if (m_name_box[k]->GetValue() != nameToScreen(view.names[k]))
            m_name_box[k]->ChangeValue(nameToScreen(view.names[k]));
        m_name_box[k]->Enable(view.holds[k]);
        m_length_box[k]->ChangeValue(wxString::Format("%d", view.lengths[k]));
        m_rate_box[k]->ChangeValue(view.rates[k]);
    }
    for (int bank = 0; bank < 2; ++bank) {
        const BankFill& fill = view.banks[bank];
        m_fill_gauge[bank]->SetValue(fill.gauge);
        m_percent_box[bank]->SetBackgroundColour(fill.overflow ? wxColour(255, 0, 0) : wxColour(255, 255, 255));
        m_percent_box[bank]->ChangeValue(wxString::Format("%llu%%", static_cast<unsigned long long>(fill.percent)));
        m_percent_box[bank]->Refresh();
    }
    // The rule gets the panel's busy flag and each bank's overflow. When rule.apply is false, the
    // menu item and the frame's flag are left as they were.
    const SendRule rule = sendRule(m_panel_p->m_busy_u8.load() != 0, view.banks[0].overflow, view.banks[1].overflow);
    if (rule.apply) {
        MyFrame* frame = m_panel_p->m_frame_p;
        // Without a menu bar the frame's flag is still set, so the send stays blocked either way.
        if (frame->m_menu_bar)
            frame->m_menu_bar->Enable(ID_TRANSFER_TO_VESTRIK, !rule.blocked);
        frame->m_send_blocked_u8 = rule.blocked ? 1 : 0;
    }
}

wxString Samples::rateText(uint8_t slot) const
{
    if (slot >= kSoundCount)
        return wxString();
    ImageLock lock(*m_memory_p);
    return ::rateText(m_memory_p->m_sound_ast[slot]);
}

void Samples::refreshAfterChange()
{
    updatePage();
    m_panel_p->resetWaveView();
    m_panel_p->refreshLoopPage();
}

void Samples::playSample(uint8_t k)
{
    // Local copies: the player gets words that stay valid after the lock is released and the image
    // changes.
    std::vector<uint16_t> left, right;
    SlotPreview preview;
    {
        ImageLock lock(*m_memory_p);
        preview = slotPreview(*m_memory_p, k);
        if (preview.count == 0)
            return; // nothing to play; a running preview goes on
        left.assign(preview.left, preview.left + preview.count);
        if (preview.stereo)
            right.assign(preview.right, preview.right + preview.count);
    }
    if (preview.stereo)
        m_player_p->setStereoData(left.data(), right.data(), preview.count);
    else
        m_player_p->setMonoData(left.data(), preview.count);
    m_player_p->play(false, preview.rateHz);
}

void Samples::deleteSample(uint8_t k)
{
    deleteSlotSamples(*m_memory_p, k);
    refreshAfterChange();
}

void Samples::importIntoSlot(uint8_t k)
{
    importDialog()->importSample(k);
    refreshAfterChange();
}

void Samples::exportWave(uint8_t k)
{
    {
        ImageLock lock(*m_memory_p);
        // The slot is checked before any file dialog, so an out-of-range k or an empty slot asks
        // nothing.
        if (k >= kSoundCount || !slotHoldsSample(m_memory_p->m_sound_ast[k]))
            return;
    }
    const std::string chosen
        = toPath(guiHooks().chooseSavePath(this, "Save wave file", "Wave files (*.wav)|*.wav;*.WAV"));
    if (chosen.empty())
        return;
    // exportPath may return a name other than the one chosen, which is why the overwrite question
    // below is asked again.
    const std::string path = exportPath(chosen);
    // The file dialog asked about an overwrite only for the name as typed.
    if (path != chosen && fileExists(path)
        && !guiHooks().askYesNo(
            this, "Save wave file", nameToScreen("The file " + fileNameOnly(path) + " exists. Replace it?")))
        return;
    if (!m_memory_p->saveSampleWav(k, path))
        guiHooks().showMessage(this, "Error", "Could not save wave file");
}

void Samples::saveAllWaves()
{
    const std::string chosen
        = toPath(guiHooks().chooseSavePath(this, "Save all wave files", "Wave files (*.wav)|*.wav;*.WAV"));
    if (chosen.empty())
        return;
    const std::string base = saveAllBase(chosen);
    // The filled slots are collected under the lock, then saved one by one without it.
    std::vector<uint8_t> slots;
    {
        ImageLock lock(*m_memory_p);
        for (uint8_t i = 0; i < kSoundCount; ++i)
            if (slotHoldsSample(m_memory_p->m_sound_ast[i]))
                slots.push_back(i);
    }
    bool failed = false;
    for (uint8_t i : slots) {
        const std::string name = saveAllFileName(base, i);
        // A failed slot is logged by its file name and the loop goes on, so the remaining slots
        // are still saved. One message at the end covers all failures.
        if (!m_memory_p->saveSampleWav(i, name)) {
            logMessage("Could not save wave file %s", name.c_str());
            failed = true;
        }
    }
    if (failed)
        guiHooks().showMessage(this, "Error", "Could not save wave file");
}

void Samples::generateIntoSlot(uint8_t k) { m_panel_p->openWaveGenerator(k); }

// Called for every text event of the box, so each edit is stored as typed. updatePage uses
// ChangeValue, so a refresh raises no such event.
void Samples::storeName(wxTextCtrl* box, uint8_t k) { storeSlotName(*m_memory_p, k, screenToName(box->GetValue())); }

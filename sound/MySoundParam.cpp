#include "sound/MySoundParam.h"

#include "app/AudioPlayer.h"
#include "app/GuiSupport.h"
#include "app/Log.h"
#include "app/MyPanel.h"
#include "instrument/AtomicFile.h"
#include "instrument/InstrumentMemory.h"
#include "samples/LoadSampleDlg.h"
#include "sound/SoundCopyDialog.h"
#include "sound/SoundFile.h"
#include "sound/SoundKeyboard.h"
#include "sound/SoundLabels.h"
#include "sound/SoundLoopPanelImpl.h"
#include "sound/SoundSamplePanelImpl.h"
#include "sound/SoundSynthPanelImpl.h"
#include "widgets/WaveDisp.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace {

// Window ids of the page's own controls; the main notebook's id (14) must not be among them, or
// its handler would take this notebook's page changes.
enum : int {
    ID_SOUND_NOTEBOOK = wxID_HIGHEST + 401,
    ID_EDIT_COMBO,
    ID_PLAY_SAMPLE,
};

constexpr int kKeyboardWidth = 970;
constexpr int kKeyboardHeight = 100;

std::string toPath(const wxString& text) { return std::string(text.fn_str()); }

bool fileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A control keeps the pixel figure it was given unless the toolkit needs more to show it.
void atLeastBestSize(wxWindow* window)
{
    const wxSize best = window->GetBestSize();
    const wxSize min = window->GetMinSize();
    window->SetMinSize(wxSize(std::max(min.GetWidth(), best.GetWidth()), std::max(min.GetHeight(), best.GetHeight())));
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MySoundParam, wxPanel)
    EVT_COMBOBOX(ID_EDIT_COMBO, MySoundParam::onEditSelect)
    EVT_TOGGLEBUTTON(ID_PLAY_SAMPLE, MySoundParam::onPlayToggle)
    EVT_NOTEBOOK_PAGE_CHANGED(ID_SOUND_NOTEBOOK, MySoundParam::onPageChanged)
    EVT_RIGHT_DOWN(MySoundParam::onRightDown)
wxEND_EVENT_TABLE();
// clang-format on

MySoundParam::MySoundParam(
    wxWindow* parent, MyPanel* panel, InstrumentMemory* memory, AudioPlayer* player, WaveGen* waveGen)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
    , m_panel_p(panel)
    , m_sound_u8(0)
    , m_memory_p(memory)
    , m_sample_panel(nullptr)
    , m_synth_panel(nullptr)
    , m_loop_panel(nullptr)
    , m_copy_dialog(nullptr)
    , m_player_p(player)
    , m_wave_gen_p(waveGen)
    , m_intelligent_loop_points_u8(1)
    , m_play_button(nullptr)
    , m_notebook(nullptr)
    , m_import_dialog_p(nullptr)
    , m_playing_u8(0)
    , m_edit_combo(nullptr)
    , m_keyboard(nullptr)
{
    m_import_dialog_p = new LoadSampleDlg(this, panel, memory, player);

    // The notebook sits in a holder of its own: GTK places a notebook's pages relative to the
    // nearest window that has its own surface, so a notebook away from its parent's origin would
    // report its pages shifted by that offset.
    auto* holder
        = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_notebook = new wxNotebook(holder, ID_SOUND_NOTEBOOK, wxDefaultPosition, wxSize(972, 415));
    auto* holderSizer = new wxBoxSizer(wxVERTICAL);
    holderSizer->Add(m_notebook, 1, wxEXPAND);
    holder->SetSizer(holderSizer);
    createPages();

    auto* editLabel = new wxStaticText(this, wxID_ANY, "Edit:", wxDefaultPosition, wxSize(-1, 12));
    m_edit_combo = new wxComboBox(
        this, ID_EDIT_COMBO, wxEmptyString, wxDefaultPosition, wxSize(137, -1), 0, nullptr, wxCB_READONLY);
    const int fontPoints = (panel ? panel->GetFont() : GetFont()).GetPointSize();
    m_play_button
        = new wxToggleButton(this, ID_PLAY_SAMPLE, "Play Sample", wxDefaultPosition, wxSize(92, fontPoints + 15));
    const std::vector<wxWindow*> editRowControls { editLabel, m_edit_combo, m_play_button };
    for (wxWindow* control : editRowControls)
        atLeastBestSize(control);
    // Measured before the page is realized, a larger font's text comes out smaller than it is
    // drawn: once realized, the row is measured again.
    Bind(wxEVT_CREATE, [this, editRowControls](wxWindowCreateEvent& event) {
        event.Skip();
        if (event.GetWindow() != this)
            return;
        CallAfter([this, editRowControls] {
            for (wxWindow* control : editRowControls) {
                control->InvalidateBestSize();
                atLeastBestSize(control);
            }
            Layout();
        });
    });
    // The notebook takes the height that is left: GTK's controls are taller than this layout's
    // pixel figures assume, and nothing below the notebook may be cut off.
    m_notebook->SetMinSize(wxSize(972, -1));

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* notebookRow = new wxBoxSizer(wxHORIZONTAL);
    notebookRow->Add(5, 5);
    notebookRow->Add(holder, 0, wxEXPAND);
    top->Add(notebookRow, 1, wxEXPAND);
    top->Add(9, 9);
    auto* editRow = new wxBoxSizer(wxHORIZONTAL);
    editRow->Add(6, 6);
    editRow->Add(editLabel, 0, wxALIGN_CENTER_VERTICAL);
    editRow->Add(20, 20);
    editRow->Add(m_edit_combo, 0, wxALIGN_CENTER_VERTICAL);
    editRow->Add(15, 15);
    editRow->Add(m_play_button, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(editRow, 0);
    top->Add(8, 8);
    for (const std::string& choice : editChoices(0))
        m_edit_combo->Append(choice);
    m_edit_combo->SetSelection(0);

    m_keyboard = new SoundKeyboard(this, wxSize(kKeyboardWidth, kKeyboardHeight), this, memory);
    // The row is only as high as the keyboard: the notebook above takes the height a taller row
    // would leave empty over the keys, and its pages need it at larger fonts.
    auto* keyboardRow = new wxBoxSizer(wxHORIZONTAL);
    keyboardRow->Add(5, 5);
    keyboardRow->Add(m_keyboard, 0, wxALIGN_BOTTOM);
    top->Add(keyboardRow, 0, wxALIGN_CENTER_HORIZONTAL);

    SetSizer(top);
    Layout();
    updateAll();

    m_copy_dialog = new SoundCopyDialog(this);
    m_copy_dialog->CentreOnScreen();
    m_constructed = true;
}

MySoundParam::~MySoundParam()
{
    stopPlayback();
    delete m_copy_dialog;
    m_copy_dialog = nullptr;
    delete m_import_dialog_p;
    m_import_dialog_p = nullptr;
    delete m_keyboard;
    m_keyboard = nullptr;
    // The pages go with the notebook; in the order sample configuration, analogue settings, loop
    // editor.
    if (m_notebook->GetPageCount() == 3) {
        m_notebook->DeletePage(1);
        m_sample_panel = nullptr;
        m_notebook->DeletePage(1);
        m_synth_panel = nullptr;
        m_notebook->DeletePage(0);
        m_loop_panel = nullptr;
    }
}

// ---- the three pages ----

void MySoundParam::createPages()
{
    m_loop_panel = new SoundLoopPanelImpl(m_notebook, m_panel_p, m_memory_p, m_sound_u8, this);
    m_sample_panel = new SoundSamplePanelImpl(m_notebook, m_panel_p, m_memory_p, m_sound_u8, this);
    m_synth_panel = new SoundSynthPanelImpl(m_notebook, m_panel_p, m_memory_p, m_sound_u8, this);
    m_notebook->AddPage(m_loop_panel, " Loop Editor ", false);
    m_notebook->AddPage(m_sample_panel, " Sample Configuration ", false);
    m_notebook->AddPage(m_synth_panel, " Analogue Settings ", false);
}

void MySoundParam::pagesSetSound(uint8_t sound)
{
    m_loop_panel->setSound(sound);
    m_sample_panel->setSound(sound);
    m_synth_panel->setSound(sound);
}

void MySoundParam::pagesUpdateControls()
{
    m_sample_panel->updateControls();
    m_synth_panel->updateControls();
    m_synth_panel->updateEnvelopeGraphs();
    m_loop_panel->updateControls();
    refitSpins(m_loop_panel);
    refitSpins(m_sample_panel);
}

uint32_t MySoundParam::playMode() const
{
    const int selection = m_loop_panel->m_play_mode_combo->GetSelection();
    return selection < 0 ? UINT32_MAX : uint32_t(selection);
}

wxToggleButton* MySoundParam::loopPlayButton() const { return m_loop_panel ? m_loop_panel->m_play_button : nullptr; }

void MySoundParam::updateLoopPoints()
{
    if (m_loop_panel)
        m_loop_panel->updateLoopPoints();
}

void MySoundParam::setLoopEventsEnabled(bool enabled)
{
    if (m_loop_panel)
        m_loop_panel->setEventsEnabled(enabled);
}

void MySoundParam::resetWaveView()
{
    if (m_loop_panel)
        m_loop_panel->m_wave_disp->resetZoom();
}

// ---- current sound and refresh ----

uint32_t MySoundParam::editMode() const
{
    const int selection = m_edit_combo->GetSelection();
    return selection < 0 ? UINT32_MAX : uint32_t(selection);
}

bool MySoundParam::currentHasSampleData() { return hasSampleData(soundSnapshot(*m_memory_p, m_sound_u8)); }

void MySoundParam::setSound(uint8_t sound)
{
    if (sound >= kSoundCount)
        return;
    m_sound_u8 = sound;
    pagesSetSound(sound);
    // The edit mode survives a change of sound; mode n then means map n of the new half.
    const int selection = m_edit_combo->GetSelection();
    m_edit_combo->Clear();
    for (const std::string& choice : editChoices(sound))
        m_edit_combo->Append(choice);
    if (selection >= 0 && selection < int(m_edit_combo->GetCount()))
        m_edit_combo->SetSelection(selection);
    updateAll();
    m_keyboard->m_sound_u8 = sound;
    m_keyboard->Refresh(true);
    m_keyboard->m_mode_u32 = editMode();
    m_keyboard->Refresh(true);
    ImageLock lock(*m_memory_p);
    m_memory_p->m_select_first_u8 = 1;
}

void MySoundParam::updateAll()
{
    setLoopEventsEnabled(false);
    pagesUpdateControls();
    setPlayButtonsEnabled(currentHasSampleData());
    m_keyboard->Refresh(true);
    setLoopEventsEnabled(true);
}

void MySoundParam::enablePlayButtons()
{
    if (currentHasSampleData())
        setPlayButtonsEnabled(true);
}

void MySoundParam::disablePlayButtons() { setPlayButtonsEnabled(false); }

void MySoundParam::releasePlayButtons()
{
    m_play_button->SetValue(false);
    if (wxToggleButton* loop = loopPlayButton())
        loop->SetValue(false);
}

void MySoundParam::setPlayButtonsEnabled(bool enabled)
{
    m_play_button->Enable(enabled);
    if (wxToggleButton* loop = loopPlayButton())
        loop->Enable(enabled);
}

// ---- preview ----

void MySoundParam::playSample()
{
    // The running preview is stopped by the hand-over to the player.
    m_playing_u8 = 0;
    if (!m_player_p)
        return;
    switch (startPreview(*m_player_p, *m_memory_p, m_sound_u8, playMode(), m_preview_au16)) {
    case PreviewStart::Nothing: // nothing sounds: the toggles must not say otherwise
    case PreviewStart::OneShot: // runs to its end; stopPlayback leaves it
        releasePlayButtons();
        break;
    case PreviewStart::Looped:
        m_playing_u8 = 1;
        break;
    }
}

void MySoundParam::stopPlayback()
{
    if (m_playing_u8 != 1)
        return;
    if (m_player_p && m_player_p->m_running_u8)
        m_player_p->stop();
    m_playing_u8 = 0;
    releasePlayButtons();
}

void MySoundParam::onPlayToggle(wxCommandEvent&)
{
    const wxToggleButton* loop = loopPlayButton();
    if (!m_play_button->GetValue() && !(loop && loop->GetValue()))
        stopPlayback();
    else
        playSample();
}

// ---- page events ----

void MySoundParam::onEditSelect(wxCommandEvent&)
{
    m_keyboard->m_mode_u32 = editMode();
    m_keyboard->Refresh(true);
}

void MySoundParam::onPageChanged(wxBookCtrlEvent&)
{
    // GTK reports page changes while the pages are added.
    if (!m_constructed)
        return;
    if (m_playing_u8)
        stopPlayback();
    m_panel_p->updateAllViews();
    m_panel_p->m_controller->setSelectFirst();
}

void MySoundParam::onRightDown(wxMouseEvent&) { }

// ---- edits ----

void MySoundParam::afterEdit(const SoundEdit& edit, uint8_t sentSound)
{
    if (!edit.written)
        return;
    // Every edit of this page refreshes every view, and only then goes online.
    m_panel_p->updateAllViews();
    forwardEditOnline(*m_panel_p->m_controller, edit, sentSound);
}

void MySoundParam::setKeyMapping(uint8_t key)
{
    afterEdit(::setKeyMapping(*m_memory_p, m_sound_u8, editMode(), key), m_sound_u8);
}

void MySoundParam::setHiKey(uint8_t key)
{
    afterEdit(::setHiKey(*m_memory_p, m_sound_u8, editMode(), key), m_sound_u8);
}

void MySoundParam::copyParametersToAll()
{
    const SoundEdit edit = ::copyParametersToAll(*m_memory_p, m_sound_u8);
    // Sent before the refresh, which then shows the records as decoded again.
    forwardEditOnline(*m_panel_p->m_controller, edit, m_sound_u8);
    {
        ImageLock lock(*m_memory_p);
        m_memory_p->decodeParameters();
    }
    m_panel_p->updateAllViews();
    updateLoopPoints();
}

void MySoundParam::onDeleteSample()
{
    stopPlayback();
    deleteSample(*m_memory_p, m_sound_u8);
    resetWaveView();
    updateLoopPoints();
}

void MySoundParam::onPurge()
{
    stopPlayback();
    purgeSampleAndPartner(*m_memory_p, m_sound_u8);
    m_panel_p->updateAllViews();
    updateLoopPoints();
}

void MySoundParam::purgeSample(uint8_t sound) { ::purgeSample(*m_memory_p, sound); }

void MySoundParam::copySound()
{
    // The close box ends the showing without a button: that counts as "Cancel".
    m_copy_dialog->m_result_u8 = 0;
    guiHooks().showModal(m_copy_dialog);
    if (m_copy_dialog->m_result_u8 == 0)
        return;
    const int destination = m_copy_dialog->m_destination_spin->GetValue() - 1;
    if (destination < 0 || destination >= kSoundCount)
        return;
    const bool parametersOnly = m_copy_dialog->m_parameters_only_check->GetValue();
    const SoundEdit edit = ::copySound(*m_memory_p, m_sound_u8, uint8_t(destination), parametersOnly);
    forwardEditOnline(*m_panel_p->m_controller, edit, uint8_t(destination));
    {
        ImageLock lock(*m_memory_p);
        m_memory_p->decodeParameters();
    }
    m_panel_p->updateAllViews();
    updateLoopPoints();
}

void MySoundParam::importWav()
{
    // Modal; the views follow whether a sample was stored or not.
    m_import_dialog_p->importSample(m_sound_u8);
    m_panel_p->updateAllViews();
    m_panel_p->resetWaveView();
    updateLoopPoints();
}

void MySoundParam::openWaveGenerator() { m_panel_p->openWaveGenerator(m_sound_u8); }

// ---- files ----

bool MySoundParam::confirmAppendedPath(const std::string& chosen, const std::string& path, const wxString& title)
{
    if (path == chosen || !fileExists(path))
        return true;
    const wxString name = wxFileName(wxString(path.c_str(), *wxConvFileName)).GetFullName();
    return guiHooks().askYesNo(this, title, "The file " + name + " exists. Replace it?");
}

void MySoundParam::onExportWave()
{
    if (!currentHasSampleData())
        return;
    const std::string chosen
        = toPath(guiHooks().chooseSavePath(this, "Save Wave File", "Wave Files (*.wav)|*.wav;*.WAV"));
    if (chosen.empty())
        return;
    const std::string path = pathWithExtension(chosen, ".wav");
    if (!confirmAppendedPath(chosen, path, "Save Wave File"))
        return;
    std::vector<uint8_t> bytes;
    bool built = true;
    try {
        ImageLock lock(*m_memory_p);
        bytes = buildSampleWavBytes(*m_memory_p, m_sound_u8);
    } catch (const std::bad_alloc&) {
        logMessage("Could not save %s: not enough memory", path.c_str());
        built = false;
    }
    if (!built || !writeFileAtomically(path, bytes))
        guiHooks().showMessage(this, "Error", "Could not save Wave File");
}

void MySoundParam::saveSoundFile()
{
    const std::string chosen
        = toPath(guiHooks().chooseSavePath(this, "Save sound file", "Sound files (*.vrs)|*.vrs;*.VRS"));
    if (chosen.empty())
        return;
    const std::string path = pathWithExtension(chosen, ".vrs");
    if (!confirmAppendedPath(chosen, path, "Save sound file"))
        return;
    std::vector<uint8_t> bytes;
    std::string name;
    bool built = true;
    try {
        ImageLock lock(*m_memory_p);
        bytes = buildSoundFileBytes(*m_memory_p, m_sound_u8);
        const char* slot = m_memory_p->m_sound_name_au8[m_sound_u8];
        name.assign(slot, strnlen(slot, kNameBytes));
    } catch (const std::bad_alloc&) {
        logMessage("Could not save %s: not enough memory", path.c_str());
        built = false;
    }
    if (!built || !writeFileAtomically(path, bytes)) {
        guiHooks().showMessage(this, "Error", "Could not save Sound File");
        return;
    }
    logMessage("sname: %s", name.c_str());
}

void MySoundParam::loadSoundFile()
{
    const std::string path
        = toPath(guiHooks().chooseOpenPath(this, "Load Sound File", "Sound Files (*.vrs)|*.vrs;*.VRS"));
    if (path.empty())
        return;
    // The whole file is read and checked before anything in the image changes.
    std::vector<uint8_t> bytes;
    SoundFileImage file;
    std::string reason = "cannot be read";
    if (!readSoundFileBytes(path, bytes) || !parseSoundFileBytes(bytes.data(), bytes.size(), file, reason)) {
        logMessage("sound file %s: %s", path.c_str(), reason.c_str());
        guiHooks().showMessage(this, "Error", "Could not load Dump File");
        return;
    }
    setLoopEventsEnabled(false);
    logMessage("name: %s", file.name);
    commitSoundFile(*m_memory_p, m_sound_u8, file);
    m_panel_p->updateAllViews();
    resetWaveView();
    updateLoopPoints();
    setLoopEventsEnabled(true);
}

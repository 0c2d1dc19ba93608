#include "app/MyPanel.h"

#include "app/AudioPlayer.h"
#include "app/ConfigDlg.h"
#include "app/Log.h"
#include "app/MyFrame.h"
#include "app/PortAudioBackend.h"
#include "app/ShellRules.h"
#include "instrument/Clock.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/Serial.h"
#include "instrument/Worker.h"
#include "map/MapKeyboard.h"
#include "map/MapPanelImpl.h"
#include "map/MyMapParam.h"
#include "preset/MIDIKeyboardDlg.h"
#include "preset/MyPresetParam.h"
#include "preset/PresetKeyboard.h"
#include "preset/PresetPanelImpl.h"
#include "samples/Samples.h"
#include "sound/MySoundParam.h"
#include "sound/SoundPageEdits.h"
#include "sound/SoundSelectionPanelImpl.h"
#include "sound/SoundSynthPanelImpl.h"
#include "wavegen/WaveGen.h"
#include "widgets/Look.h"

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>

// clang-format off
wxBEGIN_EVENT_TABLE(MyPanel, wxScrolledWindow)
    EVT_NOTEBOOK_PAGE_CHANGED(ID_NOTEBOOK, MyPanel::onNotebookChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    std::string toPath(const wxString& text) { return std::string(text.fn_str()); }
    wxString fromPath(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }
} // namespace

MyPanel::MyPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, MyFrame* frame)
    : wxScrolledWindow(parent, wxID_ANY, pos, size, wxHSCROLL | wxVSCROLL, "panel")
    , m_frame_p(frame)
    , m_midi_p(nullptr)
    , m_player_p(nullptr)
    , m_samples_page(nullptr)
    , m_memory_p(nullptr)
    , m_thread_p(nullptr)
    , m_sound_page(nullptr)
    , m_map_page(nullptr)
    , m_preset_page(nullptr)
    , m_keyboard_dialog(nullptr)
    , m_config_dialog(nullptr)
    , m_wave_gen(nullptr)
    , m_selection_bar(nullptr)
    , m_notebook(nullptr)
    , m_online_u8(0)
    , m_busy_u8(0)
    , m_initial_size { size.GetWidth(), size.GetHeight() }
    , m_max_size { size.GetWidth(), size.GetHeight() }
    , m_keyboard_shown_u8(0)
{
    Freeze();
    SetMaxSize(size);
    showScrollBars(this);

    auto errorBox = [this](const std::string& caption, const std::string& text) {
        guiHooks().showMessage(this, wxString::FromUTF8(caption.c_str()), wxString::FromUTF8(text.c_str()));
    };
    m_midi_p = new MidiInterface(createRtMidiPorts(), std::make_unique<CSerial>(), errorBox);
    m_midi_p->loadSettings();

    m_player_p = new AudioPlayer(createPortAudioBackend());
    readAudioDevice(m_player_p->m_device_i32);
    // A preview that cannot sound says why, once for each press of a play button.
    m_player_p->setFailureHandler([this](const std::string& reason) {
        guiHooks().showMessage(this, "Error", "Could not play the preview: " + wxString::FromUTF8(reason.c_str()));
    });

    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_transfer_ui
        = std::make_unique<GuiTransferUi>(&m_frame_p->m_queue, [this](const UiRequest& r) { handleRequest(r); });
    m_memory_p = new InstrumentMemory(m_midi_p, m_transfer_ui.get());
    m_memory_p->setBusyFlag(&m_busy_u8);
    m_controller = std::make_unique<ShellController>(m_memory_p, m_midi_p, this, &m_busy_u8, &m_online_u8);

    m_config_dialog = new CfgDlg(this, m_midi_p, m_player_p, m_frame_p, m_memory_p);
    m_wave_gen = new WaveGen(this, m_memory_p, this, m_player_p, wxSize(1024, 690), "frame");

    m_notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, size, wxNB_NOPAGETHEME, " Vestrik2012 ");
    m_notebook->AddPage(createSamplesPage(m_notebook), " Samples ", false);
    m_notebook->AddPage(createSoundsPage(m_notebook), " Sounds ", false);
    m_notebook->AddPage(createMapsPage(m_notebook), " Maps ", false);
    m_notebook->AddPage(createPresetsPage(m_notebook), " Presets ", false);
    sizer->Add(m_notebook, 0, 0, 0);
    SetSizer(sizer);

    m_keyboard_dialog = new MIDIKeyboardDlg("MIDI Keyboard", this, m_midi_p, m_memory_p);
    readFlagByte(m_keyboard_shown_u8);
    if (m_keyboard_shown_u8)
        showKeyboardDialog();
    m_wave_gen->loadSettings();

    startWorker();

    const wxSize maxSize = GetMaxSize();
    m_max_size = { maxSize.GetWidth(), maxSize.GetHeight() };
    Thaw();
}

MyPanel::~MyPanel()
{
    shutdown();
    m_controller.reset();
    // The sound page stops its preview while the player still exists and keeps no pointer to it.
    if (m_sound_page) {
        m_sound_page->stopPlayback();
        m_sound_page->m_player_p = nullptr;
    }
    delete m_player_p;
    m_player_p = nullptr;
    // The sound, map and preset pages go before the configuration dialog, the samples page after.
    if (m_selection_bar)
        m_selection_bar->m_owner_p = nullptr; // the bar goes later, with the notebook
    delete m_sound_page;
    m_sound_page = nullptr;
    delete m_map_page;
    m_map_page = nullptr;
    delete m_preset_page;
    m_preset_page = nullptr;
    if (m_config_dialog) {
        delete m_config_dialog;
        m_config_dialog = nullptr;
    }
    delete m_samples_page;
    m_samples_page = nullptr;
    delete m_memory_p;
    m_memory_p = nullptr;
    if (m_midi_p->isOpen())
        m_midi_p->close();
    // Deleted at once, not later: its keyboard refers to the link deleted next.
    if (m_keyboard_dialog) {
        delete m_keyboard_dialog;
        m_keyboard_dialog = nullptr;
    }
    delete m_midi_p;
    m_midi_p = nullptr;
}

void MyPanel::startWorker()
{
    // No raised priority: an unprivileged process cannot have it, and the worker does not need it.
    m_thread_p = new MyThread(m_memory_p, &m_busy_u8, m_midi_p);
    m_thread_p->start();
}

void MyPanel::stopWorker()
{
    if (!m_thread_p)
        return;
    m_thread_p->requestStop();
    m_thread_p->join();
    delete m_thread_p;
    m_thread_p = nullptr;
}

void MyPanel::shutdown()
{
    if (m_shut_down)
        return;
    m_shut_down = true;
    saveConfig();
    m_frame_p->m_queue.beginShutdown();
    stopWorker();
    systemClock().sleepMs(150);
    m_frame_p->m_queue.discardAll();
    m_progress.hide();
}

void MyPanel::saveConfig()
{
    OptionFlags options;
    options.online_u8 = m_online_u8;
    options.intelligent_loop_points_u8 = m_sound_page ? m_sound_page->m_intelligent_loop_points_u8 : 1;
    {
        ImageLock lock(*m_memory_p);
        options.extended_memory_u8 = m_memory_p->m_extended_memory_u8;
        options.rx_handshake_u8 = m_memory_p->m_rx_handshake_u8;
    }
    ConfigWriter writer;
    bool complete = true;
    {
        ScopedConfigFile scope(&writer);
        writeFontSize(m_frame_p->m_font_size_u8);
        m_midi_p->saveSettings();
        writeAudioDevice(m_player_p->m_device_i32);
        m_keyboard_shown_u8 = (m_keyboard_dialog && m_keyboard_dialog->IsShown()) ? 1 : 0;
        writeFlagByte(m_keyboard_shown_u8);
        complete = m_wave_gen->saveSettings();
        options.save();
    }
    // A file without the wave generator's whole block would shift every field after it.
    if (!complete) {
        logMessage("Could not save config file");
        return;
    }
    saveConfigFile(m_frame_p->m_config_path, writer);
}

// ---- pages ----

namespace {
wxPanel* pagePanel(wxNotebook* notebook)
{
    auto* panel
        = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    return panel;
}

// Lays a page's controls out at about the size the notebook will give the page. The page itself
// keeps the toolkit's default size of a few pixels until the notebook sizes it (as large as the
// notebook, it would make the notebook ask for more than its own size); laid out at that default
// size, its controls would be squeezed below their content when the window is first drawn.
void layOutPage(wxWindow* page, wxNotebook* notebook)
{
    page->GetSizer()->SetDimension(wxPoint(0, 0), notebook->GetClientSize());
}
} // namespace

wxWindow* MyPanel::createSamplesPage(wxNotebook* notebook)
{
    wxPanel* panel = pagePanel(notebook);
    m_samples_page = new Samples(panel, this, m_memory_p, m_player_p, m_wave_gen);
    panel->GetSizer()->Add(m_samples_page, 1, wxEXPAND, 0);
    layOutPage(panel, notebook);
    return panel;
}

wxWindow* MyPanel::createSoundsPage(wxNotebook* notebook)
{
    wxPanel* panel = pagePanel(notebook);
    m_sound_page = new MySoundParam(panel, this, m_memory_p, m_player_p, m_wave_gen);
    m_selection_bar = new SoundSelectionPanelImpl(panel, m_sound_page, m_memory_p);
    wxSizer* sizer = panel->GetSizer();
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    barRow->Add(5, 5);
    barRow->Add(m_selection_bar, 0);
    sizer->Add(barRow, 0);
    auto* pageRow = new wxBoxSizer(wxHORIZONTAL);
    pageRow->Add(5, 5);
    pageRow->Add(m_sound_page, 0, wxEXPAND);
    // The page takes the height the bar leaves: its notebook stretches.
    sizer->Add(pageRow, 1);
    sizer->Add(10, 10);
    layOutPage(panel, notebook);
    return panel;
}

wxWindow* MyPanel::createMapsPage(wxNotebook* notebook)
{
    wxPanel* panel = pagePanel(notebook);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(5, 5);
    m_map_page = new MyMapParam(panel, this, m_memory_p);
    // The page takes the whole notebook page, so that the editor and the keyboard get what they
    // need on this toolkit.
    row->Add(m_map_page, 1, wxEXPAND, 0);
    panel->GetSizer()->Add(row, 1, wxEXPAND, 0);
    layOutPage(panel, notebook);
    return panel;
}

wxWindow* MyPanel::createPresetsPage(wxNotebook* notebook)
{
    // Scrolls when a larger font makes the page taller or wider than the notebook.
    auto* panel = new wxScrolledWindow(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
        wxTAB_TRAVERSAL | wxNO_BORDER | wxHSCROLL | wxVSCROLL, "panel");
    panel->SetScrollRate(10, 10);
    showScrollBars(panel);
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(5, 5);
    m_preset_page = new MyPresetParam(panel, this, m_memory_p);
    row->Add(m_preset_page);
    panel->GetSizer()->Add(row);
    panel->FitInside();
    panel->Layout();
    return panel;
}

// ---- hub operations ----

void MyPanel::updateAllViews()
{
    if (m_config_dialog)
        m_config_dialog->updateSpeedLabel();
    if (m_selection_bar) {
        m_selection_bar->updateNames();
        bool empty[kSoundCount];
        {
            ImageLock lock(*m_memory_p);
            for (int sound = 0; sound < kSoundCount; ++sound)
                empty[sound] = !hasSampleData(m_memory_p->m_sound_ast[sound]);
        }
        for (int sound = 0; sound < kSoundCount; ++sound)
            m_selection_bar->markSound(uint8_t(sound), empty[sound]);
    }
    if (m_sound_page)
        m_sound_page->updateAll();
    if (m_map_page) {
        m_map_page->m_map_panel->updateControls();
        m_map_page->m_map_panel->updateEnvelopeGraphs();
        m_map_page->m_keyboard->Refresh();
    }
    if (m_preset_page) {
        m_preset_page->m_preset_panel->updateSliders();
        m_preset_page->m_preset_panel->updateControls();
        m_preset_page->m_keyboard->Refresh(true);
    }
    if (m_samples_page)
        m_samples_page->updatePage();
    if (m_keyboard_dialog) {
        m_keyboard_dialog->Refresh(true);
        m_keyboard_dialog->m_keyboard->Refresh(true);
    }
}

void MyPanel::beginTransfer() { m_controller->beginTransfer(); }

void MyPanel::endTransfer(bool closeInterface)
{
    // The "No Response" box must not sit behind the progress dialog, which would still block it.
    m_progress.hide();
    m_controller->endTransfer(closeInterface);
}

void MyPanel::showMap(uint8_t map)
{
    if (map >= kMapCount || !m_notebook)
        return;
    // Selecting the page runs onNotebookChanged first when it was not shown.
    m_notebook->SetSelection(2);
    if (m_map_page) {
        m_map_page->m_map_u8 = map;
        m_map_page->m_map_panel->m_map_u8 = map;
        m_map_page->m_map_panel->updateControls();
        m_map_page->m_map_panel->updateEnvelopeGraphs();
        m_controller->setSelectFirst();
        m_map_page->m_keyboard->m_map_u8 = map;
        m_map_page->m_keyboard->Refresh();
        m_map_page->m_map_panel->selectMapButton(map);
    }
    m_controller->setSelectFirst();
}

void MyPanel::showSound(uint8_t sound)
{
    if (sound >= kSoundCount || !m_notebook)
        return;
    m_notebook->SetSelection(1);
    if (m_sound_page)
        m_sound_page->setSound(sound);
    if (m_selection_bar)
        m_selection_bar->selectSound(sound);
    m_controller->setSelectFirst();
}

void MyPanel::openWaveGenerator(uint8_t sound)
{
    if (sound >= kSoundCount || !m_wave_gen)
        return;
    m_wave_gen->setSound(sound);
    guiHooks().showModal(m_wave_gen);
}

void MyPanel::selectPreset(uint8_t preset)
{
    if (preset >= kPresetCount)
        return;
    m_controller->selectPreset(preset);
}

void MyPanel::refreshLoopPage() { updateLoopPoints(); }

void MyPanel::resetWaveView()
{
    if (m_sound_page)
        m_sound_page->resetWaveView();
}

void MyPanel::applyStereoMode() { m_controller->applyStereoMode(); }

void MyPanel::loadDataFile() { m_controller->loadDataFile(); }

bool MyPanel::loadDataFileByPath(const std::string& path) { return m_controller->loadDataFileByPath(path); }

void MyPanel::saveDataFile() { m_controller->saveDataFile(); }

void MyPanel::discardAll() { m_controller->discardAll(); }

void MyPanel::dropFile(const wxString& path) { m_controller->dropFiles({ toPath(path) }); }

void MyPanel::showKeyboardDialog()
{
    if (m_keyboard_dialog)
        m_keyboard_dialog->Show(true);
}

void MyPanel::onNotebookChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    if (!m_controller)
        return; // pages are still being added
    updateAllViews();
    if (m_sound_page)
        m_sound_page->stopPlayback();
    m_controller->setSelectFirst();
}

void MyPanel::onFrameSize(int height, int width)
{
    const FrameLayout layout = frameLayout(
        width, height, { m_initial_size.width, m_initial_size.height }, { m_max_size.width, m_max_size.height });
    SetScrollbars(kScrollPixelsPerUnit, kScrollPixelsPerUnit, layout.unitsX, layout.unitsY, 0, 0, false);
    Refresh();
    SetSize(wxSize(layout.panel.width, layout.panel.height));
}

void MyPanel::handleRequest(const UiRequest& request)
{
    switch (request.kind) {
    case UiRequest::Progress:
        m_progress.update(request.text, request.value, request.show);
        break;
    case UiRequest::HideProgress:
        m_progress.hide();
        break;
    case UiRequest::UpdateAllViews:
        updateAllViews();
        break;
    case UiRequest::ResetWaveView:
        resetWaveView();
        break;
    case UiRequest::RefreshLoopPage:
        refreshLoopPage();
        break;
    case UiRequest::EndTransfer:
        endTransfer(request.closeLink);
        break;
    }
}

// ---- ShellView ----

void MyPanel::lockMenus() { m_frame_p->lockMenus(); }

void MyPanel::unlockMenus() { m_frame_p->unlockMenus(); }

void MyPanel::setTitle(const std::string& title) { m_frame_p->SetTitle(fromPath(title)); }

void MyPanel::setStereoCheck(bool checked) { m_frame_p->checkMenu(ID_STEREO_MODE, checked); }

void MyPanel::setOnlineCheck(bool checked) { m_frame_p->checkMenu(ID_ONLINE, checked); }

void MyPanel::setExtendedMemoryCheck(bool checked) { m_frame_p->checkMenu(ID_EXTENDED_MEMORY, checked); }

void MyPanel::setIntelligentLoopPoints(bool on)
{
    if (m_sound_page)
        m_sound_page->m_intelligent_loop_points_u8 = on ? 1 : 0;
    m_frame_p->checkMenu(ID_INTELLIGENT_LOOP_POINTS, on);
}

void MyPanel::setApplyToAll(bool on)
{
    if (m_sound_page && m_sound_page->m_synth_panel)
        m_sound_page->m_synth_panel->m_apply_to_all_u8 = on ? 1 : 0;
}

void MyPanel::setKeyboardBlocked(bool blocked)
{
    if (m_keyboard_dialog)
        m_keyboard_dialog->setBlocked(blocked);
}

void MyPanel::disablePlayButtons()
{
    if (m_sound_page)
        m_sound_page->disablePlayButtons();
}

void MyPanel::enablePlayButtons()
{
    if (m_sound_page)
        m_sound_page->enablePlayButtons();
}

void MyPanel::updateSoundPage()
{
    if (m_sound_page)
        m_sound_page->updateAll();
}

void MyPanel::updateSamplesPage()
{
    if (m_samples_page)
        m_samples_page->updatePage();
}

void MyPanel::updateLoopPoints()
{
    if (m_sound_page)
        m_sound_page->updateLoopPoints();
}

void MyPanel::setLoopEventsEnabled(bool enabled)
{
    if (m_sound_page)
        m_sound_page->setLoopEventsEnabled(enabled);
}

void MyPanel::showPresetOnPages(uint8_t preset)
{
    if (m_preset_page)
        m_preset_page->setPreset(preset);
    if (m_keyboard_dialog)
        m_keyboard_dialog->setPreset(preset);
}

void MyPanel::showMessage(const std::string& caption, const std::string& text)
{
    guiHooks().showMessage(this, wxString::FromUTF8(caption.c_str()), wxString::FromUTF8(text.c_str()));
}

bool MyPanel::askYesNo(const std::string& caption, const std::string& text)
{
    return guiHooks().askYesNo(this, wxString::FromUTF8(caption.c_str()), fromPath(text));
}

std::string MyPanel::chooseOpenPath()
{
    return toPath(guiHooks().chooseOpenPath(this, "Load Data File", "Data files (*.vrk)|*.vrk"));
}

std::string MyPanel::chooseSavePath()
{
    return toPath(guiHooks().chooseSavePath(this, "Save Data File", "Data Files (*.vrk)|*.vrk"));
}

#include "app/MyPanel.h"

#include "app/AudioPlayer.h"
#include "app/ConfigDlg.h"
#include "app/DevicePrefetch.h"
#include "app/Log.h"
#include "app/MyFrame.h"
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
#include "samples/LoadSampleDlg.h"
#include "samples/Samples.h"
#include "sound/MySoundParam.h"
#include "sound/SoundPageEdits.h"
#include "sound/SoundSelectionPanelImpl.h"
#include "sound/SoundSynthPanelImpl.h"
#include "wavegen/WaveGen.h"
#include "wavegen/WaveSettings.h"
#include "widgets/Look.h"

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>

// clang-format off
wxBEGIN_EVENT_TABLE(MyPanel, wxScrolledWindow)
    EVT_NOTEBOOK_PAGE_CHANGING(ID_NOTEBOOK, MyPanel::onNotebookChanging)
    EVT_NOTEBOOK_PAGE_CHANGED(ID_NOTEBOOK, MyPanel::onNotebookChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    std::string toPath(const wxString& text) { return std::string(text.fn_str()); }
    wxString fromPath(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }
} // namespace

namespace {
wxPanel* pagePanel(wxNotebook* notebook)
{
    auto* panel
        = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    return panel;
}

// The tab of a page that scrolls when a larger font makes what it holds taller or wider than the
// notebook; makeScrolling sets it up when the page is built.
wxScrolledWindow* scrollingTab(wxNotebook* notebook)
{
    return new wxScrolledWindow(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
        wxTAB_TRAVERSAL | wxNO_BORDER | wxHSCROLL | wxVSCROLL, "panel");
}

// Lays a tab's controls out. A tab that the notebook has not sized yet (one built while the main
// window is made) still has the toolkit's default size of a few pixels: it is laid out at the
// notebook's size instead, or its controls would be squeezed below their content when the window
// is first drawn. (Sizing the tab itself as large as the notebook would make the notebook ask for
// more than its own size.) A tab the notebook has sized is laid out at its own size, which the
// notebook does not change again when it shows the tab.
constexpr int kUnsizedTab = 20; // pixels

void layOutTab(wxWindow* tab, wxNotebook* notebook)
{
    const wxSize size = tab->GetSize();
    if (size.GetWidth() > kUnsizedTab && size.GetHeight() > kUnsizedTab)
        tab->Layout();
    else
        tab->GetSizer()->SetDimension(wxPoint(0, 0), notebook->GetClientSize());
}

// The scroll rate, bars that stay shown, and the sizer of a scrolling tab.
void makeScrolling(wxWindow* tab)
{
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(tab)) {
        scrolled->SetScrollRate(10, 10);
        showScrollBars(scrolled);
    }
    tab->SetSizer(new wxBoxSizer(wxVERTICAL));
}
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
    m_midi_p = new MidiInterface(takeMidiPorts(), std::make_unique<CSerial>(), errorBox);
    m_midi_p->loadSettings();

    m_player_p = new AudioPlayer(takeAudioBackend());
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

    // The configuration dialog and the wave generator are built when first shown (configDialog,
    // waveGenerator); the dialog's lists then show the ports and devices of that moment.

    m_notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, size, wxNB_NOPAGETHEME, " Vestrik2012 ");
    m_tabs[kSamplesPage] = pagePanel(m_notebook);
    m_tabs[kSoundsPage] = pagePanel(m_notebook);
    m_tabs[kMapsPage] = scrollingTab(m_notebook);
    m_tabs[kPresetsPage] = scrollingTab(m_notebook);
    m_notebook->AddPage(m_tabs[kSamplesPage], " Samples ", false);
    m_notebook->AddPage(m_tabs[kSoundsPage], " Sounds ", false);
    m_notebook->AddPage(m_tabs[kMapsPage], " Maps ", false);
    m_notebook->AddPage(m_tabs[kPresetsPage], " Presets ", false);
    // The first tab is the one shown: its page is built now, the others when first shown.
    ensurePage(kSamplesPage);
    sizer->Add(m_notebook, 0, 0, 0);
    SetSizer(sizer);

    readFlagByte(m_keyboard_shown_u8);
    if (m_keyboard_shown_u8)
        showKeyboardDialog();
    keepWaveGenSettings();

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
    options.intelligent_loop_points_u8
        = m_sound_page ? m_sound_page->m_intelligent_loop_points_u8 : m_intelligent_loop_points_u8;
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
        if (m_wave_gen) {
            complete = m_wave_gen->saveSettings();
        } else {
            // Never shown: the block exactly as a wave generator that read it at start-up writes it.
            WaveGenModel model(m_memory_p, nullptr);
            loadKeptWaveGenSettings(model);
            complete = model.saveSettings();
        }
        options.save();
    }
    // A file without the wave generator's whole block would shift every field after it.
    if (!complete) {
        logMessage("Could not save config file");
        return;
    }
    saveConfigFile(m_frame_p->m_config_path, writer);
}

// ---- pages and dialogs built on first use ----

void MyPanel::ensurePage(int page)
{
    if (page < 0 || page >= kMainPageCount || m_page_built[page] || !m_tabs[page])
        return;
    m_page_built[page] = true;
    wxWindow* tab = m_tabs[page];
    tab->Freeze();
    switch (page) {
    case kSamplesPage:
        createSamplesPage(tab);
        break;
    case kSoundsPage:
        createSoundsPage(tab);
        break;
    case kMapsPage:
        createMapsPage(tab);
        break;
    case kPresetsPage:
        createPresetsPage(tab);
        break;
    }
    tab->Thaw();

    // What the hub told the page before it existed.
    if (page == kSoundsPage) {
        m_sound_page->m_intelligent_loop_points_u8 = m_intelligent_loop_points_u8;
        setApplyToAll(m_apply_to_all_u8 != 0);
    }
    if (page == kPresetsPage && m_shown_preset >= 0)
        m_preset_page->setPreset(uint8_t(m_shown_preset));
    if (!m_views_ready)
        return; // finishStartUp refreshes every view
    // Built later, the page shows the current state as updateAllViews leaves it.
    switch (page) {
    case kSamplesPage:
        m_samples_page->updatePage();
        break;
    case kSoundsPage:
        refreshSelectionBar();
        m_sound_page->updateAll();
        if (m_busy_u8.load() != 0)
            m_sound_page->disablePlayButtons();
        if (!m_loop_events_enabled)
            m_sound_page->setLoopEventsEnabled(false);
        break;
    case kMapsPage:
        refreshMapPage();
        break;
    case kPresetsPage:
        refreshPresetPage();
        break;
    }
}

void MyPanel::ensureAllWindows()
{
    for (int page = 0; page < kMainPageCount; ++page)
        ensurePage(page);
    configDialog();
    waveGenerator();
    keyboardDialog();
    m_samples_page->importDialog();
}

CfgDlg* MyPanel::configDialog()
{
    if (!m_config_dialog)
        m_config_dialog = new CfgDlg(this, m_midi_p, m_player_p, m_frame_p, m_memory_p);
    return m_config_dialog;
}

WaveGen* MyPanel::waveGenerator()
{
    if (!m_wave_gen) {
        m_wave_gen = new WaveGen(this, m_memory_p, this, m_player_p, wxSize(1024, 690), "frame");
        loadKeptWaveGenSettings(*m_wave_gen);
    }
    return m_wave_gen;
}

MIDIKeyboardDlg* MyPanel::keyboardDialog()
{
    if (!m_keyboard_dialog) {
        m_keyboard_dialog = new MIDIKeyboardDlg("MIDI Keyboard", this, m_midi_p, m_memory_p);
        if (m_shown_preset >= 0)
            m_keyboard_dialog->setPreset(uint8_t(m_shown_preset));
        if (m_keyboard_blocked_u8)
            m_keyboard_dialog->setBlocked(true);
    }
    return m_keyboard_dialog;
}

void MyPanel::keepWaveGenSettings()
{
    if (!g_configFile)
        return;
    // Read item by item as the wave generator reads it, so the fields after it stay in place.
    RecordingConfigReader recorder(*g_configFile);
    WaveSettingsBlock block {};
    readWaveSettings(recorder, block);
    m_wave_settings_read = true;
    m_wave_settings = recorder.recorded();
}

void MyPanel::loadKeptWaveGenSettings(WaveGenModel& model)
{
    // Without a file at start-up there was nothing to read: the engine keeps its defaults.
    if (!m_wave_settings_read)
        return;
    ConfigReader kept(encodeConfigBytes(m_wave_settings));
    ConfigStream* outer = g_configFile;
    g_configFile = &kept;
    model.loadSettings();
    g_configFile = outer;
}

void MyPanel::createSamplesPage(wxWindow* tab)
{
    m_samples_page = new Samples(tab, this, m_memory_p, m_player_p, m_wave_gen);
    tab->GetSizer()->Add(m_samples_page, 1, wxEXPAND, 0);
    layOutTab(tab, m_notebook);
}

void MyPanel::createSoundsPage(wxWindow* tab)
{
    m_sound_page = new MySoundParam(tab, this, m_memory_p, m_player_p, m_wave_gen);
    m_selection_bar = new SoundSelectionPanelImpl(tab, m_sound_page, m_memory_p);
    wxSizer* sizer = tab->GetSizer();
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
    layOutTab(tab, m_notebook);
}

void MyPanel::createMapsPage(wxWindow* tab)
{
    makeScrolling(tab);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(5, 5);
    m_map_page = new MyMapParam(tab, this, m_memory_p);
    // The page takes at least the whole notebook page, so that the keyboard takes the spare width.
    row->Add(m_map_page, 1, wxEXPAND, 0);
    tab->GetSizer()->Add(row, 1, wxEXPAND, 0);
    tab->FitInside();
    tab->Layout();
}

void MyPanel::createPresetsPage(wxWindow* tab)
{
    makeScrolling(tab);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(5, 5);
    m_preset_page = new MyPresetParam(tab, this, m_memory_p);
    row->Add(m_preset_page);
    tab->GetSizer()->Add(row);
    tab->FitInside();
    tab->Layout();
}

// ---- hub operations ----

void MyPanel::finishStartUp()
{
    m_views_ready = true;
    updateAllViews();
}

void MyPanel::updateAllViews()
{
    if (!m_views_ready)
        return;
    if (m_config_dialog)
        m_config_dialog->updateSpeedLabel();
    refreshSelectionBar();
    if (m_sound_page)
        m_sound_page->updateAll();
    refreshMapPage();
    refreshPresetPage();
    if (m_samples_page)
        m_samples_page->updatePage();
    refreshKeyboardDialog();
}

void MyPanel::refreshSelectionBar()
{
    if (!m_selection_bar)
        return;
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

void MyPanel::refreshMapPage()
{
    if (!m_map_page)
        return;
    m_map_page->m_map_panel->updateControls();
    m_map_page->m_map_panel->updateEnvelopeGraphs();
    m_map_page->m_keyboard->Refresh();
}

void MyPanel::refreshPresetPage()
{
    if (!m_preset_page)
        return;
    m_preset_page->m_preset_panel->updateSliders();
    m_preset_page->m_preset_panel->updateControls();
    m_preset_page->m_keyboard->Refresh(true);
}

void MyPanel::refreshKeyboardDialog()
{
    if (!m_keyboard_dialog)
        return;
    m_keyboard_dialog->Refresh(true);
    m_keyboard_dialog->m_keyboard->Refresh(true);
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
    ensurePage(kMapsPage);
    // Selecting the page runs onNotebookChanged first when it was not shown.
    m_notebook->SetSelection(kMapsPage);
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
    ensurePage(kSoundsPage);
    m_notebook->SetSelection(kSoundsPage);
    if (m_sound_page)
        m_sound_page->setSound(sound);
    if (m_selection_bar)
        m_selection_bar->selectSound(sound);
    m_controller->setSelectFirst();
}

void MyPanel::openWaveGenerator(uint8_t sound)
{
    if (sound >= kSoundCount)
        return;
    WaveGen* generator = waveGenerator();
    generator->setSound(sound);
    guiHooks().showModal(generator);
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

void MyPanel::showKeyboardDialog() { keyboardDialog()->Show(true); }

void MyPanel::onNotebookChanging(wxBookCtrlEvent& event)
{
    event.Skip();
    // Built before the tab shows, so the tab never shows empty.
    ensurePage(event.GetSelection());
}

void MyPanel::onNotebookChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    ensurePage(event.GetSelection());
    if (!m_controller)
        return; // pages are still being added
    updateAllViews();
    if (m_sound_page)
        m_sound_page->stopPlayback();
    m_controller->setSelectFirst();
    applyEditBlock();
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
    m_intelligent_loop_points_u8 = on ? 1 : 0;
    if (m_sound_page)
        m_sound_page->m_intelligent_loop_points_u8 = on ? 1 : 0;
    m_frame_p->checkMenu(ID_INTELLIGENT_LOOP_POINTS, on);
}

void MyPanel::setApplyToAll(bool on)
{
    m_apply_to_all_u8 = on ? 1 : 0;
    if (m_sound_page && m_sound_page->m_synth_panel)
        m_sound_page->m_synth_panel->m_apply_to_all_u8 = on ? 1 : 0;
}

void MyPanel::setKeyboardBlocked(bool blocked)
{
    m_keyboard_blocked_u8 = blocked ? 1 : 0;
    if (m_keyboard_dialog)
        m_keyboard_dialog->setBlocked(blocked);
}

void MyPanel::setEditsBlocked(bool blocked)
{
    m_edits_blocked = blocked;
    applyEditBlock();
    m_frame_p->blockImageMenus(blocked);
}

void MyPanel::applyEditBlock()
{
    if (!m_notebook)
        return;
    // The tabs stay usable; a disabled page takes no input in any control it holds, whatever the
    // page's own enabling rules set meanwhile, and so opens none of its dialogs.
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
        m_notebook->GetPage(i)->Enable(!m_edits_blocked);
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
    if (m_sound_page && m_views_ready)
        m_sound_page->updateAll();
}

void MyPanel::updateSamplesPage()
{
    if (m_samples_page && m_views_ready)
        m_samples_page->updatePage();
}

void MyPanel::updateLoopPoints()
{
    if (m_sound_page)
        m_sound_page->updateLoopPoints();
}

void MyPanel::setLoopEventsEnabled(bool enabled)
{
    m_loop_events_enabled = enabled;
    if (m_sound_page)
        m_sound_page->setLoopEventsEnabled(enabled);
}

void MyPanel::showPresetOnPages(uint8_t preset)
{
    m_shown_preset = preset;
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

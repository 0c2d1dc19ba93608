/*
 * Builds the main window and routes its menus, dropped files, size changes and close to MyPanel
 * and its ShellController. The constructor runs in a fixed order. It first sets up the window
 * rules, then logging: a KeptLog target, and a GuiLogSink whose queue wakes the GUI thread through
 * CallAfter. Next come the saved font size, the menus, the panel and the saved options, all read
 * from one configuration stream in the order MyPanel::saveConfig writes them. The log window and
 * About dialog are built on first use. Closing or destroying the frame shuts the panel down once,
 * and the destructor puts the previous log sink back.
 */
#include "app/MyFrame.h"

#include "app/AboutDlg.h"
#include "app/ConfigDlg.h"
#include "app/ConfigFile.h"
#include "app/Icon.h"
#include "app/Log.h"
#include "app/MyPanel.h"
#include "app/ShellController.h"
#include "app/ShellRules.h"
#include "widgets/Look.h"

#include <wx/icon.h>
#include <wx/log.h>
#include <wx/menu.h>

// Set before the frame is built; the constructor reads it once and loads the named file before the
// views are first refreshed.
std::string g_commandLineFile;

// clang-format off
wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_MENU(ID_LOAD, MyFrame::onLoad)
    EVT_MENU(ID_SAVE, MyFrame::onSave)
    EVT_MENU(ID_DISCARD, MyFrame::onDiscard)
    EVT_MENU(ID_ABOUT, MyFrame::onAbout)
    EVT_MENU(ID_TRANSFER_TO_PC, MyFrame::onTransferToPC)
    EVT_MENU(ID_TRANSFER_TO_VESTRIK, MyFrame::onTransferToVestrik)
    EVT_MENU(ID_GET_ALL_PARAMETER, MyFrame::onGetAllParameter)
    EVT_MENU(ID_SEND_ALL_PARAMETER, MyFrame::onSendAllParameter)
    EVT_MENU(ID_SEND_PANIC, MyFrame::onSendPanic)
    EVT_MENU(ID_ONLINE, MyFrame::onOnline)
    EVT_MENU(ID_EXTENDED_MEMORY, MyFrame::onExtendedMemory)
    EVT_MENU(ID_INTELLIGENT_LOOP_POINTS, MyFrame::onIntelligentLoopPoints)
    EVT_MENU(ID_APPLY_TO_ALL, MyFrame::onApplyToAll)
    EVT_MENU(ID_STEREO_MODE, MyFrame::onStereoMode)
    EVT_MENU(ID_CONFIG, MyFrame::onConfig)
    EVT_MENU(ID_MIDI_KEYBOARD, MyFrame::onMidiKeyboard)
    EVT_MENU(ID_SHOW_LOG, MyFrame::onShowLog)
    EVT_DROP_FILES(MyFrame::onDropFiles)
    EVT_SIZE(MyFrame::onSize)
    EVT_CLOSE(MyFrame::onClose)
wxEND_EVENT_TABLE()
    // clang-format on

    MyFrame::MyFrame(const wxString& title, const wxSize& size, const wxString& name)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE & ~wxMAXIMIZE_BOX, name)
    , m_panel(nullptr)
    , m_menu_bar(nullptr)
    , m_log_window(nullptr)
    , m_about_dialog(nullptr)
    , m_send_blocked_u8(0)
    , m_font_size_u8(kDefaultFontSize)
{
    // First, so that every window made from here on follows them: the panel's dialogs are made
    // below, before this window is shown, and the others when first used.
    m_window_rules = std::make_unique<ProgramWindowRules>(this);
    // The lines are kept until the log window is first shown (logWindow), which then takes them.
    m_kept_log = new KeptLog;
    wxLog::SetActiveTarget(m_kept_log);
    m_log_sink = std::make_unique<GuiLogSink>(&m_queue);
    // The previous sink is kept so that the destructor can put it back.
    m_previous_sink = setLogSink(m_log_sink.get());
    // A post from any thread wakes the queue; CallAfter defers the drain to the GUI thread's event
    // loop, so queued log lines and requests run there in posting order.
    m_queue.setWake([this] { CallAfter([this] { m_queue.drain(); }); });
    logMessage("Version 1.4");

    SetIcon(wxIcon(vestrik_icon_xpm));
    DragAcceptFiles(true);
    // With the maximise box removed from the style, the frame cannot grow beyond the size it was
    // created with.
    SetMaxSize(size);

    m_config_path = configFilePath();
    std::unique_ptr<ConfigReader> reader = openConfigForReading(m_config_path);
    // A file that cannot be opened is only logged; start-up goes on with a null reader in the
    // scope.
    if (!reader)
        logMessage("Could not read config file");
    ScopedConfigFile configScope(reader.get());
    // Fields are read in the order MyPanel::saveConfig writes them: the font size first, then the
    // panel's own fields during its construction, and the option flags last.
    readFontSize(m_font_size_u8);

    // Set before the menus and the panel are built, so that the controls created below inherit
    // this point size.
    SetFont(wxFont(m_font_size_u8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, ""));
    buildMenus();

    // The panel starts 80 px shorter than the frame; onSize later resizes it through frameLayout.
    m_panel = new MyPanel(this, wxDefaultPosition, wxSize(size.GetWidth(), size.GetHeight() - 80), this);
    // On by default, with the menu item checked too, before the saved option flags are applied
    // below.
    m_panel->setIntelligentLoopPoints(true);

    OptionFlags options;
    options.load();
    m_panel->m_controller->applyOptions(options);
    g_configFile = nullptr;

    CreateStatusBar(1);
    // The About dialog is built when first shown (aboutDialog).
    if (!g_commandLineFile.empty())
        m_panel->loadDataFileByPath(g_commandLineFile);
    // Runs after any command-line file is loaded: it marks the views ready and refreshes every
    // view once.
    m_panel->finishStartUp();
    // Shown first of all windows, before the window manager has said how large its frames are.
    layOutBeforeFirstShowing(this);
}

MyFrame::~MyFrame()
{
    // Normally done when the window closes; a frame destroyed without a close event still stops the worker.
    if (m_panel)
        m_panel->shutdown();
    // Restored here, before the m_log_sink member is destroyed, so that logMessage never reaches a
    // deleted sink.
    setLogSink(m_previous_sink);
}

void MyFrame::buildMenus()
{
    auto* file = new wxMenu;
    file->Append(ID_LOAD, "&Load");
    file->Append(ID_SAVE, "&Save");
    file->AppendSeparator();
    file->Append(ID_DISCARD, "&Discard");
    file->AppendSeparator();
    file->Append(ID_ABOUT, "&About");

    auto* transfer = new wxMenu;
    transfer->Append(ID_TRANSFER_TO_PC, "&Transfer to PC");
    transfer->AppendSeparator();
    transfer->Append(ID_TRANSFER_TO_VESTRIK, "&Transfer to Vestrik");
    transfer->AppendSeparator();
    transfer->Append(ID_GET_ALL_PARAMETER, "&Get all parameter");
    transfer->AppendSeparator();
    transfer->Append(ID_SEND_ALL_PARAMETER, "&Send all parameter");
    transfer->AppendSeparator();
    transfer->Append(ID_SEND_PANIC, "&Send Panic");
    transfer->AppendSeparator();
    // A check item: onOnline passes its new state, and setOnlineCheck sets it from the panel.
    transfer->AppendCheckItem(ID_ONLINE, "Online");

    auto* options = new wxMenu;
    options->AppendCheckItem(ID_EXTENDED_MEMORY, "Extended Memory (512MW)");
    options->AppendCheckItem(ID_INTELLIGENT_LOOP_POINTS, "Intelligent Loop Points");
    options->AppendCheckItem(ID_APPLY_TO_ALL, "Apply parameter changes to all");
    options->AppendCheckItem(ID_STEREO_MODE, "Stereo mode");
    options->AppendSeparator();
    options->Append(ID_CONFIG, "&Config");

    auto* view = new wxMenu;
    view->Append(ID_MIDI_KEYBOARD, "MIDI Keyboard");
    view->AppendSeparator();
    view->Append(ID_SHOW_LOG, "Show Log");

    m_menu_bar = new wxMenuBar;
    m_menu_bar->Append(file, "&File");
    m_menu_bar->Append(transfer, "&Transfer");
    m_menu_bar->Append(options, "&Options");
    m_menu_bar->Append(view, "&View");
    SetMenuBar(m_menu_bar);
}

void MyFrame::lockMenus()
{
    SetStatusText("Transfer in Progress", 0);
    // Each MenuState pairs a menu id with its enabled state; transferMenuStates decides which
    // items change.
    for (const MenuState& s : transferMenuStates(true, m_send_blocked_u8 != 0))
        m_menu_bar->Enable(s.id, s.enabled);
}

void MyFrame::unlockMenus()
{
    SetStatusText("", 0);
    // The same table with locked false restores the items, still taking the overflow flag into
    // account.
    for (const MenuState& s : transferMenuStates(false, m_send_blocked_u8 != 0))
        m_menu_bar->Enable(s.id, s.enabled);
}

void MyFrame::blockImageMenus(bool blocked)
{
    for (const MenuState& s : imageMenuStates(blocked))
        m_menu_bar->Enable(s.id, s.enabled);
}

bool MyFrame::isMenuChecked(int id) const { return m_menu_bar->IsChecked(id); }

void MyFrame::checkMenu(int id, bool checked) { m_menu_bar->Check(id, checked); }

void MyFrame::onLoad(wxCommandEvent&) { m_panel->loadDataFile(); }

void MyFrame::onSave(wxCommandEvent&) { m_panel->saveDataFile(); }

void MyFrame::onDiscard(wxCommandEvent&) { m_panel->discardAll(); }

wxLogWindow* MyFrame::logWindow()
{
    if (!m_log_window) {
        // The window becomes the log target; the lines go to this window only: passing them on
        // would raise message boxes.
        m_log_window = new wxLogWindow(this, "Log", false, false);
        // Placed by the window rules like any other top-level window; the constructor's two false
        // arguments leave it hidden and pass no lines on.
        layOutBeforeFirstShowing(m_log_window->GetFrame());
        // takeLines empties the KeptLog, so each kept line is replayed once, oldest first, with
        // its recorded level and time info.
        for (const KeptLog::Line& line : m_kept_log->takeLines())
            m_log_window->LogRecord(line.level, line.text, line.info);
    }
    return m_log_window;
}

void MyFrame::ensureAllWindows()
{
    // Each call builds its window only if it does not exist yet, so repeated calls build nothing
    // more.
    logWindow();
    aboutDialog();
    if (m_panel)
        m_panel->ensureAllWindows();
}

About* MyFrame::aboutDialog()
{
    if (!m_about_dialog)
        m_about_dialog = new About(this);
    return m_about_dialog;
}

// Shown through its own ShowModal, not through guiHooks().showModal.
void MyFrame::onAbout(wxCommandEvent&) { aboutDialog()->ShowModal(); }

// Each transfer item only passes its kind to ShellController::startTransfer.
void MyFrame::onTransferToPC(wxCommandEvent&) { m_panel->m_controller->startTransfer(ShellController::Transfer::ToPC); }

void MyFrame::onTransferToVestrik(wxCommandEvent&)
{
    m_panel->m_controller->startTransfer(ShellController::Transfer::ToVestrik);
}

void MyFrame::onGetAllParameter(wxCommandEvent&)
{
    m_panel->m_controller->startTransfer(ShellController::Transfer::ParametersToPC);
}

void MyFrame::onSendAllParameter(wxCommandEvent&)
{
    m_panel->m_controller->startTransfer(ShellController::Transfer::ParametersToVestrik);
}

void MyFrame::onSendPanic(wxCommandEvent&) { m_panel->m_controller->sendPanic(); }

void MyFrame::onOnline(wxCommandEvent& event) { m_panel->m_controller->setOnline(event.IsChecked()); }

void MyFrame::onExtendedMemory(wxCommandEvent& event) { m_panel->m_controller->setExtendedMemory(event.IsChecked()); }

void MyFrame::onIntelligentLoopPoints(wxCommandEvent& event) { m_panel->setIntelligentLoopPoints(event.IsChecked()); }

void MyFrame::onApplyToAll(wxCommandEvent& event) { m_panel->setApplyToAll(event.IsChecked()); }

void MyFrame::onStereoMode(wxCommandEvent& event) { m_panel->m_controller->setStereoMode(event.IsChecked()); }

void MyFrame::onConfig(wxCommandEvent&)
{
    m_panel->configDialog()->ShowModal();
    // Runs after the modal dialog has ended, whichever button closed it.
    m_panel->m_controller->setSelectFirst();
}

void MyFrame::onMidiKeyboard(wxCommandEvent&) { m_panel->showKeyboardDialog(); }

void MyFrame::onShowLog(wxCommandEvent&) { logWindow()->Show(); }

void MyFrame::onDropFiles(wxDropFilesEvent& event)
{
    if (event.GetNumberOfFiles() < 1)
        return;
    // Only the first dropped file is used; any others are ignored.
    m_panel->dropFile(event.GetFiles()[0]);
}

void MyFrame::onSize(wxSizeEvent&)
{
    // Not skipped: the panel's size comes only from its own rule.
    if (m_panel) {
        const wxSize size = GetSize();
        // onFrameSize takes the height first, then the width.
        m_panel->onFrameSize(size.GetHeight(), size.GetWidth());
    }
}

void MyFrame::onClose(wxCloseEvent&)
{
    // shutdown saves the configuration, stops the worker and hides the progress dialog; it runs
    // only once, so the destructor's later call does nothing.
    if (m_panel)
        m_panel->shutdown();
    // The close is never vetoed.
    Destroy();
}

#pragma once
// The main window: menus, the one-field status line, the hidden log window, the About dialog,
// dropped files and the frame's size changes. It reads the first and the last bytes of the
// configuration file around the construction of MyPanel, which builds everything else.
//
// Threads: GUI thread only; m_queue and the log sink take posts from any thread.

#include "app/GuiQueue.h"
#include "app/GuiSupport.h"

#include <wx/frame.h>

#include <cstdint>
#include <memory>
#include <string>

class About;
class MyPanel;
class wxLogWindow;
class wxMenuBar;

// The data file named on the command line ("" when none); kept by MyApp::OnInit.
extern std::string g_commandLineFile;

class MyFrame : public wxFrame {
public:
    MyFrame(const wxString& title, const wxSize& size, const wxString& name = "frame");
    ~MyFrame() override;

    void lockMenus();
    void unlockMenus();
    // The Options items that change the image, disabled while the image must not change.
    void blockImageMenus(bool blocked);
    bool isMenuChecked(int id) const;
    void checkMenu(int id, bool checked);
    // The About dialog and the log window, built at the first call (null in m_about_dialog and
    // m_log_window until then). The log window then shows every line logged before, with its time.
    About* aboutDialog();
    wxLogWindow* logWindow();
    // Every window that is otherwise built only when first shown (tests of the windows).
    void ensureAllWindows();

    MyPanel* m_panel;
    wxMenuBar* m_menu_bar;
    wxLogWindow* m_log_window;
    About* m_about_dialog;
    uint8_t m_send_blocked_u8; // 1 while a sample bank overflows
    uint8_t m_font_size_u8;    // points

    // Work for the GUI thread posted by the worker: its log lines and window requests, in order.
    GuiQueue m_queue;
    // Where the configuration file was read from and is written to.
    std::string m_config_path;
    // Placement, Escape and number fields of every window (GuiSupport.h), for this window's life.
    std::unique_ptr<ProgramWindowRules> m_window_rules;

private:
    void buildMenus();
    void onLoad(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onDiscard(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    void onTransferToPC(wxCommandEvent& event);
    void onTransferToVestrik(wxCommandEvent& event);
    void onGetAllParameter(wxCommandEvent& event);
    void onSendAllParameter(wxCommandEvent& event);
    void onSendPanic(wxCommandEvent& event);
    void onOnline(wxCommandEvent& event);
    void onExtendedMemory(wxCommandEvent& event);
    void onIntelligentLoopPoints(wxCommandEvent& event);
    void onApplyToAll(wxCommandEvent& event);
    void onStereoMode(wxCommandEvent& event);
    void onConfig(wxCommandEvent& event);
    void onMidiKeyboard(wxCommandEvent& event);
    void onShowLog(wxCommandEvent& event);
    void onDropFiles(wxDropFilesEvent& event);
    void onSize(wxSizeEvent& event);
    void onClose(wxCloseEvent& event);

    KeptLog* m_kept_log = nullptr; // the log target until the log window exists; owned by the toolkit
    std::unique_ptr<GuiLogSink> m_log_sink;
    LogSink* m_previous_sink = nullptr;

    wxDECLARE_EVENT_TABLE();
};

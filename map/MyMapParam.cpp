#include "map/MyMapParam.h"

#include "app/GuiSupport.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"
#include "instrument/AtomicFile.h"
#include "instrument/InstrumentMemory.h"
#include "map/MapCopyDlg.h"
#include "map/MapKeyboard.h"
#include "map/MapPanelImpl.h"
#include "map/MapRecords.h"

#include <wx/combo.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>

#include <sys/stat.h>

namespace {
// Ids of the page's own menu commands. No menu carries them; the editor's menus call the
// commands directly.
enum { ID_LOAD_MAP = 1000, ID_SAVE_MAP = 1001, ID_COPY_MAP = 1002 };

// Upper-case names show too: file choosers match patterns case-sensitively here.
// The gap between the editor and the keyboard, and the keyboard's row: as much as the notebook
// page leaves beside GTK's taller controls.
constexpr int kMapPageGap = 20;
constexpr int kMapKeyboardRowHeight = 100;

const char* const kMapWildcard = "Map files (*.vrm)|*.vrm;*.VRM";

std::string toPath(const wxString& text) { return std::string(text.fn_str()); }
wxString fromPath(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

bool pathExists(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0;
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MyMapParam, wxPanel)
    EVT_RIGHT_DOWN(MyMapParam::onRightDown)
    EVT_MENU(ID_LOAD_MAP, MyMapParam::onLoadMenu)
    EVT_MENU(ID_SAVE_MAP, MyMapParam::onSaveMenu)
    EVT_MENU(ID_COPY_MAP, MyMapParam::onCopyMenu)
wxEND_EVENT_TABLE();
// clang-format on

MyMapParam::MyMapParam(wxWindow* parent, MyPanel* mainPanel, InstrumentMemory* memory)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
    , m_main_panel(mainPanel)
    , m_memory(memory)
    , m_map_u8(0)
    , m_keyboard(nullptr)
    , m_map_panel(nullptr)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_map_panel = new MapPanelImpl(this, m_main_panel, m_memory, this);
    sizer->Add(m_map_panel, 0, 0, 0);
    sizer->Add(kMapPageGap, kMapPageGap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->SetMinSize(wxSize(-1, kMapKeyboardRowHeight));
    row->Add(5, 5);
    m_keyboard = new MapKeyboard(this, m_map_u8, m_memory, wxSize(970, 100));
    row->Add(m_keyboard, 1024, 0, 0);
    sizer->Add(row, 0, 0, 0);
    SetSizer(sizer);
    m_map_panel->updateControls();
    m_map_panel->updateEnvelopeGraphs();
    m_keyboard->Refresh();
    Bind(wxEVT_CREATE, &MyMapParam::onCreated, this);
}

MyMapParam::~MyMapParam()
{
    delete m_map_panel;
    m_map_panel = nullptr;
}

namespace {
void forgetBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        forgetBestSizes(child);
}

// Top down: each window places its children after its parent has given it its size.
void layOutEverywhere(wxWindow* window)
{
    window->Layout();
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            layOutEverywhere(child);
}
} // namespace

void MyMapParam::onCreated(wxWindowCreateEvent& event)
{
    event.Skip();
    if (event.GetWindow() != this || m_fitted)
        return;
    m_fitted = true;
    // Texts measured before the page was realized come out smaller than they are drawn at a
    // larger font; once it is (when the page is first shown), the page is laid out again from
    // their real sizes, and the scrolled notebook page learns how far it scrolls.
    CallAfter([this] { fitToControls(); });
}

void MyMapParam::fitToControls()
{
    forgetBestSizes(this);
    GetParent()->FitInside();
    GetParent()->Layout();
    layOutEverywhere(this);
}

void MyMapParam::onRightDown(wxMouseEvent&) { }
void MyMapParam::onLoadMenu(wxCommandEvent&) { loadMapFile(); }
void MyMapParam::onSaveMenu(wxCommandEvent&) { saveMapFile(); }
void MyMapParam::onCopyMenu(wxCommandEvent&) { copyMap(); }

void MyMapParam::loadMapFile()
{
    const wxString chosen = guiHooks().chooseOpenPath(this, "Load map file", kMapWildcard);
    if (chosen.empty())
        return;
    std::vector<uint8_t> bytes;
    // Read first, into a buffer of its own: a file that cannot be read leaves the map as it was.
    if (!readMapFile(toPath(chosen), bytes)) {
        guiHooks().showMessage(this, "Error", "Could not load map file");
        return;
    }
    {
        ImageLock lock(*m_memory);
        applyMapFileBytes(*m_memory, m_map_u8, bytes.data(), bytes.size());
    }
    m_main_panel->updateAllViews();
    m_main_panel->m_controller->sendEditOnline(ShellController::OnlineItem::Map, m_map_u8);
}

void MyMapParam::saveMapFile()
{
    const wxString chosen = guiHooks().chooseSavePath(this, "Save map file", kMapWildcard);
    if (chosen.empty())
        return;
    const MapSavePath target = mapSavePath(toPath(chosen));
    // The file chooser asked about overwriting only the name as typed.
    if (target.appended && pathExists(target.path)
        && !guiHooks().askYesNo(
            this, "Save map file", "The file " + fromPath(fileNameOnly(target.path)) + " exists. Replace it?"))
        return;
    std::vector<uint8_t> bytes;
    {
        ImageLock lock(*m_memory);
        bytes = mapFileBytes(*m_memory, m_map_u8);
    }
    if (!writeFileAtomically(target.path, bytes))
        guiHooks().showMessage(this, "Error", "Could not save map file");
}

void MyMapParam::copyMap()
{
    int destination = -1;
    bool mappings = false;
    {
        MapCopyDialog dialog(this, m_map_u8);
        guiHooks().showModal(&dialog);
        if (!dialog.m_copy_u8)
            return;
        destination = dialog.m_destination_combo->GetSelection();
        mappings = dialog.m_copy_mappings_u8 && dialog.m_mappings_allowed_u8;
    }
    // No entry selected: nothing to write and nothing to send, as after "Cancel".
    if (destination < 0 || destination >= kMapCount)
        return;
    {
        ImageLock lock(*m_memory);
        ::copyMap(*m_memory, m_map_u8, destination, mappings);
    }
    m_main_panel->updateAllViews();
    m_main_panel->m_controller->sendEditOnline(ShellController::OnlineItem::Map, uint8_t(destination));
}

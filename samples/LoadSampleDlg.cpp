#include "samples/LoadSampleDlg.h"

#include "app/AudioPlayer.h"
#include "app/GuiSupport.h"
#include "app/Log.h"
#include "app/NoteNames.h"
#include "app/ShellRules.h"
#include "instrument/InstrumentMemory.h"
#include "samples/SamplesRules.h"
#include "samples/SoundNameList.h"
#include "widgets/WaveDisp.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <chrono>
#include <future>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

// Gives the keyboard to the first of `to` that can take it now.
void giveKeyboardTo(std::initializer_list<wxWindow*> to)
{
    for (wxWindow* control : to)
        if (control && control->IsEnabled() && control->IsShownOnScreen()) {
            control->SetFocus();
            return;
        }
}

// Holds the keyboard for the dialog while a conversion has disabled the control that had it: the
// keys still reach the dialog (Escape asks to close it) and do nothing else, Tab and Shift+Tab
// included, which would leave the keyboard on no control when nothing else takes it; they go on to
// the "Sound:" box when that takes input. Shown and focusable only from the moment a conversion
// gives it the keyboard to that conversion's end, so that neither the dialog's opening nor
// assistive technology finds an invisible control otherwise. Tab never reaches it, nor a click.
class KeyboardHolder : public wxWindow {
public:
    KeyboardHolder(wxWindow* dialog, wxWindow* box)
        : wxWindow(dialog, wxID_ANY, wxPoint(0, 0), wxSize(1, 1), wxBORDER_NONE)
    {
        Bind(wxEVT_KEY_DOWN, [box](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_TAB)
                giveKeyboardTo({ box });
        });
        // Taken, not skipped: the toolkit gives the keyboard to a window clicked on when its
        // handlers let the click pass.
        Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {});
        release();
    }
    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Shows the holder and gives it the keyboard.
    void take()
    {
        setFocusable(true);
        Show();
        SetFocus();
    }
    // Hides it again, once the keyboard has been given back.
    void release()
    {
        Hide();
        setFocusable(false);
    }

private:
    void setFocusable(bool on)
    {
#ifdef __WXGTK__
        gtk_widget_set_can_focus(m_wxwindow, on);
        // What assistive technology reads while the keyboard is here.
        if (AtkObject* accessible = gtk_widget_get_accessible(m_wxwindow))
            atk_object_set_name(accessible, on ? "Converting" : "");
#else
        (void)on;
#endif
    }
};

// Whether the keyboard is on a control of the dialog that takes input now, the holder not counted.
// Asked of the toolkit: a control disabled while it had the keyboard loses it there, and the
// program's own record may still name it.
bool keyboardOnAControl(wxWindow* dialog, wxWindow* holder)
{
#ifdef __WXGTK__
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->GetHandle()));
    GtkWidget* held = static_cast<GtkWidget*>(holder->GetHandle());
    return focus && gtk_widget_is_sensitive(focus) && focus != held && !gtk_widget_is_ancestor(focus, held);
#else
    wxWindow* focus = wxWindow::FindFocus();
    return focus && focus != holder && focus->IsEnabled() && wxGetTopLevelParent(focus) == dialog;
#endif
}

// The box "Could not load <file name>: <reason>".
void showLoadBox(wxWindow* dialog, const std::string& path, const std::string& reason)
{
    guiHooks().showMessage(dialog, "Error",
        "Could not load " + wxString(fileNameOnly(path).c_str(), *wxConvFileName) + ": " + wxString::FromUTF8(reason));
}

// While a conversion runs, no window takes input but the dialog's "Sound:" box (and its list): a
// name chosen there meanwhile is converted once the running conversion ends. The controls are
// given back as they were. The keyboard stays where the user put it meanwhile; when the control
// that had it is disabled, the holder keeps it for the dialog. At the end it goes back to the
// control that had it, or else to the one that started the conversion (Load, whose file dialog had
// the keyboard), unless the user put it on a control meanwhile.
class OnlyTheBoxTakesInput {
public:
    OnlyTheBoxTakesInput(wxWindow* dialog, SoundNameBox* box, KeyboardHolder* holder, wxWindow* starter)
        : m_others(dialog, box->GetPopupWindow())
        , m_dialog(dialog)
        , m_holder(holder)
        , m_starter(starter)
    {
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && focus != holder && wxGetTopLevelParent(focus) == dialog)
            m_focus = focus;
        for (wxWindow* child : dialog->GetChildren())
            if (child != box && child != holder && child->IsEnabled() && !wxDynamicCast(child, wxStaticText)) {
                child->Disable();
                m_held.emplace_back(child);
            }
        if (dialog->IsShown() && !keyboardOnAControl(dialog, holder))
            holder->take();
    }
    ~OnlyTheBoxTakesInput()
    {
        const bool placed = keyboardOnAControl(m_dialog, m_holder);
        for (wxWindowRef& child : m_held)
            if (child)
                child->Enable();
        if (!placed && m_dialog->IsShown())
            giveKeyboardTo({ m_focus.get(), m_starter.get() });
        m_holder->release();
    }
    OnlyTheBoxTakesInput(const OnlyTheBoxTakesInput&) = delete;
    OnlyTheBoxTakesInput& operator=(const OnlyTheBoxTakesInput&) = delete;

private:
    wxWindowDisabler m_others;
    wxWindow* m_dialog;
    KeyboardHolder* m_holder;
    wxWindowRef m_starter;
    std::vector<wxWindowRef> m_held;
    wxWindowRef m_focus;
};

} // namespace

LoadSampleDlg::LoadSampleDlg(wxWindow* parent, MyPanel*, InstrumentMemory* memory, AudioPlayer* player)
    : LoadSampleDialog(parent, wxID_ANY, "Import Sample", wxDefaultPosition, wxSize(600, 540))
    , m_memory_p(memory)
    , m_player_p(player)
{
    m_wave_view->m_view_mode_u32 = WaveShadeNone;
    m_wave_view->m_data_au16 = m_importer.left();
    m_importer.setTargetRate(SampleImporter::kTargetRates[0]);
    m_keyboard_holder = new KeyboardHolder(this, m_sound_combo);
    // Escape and the close box are held while a conversion writes into the importer, and carried
    // out when it ends.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (m_converting && event.CanVeto()) {
            m_close_asked = true;
            event.Veto();
        } else {
            event.Skip();
        }
    });
}

LoadSampleDlg::~LoadSampleDlg() { m_wave_view->m_data_au16 = nullptr; }

bool LoadSampleDlg::stereoMode() const
{
    ImageLock lock(*m_memory_p);
    return stereoModeOn(*m_memory_p);
}

ImportChannel LoadSampleDlg::channelChoice() const
{
    switch (m_channel_box->GetSelection()) {
    case 0:
        return ImportChannel::Merge;
    case 1:
        return ImportChannel::Left;
    default:
        return ImportChannel::Right;
    }
}

void LoadSampleDlg::importSample(uint8_t k)
{
    if (k >= kSoundCount)
        return;
    m_slot_u8 = k;
    m_close_asked = false;
    SetTitle(wxString::Format("Import Sample %d", int(k) + 1));
    const bool stereo = stereoMode();
    m_channel_box->Show(!stereo);
    GetSizer()->SetSizeHints(this);
    SetSize(wxSize(std::max(GetSize().x, 600), std::max(GetSize().y, 540)));
    Layout();
    // The source was read for the other stereo setting: read it again for this one.
    if (stereo != m_importer.stereoSource()) {
        if (whileBusy(nullptr, m_importer.path(), [&] { m_importer.matchStereo(stereo); }))
            showConversion();
        convertChosenSound(false);
    }
    // Every import begins with a file to load: the keyboard starts there, where a user sees it.
    m_load_button->SetFocus();
    guiHooks().showModal(this);
}

bool LoadSampleDlg::whileBusy(wxWindow* starter, const std::string& path, const std::function<void()>& work)
{
    // Reached from the wait loop of convertAside, by an event that came meanwhile: the running
    // conversion's thread owns the importer.
    if (m_converting)
        return false;
    bool done = false;
    {
        struct Converting {
            bool& flag;
            explicit Converting(bool& f)
                : flag(f)
            {
                flag = true;
            }
            ~Converting() { flag = false; }
        } converting(m_converting);
        done = convertAside(starter, path, work);
    }
    // Escape or the close box came meanwhile: the importer is this thread's again.
    if (m_close_asked)
        Close();
    return done;
}

bool LoadSampleDlg::convertAside(wxWindow* starter, const std::string& path, const std::function<void()>& work)
{
    wxBusyCursor busy;
    m_wave_view->m_data_au16 = nullptr; // the buffers change under the paint
    m_wave_view->m_length_u32 = 0;
    std::string failure;
    try {
        SampleImporter before(m_importer);
        try {
            OnlyTheBoxTakesInput noInput(this, m_sound_combo, static_cast<KeyboardHolder*>(m_keyboard_holder), starter);
            std::future<void> done = std::async(std::launch::async, [&] {
                const int now = ++m_at_once;
                for (int most = m_most_at_once; now > most && !m_most_at_once.compare_exchange_weak(most, now);)
                    ;
                struct Leave {
                    std::atomic<int>& count;
                    ~Leave() { --count; }
                } leave { m_at_once };
                if (m_before_conversion)
                    m_before_conversion();
                work();
            });
            while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                wxTheApp->Yield(true);
            done.get();
        } catch (...) {
            m_importer = std::move(before);
            throw;
        }
    } catch (const std::bad_alloc&) {
        failure = "not enough memory";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    m_wave_view->m_data_au16 = m_importer.left();
    if (failure.empty())
        return true;
    logMessage("Could not load %s: %s", path.c_str(), failure.c_str());
    m_wave_view->m_length_u32 = m_importer.convertedLength();
    m_wave_view->Refresh();
    // Logged already; the box only for a user who is still there.
    if (!m_close_asked)
        showLoadBox(this, path, failure);
    return false;
}

void LoadSampleDlg::showConversion()
{
    const uint32_t length = m_importer.convertedLength();
    m_input_rate_text->ChangeValue(length ? wxString::Format("%d Hz", int(m_importer.inputRate())) : wxString());
    m_start_spin->SetRange(0, int(length));
    m_end_spin->SetRange(0, int(length));
    m_start_spin->SetValue(m_importer.startPoint());
    m_end_spin->SetValue(m_importer.endPoint());
    showSampleWords();
    m_wave_view->m_data_au16 = m_importer.left();
    m_wave_view->m_length_u32 = length;
    m_wave_view->m_start_u32 = uint32_t(m_importer.startPoint());
    m_wave_view->m_end_u32 = uint32_t(m_importer.endPoint());
    m_wave_view->Refresh();
}

void LoadSampleDlg::showSampleWords()
{
    m_sample_words_text->ChangeValue(wxString::Format("%d", m_importer.endPoint() - m_importer.startPoint()));
}

void LoadSampleDlg::onLoad(wxCommandEvent&)
{
    const wxString chosen = guiHooks().chooseOpenPath(
        this, "Load sound file", "Wav/SoundFont files (*.wav;*.sf2)|*.wav;*.WAV;*.sf2;*.SF2");
    if (chosen.empty())
        return;
    const std::string path(chosen.fn_str());
    const bool stereo = stereoMode();
    bool loaded = false;
    if (SampleImporter::isWavePath(path)) {
        const ImportChannel channel = channelChoice();
        if (!whileBusy(m_load_button, path, [&] { loaded = m_importer.loadWaveFile(path, channel, stereo); })) {
            convertChosenSound(false);
            return;
        }
        m_channel_box->Enable(!stereo);
        m_sound_combo->Disable();
        m_root_key_text->Disable();
        m_root_key_text->ChangeValue("");
    } else {
        // A SoundFont that lists samples loaded, whether or not its first one converts.
        if (!whileBusy(m_load_button, path, [&] {
                loaded = m_importer.loadSoundFontFile(path, stereo) || !m_importer.soundFontSamples().empty();
            })) {
            convertChosenSound(false);
            return;
        }
        const std::vector<SoundFontSample>& samples = m_importer.soundFontSamples();
        m_sound_combo->setNames(
            samples.size(), [&](size_t i) { return std::string(nameToScreen(samples[i].m_name_str).utf8_str()); });
        if (!samples.empty())
            m_sound_combo->SetSelection(0);
        m_root_key_text->ChangeValue(
            m_importer.rootKey() == SampleImporter::kNoRootKey ? std::string() : getNoteName(m_importer.rootKey()));
        m_channel_box->Disable();
        // Nothing to choose from a file that lists no sample.
        m_sound_combo->Enable(!samples.empty());
        m_root_key_text->Enable();
    }
    showConversion();
    m_wave_view->resetZoom();
    m_wave_view->Refresh();
    m_importer.setLastEnd(int32_t(m_importer.convertedLength()));
    // The road taken may have disabled the control the user moved the keyboard to meanwhile.
    if (IsShown() && !keyboardOnAControl(this, m_keyboard_holder))
        giveKeyboardTo({ m_load_button });
    // The dialog shows the load's empty result; the box says why.
    if (!loaded)
        showLoadError(path, m_importer.loadError().empty() ? "it holds no usable sample" : m_importer.loadError());
}

void LoadSampleDlg::showLoadError(const std::string& path, const std::string& reason)
{
    // The user closed the dialog while the load ran and has gone on to other things: a box about
    // a file they walked away from would only be in the way.
    if (m_close_asked) {
        logMessage("Could not load %s: %s", path.c_str(), reason.c_str());
        return;
    }
    showLoadBox(this, path, reason);
}

void LoadSampleDlg::onSound(wxCommandEvent&) { convertChosenSound(true); }

void LoadSampleDlg::convertChosenSound(bool always)
{
    // A choice made while a conversion runs is taken when that one ends.
    if (m_converting)
        return;
    for (;;) {
        // A close asked for during the last conversion drops the choice that waited for it: the
        // box shows what the importer holds.
        if (m_close_asked) {
            if (m_importer.isSoundFontSource())
                m_sound_combo->SetSelection(int(m_importer.soundFontIndex()));
            return;
        }
        const int n = m_sound_combo->GetSelection();
        if (n < 0 || size_t(n) >= m_importer.soundFontSamples().size() || !m_importer.isSoundFontSource())
            return;
        if (!always && size_t(n) == m_importer.soundFontIndex())
            return;
        always = false;
        const bool stereo = stereoMode();
        bool selected = false;
        if (!whileBusy(m_sound_combo, m_importer.path(),
                [&] { selected = m_importer.selectSoundFontSample(size_t(n), stereo); })) {
            m_sound_combo->SetSelection(int(m_importer.soundFontIndex()));
            return;
        }
        m_root_key_text->ChangeValue(
            m_importer.rootKey() == SampleImporter::kNoRootKey ? std::string() : getNoteName(m_importer.rootKey()));
        showConversion();
        // A list kept from before a failed load is read again from its file, which may be gone.
        if (!selected && !m_importer.loadError().empty()) {
            showLoadError(m_importer.path(), m_importer.loadError());
            return;
        }
    }
}

void LoadSampleDlg::onSampleRate(wxCommandEvent&)
{
    const int choice = m_sample_rate_box->GetSelection();
    const uint32_t rate = SampleImporter::kTargetRates[choice >= 0 && choice < 3 ? choice : 0];
    if (!whileBusy(m_sample_rate_box, m_importer.path(), [&] {
            m_importer.setTargetRate(rate);
            m_importer.convert();
        })) {
        const auto* kept = std::find(
            std::begin(SampleImporter::kTargetRates), std::end(SampleImporter::kTargetRates), m_importer.targetRate());
        m_sample_rate_box->SetSelection(int(kept - std::begin(SampleImporter::kTargetRates)) % 3);
    } else {
        showConversion();
    }
    convertChosenSound(false);
}

void LoadSampleDlg::onChannel(wxCommandEvent&)
{
    const bool stereo = stereoMode();
    const ImportChannel channel = channelChoice();
    if (!whileBusy(m_channel_box, m_importer.path(), [&] { m_importer.reloadChannel(channel, stereo); })) {
        m_channel_box->SetSelection(int(m_importer.channel()));
        return;
    }
    showConversion();
}

void LoadSampleDlg::onStartPoint(wxSpinEvent&)
{
    if (m_converting)
        return; // its end shows the points again
    const int32_t start = m_importer.snapStart(m_start_spin->GetValue());
    m_start_spin->SetValue(start);
    showSampleWords();
    m_wave_view->m_start_u32 = uint32_t(start);
    m_wave_view->Refresh();
}

void LoadSampleDlg::onEndPoint(wxSpinEvent&)
{
    if (m_converting)
        return; // its end shows the points again
    const int32_t end = m_importer.snapEnd(m_end_spin->GetValue());
    m_end_spin->SetValue(end);
    showSampleWords();
    m_wave_view->m_end_u32 = uint32_t(end);
    m_wave_view->Refresh();
}

void LoadSampleDlg::onPlay(wxCommandEvent&)
{
    // The importer is the conversion's while it runs; what it ends with is what the box shows.
    if (m_converting || m_importer.convertedLength() == 0 || !m_player_p)
        return;
    const int32_t start = m_importer.startPoint();
    const uint32_t count = uint32_t(std::max(m_importer.endPoint() - start, 0));
    if (m_importer.stereoSource())
        m_player_p->setStereoData(m_importer.left() + start, m_importer.right() + start, count);
    else
        m_player_p->setMonoData(m_importer.left() + start, count);
    m_player_p->play(false, m_importer.targetRate());
}

void LoadSampleDlg::onImport(wxCommandEvent&)
{
    if (m_converting)
        return;
    m_importer.store(*m_memory_p, m_slot_u8, stereoMode());
    close(wxID_OK);
}

void LoadSampleDlg::onCancel(wxCommandEvent&) { close(wxID_CANCEL); }

void LoadSampleDlg::close(int code)
{
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

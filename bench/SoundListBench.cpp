// The import dialog's "Sound:" list with many names: the dialog, shown on the screen, loads a
// SoundFont of 20,000 sample headers (about 1 MB) through its Load handler, the time taken up to
// the moment the dialog is idle again; then the next file (a SoundFont of two samples), which
// replaces the 20,000 names; then the popup of the 20,000 names is opened. Each row's reference
// is 2 s: a list that takes longer looks like a hung program. The same for a SoundFont of 1,000,000 sample headers (46 MB), with the
// memory the listed names add to the process the first time, measured and noted without a goal.
// Each figure is the median of the rounds. Needs a display (tests/support/with_xvfb.sh).
//
//   bench_sound_list [rounds=3]   (files in $TMPDIR or /tmp)
//
// Prints ROW lines for the bench table (scripts/bench.sh).

#include "BenchUtil.h"
#include "app/GuiSupport.h"
#include "instrument/InstrumentMemory.h"
#include "samples/LoadSampleDlg.h"
#include "samples/SoundFontBytes.h"
#include "samples/SoundNameList.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;

double msSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

long rssKiB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Handles what is pending until the application is idle.
void settle()
{
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
}

bool writeNames(const std::string& path, size_t count)
{
    const Bytes file = soundFontOfManyNames(count, [](size_t i) {
        char name[32];
        std::snprintf(name, sizeof name, "Piano %07zu layer A", i);
        return std::string(name);
    });
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out.flush());
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

struct Figures {
    std::vector<double> listed, next, opened, addedMiB;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vestrik-sound-list-";
    const std::string many = folder + "20000.sf2", million = folder + "1000000.sf2", small = folder + "2.sf2";
    int failures = 0;
    if (!writeNames(many, 20000) || !writeNames(million, 1000000) || !writeNames(small, 2)) {
        std::perror("writing the SoundFonts");
        return 1;
    }
    std::printf("Machine: %s\n", loadAverage().c_str());

    std::string chosen;
    std::vector<std::string> boxes;
    guiHooks().chooseOpenPath = [&](wxWindow*, const wxString&, const wxString&) { return wxString(chosen); };
    guiHooks().showMessage
        = [&](wxWindow*, const wxString&, const wxString& text) { boxes.push_back(std::string(text.utf8_str())); };
    auto memory = std::make_unique<InstrumentMemory>(nullptr, nullptr); // too large for the stack
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Sound list bench", wxDefaultPosition, wxSize(1015, 705));
    frame->Show();
    auto* dialog = new LoadSampleDlg(frame, nullptr, memory.get(), nullptr);
    dialog->Show();
    settle();
    auto load = [&](const std::string& path) {
        chosen = path;
        wxCommandEvent click(wxEVT_BUTTON, dialog->m_load_button->GetId());
        const BenchClock::time_point start = BenchClock::now();
        dialog->onLoad(click);
        settle();
        return msSince(start);
    };

    for (const auto& [path, count] : { std::pair<std::string, size_t>(many, 20000), { million, 1000000 } }) {
        Figures f;
        for (int r = 0; r < rounds; ++r) {
            load(small);
            const long before = rssKiB();
            f.listed.push_back(load(path));
            // The first round's: later ones reuse what the allocator kept from the last.
            if (r == 0)
                f.addedMiB.push_back(double(rssKiB() - before) / 1024.0);
            if (dialog->m_sound_combo->GetCount() != count || !boxes.empty()) {
                std::fprintf(stderr, "%zu names: %u listed, %zu boxes\n", count, dialog->m_sound_combo->GetCount(),
                    boxes.size());
                ++failures;
            }
            const BenchClock::time_point start = BenchClock::now();
            dialog->m_sound_combo->Popup();
            settle();
            f.opened.push_back(msSince(start));
            dialog->m_sound_combo->Dismiss();
            settle();
            f.next.push_back(load(small));
        }
        const std::string names = count == 20000 ? "20,000" : "1,000,000";
        const bool goal = count == 20000;
        auto row = [&](const std::string& what, const std::vector<double>& ms) {
            if (ms.empty())
                return;
            const double m = median(ms);
            if (goal)
                std::printf("ROW|Import dialog: %s|%.0f ms|2000 ms|%.3f\n", what.c_str(), m, m / 2000.0);
            else
                std::printf("ROW|Import dialog: %s|%.0f ms|-|-\n", what.c_str(), m);
        };
        row("a SoundFont of " + names + " names listed", f.listed);
        row("the next file loaded after " + names + " names", f.next);
        row("the list of " + names + " names opened", f.opened);
        if (!goal)
            std::printf(
                "ROW|Import dialog: memory of %s names listed|+%.0f MiB|-|-\n", names.c_str(), median(f.addedMiB));
    }

    dialog->Destroy();
    frame->Destroy();
    settle();
    for (const std::string& path : { many, million, small })
        std::remove(path.c_str());
    wxTheApp->OnExit();
    wxEntryCleanup();
    return failures ? 1 : 0;
}

// Start-up to the first paint of the main window: builds MyFrame (configuration read, link,
// player, memory image, dialogs, notebook, worker), shows it and waits for its first paint event.
// Runs several times in one process and prints the first (cold) run, which is what a user sees,
// and the median of the warm runs after it. Needs a display (run it under
// tests/support/with_xvfb.sh).

#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    char folder[] = "/tmp/vestrik_bench_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string config = std::string(folder) + "/Vestrik2012.cfg";
    setenv("VESTRIK_CONFIG_PATH", config.c_str(), 1);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        bool painted = false;
        const auto start = std::chrono::steady_clock::now();
        auto* frame = new MyFrame(kProgramTitle, wxSize(1015, 705), "frame");
        frame->m_panel->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
            painted = true;
            event.Skip();
        });
        frame->Centre(wxBOTH);
        frame->Show(true);
        const auto limit = start + std::chrono::seconds(10);
        while (!painted && std::chrono::steady_clock::now() < limit) {
            wxTheApp->Yield(true);
            wxMilliSleep(1);
        }
        const auto end = std::chrono::steady_clock::now();
        if (!painted)
            std::fprintf(stderr, "run %d: no paint within 10 s\n", i);
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        frame->Close(true);
        for (int k = 0; k < 20; ++k)
            wxTheApp->Yield(true);
    }
    const double cold = ms.front();
    std::vector<double> warm(ms.begin() + 1, ms.end());
    std::printf("start-up to first paint: first (cold) run %.1f ms\n", cold);
    if (!warm.empty()) {
        std::sort(warm.begin(), warm.end());
        std::printf("start-up to first paint, warm: median %.1f ms, min %.1f ms, max %.1f ms over %zu runs\n",
            warm[warm.size() / 2], warm.front(), warm.back(), warm.size());
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::remove(config.c_str());
    rmdir(folder);
    return 0;
}

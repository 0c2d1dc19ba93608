// Program entry: the toolkit's standard one, which creates MyApp and runs its event loop.
#include "app/DevicePrefetch.h"
#include "app/GuiSupport.h"
#include "app/MyFrame.h"
#include "app/MyPanel.h"
#include "app/ShellRules.h"

#include <fontconfig/fontconfig.h>
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {
// For the start-up benchmark only: with VESTRIK_FIRST_PAINT_FD=n in the environment, the end of
// the main window's first paint writes the monotonic clock (nanoseconds, one line) to descriptor
// n, and the window then closes as its close box would close it.
void reportFirstPaint(MyFrame* frame)
{
    const char* fdText = std::getenv("VESTRIK_FIRST_PAINT_FD");
    if (!fdText || !*fdText)
        return;
    const int fd = std::atoi(fdText);
    auto reported = std::make_shared<bool>(false);
    frame->m_panel->Bind(wxEVT_PAINT, [frame, fd, reported](wxPaintEvent& event) {
        event.Skip();
        if (*reported)
            return;
        *reported = true;
        // Posted: it runs once the whole window has been drawn.
        frame->CallAfter([frame, fd] {
            timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            char line[32];
            const int n
                = std::snprintf(line, sizeof line, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            if (write(fd, line, size_t(n)) != n)
                std::perror("first paint report");
            close(fd);
            frame->Close(true);
        });
    });
}
} // namespace

class MyApp : public wxApp {
public:
    bool OnInit() override
    {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.push_back(std::string(argv[i].fn_str()));
        g_commandLineFile = commandLineFile(arguments);
        // The link's and the player's libraries start up while the window is being built, and so
        // does the font system, which loads its configuration at the first text a window measures.
        startDevicePrefetch();
        m_fonts = std::async(std::launch::async, [] { FcInit(); });
        auto* frame = new MyFrame(kProgramTitle, wxSize(1015, 705), "frame");
        reportFirstPaint(frame);
        frame->Centre(wxBOTH);
        frame->Show(true);
        SetTopWindow(frame);
        return true;
    }

    // An exception that no operation caught ends in a box, not in the end of the program and of
    // the unsaved image.
    bool OnExceptionInMainLoop() override { return reportUncaughtException(); }

private:
    std::future<void> m_fonts;
};

wxIMPLEMENT_APP(MyApp);

// The reference of the start-up benchmark: a bare frame of the main window's size (1015 x 705)
// holding one empty panel, centred and shown as the program shows its main window. Reports the
// end of its first paint as the program does (VESTRIK_FIRST_PAINT_FD) and then closes.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <unistd.h>

namespace {
class BareApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare frame", wxDefaultPosition, wxSize(1015, 705));
        auto* panel = new wxPanel(frame);
        const char* fdText = std::getenv("VESTRIK_FIRST_PAINT_FD");
        if (fdText && *fdText) {
            const int fd = std::atoi(fdText);
            panel->Bind(wxEVT_PAINT, [this, frame, fd](wxPaintEvent& event) {
                event.Skip();
                if (m_reported)
                    return;
                m_reported = true;
                frame->CallAfter([frame, fd] {
                    timespec now {};
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    char line[32];
                    const int n = std::snprintf(
                        line, sizeof line, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
                    if (write(fd, line, size_t(n)) != n)
                        std::perror("first paint report");
                    close(fd);
                    frame->Close(true);
                });
            });
        }
        frame->Centre(wxBOTH);
        frame->Show(true);
        SetTopWindow(frame);
        return true;
    }

private:
    bool m_reported = false;
};
} // namespace

wxIMPLEMENT_APP(BareApp);

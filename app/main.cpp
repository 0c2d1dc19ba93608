// Program entry: the toolkit's standard one, which creates MyApp and runs its event loop.
#include "app/MyFrame.h"
#include "app/ShellRules.h"

#include <wx/app.h>

#include <string>
#include <vector>

class MyApp : public wxApp {
public:
    bool OnInit() override
    {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.push_back(std::string(argv[i].fn_str()));
        g_commandLineFile = commandLineFile(arguments);
        auto* frame = new MyFrame(kProgramTitle, wxSize(1015, 705), "frame");
        frame->Centre(wxBOTH);
        frame->Show(true);
        SetTopWindow(frame);
        return true;
    }
};

wxIMPLEMENT_APP(MyApp);

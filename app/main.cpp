// Program entry: the toolkit's standard one, which creates MyApp and runs its event loop.
#include <wx/wx.h>

class MyApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Vestrik 2012", wxDefaultPosition, wxSize(1015, 705));
        frame->Centre();
        frame->Show();
        SetTopWindow(frame);
        return true;
    }
};

wxIMPLEMENT_APP(MyApp);

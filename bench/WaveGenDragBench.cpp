// The wave generator under a slider drag with heavy settings: how long after the last input of a
// drag the wave of the final value is on the screen. The dialog is shown with four oscillators,
// their LFOs and envelopes, hard sync and FM algorithm 12 at the longest wave (262144 words);
// the real mouse (XTest, from a thread of its own, so input arrives while the GUI thread is busy
// as a user's would) drags the "FM Feedback" thumb across its trough at 125 moves a second for one
// second and lets go. The lag runs from the release to the end of the first paint after which no
// render is pending and the engine holds the slider's final value. Also the time of one render
// at these settings, for scale. Needs a display (run it under tests/support/with_xvfb.sh).
//
//   bench_wavegen_drag [drags=5]
//
// Prints the median and the largest lag, and ROW lines for the bench table (scripts/bench.sh).

#include "BenchUtil.h"
#include "wavegen/SynthEngine.h"
#include "wavegen/WaveGen.h"
#include "wavegen/WaveGenPages.h"
#include "widgets/WaveDisp.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Every DCO sounding with its sub-oscillator and hard sync, every LFO and envelope at work, FM
// algorithm 12: among the slowest renders the controls and the settings block can ask for.
void heavySettings()
{
    using namespace synth;
    const uint32_t waves[4] = { WaveSine, WaveSaw, WaveSine, WaveTriangle };
    const uint32_t sources[4] = { 0, 1, 2, 3 };
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = waves[k];
        g_dcoParams[k].level = 127;
        g_dcoParams[k].subLevel = 64;
        g_dcoParams[k].syncSource = sources[k];
        g_dcoParams[k].pwEnvMode = 2;
        g_dcoParams[k].pitchEnvMode = 1;
        g_dcoTuning[k].transpose = static_cast<int8_t>(7 * k);
        g_dcoTuning[k].tune = static_cast<int8_t>(10 * k - 15);
        g_volLfoParams[k].wave = WaveSine;
        g_volLfoParams[k].level = 64;
        oscSetFrequency(g_volLfoParams[k], g_volLfoState[k], 3000 + 1000 * k, g_synthRate_u16);
        g_pwLfoParams[k].wave = WaveTriangle;
        g_pwLfoParams[k].level = 90;
        oscSetFrequency(g_pwLfoParams[k], g_pwLfoState[k], 5000 + 500 * k, g_synthRate_u16);
        g_pitchLfoParams[k].wave = WaveSine;
        g_pitchLfoParams[k].level = 40;
        oscSetFrequency(g_pitchLfoParams[k], g_pitchLfoState[k], 6000, g_synthRate_u16);
        g_ampEnvParams[k].attack = 20;
        g_ampEnvParams[k].decay = 60;
        g_ampEnvParams[k].sustain = 20000;
        g_pwEnvParams[k].attack = 10;
        g_pwEnvParams[k].decay = 30;
        g_pwEnvParams[k].sustain = 9000;
        g_pwEnvParams[k].amount = 100;
        g_pitchEnvParams[k].attack = 8;
        g_pitchEnvParams[k].decay = 20;
        g_pitchEnvParams[k].sustain = 4000;
        g_pitchEnvParams[k].amount = 30;
    }
    g_synthModel_u32 = ModelFm;
    g_fmAlgorithm_u8 = 12;
    g_fmFeedback_u8 = 0;
}

// The trough of a slider on the screen: its GtkScale's range rectangle.
wxRect troughOnScreen(wxSlider* slider)
{
    GtkWidget* scale = GTK_WIDGET(slider->GetHandle());
    if (!GTK_IS_SCALE(scale)) { // with a value label the scale sits in a box beside it
        GList* children = gtk_container_get_children(GTK_CONTAINER(scale));
        for (GList* c = children; c; c = c->next)
            if (GTK_IS_SCALE(c->data))
                scale = GTK_WIDGET(c->data);
        g_list_free(children);
    }
    GdkRectangle range;
    gtk_range_get_range_rect(GTK_RANGE(scale), &range);
    GtkWidget* top = gtk_widget_get_toplevel(scale);
    int x = 0, y = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(scale, top, range.x, range.y, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    return wxRect(originX + x, originY + y, range.width, range.height);
}

// Runs the event loop until `done` holds or `limitMs` have passed; false on the time limit.
bool runUntil(const std::function<bool()>& done, int limitMs)
{
    wxGUIEventLoop loop;
    wxTimer timer;
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done() || Clock::now() > end)
            loop.Exit();
    });
    timer.Start(2);
    loop.Run();
    return done();
}

// One drag of the thumb from `from` to `to` (0 the left end, 1 the right end) by the real mouse,
// in 125 moves over one second, then the release. Runs on a thread of its own with its own
// connection to the display. Returns the time the release was sent.
Clock::time_point dragByMouse(const wxRect& trough, double from, double to)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Clock::now();
    const int y = trough.y + trough.height / 2;
    auto xAt = [&](double f) { return trough.x + int(f * (trough.width - 1)); };
    XTestFakeMotionEvent(display, -1, xAt(from), y, 0);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, True, 0);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    constexpr int kMoves = 125;
    const auto start = Clock::now();
    for (int k = 1; k <= kMoves; ++k) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(8 * k));
        XTestFakeMotionEvent(display, -1, xAt(from + (to - from) * k / kMoves), y, 0);
        XFlush(display);
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(8 * (kMoves + 1)));
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    const auto released = Clock::now();
    XCloseDisplay(display);
    return released;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const int drags = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("DISPLAY") || !XInitThreads() || !wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "bench_wavegen_drag needs a display (tests/support/with_xvfb.sh)\n");
        return 1;
    }
    {
        Display* probe = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        const bool xtest = probe && XTestQueryExtension(probe, &event, &error, &major, &minor);
        if (probe)
            XCloseDisplay(probe);
        if (!xtest) {
            std::fprintf(stderr, "bench_wavegen_drag needs the display's XTest extension\n");
            return 1;
        }
    }

    auto* gen = new WaveGen(nullptr, nullptr, nullptr, nullptr, wxSize(1024, 690), "frame");
    heavySettings();
    gen->editSampleLength(static_cast<int>(kWaveBufferWords));
    gen->updatePages();
    gen->m_notebook->SetSelection(0);
    wxSlider* slider = gen->m_model_page->m_fm_feedback_slider;

    // One render at these settings, for scale (median of five).
    std::vector<double> renders;
    for (int i = 0; i < 5; ++i) {
        const auto t = Clock::now();
        gen->regenerate();
        renders.push_back(msBetween(t, Clock::now()));
    }

    gen->Centre();
    gen->Show();
    const bool placed = runUntil(
        [&] { return gen->IsShownOnScreen() && slider->IsShownOnScreen() && slider->GetSize().GetWidth() > 100; },
        10000);
    runUntil([] { return false; }, 500); // the window manager's placement and the first paints
    if (!placed) {
        std::fprintf(stderr, "the dialog was not shown within 10 s\n");
        return 1;
    }

    // The state each paint of the wave view finds, and the end of the first paint after the
    // release that shows the final wave.
    // The release is seen by an event filter: the page's own handler takes the event.
    class ReleaseFilter : public wxEventFilter {
    public:
        explicit ReleaseFilter(wxSlider* slider)
            : m_slider(slider)
        {
        }
        int FilterEvent(wxEvent& event) override
        {
            if (event.GetEventObject() == m_slider) {
                if (event.GetEventType() == wxEVT_SCROLL_THUMBRELEASE)
                    released = true;
                else if (event.GetEventType() == wxEVT_SCROLL_THUMBTRACK)
                    ++scrollEvents;
            }
            return Event_Skip;
        }
        wxSlider* m_slider;
        bool released = false; // the toolkit delivered the thumb's release
        int scrollEvents = 0;
    };
    ReleaseFilter filter(slider);
    wxEvtHandler::AddFilter(&filter);
    bool measuring = false;
    Clock::time_point shown;
    bool done = false;
    gen->m_wave_disp->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        if (measuring && filter.released && !done && !gen->renderPending()
            && synth::g_fmFeedback_u8 == static_cast<uint8_t>(slider->GetValue())) {
            done = true;
            // The view's own paint runs after this handler: the time is taken once it has drawn.
            gen->CallAfter([&] { shown = Clock::now(); });
        }
        event.Skip();
    });

    std::vector<double> lags;
    int failed = 0;
    for (int d = 0; d < drags; ++d) {
        const wxRect trough = troughOnScreen(slider);
        const bool rightwards = d % 2 == 0;
        filter.released = false;
        filter.scrollEvents = 0;
        done = false;
        shown = Clock::time_point();
        measuring = true;
        std::atomic<bool> sent { false };
        Clock::time_point releaseSent;
        std::thread mouse([&] {
            releaseSent = dragByMouse(trough, rightwards ? 0.0 : 1.0, rightwards ? 1.0 : 0.0);
            sent = true;
        });
        const bool ok = runUntil([&] { return sent && done && shown != Clock::time_point(); }, 60000);
        mouse.join();
        measuring = false;
        if (!ok) {
            ++failed;
            std::fprintf(stderr, "drag %d: the final wave was not shown within 60 s\n", d + 1);
            continue;
        }
        lags.push_back(msBetween(releaseSent, shown));
        std::printf("drag %d: %d thumb moves delivered, final value %d, lag %.1f ms\n", d + 1, filter.scrollEvents,
            slider->GetValue(), lags.back());
        runUntil([] { return false; }, 300);
    }

    const double render = median(renders);
    std::printf("one render, 262144 words, heavy settings (FM algorithm 12): median %.1f ms\n", render);
    if (!lags.empty()) {
        const double lag = median(lags);
        const double worst = *std::max_element(lags.begin(), lags.end());
        std::printf("drag lag, last input to final wave shown: median %.1f ms, largest %.1f ms over %zu drags\n", lag,
            worst, lags.size());
        std::printf("ROW|wave generator drag lag, heavy settings (median of %zu)|%.1f ms|-|-\n", lags.size(), lag);
        std::printf("ROW|wave generator drag lag, heavy settings (largest)|%.1f ms|-|-\n", worst);
    }
    std::printf("ROW|wave generator render, 262144 words, heavy settings|%.1f ms|-|-\n", render);

    wxEvtHandler::RemoveFilter(&filter);
    gen->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return failed == 0 ? 0 : 1;
}

// One paint of the waveform view over a full slot (0x80800 words): the picture the core computes
// (trace, markers, shading) and, with a display, that picture drawn into a 570 x 185 bitmap.

#include "widgets/WaveView.h"

#include "instrument/Records.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#ifdef VESTRIK_BENCH_PAINT
#include "widgets/WaveDisp.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>
#endif

namespace {

// Built once on first call: kSlotWords words from a fixed-seed linear congruential step, so every
// run draws the same data; seed >> 20 keeps the top 12 bits of the state, giving values 0 to 4095.
const std::vector<uint16_t>& fullSlot()
{
    static const std::vector<uint16_t> words = [] {
        std::vector<uint16_t> w(kSlotWords);
        uint32_t seed = 12345;
        for (uint16_t& v : w) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<uint16_t>(seed >> 20);
        }
        return w;
    }();
    return words;
}

// The 570-pixel width is the unzoomed view at 185 high; any other width gets 170. The markers sit
// 1000 words in from each end, and the sustain loop shades words 200000 to 400000.
void setUp(WaveView& v, uint32_t width)
{
    v.m_initial_width_u32 = 570;
    v.m_initial_height_u32 = 185;
    v.m_width_u32 = width;
    v.m_height_u32 = width == 570 ? 185 : 170;
    v.m_data_au16 = fullSlot().data();
    v.m_length_u32 = kSlotWords;
    v.m_view_mode_u32 = WaveShadeSustainLoop;
    v.m_start_u32 = 1000;
    v.m_end_u32 = kSlotWords - 1000;
    v.m_sustain_start_u32 = 200000;
    v.m_sustain_end_u32 = 400000;
}

void BM_WavePicture570(benchmark::State& state)
{
    WaveView v;
    setUp(v, 570);
    // All 0x80800 (526336) words fold into 570 columns, about 923 words per column.
    for (auto _ : state)
        benchmark::DoNotOptimize(wavePicture(v, 0, 569));
}
BENCHMARK(BM_WavePicture570)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Zoomed in 32 times, scrolled to the far right: the trace position still runs from pixel 0.
void BM_WavePicture570Zoom32(benchmark::State& state)
{
    WaveView v;
    setUp(v, 570 * 32);
    // The view is 18240 pixels wide, and pixels 17670 to 18239 are its last 570.
    for (auto _ : state)
        benchmark::DoNotOptimize(wavePicture(v, 570 * 31, 570 * 32 - 1));
}
BENCHMARK(BM_WavePicture570Zoom32)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

#ifdef VESTRIK_BENCH_PAINT
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void BM_WaveDispPaint570(benchmark::State& state)
{
    // The frame is never shown; it owns the panel and the view, and Destroy after the loop frees
    // all three.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* view = new WaveDisp(new wxPanel(frame), wxSize(570, 185));
    setUp(*view, 570);
    wxBitmap bitmap(570, 185);
    for (auto _ : state) {
        // Each iteration selects the bitmap into a fresh memory DC, which releases it when the
        // iteration ends.
        wxMemoryDC dc(bitmap);
        view->render(dc);
    }
    frame->Destroy();
}
#endif

} // namespace

#ifdef VESTRIK_BENCH_PAINT
wxIMPLEMENT_APP_NO_MAIN(BenchApp);
#endif

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
#ifdef VESTRIK_BENCH_PAINT
    // Without DISPLAY, wxEntryStart is never called, and only the two picture benchmarks run.
    const bool display = std::getenv("DISPLAY") && wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    if (display)
        benchmark::RegisterBenchmark("BM_WaveDispPaint570", BM_WaveDispPaint570)
            ->Repetitions(10)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
#endif
    benchmark::RunSpecifiedBenchmarks();
#ifdef VESTRIK_BENCH_PAINT
    // wxEntryCleanup runs only when wxEntryStart succeeded.
    if (display)
        wxEntryCleanup();
#endif
    benchmark::Shutdown();
    return 0;
}

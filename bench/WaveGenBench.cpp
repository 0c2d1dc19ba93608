// The wave generator's render of a whole buffer (262144 words, the longest wave) per model and
// per FM algorithm, median of nine runs. A control change renders this on the GUI thread before
// the wave is redrawn; the aim is 20 ms or less. Two settings each:
//   Plain  the four DCOs sounding ("Saw", "Triangle", "PWM", "Sine"), no modulation;
//   Heavy  the engine's most expensive settings: four "Sine" DCOs at full level, each with a
//          sub-oscillator and a "Sine" volume modulation.
// Prints ROW lines for the bench table (scripts/bench.sh): the slowest median of each setting.

#include "wavegen/SynthEngine.h"
#include "wavegen/WaveRender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void setUpEngine(uint32_t model, uint8_t algorithm, bool heavy)
{
    using namespace synth;
    synthZeroAllForTests();
    g_synthRate_u16 = 41667;
    synthResetEnvelopes();
    synthResetOscillators();
    synthInit();
    g_synthModel_u32 = model;
    g_fmAlgorithm_u8 = algorithm;
    for (int k = 0; k < kDcoCount; ++k) {
        g_dcoParams[k].wave = heavy ? WaveSine : static_cast<uint32_t>(k);
        g_dcoParams[k].level = heavy ? 127 : 100;
        g_dcoTuning[k].transpose = static_cast<int8_t>(7 * k);
        if (heavy) {
            g_dcoParams[k].subLevel = 64;
            g_volLfoParams[k].wave = WaveSine;
            g_volLfoParams[k].level = 64;
        }
    }
}

void render(benchmark::State& state, uint32_t model, uint8_t algorithm, bool heavy)
{
    setUpEngine(model, algorithm, heavy);
    std::vector<uint16_t> words(kWaveBufferWords);
    for (auto _ : state) {
        renderWave(60, kWaveBufferWords, words.data());
        normalizeWave(words.data(), kWaveBufferWords);
        benchmark::DoNotOptimize(words.data());
    }
    state.SetItemsProcessed(state.iterations() * kWaveBufferWords);
}

// Repeated runs report their median.
void configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}

void registerAll()
{
    const char* models[] = { "12RingMod", "1234RingMod", "12Xor", "1234Xor", "Additive" };
    for (bool heavy : { false, true }) {
        const std::string kind = heavy ? "Heavy/" : "Plain/";
        for (uint32_t m = 0; m < 5; ++m)
            configure(
                benchmark::RegisterBenchmark(("WaveRender/" + kind + models[m]).c_str(), render, m, uint8_t(0), heavy));
        for (uint8_t a = 0; a < synth::kFmAlgorithmCount; ++a)
            configure(benchmark::RegisterBenchmark(
                ("WaveRender/" + kind + "Fm" + std::to_string(a)).c_str(), render, uint32_t(synth::ModelFm), a, heavy));
    }
}

// The console's report, and the median of each benchmark kept for the table.
class MedianKeeper : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: a ROW line must start its line.
    MedianKeeper()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime(); // in the unit, ms
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

void printRows(const std::map<std::string, double>& medians)
{
    for (const char* kind : { "Plain", "Heavy" }) {
        const std::string prefix = std::string("WaveRender/") + kind + "/";
        std::string slowest;
        double ms = 0;
        for (const auto& [name, value] : medians)
            if (name.rfind(prefix, 0) == 0 && value > ms) {
                slowest = name.substr(prefix.size());
                ms = value;
            }
        if (!slowest.empty())
            std::printf("ROW|wave render, 262144 words, %s settings, slowest model (%s)|%.1f ms|-|-\n", kind,
                slowest.c_str(), ms);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRows(reporter.medians);
    benchmark::Shutdown();
    return 0;
}

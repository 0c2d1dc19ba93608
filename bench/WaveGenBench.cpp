// The wave generator's render of a whole buffer (262144 words, the longest wave) per model and
// per FM algorithm, median of nine runs. A control change renders this on the GUI thread before
// the wave is redrawn; the aim is 20 ms or less. Two settings each:
//   Plain  the four DCOs sounding ("Saw", "Triangle", "PWM", "Sine"), no modulation;
//   Heavy  the engine's most expensive settings: four "Sine" DCOs at full level, each with a
//          sub-oscillator and a "Sine" volume modulation.

#include "wavegen/SynthEngine.h"
#include "wavegen/WaveRender.h"

#include <benchmark/benchmark.h>

#include <string>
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

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Whole-memory data file and WAV reading, against `cp` of the same number of bytes.
//
//   bench_files [--benchmark_filter=...]     (the files go to $TMPDIR or /tmp)
//
// The data file is a full image: all 16 slots hold as long a sample as a record can say. The
// WAV file is 60 s of 24-bit stereo at 48 kHz made by sox when the program starts; the reader
// takes at most its first 1,052,672 frames, as it does in the program.

#include "instrument/DataFile.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MemoryImageOps.h"
#include "samples/Wave.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Files {
    std::string folder;
    std::string dataFile;
    std::string wavFile;
    std::string wavPart; // the bytes of the WAV file that the reader takes, as a file of their own
    std::unique_ptr<InstrumentMemory> memory;

    Files()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vestrik-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern.data()))
            folder = made;
        dataFile = folder + "/full.vrk";
        wavFile = folder + "/long.wav";
        wavPart = folder + "/part.bin";

        memory = std::make_unique<InstrumentMemory>(nullptr, nullptr);
        uint32_t seed = 7;
        for (int s = 0; s < kSoundCount; ++s) {
            SoundParams& p = memory->m_sound_ast[s];
            p.sample_status = SamplePresent | Sampled;
            set24(p.end_point, 0x80000);
            set24(p.finish_addr, 0x807FF);
            for (uint32_t i = 0; i < kSlotWords; ++i) {
                seed = seed * 1103515245u + 12345u;
                memory->m_sample_au16[s][i] = uint16_t((seed >> 16) & 0xFFF);
            }
        }
        memory->encodeParameters();
        memory->writeDataFile(dataFile);

        const std::string sox = "sox -n -r 48000 -b 24 -c 2 " + wavFile + " synth 60 sine 440 sine 660 gain -1";
        if (std::system(sox.c_str()) != 0)
            std::fprintf(stderr, "sox failed: the WAV benchmarks will read nothing\n");
        const std::string head
            = "head -c " + std::to_string(44 + 6 * uint64_t(Wave::kMaxFrames)) + " " + wavFile + " > " + wavPart;
        if (std::system(head.c_str()) != 0)
            std::fprintf(stderr, "head failed\n");
    }
    ~Files()
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }
};

Files& files()
{
    static Files instance;
    return instance;
}

void copyWithCp(benchmark::State& state, const std::string& from)
{
    const std::string to = files().folder + "/copy";
    const std::string command = "cp " + from + " " + to;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(from)));
}

void BM_WriteDataFile(benchmark::State& state)
{
    Files& f = files();
    const std::string path = f.folder + "/written.vrk";
    for (auto _ : state) {
        if (!f.memory->writeDataFile(path))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}

void BM_ReadDataFile(benchmark::State& state)
{
    Files& f = files();
    auto target = std::make_unique<InstrumentMemory>(nullptr, nullptr);
    for (auto _ : state) {
        if (!target->readDataFile(f.dataFile))
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(f.dataFile)));
}

void BM_CpDataFile(benchmark::State& state) { copyWithCp(state, files().dataFile); }

void BM_ReadWav60s24BitStereo(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state) {
        Wave wave;
        wave.load(f.wavFile, 0);
        benchmark::DoNotOptimize(wave.m_count_u32);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(f.wavPart))); // bytes it reads
}

void BM_CpWav(benchmark::State& state) { copyWithCp(state, files().wavFile); }
void BM_CpWavPartRead(benchmark::State& state) { copyWithCp(state, files().wavPart); }

} // namespace

BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_CpDataFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_ReadWav60s24BitStereo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK(BM_CpWav)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_CpWavPartRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();

BENCHMARK_MAIN();

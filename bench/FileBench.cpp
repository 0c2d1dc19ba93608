// Whole-memory data file and WAV reading, against the same bytes moved without the program's
// formats: the data file write (which syncs to disk) against the same bytes written and synced
// in this process, and reads against `cp` of the same bytes (started directly, no shell; cp does
// not sync). Both comparisons are reported.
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
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// cp started directly (no shell in between).
bool runCp(const std::string& from, const std::string& to)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("cp", "cp", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void copyWithCp(benchmark::State& state, const std::string& from)
{
    const std::string to = files().folder + "/copy";
    for (auto _ : state) {
        if (!runCp(from, to))
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(from)));
}

// The data file's bytes written to a new file and synced, in this process, with nothing else:
// what the program's save does at least.
void BM_WriteSameBytesSynced(benchmark::State& state)
{
    Files& f = files();
    std::ifstream in(f.dataFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = f.folder + "/plain.bin";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool ok = fd >= 0;
        for (size_t done = 0; ok && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
        ok = ok && fsync(fd) == 0;
        if (fd >= 0)
            ok = ::close(fd) == 0 && ok;
        if (!ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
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
BENCHMARK(BM_WriteSameBytesSynced)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly();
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

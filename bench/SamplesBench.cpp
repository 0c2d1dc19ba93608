// SoundFont loading and the WAV import road, each against the same work done by the system or by
// libsamplerate alone, in this process:
//   SoundFont  SoundFont::load and the listing of every sample name of the largest SoundFont
//              found (the argument, else /usr/share/sounds/sf2/FluidR3_GM.sf2 when installed,
//              else TimGM6mb.sf2) against a read of the whole file into memory;
//   import     the whole import road of a 60-s stereo 44.1 kHz WAV (written by the program
//              itself) at each target rate: the file read, both channels converted side by side,
//              normalised, as the import dialog does for a stereo slot pair; against libsamplerate
//              alone converting the same words of both channels side by side (its best sinc
//              converter, as the road uses it). The import road takes at most 0x80800 words of a
//              source, as the dialog does; the reference takes the same words, ready as floats.
// The two sides of a figure run alternately in each round, so that a change of the machine's load
// reaches both; the figures are medians of the wall time (the table's), with the CPU time of all
// threads beside them, which a busy machine disturbs less. Every file is in the page cache.
//
//   bench_samples [soundfont.sf2] [rounds=7]
//
// Prints ROW lines for the bench table (scripts/bench.sh).

#include "BenchUtil.h"
#include "samples/RateConverter.h"
#include "samples/SampleImporter.h"
#include "samples/SoundFont.h"

#include <samplerate.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

std::string writeLongWav()
{
    const uint32_t rate = 44100, frames = 60 * rate;
    std::vector<uint8_t> file;
    file.insert(file.end(), { 'R', 'I', 'F', 'F' });
    put32(file, 36 + frames * 4);
    file.insert(file.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put32(file, 16);
    put16(file, 1);
    put16(file, 2);
    put32(file, rate);
    put32(file, rate * 4);
    put16(file, 4);
    put16(file, 16);
    file.insert(file.end(), { 'd', 'a', 't', 'a' });
    put32(file, frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        put16(file, uint16_t(int16_t(std::lround(20000 * std::sin(2 * M_PI * 440.0 * i / rate)))));
        put16(file, uint16_t(int16_t(std::lround(15000 * std::sin(2 * M_PI * 660.0 * i / rate)))));
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string path
        = std::string(tmp && *tmp ? tmp : "/tmp") + "/vestrik-bench-60s-" + std::to_string(getpid()) + ".wav";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return path;
}

// One channel's words as the converter takes them: centred, scaled to -1..1.
std::vector<float> floatsOf(const std::vector<uint16_t>& words)
{
    std::vector<float> in(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        in[i] = float(int32_t(words[i]) - 2048) * (1.0f / 32768.0f);
    return in;
}

// libsamplerate alone: one channel at the best sinc quality into a buffer of the road's capacity.
bool convertAlone(const std::vector<float>& in, uint32_t inputRate, uint32_t targetRate, std::vector<float>& out)
{
    SRC_DATA data {};
    data.data_in = in.data();
    data.data_out = out.data();
    data.input_frames = long(in.size());
    data.output_frames = long(out.size());
    data.end_of_input = 1;
    data.src_ratio = double(targetRate) / double(inputRate);
    return src_simple(&data, SRC_SINC_BEST_QUALITY, 1) == 0 && data.output_frames_gen > 0;
}

// CPU time of every thread of the process, in milliseconds.
double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figure {
    std::string name;
    std::vector<double> projectMs, referenceMs; // wall time
    std::vector<double> projectCpuMs, referenceCpuMs; // CPU time, which the machine's load disturbs less
    bool failed = false;
};

// `rounds` alternating runs of both sides.
Figure measure(
    const std::string& name, int rounds, const std::function<bool()>& project, const std::function<bool()>& reference)
{
    Figure f;
    f.name = name;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool projectSide = (side == 0) == (round % 2 == 0);
            const auto start = Clock::now();
            const double cpuStart = cpuMs();
            const bool ok = projectSide ? project() : reference();
            (projectSide ? f.projectMs : f.referenceMs).push_back(msSince(start));
            (projectSide ? f.projectCpuMs : f.referenceCpuMs).push_back(cpuMs() - cpuStart);
            f.failed = f.failed || !ok;
        }
    }
    return f;
}

bool report(const Figure& f)
{
    if (f.failed) {
        std::fprintf(stderr, "%s: a run failed\n", f.name.c_str());
        return false;
    }
    const double p = median(f.projectMs), r = median(f.referenceMs);
    std::printf("%s: median %.1f ms, reference %.1f ms, ratio %.2f (%.1f %% of the time outside the reference)\n",
        f.name.c_str(), p, r, p / r, 100.0 * (p - r) / p);
    const double pc = median(f.projectCpuMs), rc = median(f.referenceCpuMs);
    std::printf("  CPU time of all threads: median %.1f ms, reference %.1f ms, ratio %.2f (%.1f %% outside)\n", pc, rc,
        pc / rc, 100.0 * (pc - rc) / pc);
    std::printf("ROW|%s|%.1f ms|%.1f ms|%.2f\n", f.name.c_str(), p, r, p / r);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string font = argc > 1 ? argv[1] : "";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    for (const char* candidate : { "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2" })
        if (font.empty() && access(candidate, R_OK) == 0)
            font = candidate;
    bool ok = true;

    if (font.empty()) {
        std::printf("No SoundFont installed: the SoundFont figure is skipped\n");
    } else {
        readFresh(font); // into the page cache
        size_t listed = 0;
        uint64_t words = 0;
        const Figure f = measure(
            "SoundFont load and list (" + font.substr(font.rfind('/') + 1) + "); ref. read of the file", 7,
            [&] {
                SoundFont soundFont;
                if (!soundFont.load(font))
                    return false;
                std::vector<std::string> names;
                for (const SoundFontSample& s : soundFont.m_samples)
                    names.push_back(s.m_name_str);
                listed = names.size();
                words = soundFont.sampleDataWords();
                return listed > 0;
            },
            [&] { return readFresh(font); });
        std::printf("SoundFont %s: %zu samples, %llu words\n", font.c_str(), listed, (unsigned long long)words);
        ok = report(f) && ok;
    }

    const std::string path = writeLongWav();
    Wave left, right;
    left.load(path, 1);
    right.load(path, 2);
    const uint32_t taken = std::min<uint32_t>(left.m_count_u32, SampleImporter::kMaxRawWords);
    const std::vector<uint16_t> leftWords(left.m_samples_ai16.begin(), left.m_samples_ai16.begin() + taken);
    const std::vector<uint16_t> rightWords(right.m_samples_ai16.begin(), right.m_samples_ai16.begin() + taken);
    const std::vector<float> leftIn = floatsOf(leftWords), rightIn = floatsOf(rightWords);
    std::printf("60-s stereo 44.1 kHz WAV; the import road takes %u words per channel\n", taken);
    for (uint32_t target : SampleImporter::kTargetRates) {
        std::vector<float> leftOut(kConvertCapacityWords), rightOut(kConvertCapacityWords);
        const Figure f = measure(
            "WAV import road, 60 s stereo 44.1 kHz to " + std::to_string(target) + " Hz; ref. libsamplerate alone",
            rounds,
            [&] {
                SampleImporter importer;
                importer.setTargetRate(target);
                return importer.loadWaveFile(path, ImportChannel::Right, true);
            },
            [&] {
                bool rightOk = false;
                std::thread second([&] { rightOk = convertAlone(rightIn, 44100, target, rightOut); });
                const bool leftOk = convertAlone(leftIn, 44100, target, leftOut);
                second.join();
                return leftOk && rightOk;
            });
        ok = report(f) && ok;
    }
    unlink(path.c_str());
    return ok ? 0 : 1;
}

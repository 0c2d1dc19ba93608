// Sample files followed by a long run of zero bytes, as a copy onto a larger file or a recorder
// that reserved room leaves them: a valid WAV and a valid SoundFont of a few hundred words, each
// followed by a 3 GiB hole (a sparse file), read by Wave::load and SoundFont::load (the first two
// rows), and by the import dialog's loads (SampleImporter::loadWaveFile for a stereo slot pair,
// which reads the file twice and converts the words, and loadSoundFontFile). Then the same WAV and
// SoundFont with a RIFF size that gives no end, 0 or 0xFFFFFFFF as an unfinished recording leaves
// it, and the same tail, read by Wave::load and SoundFont::load. The goal, the rows' reference:
// each is decided in under 1 s, whatever the zeros after the chunks.
//
// Every load runs in a child process with a time limit of its own, so that a reader that walks the
// zeros a few bytes at a time (which takes minutes) is reported as slower than the limit rather
// than holding up the bench; the figure is the median of the rounds' wall times.
//
//   bench_zero_tail [rounds=5] [limit in seconds=30] [tail in MiB=3072]   (files in $TMPDIR or /tmp)
//
// Prints ROW lines for the bench table (scripts/bench.sh).

#include "BenchUtil.h"
#include "samples/SampleImporter.h"
#include "samples/SoundFont.h"
#include "samples/SoundFontBytes.h"
#include "samples/Wave.h"
#include "samples/WaveBytes.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 1000.0;

constexpr double kFailed = -1, kStopped = -2;

// The wall time of `load` in a child process, in ms; kStopped when it took longer than limitMs (the
// child is then ended), kFailed when it failed.
double timedInChild(const std::function<bool()>& load, double limitMs)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return kFailed;
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return kFailed;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const Clock::time_point begin = Clock::now();
        const bool ok = load();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        const double sent = ok ? ms : kFailed;
        _exit(::write(fds[1], &sent, sizeof sent) == ssize_t(sizeof sent) ? 0 : 1);
    }
    ::close(fds[1]);
    double ms = kFailed;
    pollfd p { fds[0], POLLIN, 0 };
    const double left = limitMs - std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (::poll(&p, 1, int(std::max(0.0, left))) == 1) {
        if (::read(fds[0], &ms, sizeof ms) != ssize_t(sizeof ms))
            ms = kFailed;
    } else {
        ::kill(pid, SIGKILL);
        ms = kStopped;
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ms;
}

std::vector<int16_t> sineWords(size_t n)
{
    std::vector<int16_t> words(n);
    for (size_t i = 0; i < n; ++i)
        words[i] = int16_t(std::lround(12000 * std::sin(2 * M_PI * double(i) / 40)));
    return words;
}

Bytes waveFile(int64_t riffSize = -1)
{
    Bytes data;
    for (int16_t w : sineWords(400))
        put16(data, uint16_t(w));
    const Bytes file = riff({ chunk("fmt ", fmtBody(1, 31250, 16)), chunk("data", data) });
    return riffSize < 0 ? file : withRiffSize(file, uint32_t(riffSize));
}

Bytes soundFontBytes(int64_t riffSize = -1)
{
    const Bytes file = soundFontFile(
        sineWords(400), { { "first", 0, 200, 20, 180, 31250, 60, 1 }, { "second", 200, 400, 220, 380, 31250, 72, 1 } });
    return riffSize < 0 ? file : withRiffSize(file, uint32_t(riffSize));
}

bool waveRead(const std::string& path)
{
    Wave w;
    return w.load(path, 0) && w.m_count_u32 == 400;
}

bool soundFontRead(const std::string& path)
{
    SoundFont f;
    return f.load(path) && f.m_samples.size() == 2;
}

struct Figure {
    std::string name;
    std::string path;
    std::function<bool(const std::string&)> load;
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each row out at once, should the bench be stopped
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double limitMs = 1000.0 * (argc > 2 ? std::max(1.0, std::atof(argv[2])) : 30.0);
    const uint64_t tailMiB = argc > 3 ? std::max(1ull, std::strtoull(argv[3], nullptr, 10)) : 3072;
    const uint64_t tailBytes = tailMiB << 20;
    const std::string tail
        = tailMiB % 1024 ? std::to_string(tailMiB) + " MiB" : std::to_string(tailMiB / 1024) + " GiB";
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vestrik-zero-tail-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string wav = folder + "/tail.wav", sf2 = folder + "/tail.sf2";
    const std::string wav0 = folder + "/riff0.wav", sf20 = folder + "/riff0.sf2";
    const std::string wavMax = folder + "/riffmax.wav", sf2Max = folder + "/riffmax.sf2";
    const bool written = writeWithZeroTail(wav, waveFile(), tailBytes)
        && writeWithZeroTail(sf2, soundFontBytes(), tailBytes) && writeWithZeroTail(wav0, waveFile(0), tailBytes)
        && writeWithZeroTail(sf20, soundFontBytes(0), tailBytes)
        && writeWithZeroTail(wavMax, waveFile(0xFFFFFFFF), tailBytes)
        && writeWithZeroTail(sf2Max, soundFontBytes(0xFFFFFFFF), tailBytes);
    int failures = 0;
    if (!written) {
        std::perror("writing the files");
        failures = 1;
    } else {
        std::printf("Machine: %s\n", loadAverage().c_str());
        const std::vector<Figure> figures {
            { "WAV with a " + tail + " zero tail", wav, waveRead },
            { "SoundFont with a " + tail + " zero tail", sf2, soundFontRead },
            { "WAV with a " + tail + " zero tail, imported as a stereo pair", wav,
                [](const std::string& path) {
                    SampleImporter importer;
                    return importer.loadWaveFile(path, ImportChannel::Merge, true);
                } },
            { "SoundFont with a " + tail + " zero tail, imported", sf2,
                [](const std::string& path) {
                    SampleImporter importer;
                    return importer.loadSoundFontFile(path, false);
                } },
            { "WAV of RIFF size 0 with a " + tail + " zero tail", wav0, waveRead },
            { "WAV of RIFF size 0xFFFFFFFF with a " + tail + " zero tail", wavMax, waveRead },
            { "SoundFont of RIFF size 0 with a " + tail + " zero tail", sf20, soundFontRead },
            { "SoundFont of RIFF size 0xFFFFFFFF with a " + tail + " zero tail", sf2Max, soundFontRead },
        };
        for (const Figure& f : figures) {
            std::vector<double> times;
            double ms = 0;
            for (int r = 0; r < rounds && ms >= 0; ++r) {
                ms = timedInChild([&] { return f.load(f.path); }, limitMs);
                times.push_back(ms);
            }
            // A round that failed or was stopped at the limit says enough.
            if (ms == kStopped) {
                std::printf(
                    "ROW|%s|> %.0f ms (stopped)|%.0f ms|> %.0f\n", f.name.c_str(), limitMs, kGoalMs, limitMs / kGoalMs);
                ++failures;
                continue;
            }
            if (ms == kFailed) {
                std::printf("ROW|%s|failed|%.0f ms|-\n", f.name.c_str(), kGoalMs);
                ++failures;
                continue;
            }
            ms = median(times);
            std::printf("ROW|%s|%.1f ms|%.0f ms|%.4f\n", f.name.c_str(), ms, kGoalMs, ms / kGoalMs);
        }
    }
    for (const std::string& path : { wav, sf2, wav0, sf20, wavMax, sf2Max })
        std::remove(path.c_str());
    ::rmdir(folder.c_str());
    return failures ? 1 : 0;
}

// SoundFont loads and memory, each load in a child process of its own:
//   short of memory  the import core's load of a SoundFont (the argument, else FluidR3_GM.sf2 when
//                    installed, else a SoundFont of 70 M words the bench writes) with the address
//                    space limited to what the process has plus 100 to 400 MB in 5 MB steps (61
//                    limits); the figure is how many loads ended the process (goal 0), beside how
//                    many listed the file and how many threw for want of memory;
//   peak memory      a SoundFont of 200 MB of words loaded by the import core after another one
//                    of 200 MB, the importer copied as the import dialog keeps it while a load
//                    runs, against the same file loaded alone: the highest resident memory of each
//                    process (goal: within 10 %);
//   list memory      a SoundFont of 1,000,000 sample headers (a 46 MB file): what its load adds to
//                    the process's highest resident memory, against twice the file (goal: below).
// The files the bench writes hold their sample data as holes (sparse files), in $TMPDIR or /tmp.
//
//   bench_soundfont_memory [soundfont.sf2]
//
// Prints ROW lines for the bench table (scripts/bench.sh).

#include "BenchUtil.h"
#include "samples/SampleImporter.h"
#include "samples/SoundFont.h"
#include "samples/SoundFontBytes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A value of /proc/self/status in KiB ("VmHWM:", "VmRSS:"); 0 when not there.
long statusKiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::atol(line.c_str() + k.size());
    return 0;
}

enum Ending : int { kLoaded = 0, kNoMemory = 2, kFailed = 3, kSignal = 100 };

// Runs `work` in a child process, with the address space limited to what the process has and
// `extra` bytes more when extra is not 0. The child's exit code, or kSignal when a signal ended it;
// `value` is what the child wrote (a figure of its own).
int inChild(const std::function<int(long&)>& work, uint64_t extra, long& value)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return kFailed;
    const pid_t pid = ::fork();
    if (pid < 0)
        return kFailed;
    if (pid == 0) {
        ::close(fds[0]);
        if (extra) {
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            rlimit limit {};
            limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(extra);
            ::setrlimit(RLIMIT_AS, &limit);
        }
        long figure = 0;
        int code = kFailed;
        try {
            code = work(figure);
        } catch (const std::bad_alloc&) {
            code = kNoMemory;
        }
        _exit(::write(fds[1], &figure, sizeof figure) == ssize_t(sizeof figure) ? code : kFailed);
    }
    ::close(fds[1]);
    value = 0;
    if (::read(fds[0], &value, sizeof value) != ssize_t(sizeof value))
        value = 0;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? kSignal : WEXITSTATUS(status);
}

std::string tempPath(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/vestrik-sf-memory-" + std::to_string(getpid()) + "-" + name;
}

// Sample data of `words` words covered by `count` headers side by side.
bool writeFont(const std::string& path, uint32_t words, uint32_t count)
{
    std::vector<SampleHeader> headers;
    const uint32_t each = words / count;
    for (uint32_t i = 0; i < count; ++i)
        headers.push_back({ "Sample " + std::to_string(i), i * each, (i + 1) * each, i * each, (i + 1) * each, 44100,
            uint8_t(36 + i % 60), 1 });
    return writeSparseSoundFont(path, words, headers);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Machine: %s\n", loadAverage().c_str());
    std::vector<std::string> written;
    int failures = 0;

    // ---- short of memory ----
    std::string font = argc > 1 ? argv[1] : "";
    if (font.empty() && access("/usr/share/sounds/sf2/FluidR3_GM.sf2", R_OK) == 0)
        font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    if (font.empty()) {
        font = tempPath("large.sf2");
        written.push_back(font);
        if (!writeFont(font, 70u << 20, 1000)) {
            std::perror("writing the SoundFont");
            return 1;
        }
    }
    int signals = 0, loaded = 0, noMemory = 0, limits = 0;
    for (uint64_t mb = 100; mb <= 400; mb += 5, ++limits) {
        long unused = 0;
        const int ending = inChild(
            [&](long&) {
                SampleImporter importer;
                return importer.loadSoundFontFile(font, false) ? kLoaded : kFailed;
            },
            mb << 20, unused);
        signals += ending == kSignal;
        loaded += ending == kLoaded;
        noMemory += ending == kNoMemory;
        if (ending == kSignal)
            std::printf("  +%llu MB: the load ended the process\n", (unsigned long long)mb);
    }
    const std::string name = font.substr(font.rfind('/') + 1);
    std::printf("%s with %d address-space limits: %d listed, %d not enough memory, %d ended the process\n",
        name.c_str(), limits, loaded, noMemory, signals);
    std::printf("ROW|Loads of %s ended by a signal, address space +100..400 MB (%d limits)|%d|0|-\n", name.c_str(),
        limits, signals);
    failures += signals > 0;

    // ---- peak memory of a load after another ----
    const std::string a = tempPath("a.sf2"), b = tempPath("b.sf2");
    written.push_back(a);
    written.push_back(b);
    if (!writeFont(a, 100u << 20, 400) || !writeFont(b, 100u << 20, 400)) {
        std::perror("writing the SoundFonts");
        failures++;
    } else {
        long alone = 0, after = 0;
        const int first = inChild(
            [&](long& peak) {
                SampleImporter importer;
                const bool ok = importer.loadSoundFontFile(b, false);
                peak = statusKiB("VmHWM:");
                return ok ? kLoaded : kFailed;
            },
            0, alone);
        const int second = inChild(
            [&](long& peak) {
                SampleImporter importer;
                bool ok = importer.loadSoundFontFile(a, false);
                const SampleImporter kept(importer); // as the import dialog keeps it while a load runs
                ok = importer.loadSoundFontFile(b, false) && ok;
                peak = statusKiB("VmHWM:");
                return ok ? kLoaded : kFailed;
            },
            0, after);
        if (first != kLoaded || second != kLoaded) {
            std::printf("ROW|Peak memory of a 200 MB SoundFont loaded after another, ref. alone|failed|-|-\n");
            failures++;
        } else {
            std::printf(
                "ROW|Peak memory of a 200 MB SoundFont loaded after another, ref. alone|%.0f MiB|%.0f MiB|%.2f\n",
                after / 1024.0, alone / 1024.0, double(after) / double(alone));
            failures += after > alone * 11 / 10;
        }
    }

    // ---- the memory of a list of a million samples ----
    const std::string million = tempPath("million.sf2");
    written.push_back(million);
    {
        std::vector<SampleHeader> headers(1000000);
        for (size_t i = 0; i < headers.size(); ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "Piano %07zu layer A", i); // 20 characters, as long as names go
            headers[i] = { text, uint32_t(i % 32), uint32_t(i % 32 + 32), 0, 32, 44100, 60, 1 };
        }
        const Bytes file = soundFontFile(std::vector<int16_t>(64, 100), headers);
        std::ofstream(million, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    readFresh(million); // into the page cache
    std::ifstream sizeOf(million, std::ios::binary | std::ios::ate);
    const double fileMiB = double(sizeOf.tellg()) / 1048576.0;
    long added = 0;
    const int listed = inChild(
        [&](long& grown) {
            const long before = statusKiB("VmHWM:");
            SoundFont soundFont;
            const bool ok = soundFont.load(million) && soundFont.m_samples.size() == 1000000;
            grown = statusKiB("VmHWM:") - before;
            return ok ? kLoaded : kFailed;
        },
        0, added);
    if (listed != kLoaded) {
        std::printf(
            "ROW|Memory of the list of 1,000,000 sample headers (%.0f MiB file), ref. twice the file|failed|-|-\n",
            fileMiB);
        failures++;
    } else {
        std::printf(
            "ROW|Memory of the list of 1,000,000 sample headers (%.0f MiB file), ref. twice the file|+%.0f MiB|%.0f "
            "MiB|%.2f\n",
            fileMiB, added / 1024.0, 2 * fileMiB, added / 1024.0 / (2 * fileMiB));
    }

    for (const std::string& path : written)
        std::remove(path.c_str());
    return failures ? 1 : 0;
}

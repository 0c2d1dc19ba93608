// Start-up as a user sees it: the whole process, from exec to the end of the main window's first
// paint, against the same for a bare frame of the same size (bench_bare_frame, built beside this).
//
//   bench_startup [runs=21] [program] [reference]
//
// The program and the reference default to the vestrik and bench_bare_frame built with the bench.
// A busy machine makes single starts vary a lot, so the bench takes as many runs as it can, up to
// `runs` of each, but stops starting new ones after 90 s (at least 5 of each are taken).
// Both programs run on one private Xvfb display (started through tests/support/with_xvfb.sh, so
// no argument is needed) with a configuration folder of the bench's own. Each run starts the
// program with VESTRIK_FIRST_PAINT_FD set; the program writes the monotonic clock to that pipe at
// the end of its first paint and closes its window. One run of each warms the file caches and
// leaves the program a configuration file; then the runs alternate between the two programs, and
// the medians are compared. Prints the machine's load average before and after.

#include "BenchUtil.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRunTimeoutMs = 20000;

long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Waits up to `ms` for the child to end; kills it when it does not.
void reap(pid_t pid, int ms)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// One start of `program`: milliseconds from just before exec to the end of its first paint, or a
// negative number when it reported none.
double startOnce(const std::string& program)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const std::string fdText = std::to_string(fds[1]);
    setenv("VESTRIK_FIRST_PAINT_FD", fdText.c_str(), 1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The toolkit's and the audio library's warnings would only clutter the table.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = { const_cast<char*>(program.c_str()), nullptr };
    pid_t pid = 0;
    const long long start = monotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    unsetenv("VESTRIK_FIRST_PAINT_FD");
    if (spawned != 0) {
        close(fds[0]);
        std::fprintf(stderr, "%s: %s\n", program.c_str(), std::strerror(spawned));
        return -1;
    }

    std::string text;
    pollfd p { fds[0], POLLIN, 0 };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunTimeoutMs);
    while (std::chrono::steady_clock::now() < limit) {
        const int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now()).count());
        const int ready = poll(&p, 1, std::max(1, left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[64];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        if (text.find('\n') != std::string::npos)
            break;
    }
    close(fds[0]);
    reap(pid, kRunTimeoutMs);
    if (text.find('\n') == std::string::npos) {
        std::fprintf(stderr, "%s: no first paint reported\n", program.c_str());
        return -1;
    }
    return double(std::atoll(text.c_str()) - start) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // One private display for both programs, whoever started the bench.
    if (!std::getenv("VESTRIK_STARTUP_BENCH_DISPLAY")) {
        setenv("VESTRIK_STARTUP_BENCH_DISPLAY", "1", 1);
        std::vector<char*> args { const_cast<char*>("bash"), const_cast<char*>(VESTRIK_WITH_XVFB) };
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return 1;
        self[n] = 0;
        args.push_back(self);
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("bash", args.data());
        std::perror("with_xvfb.sh");
        return 1;
    }

    const int maxRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    constexpr int kLeastRuns = 5;
    const auto budgetEnd = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    char folder[] = "/tmp/vestrik_startup_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string config = std::string(folder) + "/Vestrik2012.cfg";
    setenv("VESTRIK_CONFIG_PATH", config.c_str(), 1);

    const std::string program = argc > 2 ? argv[2] : VESTRIK_PROGRAM;
    const std::string bare = argc > 3 ? argv[3] : VESTRIK_BARE_FRAME;
    const std::string loadBefore = loadAverage();

    // Warm-up: file caches, the font cache, and the program's configuration file for the runs.
    if (startOnce(bare) < 0 || startOnce(program) < 0)
        return 1;

    std::vector<double> programMs, bareMs, ratios;
    for (int i = 0; i < maxRuns; ++i) {
        if (i >= kLeastRuns && std::chrono::steady_clock::now() > budgetEnd)
            break;
        // Alternating which goes first keeps a slow phase of the machine from favouring one.
        const bool programFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isProgram = (k == 0) == programFirst;
            const double ms = startOnce(isProgram ? program : bare);
            if (ms < 0)
                return 1;
            (isProgram ? programMs : bareMs).push_back(ms);
        }
        ratios.push_back(programMs.back() / bareMs.back());
    }
    const int runs = int(programMs.size());
    std::remove(config.c_str());
    rmdir(folder);

    const double p = median(programMs), b = median(bareMs);
    auto range = [](const std::vector<double>& v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f-%.0f ms", *std::min_element(v.begin(), v.end()),
            *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    std::printf("exec to the end of the first paint, %d runs each, alternating:\n", runs);
    std::printf("  %s: median %.0f ms (%s)\n", program.c_str(), p, range(programMs).c_str());
    std::printf("  %s: median %.0f ms (%s)\n", bare.c_str(), b, range(bareMs).c_str());
    std::printf("  ratio of the medians %.2f; median of the ratios of the %d pairs run back to back %.2f\n", p / b,
        runs, median(ratios));
    std::printf("load average before: %s\n", loadBefore.c_str());
    std::printf("load average after:  %s\n", loadAverage().c_str());
    std::printf("ROW|start-up, exec to first paint (median of %d)|%.0f ms|%.0f ms|%.2f\n", runs, p, b, p / b);
    return 0;
}

// CPU time and wake-ups of the program at rest, as medians over several runs.
//
//   bench_idle link [seconds=20] [runs=3]
//       In this process: the link (the MIDI library's ports as the program makes them, the serial
//       port), the memory image and the worker thread, no transfer. Needs no display.
//   bench_idle program PATH [seconds=20] [runs=3]
//       The program itself (PATH, e.g. build/vestrik) started with an empty configuration and
//       left alone; measured after 12 s of settling (a focused text field blinks its cursor
//       for the first 10 s after start-up or the last input, as GTK does). Needs a display
//       (tests/support/with_xvfb.sh).
//
// CPU is the share of one core (user + system time / wall time); wake-ups are the context
// switches of all the process's threads per second.

#include "BenchUtil.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MidiInterface.h"
#include "instrument/MidiPorts.h"
#include "instrument/Serial.h"
#include "instrument/Worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Usage {
    double cpuSeconds = 0;
    double switches = 0;
};

Usage selfUsage()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    Usage r;
    r.cpuSeconds
        = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    r.switches = double(u.ru_nvcsw + u.ru_nivcsw);
    return r;
}

// utime + stime of the whole process, and the context switches of every thread it has now.
Usage processUsage(pid_t pid)
{
    Usage r;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::vector<std::string> f;
        std::string x;
        while (fields >> x)
            f.push_back(x);
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        if (f.size() > 12)
            r.cpuSeconds = double(std::stoull(f[11]) + std::stoull(f[12])) / double(sysconf(_SC_CLK_TCK));
    }
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream status(tasks + "/" + e->d_name + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    r.switches += std::stod(line.substr(line.find(':') + 1));
            }
        }
        closedir(dir);
    }
    return r;
}

void report(const char* what, double seconds, const std::vector<double>& cpu, const std::vector<double>& wakes)
{
    std::printf("%s at rest over %.0f s, medians of %zu runs: CPU %.3f %% of a core, %.1f wake-ups/s "
                "(CPU min %.3f %%, max %.3f %%)\n",
        what, seconds, cpu.size(), median(cpu) * 100.0, median(wakes),
        *std::min_element(cpu.begin(), cpu.end()) * 100.0, *std::max_element(cpu.begin(), cpu.end()) * 100.0);
    std::printf("ROW|%s at rest, CPU (median of %zu runs of %.0f s)|%.3f %% of a core|-|-\n", what, cpu.size(), seconds,
        median(cpu) * 100.0);
    std::printf("ROW|%s at rest, wake-ups (median of %zu runs of %.0f s)|%.1f /s|-|-\n", what, cpu.size(), seconds,
        median(wakes));
}

int benchLink(double seconds, int runs)
{
    std::vector<double> cpu, wakes;
    for (int run = 0; run < runs; ++run) {
        auto midi = std::make_unique<MidiInterface>(createRtMidiPorts(), std::make_unique<CSerial>(), nullptr);
        auto memory = std::make_unique<InstrumentMemory>(midi.get(), nullptr, nullptr);
        std::atomic<uint8_t> busy { 0 };
        memory->setBusyFlag(&busy);
        MyThread worker(memory.get(), &busy, midi.get());
        worker.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Usage a = selfUsage();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const Usage b = selfUsage();
        worker.requestStop();
        worker.join();
        cpu.push_back((b.cpuSeconds - a.cpuSeconds) / seconds);
        wakes.push_back((b.switches - a.switches) / seconds);
    }
    report("link and worker", seconds, cpu, wakes);
    return 0;
}

int benchProgram(const char* path, double seconds, int runs)
{
    char folder[] = "/tmp/vestrik_idle_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string config = std::string(folder) + "/Vestrik2012.cfg";
    std::vector<double> cpu, wakes;
    for (int run = 0; run < runs; ++run) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("VESTRIK_CONFIG_PATH", config.c_str(), 1);
            execl(path, path, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            return 1;
        std::this_thread::sleep_for(std::chrono::seconds(12));
        const Usage a = processUsage(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const Usage b = processUsage(pid);
        kill(pid, SIGTERM);
        int status = 0;
        for (int k = 0; k < 50 && waitpid(pid, &status, WNOHANG) == 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        cpu.push_back((b.cpuSeconds - a.cpuSeconds) / seconds);
        // A thread that ended in between takes its switches along.
        wakes.push_back(std::max(0.0, b.switches - a.switches) / seconds);
    }
    std::remove(config.c_str());
    rmdir(folder);
    report("program", seconds, cpu, wakes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "link";
    if (mode == "program") {
        if (argc < 3) {
            std::fprintf(stderr, "usage: bench_idle program PATH [seconds] [runs]\n");
            return 2;
        }
        const double seconds = argc > 3 ? std::atof(argv[3]) : 20.0;
        const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
        return benchProgram(argv[2], seconds, runs);
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    return benchLink(seconds, runs);
}

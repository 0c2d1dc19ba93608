// Whole-memory data file save and load, and WAV reading, each against the same bytes moved by the
// system alone, in this process:
//   save  InstrumentMemory::writeDataFile (the image encoded, then the atomic save: a temporary
//         written and synced, renamed over the file, the folder synced) against the file's bytes
//         written to a file in the same folder, synced, and the folder synced;
//   load  InstrumentMemory::readDataFile (read, checked, decoded into the image) against a read
//         of the whole file into memory;
//   WAV   Wave::load of a long file (read as far as the reader takes it, converted to 12-bit
//         words) against a read of the bytes it takes.
// The two sides of a figure run alternately, one after the other in each round, so that a change
// of the machine's load reaches both; the figures are medians, with the spread of the rounds.
// Every file is in the page cache, as for a user who just saved or opened it, and the memory the
// bytes go to is the process's own already (see main).
//
//   bench_files [rounds=21]     (the files go to $TMPDIR or /tmp)
//
// The data file is a full image: all 16 slots hold as long a sample as a record can say. The WAV
// file is 60 s of 24-bit stereo at 48 kHz made by sox; the reader takes at most its first
// 1,052,672 frames, as it does in the program.
//
// Prints ROW lines for the bench table (scripts/bench.sh).

#include "BenchUtil.h"
#include "instrument/DataFile.h"
#include "instrument/InstrumentMemory.h"
#include "instrument/MemoryImageOps.h"
#include "samples/Wave.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The bytes written to `path`, synced, and the folder synced: what a durable save costs at least.
bool writeSynced(const std::string& path, const std::string& folder, const std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = dir >= 0 && ::fsync(dir) == 0 && ok;
    if (dir >= 0)
        ::close(dir);
    return ok;
}

struct Figure {
    Figure(std::string n, std::function<bool()> p, std::function<bool()> r)
        : name(std::move(n))
        , project(std::move(p))
        , reference(std::move(r))
    {
    }
    std::string name;
    std::function<bool()> project, reference;
    std::vector<double> projectMs, referenceMs;
    bool failed = false;
};

double timeMs(const std::function<bool()>& run, bool& failed)
{
    const auto start = Clock::now();
    failed = !run() || failed;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    // Blocks of a file's size come from memory the process already uses, on both sides of each
    // figure and in every round. Left to itself the allocator maps such a block freshly from the
    // system at first and keeps it only later, and here a fresh block's page faults cost more than
    // the work measured, so that rounds differed many times over by that alone.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vestrik-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    const std::string dataFile = folder + "/full.vrk";
    const std::string saved = folder + "/saved.vrk";
    const std::string plain = folder + "/plain.bin";
    const std::string wavFile = folder + "/long.wav";

    auto memory = std::make_unique<InstrumentMemory>(nullptr, nullptr);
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
    if (!memory->writeDataFile(dataFile)) {
        std::fprintf(stderr, "could not write %s\n", dataFile.c_str());
        return 1;
    }
    const std::vector<uint8_t> dataBytes = buildDataFileBytes(*memory);
    const std::string sox = "sox -n -r 48000 -b 24 -c 2 " + wavFile + " synth 60 sine 440 sine 660 gain -1";
    const bool haveWav = std::system(sox.c_str()) == 0;
    if (!haveWav)
        std::fprintf(stderr, "sox failed: no WAV figure\n");
    const size_t wavBytesTaken = 44 + 6 * size_t(Wave::kMaxFrames);

    auto target = std::make_unique<InstrumentMemory>(nullptr, nullptr);
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.1f MB", double(dataBytes.size()) / 1e6);
    std::vector<Figure> figures;
    figures.emplace_back(
        std::string("data file save (") + mb + "), atomic; ref. write+fsync+folder sync",
        [&] { return memory->writeDataFile(saved); }, [&] { return writeSynced(plain, folder, dataBytes); });
    figures.emplace_back(
        std::string("data file load (") + mb + "); ref. read of the file",
        [&] { return target->readDataFile(dataFile); }, [&] { return readFresh(dataFile, dataBytes.size() + 1); });
    if (haveWav) {
        std::snprintf(mb, sizeof mb, "%.1f MB", double(wavBytesTaken) / 1e6);
        figures.emplace_back(
            std::string("WAV read, 24-bit stereo (") + mb + " taken); ref. read of those bytes",
            [&] {
                Wave wave;
                return wave.load(wavFile, 0) && wave.m_count_u32 > 0;
            },
            [&] { return readFresh(wavFile, wavBytesTaken); });
    }

    // One round of each unmeasured, so that every file is in the cache as it is for a user who
    // just saved or opened it.
    for (Figure& f : figures) {
        bool ignored = false;
        timeMs(f.project, ignored);
        timeMs(f.reference, ignored);
    }
    for (int round = 0; round < rounds; ++round) {
        for (Figure& f : figures) {
            // Alternate which side goes first.
            if (round % 2 == 0) {
                f.projectMs.push_back(timeMs(f.project, f.failed));
                f.referenceMs.push_back(timeMs(f.reference, f.failed));
            } else {
                f.referenceMs.push_back(timeMs(f.reference, f.failed));
                f.projectMs.push_back(timeMs(f.project, f.failed));
            }
        }
    }

    int status = 0;
    for (const Figure& f : figures) {
        if (f.failed) {
            std::fprintf(stderr, "%s: a run failed\n", f.name.c_str());
            status = 1;
            continue;
        }
        const double p = median(f.projectMs), r = median(f.referenceMs);
        const auto [pLow, pHigh] = std::minmax_element(f.projectMs.begin(), f.projectMs.end());
        const auto [rLow, rHigh] = std::minmax_element(f.referenceMs.begin(), f.referenceMs.end());
        std::printf("%s: median %.1f ms (%.1f..%.1f), reference %.1f ms (%.1f..%.1f), ratio %.2f over %d rounds\n",
            f.name.c_str(), p, *pLow, *pHigh, r, *rLow, *rHigh, p / r, rounds);
        std::printf("ROW|%s|%.1f ms|%.1f ms|%.2f\n", f.name.c_str(), p, r, p / r);
    }
    fs::remove_all(folder);
    return status;
}

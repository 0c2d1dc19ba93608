// The loop editor's twelve searches over a full slot (0x80800 words), each set up for its longest
// walk: no zero crossing and no turning point in its way, so it runs to its bound. Prints the
// median time of each search (and the words it walked) over a number of runs, and the whole pass.
// A search runs in the GUI thread on a button press, so each should stay well under one frame
// (16 ms).
//
// Usage: bench_loop_search [runs]   (default 31)

#include "sound/LoopPoints.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using P = LoopPoint;
using D = SearchDirection;

struct Setup {
    const char* name;
    LoopPoint point;
    SearchDirection direction;
    bool backForward;
    bool intelligent;
    LoopValues values; // S, E, SS, SE, RS, RE
    bool ramp; // words rise one per index (the turning searches), else flat above the zero line
};

constexpr int32_t kLast = int32_t(kSlotWords) - 1; // 0x807FF
constexpr int32_t kLoop = LoopPointModel::kLoopUpper;

const Setup kSetups[] = {
    { "start >", P::Start, D::Forward, false, false, { 0, kLast, 1, 2, 1, 3 }, false },
    { "start <", P::Start, D::Backward, false, false, { kLast - 1, kLast, 1, 2, 1, 3 }, false },
    { "end >", P::End, D::Forward, false, false, { 0, 1, 1, 2, 1, 3 }, false },
    { "end <", P::End, D::Backward, false, false, { 0, kLast, 1, 2, 1, 3 }, false },
    { "sustain start >", P::SustainStart, D::Forward, false, false, { 0, kLast, 0, kLoop, 1, kLoop }, false },
    { "sustain start <", P::SustainStart, D::Backward, false, false, { 0, kLast, kLoop - 1, kLoop, 1, kLoop }, false },
    { "sustain end > (intelligent)", P::SustainEnd, D::Forward, false, true, { 0, kLast, 0, 1, 1, kLoop }, false },
    { "sustain end < (intelligent)", P::SustainEnd, D::Backward, false, true, { 0, kLast, 0, kLoop, 1, kLoop }, false },
    { "release start > (back/forth)", P::ReleaseStart, D::Forward, true, false, { 0, kLast, 1, 2, 0, kLoop }, false },
    { "release start < (back/forth)", P::ReleaseStart, D::Backward, true, false, { 0, kLast, 1, 2, kLoop - 1, kLoop },
        false },
    { "release end > (back/forth)", P::ReleaseEnd, D::Forward, true, false, { 0, kLast, 1, 2, 0, 1 }, true },
    { "release end < (back/forth)", P::ReleaseEnd, D::Backward, true, false, { 0, kLast, 1, 2, 0, kLoop }, true },
};

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    std::vector<uint16_t> flat(kSlotWords, 3000);
    // A 16-bit ramp: a turning point only where it wraps, every 65536 words.
    std::vector<uint16_t> ramp(kSlotWords);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint16_t(i);

    std::printf("%-30s %10s %12s %10s\n", "search", "words", "median ms", "ns/word");
    double pass = 0;
    double worst = 0;
    for (const Setup& s : kSetups) {
        const std::vector<uint16_t>& words = s.ramp ? ramp : flat;
        const LoopContext context { SlotReader(words.data()), s.backForward, s.intelligent };
        std::vector<double> ms;
        int32_t walked = 0;
        for (int r = 0; r < runs; ++r) {
            LoopPointModel model;
            model.load({ int32_t(kSlotWords), s.values });
            const int32_t from = model.value(s.point);
            const auto t0 = std::chrono::steady_clock::now();
            model.search(s.point, s.direction, context);
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            // Where the walk ended before the spin's bounds and the ordering held the value.
            const SlotReader& w = context.words;
            int32_t end = from;
            using namespace loopsearch;
            switch (s.point) {
            case P::Start:
                end = s.direction == D::Forward ? forwardCrossing(w, from, model.value(P::End) - 1)
                                                : backwardCrossing(w, std::max(from - 1, 0), 1);
                break;
            case P::End:
                end = s.direction == D::Forward ? forwardCrossing(w, from, kLast - 1)
                                                : backwardCrossing(w, std::max(from - 1, 5), 4);
                break;
            case P::SustainStart:
                end = s.direction == D::Forward ? forwardCrossing(w, from, kLoop - 1)
                                                : backwardCrossing(w, from - 1, 1);
                break;
            case P::SustainEnd:
                end = s.direction == D::Forward ? forwardLoopEnd(w, from, kLast, true, 0)
                                                : backwardLoopEnd(w, from, 0, true);
                break;
            case P::ReleaseStart:
                end = s.direction == D::Forward ? forwardTurn(w, from, kLoop - 1) : backwardTurn(w, from);
                break;
            case P::ReleaseEnd:
                end = s.direction == D::Forward ? forwardTurningEnd(w, from, kLast) : backwardTurningEnd(w, from, 0);
                break;
            }
            walked = std::abs(end - from);
        }
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        const double median = ms[ms.size() / 2];
        pass += median;
        worst = std::max(worst, median);
        std::printf("%-30s %10d %12.3f %10.2f\n", s.name, walked, median, walked ? median * 1e6 / walked : 0.0);
    }
    std::printf("whole pass (sum of medians): %.3f ms, slowest search %.3f ms, %d runs each\n", pass, worst, runs);
    std::printf("ROW|loop point searches, whole pass of twelve on a full slot (sum of medians)|%.3f ms|-|-\n", pass);
    std::printf("ROW|loop point searches, slowest single search on a full slot|%.3f ms|-|-\n", worst);
    return 0;
}

/*
 * Gathers benchmark figures into one Figures object, built when enabled() first finds the variable
 * set. Every recording call returns at once when it is not set. Storage is reserved up front, and
 * keep drops samples past capacity, so recording never allocates. Totals and counts still see
 * every sample. print turns what was kept into rates, percentiles and per-frame means.
 */
#include "game/PlayReport.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace PlayReport {

namespace {

// A sub-step of 0.3 ms goes to bin 0, 4.2 ms to bin 4, and anything above 5 ms is clamped into bin
// 4.
constexpr int s_SubStepBins = 5; // (0, 1], (1, 2], ... (4, 5] ms
// Room for an hour at 100 frames a second, reserved at start so that recording never allocates.
constexpr std::size_t s_MaxFrames = 360000;

/// When something was first and last seen, in ms of the monotonic clock.
struct Span {
    // A negative first means nothing has been seen yet.
    double first = -1, last = 0;

    void mark(double now) {
        if (first < 0)
            first = now;
        last = now;
    }
    double seconds() const { return (last - first) / 1e3; }
};

/// Keeps a value while there is room reserved for it: recording never allocates.
void keep(std::vector<double>& values, double value) {
    // Once the reserve is full, later values are dropped, so percentiles cover only the first hour
    // or so.
    if (values.size() < values.capacity())
        values.push_back(value);
}

struct Figures {
    long subSteps[s_SubStepBins] = {};
    // Counts every iteration, including those whose wait was no longer kept.
    long iterations = 0;
    Span iterationTimes;
    std::vector<double> physicsWaits;
    // -1 means no window counted yet.
    float lowestRate = -1;
    int windows = 0;
    std::vector<double> holds;
    // Sums over every frame, unlike holds, which stops at capacity.
    FrameHold sums;
    Span frameTimes;
};

Figures& figures() {
    // Built on the heap and never deleted in the shown code. Iteration waits get five times the
    // frame room, since iterations come far more often than frames.
    static Figures* s_Figures = [] {
        auto* f = new Figures;
        f->holds.reserve(s_MaxFrames);
        f->physicsWaits.reserve(s_MaxFrames * 5);
        return f;
    }();
    return *s_Figures;
}

// Sorts a copy; the index p times n is clamped. For example, with 10 values, p 0.5 gives index 5
// and p 1.0 gives index 9, the maximum. An empty list gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

bool enabled() {
    // The variable is read once; an empty value counts as unset. Calling figures() here makes the
    // reservations before play starts.
    static const bool s_Enabled = [] {
        const char* v = std::getenv("TUMBLEWRECK_PLAY_REPORT");
        if (v == nullptr || v[0] == '\0')
            return false;
        figures();
        return true;
    }();
    return s_Enabled;
}

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double millisecondsSince(std::chrono::steady_clock::time_point from, double now) {
    return now - std::chrono::duration<double, std::milli>(from.time_since_epoch()).count();
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

void subStep(float ms) {
    if (!enabled())
        return;
    // ceil(ms) minus 1 gives the bin, held between 0 and 4.
    const int bin = std::min(s_SubStepBins - 1, std::max(0, static_cast<int>(std::ceil(ms)) - 1));
    ++figures().subSteps[bin];
}

void iteration(double waitMs) {
    if (!enabled())
        return;
    Figures& f = figures();
    f.iterationTimes.mark(nowMs());
    ++f.iterations;
    keep(f.physicsWaits, waitMs);
}

void rateWindow(float iterationsPerSecond) {
    if (!enabled())
        return;
    Figures& f = figures();
    // The first window starts with the thread and may hold its start-up.
    if (++f.windows > 1 && (f.lowestRate < 0 || iterationsPerSecond < f.lowestRate))
        f.lowestRate = iterationsPerSecond;
}

void frame(const FrameHold& hold) {
    if (!enabled())
        return;
    Figures& f = figures();
    f.frameTimes.mark(nowMs());
    // Only the total of the three locked parts is kept for percentiles.
    keep(f.holds, hold.animate + hold.world + hold.overlay);
    f.sums.animate += hold.animate;
    f.sums.world += hold.world;
    f.sums.overlay += hold.overlay;
    f.sums.cpu += hold.cpu;
    f.sums.drawn += hold.drawn;
}

void print(std::FILE* out) {
    if (!enabled())
        return;
    const Figures& f = figures();
    // Seconds between the first and last iteration seen.
    const double seconds = f.iterationTimes.seconds();
    std::fprintf(out, "play report: iterations %ld in %.3f s, %.1f per second, lowest window %.1f\n",
                 f.iterations, seconds, seconds > 0 ? static_cast<double>(f.iterations) / seconds : 0.0,
                 static_cast<double>(f.lowestRate));
    std::fprintf(out, "play report: sub-steps up to 1 2 3 4 5 ms: %ld %ld %ld %ld %ld\n", f.subSteps[0],
                 f.subSteps[1], f.subSteps[2], f.subSteps[3], f.subSteps[4]);
    std::fprintf(out, "play report: physics lock wait median %.3f p99 %.3f max %.3f ms\n",
                 percentile(f.physicsWaits, 0.5), percentile(f.physicsWaits, 0.99),
                 percentile(f.physicsWaits, 1.0));
    // At least 1, so the means below never divide by zero; the printed count is the real size.
    const double frames = static_cast<double>(std::max<std::size_t>(1, f.holds.size()));
    const double frameSeconds = f.frameTimes.seconds();
    std::fprintf(out, "play report: frames %zu, %.1f per second\n", f.holds.size(),
                 frameSeconds > 0 ? frames / frameSeconds : 0.0);
    std::fprintf(out, "play report: lock per frame median %.3f p90 %.3f max %.3f ms\n",
                 percentile(f.holds, 0.5), percentile(f.holds, 0.9), percentile(f.holds, 1.0));
    std::fprintf(
        out, "play report: lock per frame mean animate %.3f world %.3f overlay %.3f ms, working %.3f ms\n",
        f.sums.animate / frames, f.sums.world / frames, f.sums.overlay / frames, f.sums.cpu / frames);
    std::fprintf(out, "play report: frame drawn after the release mean %.3f ms\n", f.sums.drawn / frames);
    std::fflush(out);
}

} // namespace PlayReport

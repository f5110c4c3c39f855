#include "game/ReplayPredictor.h"

#include "game/ReplayTurn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double s_TurnStep = 1.0 / 4096;
constexpr double s_PositionStep = 1.0 / 2048;

/// Placements of seven numbers each (a quaternion, then a translation), as skinning matrices are kept.
const ReplayPredictor::Placements s_Bones{0, 7, 0, s_TurnStep, true};

/// A body in free flight: turning `rate` radians a frame about `axis`, the point `centre` of its
/// own space moving in a straight line.
struct Flight {
    const char* what;
    double axis[3];
    double rate;
    double centre[3];
};

/// The numbers of frame n of a flight, quantised as a replay keeps them.
std::vector<std::int64_t> frameOf(const Flight& f, int n) {
    const double len = std::sqrt(f.axis[0] * f.axis[0] + f.axis[1] * f.axis[1] + f.axis[2] * f.axis[2]);
    const double half = f.rate * n / 2 + 0.4;
    double q[4] = {f.axis[0] / len * std::sin(half), f.axis[1] / len * std::sin(half),
                   f.axis[2] / len * std::sin(half), std::cos(half)};
    double r[3][3];
    ReplayTurn::rotationOf(q, r);
    const double place[3] = {0.3 + 0.04 * n, 2.0 - 0.03 * n, -1.0 + 0.01 * n};
    std::vector<std::int64_t> v;
    for (double x : q)
        v.push_back(std::llround(x / s_TurnStep));
    for (int i = 0; i < 3; ++i) {
        const double t = place[i] - (r[i][0] * f.centre[0] + r[i][1] * f.centre[1] + r[i][2] * f.centre[2]);
        v.push_back(std::llround(t));
    }
    return v;
}

/// The largest miss of the predictor over frame `n`'s numbers [from, to), the frames before kept.
std::int64_t worstMiss(ReplayPredictor& p, const std::vector<std::int64_t>& frame, std::size_t from,
                       std::size_t to) {
    std::int64_t worst = 0;
    for (std::size_t k = 0; k < frame.size(); ++k) {
        const std::int64_t miss = frame[k] - static_cast<std::int64_t>(p.predicted(frame.data(), k));
        if (k >= from && k < to)
            worst = std::max<std::int64_t>(worst, std::llabs(miss));
    }
    return worst;
}

TEST(ReplayPredictor, FollowsABodyInFreeFlightToWithinAFewStepsWhereSteadyChangeMissesByMany) {
    const Flight flights[] = {
        {"about x, centre along y", {1, 0, 0}, 0.2, {0, 0.9, 0}},
        {"fast about y, centre off every axis", {0, 1, 0}, 0.3, {0.3, -0.8, 0.2}},
        {"fast about a slanted axis", {1, 2, -0.5}, 0.3, {0.5, 0.5, 0}},
        {"tumbling about z", {0, 0, 1}, 0.25, {0, 1.2, 0.1}},
    };
    for (const Flight& f : flights) {
        ReplayPredictor p(s_Bones), steady;
        for (int n = 0; n < 3; ++n) {
            const std::vector<std::int64_t> frame = frameOf(f, n);
            p.keep(frame.data(), frame.data() + frame.size());
            steady.keep(frame.data(), frame.data() + frame.size());
        }
        const std::vector<std::int64_t> next = frameOf(f, 3);
        EXPECT_LE(worstMiss(p, next, 0, 4), 3) << f.what << ": turn";
        EXPECT_LE(worstMiss(p, next, 4, 7), 4) << f.what << ": translation";
        // The flight must be one that steady change cannot follow, or the test shows nothing.
        EXPECT_GE(worstMiss(steady, next, 0, 7), 30) << f.what;
        std::printf("%s: misses %lld, steady change %lld\n", f.what,
                    static_cast<long long>(worstMiss(p, next, 0, 7)),
                    static_cast<long long>(worstMiss(steady, next, 0, 7)));
    }
}

TEST(ReplayPredictor, PredictsZeroThenTheLastThenSteadyChangeUntilItHasTheFramesATurnNeeds) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::int64_t>> before; ///< oldest first
        std::vector<std::int64_t> want;                ///< the prediction of each number
    };
    const Case cases[] = {
        {"no frame before", {}, {0, 0, 0, 0, 0, 0, 0}},
        {"one frame before", {{10, 20, 30, 4000, 5, 6, 7}}, {10, 20, 30, 4000, 5, 6, 7}},
        // No turn between the frames: the turn again is no turn; the translation, without a
        // third frame to find its centre from, goes on steadily.
        {"two frames, no turn",
         {{0, 0, 0, 4096, 5, 6, 7}, {0, 0, 0, 4096, 8, 4, 7}},
         {0, 0, 0, 4096, 11, 2, 7}},
        {"two frames, a quaternion of length 0",
         {{0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 2, 2, 2}},
         {0, 0, 0, 4, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        ReplayPredictor p(s_Bones);
        for (const auto& frame : c.before)
            p.keep(frame.data(), frame.data() + frame.size());
        const std::vector<std::int64_t> now(7, 0);
        for (std::size_t k = 0; k < c.want.size(); ++k)
            EXPECT_EQ(static_cast<std::int64_t>(p.predicted(now.data(), k)), c.want[k])
                << c.what << ", number " << k;
    }
}

} // namespace

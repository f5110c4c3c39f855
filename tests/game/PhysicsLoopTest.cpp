/*
 * PhysicsLoop is built with a start time in milliseconds and a step function. msUntilDue reports
 * the wait before the next iteration on a 2 ms cadence. iterate(now) covers the elapsed real time
 * in sub-steps of at most 5 ms, each passed as milliseconds × 0.0045. Iterations also refresh the
 * global stepsPerSecond once a measuring window passes 1000 ms. throwPushFactor is tested on its
 * own.
 */
#include "game/PhysicsLoop.h"

#include "game/GameState.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

namespace {

// The step function is a free function, so it records into this file-level vector, which SetUp
// empties before each test.
std::vector<float> s_Steps;
void recordStep(float dt) {
    s_Steps.push_back(dt);
}

class PhysicsLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_Steps.clear();
        figures.clear();
    }
    static constexpr std::int64_t s_Start = 5000;
};

TEST_F(PhysicsLoopTest, FirstIterationWaitsTwoMillisecondsThenStepsThem) {
    PhysicsLoop loop(s_Start, recordStep);
    EXPECT_EQ(2, loop.msUntilDue(s_Start));
    EXPECT_EQ(1, loop.msUntilDue(s_Start + 1));
    EXPECT_EQ(0, loop.msUntilDue(s_Start + 2));
    loop.iterate(s_Start + 2);
    ASSERT_EQ(1u, s_Steps.size());
    // 2 ms elapsed gives one step of 2 × 0.0045 = 0.009.
    EXPECT_FLOAT_EQ(2 * 0.0045f, s_Steps[0]);
    // The iteration resets the cadence, so the next one is due 2 ms after it.
    EXPECT_EQ(2, loop.msUntilDue(s_Start + 2));
}

struct CatchUpCase {
    std::int64_t gapMs;
    std::vector<float> subStepsMs;
};

void PrintTo(const CatchUpCase& c, std::ostream* os) {
    *os << c.gapMs << " ms";
}

class CatchUpTest : public PhysicsLoopTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpTest, RealTimeIsCaughtUpInSubStepsOfAtMostFiveMilliseconds) {
    PhysicsLoop loop(s_Start, recordStep);
    loop.iterate(s_Start + GetParam().gapMs);
    const std::vector<float>& expected = GetParam().subStepsMs;
    ASSERT_EQ(expected.size(), s_Steps.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(expected[i] * 0.0045f, s_Steps[i]) << "sub-step " << i;
}

INSTANTIATE_TEST_SUITE_P(Gaps, CatchUpTest,
                         ::testing::Values(CatchUpCase{40, {5, 5, 5, 5, 5, 5, 5, 5}}, // a 40 ms render stall
                                           CatchUpCase{12, {5, 5, 2}}, CatchUpCase{5, {5}},
                                           CatchUpCase{3, {3}}));

TEST_F(PhysicsLoopTest, NoTimePassedMeansNoStep) {
    PhysicsLoop loop(s_Start, recordStep);
    loop.iterate(s_Start);
    EXPECT_TRUE(s_Steps.empty());
}

TEST_F(PhysicsLoopTest, RateIsMeasuredOverWindowsLongerThanOneSecond) {
    stepsPerSecond = -1;
    PhysicsLoop loop(0, recordStep);
    std::int64_t now = 0;
    // Iterations every 2 ms: the first window closes at 1002 ms after 500 iterations.
    while (now < 1000) {
        now += 2;
        loop.iterate(now);
    }
    EXPECT_EQ(-1, stepsPerSecond) << "no window has closed yet";
    loop.iterate(now += 2);
    // The iterations at 2 to 1000 ms keep the window open. The one at 1002 ms takes it past 1000
    // ms and sets 500 per 1002 ms, about 499.0.
    EXPECT_NEAR(500.0f * 1000.0f / 1002.0f, stepsPerSecond, 1e-3f);
    // A slower second window: iterations every 4 ms.
    const std::int64_t windowStart = now;
    while (now - windowStart <= 1000) {
        now += 4;
        loop.iterate(now);
    }
    // The window starts at 1002 ms and closes at 2006 ms after 251 iterations, giving 251 per 1004
    // ms, about 250.0.
    EXPECT_NEAR(251.0f * 1000.0f / 1004.0f, stepsPerSecond, 1e-3f);
}

struct PushCase {
    float elapsedMs;
    std::int64_t sinceThrowMs;
    float factor;
};

TEST(ThrowPushFactor, IsAHalfSineOverTheFirst200Milliseconds) {
    const float pi = 3.14159265f;
    // Each case fits sin(pi × (sinceThrow + elapsed) / 200) while that sum is under 200, and 0
    // from 200 on. For example, {50, 0} gives sin(pi/4) and {5, 195} reaches 200, so it gives 0.
    const PushCase cases[] = {
        {5, 0, std::sin(pi * 0.025f)},  {0, 100, 1}, {20, 80, 1}, {50, 0, std::sin(pi / 4)},
        {5, 145, std::sin(pi * 0.75f)}, {0, 200, 0}, {5, 195, 0}, {5, 400, 0},
    };
    for (const PushCase& c : cases)
        EXPECT_NEAR(c.factor, throwPushFactor(c.elapsedMs, c.sinceThrowMs), 1e-5f)
            << c.elapsedMs << " ms into an iteration " << c.sinceThrowMs << " ms after the throw";
}

} // namespace

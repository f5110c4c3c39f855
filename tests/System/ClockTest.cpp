#include "System/Clock.h"
#include "System/PeriodCheck.h"
#include "System/Stopwatch.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace Quarn::CppHelpers;

TEST(Clock, NeverGoesBackwards) {
    std::uint64_t previous = milliseconds();
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t now = milliseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(Clock, AgreesWithWallTimeOverASecond) {
    auto wallStart = std::chrono::system_clock::now();
    std::uint64_t start = milliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::uint64_t elapsed = milliseconds() - start;
    double wall =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now() - wallStart).count();
    EXPECT_GE(elapsed, 1000u);
    // Each reading truncates to whole milliseconds, and the two clocks are read a few
    // microseconds apart.
    EXPECT_LE(std::fabs(static_cast<double>(elapsed) - wall), 1.5)
        << elapsed << " ms against " << wall << " ms";
}

TEST(Clock, TestClockReplacesTheSourceAndRestoresIt) {
    {
        QuarnTest::TestClock clock(5000);
        EXPECT_EQ(5000u, milliseconds());
        clock.advance(250);
        EXPECT_EQ(5250u, milliseconds());
        clock.set(42);
        EXPECT_EQ(42u, clock.now());
        EXPECT_EQ(42u, milliseconds());
    }
    std::uint64_t real = milliseconds();
    auto monotonic = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    EXPECT_NEAR(static_cast<double>(monotonic), static_cast<double>(real), 5.0);
}

TEST(Clock, StopwatchMeasuresSinceItsLastStart) {
    QuarnTest::TestClock clock;
    Stopwatch watch;
    clock.advance(120);
    EXPECT_EQ(120u, watch.elapsed());
    watch.start();
    clock.advance(7);
    EXPECT_EQ(7u, watch.elapsed());
}

TEST(Clock, PeriodCheckFiresOnlyAfterMoreThanThePeriod) {
    QuarnTest::TestClock clock;
    PeriodCheck check(100);
    clock.advance(100);
    EXPECT_FALSE(check.hasElapsed());
    EXPECT_FALSE(check.hasElapsedRestart());
    clock.advance(1);
    EXPECT_TRUE(check.hasElapsed());
    EXPECT_TRUE(check.hasElapsed()); // the plain test keeps the start
    EXPECT_TRUE(check.hasElapsedRestart());
    EXPECT_FALSE(check.hasElapsed()); // restarted at 101
    clock.advance(101);
    EXPECT_TRUE(check.hasElapsed());
    check.setPeriod(500);
    clock.advance(400);
    EXPECT_FALSE(check.hasElapsed());
}

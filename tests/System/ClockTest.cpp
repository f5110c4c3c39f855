/*
 * Tests the millisecond clock and the helpers built on it. milliseconds() must never decrease and
 * must keep pace with wall time. A TestClock stands in for the clock's source while it lives and
 * hands the source back when destroyed. Stopwatch and PeriodCheck measure against whatever source
 * is current. The last two tests use only a TestClock, so their numbers are exact and nothing
 * sleeps.
 */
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
    // 100000 reads in a row are likely to cross several millisecond boundaries, and any step back
    // fails at once.
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t now = milliseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

namespace {

// Reads both clocks back to back, retrying when the thread was interrupted in between, so
// that the pair describes one instant.
void readTogether(std::uint64_t& ms, std::chrono::system_clock::time_point& wall) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto before = std::chrono::steady_clock::now();
        ms = milliseconds();
        wall = std::chrono::system_clock::now();
        // 50 µs is far below a millisecond, so a pair read within it belongs to the same instant
        // to either clock's resolution; after 100 slow attempts the last pair is used anyway.
        if (std::chrono::steady_clock::now() - before < std::chrono::microseconds(50))
            return;
    }
}

} // namespace

TEST(Clock, AgreesWithWallTimeOverASecond) {
    std::uint64_t start, end;
    std::chrono::system_clock::time_point wallStart, wallEnd;
    readTogether(start, wallStart);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    readTogether(end, wallEnd);
    double wall = std::chrono::duration<double, std::milli>(wallEnd - wallStart).count();
    // sleep_for sleeps at least the time asked for, so the clock must show at least 1000 ms.
    EXPECT_GE(end - start, 1000u);
    // Each reading truncates to whole milliseconds; the wall clock may also be slewed by a
    // fraction of a millisecond per second.
    EXPECT_LE(std::fabs(static_cast<double>(end - start) - wall), 2.0)
        << end - start << " ms against " << wall << " ms";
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
    // Once the TestClock is gone, milliseconds() must follow the steady clock again; 5 ms allows
    // for the two reads not being simultaneous.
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
    // The watch counts from its construction, so it shows 120 before any start(); start() moves
    // the origin to now, leaving 7.
    EXPECT_EQ(120u, watch.elapsed());
    watch.start();
    clock.advance(7);
    EXPECT_EQ(7u, watch.elapsed());
}

TEST(Clock, PeriodCheckFiresOnlyAfterMoreThanThePeriod) {
    QuarnTest::TestClock clock;
    PeriodCheck check(100);
    clock.advance(100);
    // Exactly the period, 100 of 100 ms, is not enough: both forms need strictly more.
    EXPECT_FALSE(check.hasElapsed());
    EXPECT_FALSE(check.hasElapsedRestart());
    clock.advance(1);
    EXPECT_TRUE(check.hasElapsed());
    EXPECT_TRUE(check.hasElapsed()); // the plain test keeps the start
    EXPECT_TRUE(check.hasElapsedRestart());
    EXPECT_FALSE(check.hasElapsed()); // restarted at 101
    clock.advance(101);
    EXPECT_TRUE(check.hasElapsed());
    // Taking the time of the restart as 101, the clock will be at 602 after the next advance,
    // which is 501 ms after the restart and more than 500. The false expected below therefore
    // means setPeriod also restarts the check, which leaves only 400 ms.
    check.setPeriod(500);
    clock.advance(400);
    EXPECT_FALSE(check.hasElapsed());
}

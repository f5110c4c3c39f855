#include "Platform/window/PadCursor.h"

#include <gtest/gtest.h>

using Quarn::Platform::PadCursor;

namespace {

/// A cursor over a 1000 x 500 picture with the default dead zone, at the centre.
PadCursor cursor() {
    PadCursor c;
    c.setPicture(1000, 500);
    return c;
}

TEST(PadCursorTest, SpeedGrowsWithTheSquareOfTheDeflectionPastTheDeadZone) {
    struct Case {
        int x, y;
        double pixelsPerSecond;
    };
    // Past the dead zone of 8000 the stick has 24767 to go; the picture is 1000 pixels wide.
    const Case cases[] = {
        {0, 0, 0.0},
        {8000, 0, 0.0},                // on the dead zone's edge: at rest
        {0, -8000, 0.0},               // in any direction
        {5600, 5600, 0.0},             // 7920 along the diagonal: still inside
        {6000, 6000, 1000 * 0.000384}, // 8485 along the diagonal: past it
        {14192, 0, 1000 * 0.0625},     // a quarter of the way: a sixteenth of the speed
        {-20384, 0, 1000 * 0.25},      // half-way: a quarter
        {0, 32767, 1000.0},            // full deflection: one picture width per second
        {-32768, 0, 1000.0},           // the axis's far end counts as full
        {32767, -32767, 1000.0},       // a square pad's corner too
    };
    const PadCursor c = cursor();
    for (const Case& k : cases)
        EXPECT_NEAR(k.pixelsPerSecond, c.speed(k.x, k.y), 0.05) << k.x << ", " << k.y;
    // Just past the dead zone the cursor crawls: under two pixels a second.
    EXPECT_GT(c.speed(9000, 0), 0.0);
    EXPECT_LT(c.speed(9000, 0), 2.0);
}

TEST(PadCursorTest, TheDeadZoneIsSettableAndKeptInRange) {
    struct Case {
        int asked, kept;
    };
    const Case cases[] = {{8000, 8000}, {0, 0}, {20000, 20000}, {-5, 0}, {40000, 32766}};
    for (const Case& k : cases) {
        PadCursor c = cursor();
        c.setDeadZone(k.asked);
        EXPECT_EQ(k.kept, c.deadZone()) << k.asked;
        EXPECT_FALSE(c.deflected(k.kept, 0)) << k.asked;
        EXPECT_TRUE(c.deflected(k.kept + 1, 0)) << k.asked;
    }
}

TEST(PadCursorTest, ARestingStickNeverMovesTheCursor) {
    PadCursor c = cursor();
    c.follow(123, 45);
    for (int frame = 0; frame < 100; ++frame) {
        EXPECT_FALSE(c.step(7999, 0, 16.0));
        EXPECT_FALSE(c.step(-3000, 5000, 16.0));
    }
    EXPECT_EQ(123, c.x());
    EXPECT_EQ(45, c.y());
}

TEST(PadCursorTest, APushedStickMovesFromWhereTheMouseLeftTheCursor) {
    PadCursor c = cursor();
    EXPECT_EQ(500, c.x()); // the centre, 499.5, rounded
    EXPECT_EQ(250, c.y());
    ASSERT_TRUE(c.step(32767, 0, 100.0));
    EXPECT_EQ(600, c.x());
    EXPECT_EQ(250, c.y());
    c.follow(10, 20);
    ASSERT_TRUE(c.step(0, 32767, 50.0)); // downwards, at the same speed as across
    EXPECT_EQ(10, c.x());
    EXPECT_EQ(70, c.y());
    ASSERT_TRUE(c.step(-20384, 0, 1000.0 * 4 / 25)); // a quarter speed for 0.16 s: 40 pixels left
    EXPECT_EQ(0, c.x());                             // from 10, stopped at the edge
}

TEST(PadCursorTest, TheCursorStaysOnThePicture) {
    PadCursor c = cursor();
    for (int frame = 0; frame < 30; ++frame)
        EXPECT_TRUE(c.step(32767, 32767, 100.0)); // pressed against the corner, still reported
    EXPECT_EQ(999, c.x());
    EXPECT_EQ(499, c.y());
    for (int frame = 0; frame < 30; ++frame)
        c.step(-32768, -32768, 100.0);
    EXPECT_EQ(0, c.x());
    EXPECT_EQ(0, c.y());
    c.follow(-5, 9999);
    EXPECT_EQ(0, c.x());
    EXPECT_EQ(499, c.y());
}

TEST(PadCursorTest, AStalledFrameMovesNoFurtherThanALongestFrame) {
    PadCursor c = cursor();
    c.follow(0, 0);
    c.step(32767, 0, 5000.0);
    EXPECT_EQ(PadCursor::s_LongestFrameMs, 100.0);
    EXPECT_EQ(100, c.x());
    c.step(32767, 0, -20.0); // a clock that went back moves nothing
    EXPECT_EQ(100, c.x());
}

} // namespace

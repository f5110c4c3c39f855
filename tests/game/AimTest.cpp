#include "game/Aim.h"

#include "game/GameCore.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

namespace {

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;

constexpr float s_Width = 1024, s_Height = 768;

/// Projection times the walking camera's view from its start pose, as the player sees it.
Matrix4x4 startViewProj() {
    return aimProjection(s_Width / s_Height) * cameraHomeView();
}

/// The cursor pixel over a screen position in normalised device coordinates.
void cursorAt(float sx, float sy, float& x, float& y) {
    x = (sx + 1.0f) * 0.5f * s_Width;
    y = (1.0f - (sy + 1.0f) * 0.5f) * s_Height;
}

class Aiming : public ::testing::Test {
protected:
    Matrix4x4 viewProj = startViewProj();
    Vector3f grip{1.5f, 0.0f, 1.7f}; // a runner's head on the right of the scene

    /// Aims with the cursor offset (in normalised device units) from the grip on screen.
    void aimFromGrip(float dx, float dy) {
        computeAim(viewProj, grip, 0, 0, s_Width, s_Height);
        float x, y;
        cursorAt(gripScreenPosition.x() + dx, gripScreenPosition.y() + dy, x, y);
        computeAim(viewProj, grip, x, y, s_Width, s_Height);
    }
};

TEST_F(Aiming, CursorOnTheGripGivesNoPush) {
    aimFromGrip(0, 0);
    EXPECT_LT((throwLineEnd - gripPoint).length(), 1e-5f);
    EXPECT_LT(throwVectorFor(aimVector).length(), 1e-7f);
}

TEST_F(Aiming, PullingDownThrowsUpAndIntoTheScene) {
    aimFromGrip(0, -0.3f);
    const Vector3f push = throwVectorFor(aimVector);
    EXPECT_GT(push.z(), 0) << push.x() << " " << push.y() << " " << push.z();
    EXPECT_GT(push.y(), 0);
    EXPECT_NEAR(push.x(), 0, 1e-4f);
}

TEST_F(Aiming, SidewaysPartOfTheLineIsQuartered) {
    aimFromGrip(0.2f, -0.1f);
    const Vector3f line = throwLineEnd - gripPoint;
    ASSERT_GT(std::fabs(line.x()), 0.01f);
    EXPECT_NEAR(aimVector.x(), 0.25f * line.x(), 1e-6f);
    EXPECT_NEAR(aimVector.y(), line.y(), 1e-6f);
    EXPECT_NEAR(aimVector.z(), line.z(), 1e-6f);
    // Pulling right throws left.
    EXPECT_LT(throwVectorFor(aimVector).x(), 0);
}

TEST_F(Aiming, GripScreenPositionIsWhereTheCameraSeesTheGrip) {
    computeAim(viewProj, grip, 512, 384, s_Width, s_Height);
    // The scene is in front of the camera: the head right of centre shows right of centre.
    EXPECT_GT(gripScreenPosition.x(), 0);
    EXPECT_LT(gripScreenPosition.x(), 1);
    EXPECT_FLOAT_EQ(cursorScreenPosition.x(), 0);
    EXPECT_FLOAT_EQ(cursorScreenPosition.y(), 0);
}

TEST(ThrowPush, IsCutToItsMaximumLengthExactly) {
    struct {
        Vector3f aim;
        float length;
    } cases[] = {{{0, 0, 0}, 0},          {{0, 0.1f, -0.2f}, 0.02f * std::sqrt(0.05f)},
                 {{0, 0.35f, 0}, 0.007f}, {{0, -3, -4}, 0.007f},
                 {{40, 0, 300}, 0.007f},  {{1e6f, 1e6f, 1e6f}, 0.007f}};
    for (const auto& c : cases) {
        const Vector3f push = throwVectorFor(c.aim);
        EXPECT_FLOAT_EQ(push.length(), c.length) << c.aim.x() << " " << c.aim.y() << " " << c.aim.z();
        // Always against the aim.
        EXPECT_LE(push.dot(c.aim), 0);
    }
}

} // namespace

TEST(AimLine, IsCutAtItsMaximumLength) {
    Vector2f grip(0.1f, -0.2f);
    struct Case {
        Vector2f cursor;
        bool visible;
        float length;
        Vector2f end;
    } cases[] = {
        {Vector2f(0.4f, 0.2f), true, 0.5f, Vector2f(0.4f, 0.2f)},    // shorter: kept
        {Vector2f(0.7f, 0.6f), true, 0.6f, Vector2f(0.46f, 0.28f)},  // length 1: cut to 0.6
        {Vector2f(0.1f, -0.2f), false, 0.0f, Vector2f(0.1f, -0.2f)}, // on the grip: not drawn
    };
    for (const Case& c : cases) {
        const AimLine line = aimLineBetween(grip, c.cursor);
        EXPECT_EQ(line.visible, c.visible);
        EXPECT_NEAR(line.length, c.length, 1e-6f);
        EXPECT_APPROX(line.cursor, c.end, 1e-6f);
    }
}

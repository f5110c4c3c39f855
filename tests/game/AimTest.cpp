#include "game/Aim.h"

#include "Math/Quaternion.h"

#include <gtest/gtest.h>

namespace {

using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector3f;

constexpr float s_Width = 1024, s_Height = 768;

/// Projection times the walking camera's view from its start pose, as the player sees it.
Matrix4x4 startViewProj() {
    const Quaternion orientation(-0.607f, 0.000021463f, 0.001039f, 0.794582f);
    const Vector3f eye(-0.0316178f, -5.22923f, 4.04332f);
    const Matrix4x4 view = Matrix4x4::rotation(orientation) * Matrix4x4::translation(-eye);
    return aimProjection(s_Width / s_Height) * view;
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

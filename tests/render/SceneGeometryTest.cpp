#include "render/SceneGeometry.h"

#include "game/Aim.h"

#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cmath>

using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;
using Quarn::Math::Vector4f;

namespace {
Vector4f point(float x, float y, float z) {
    return Vector4f(x, y, z, 1.0f);
}
} // namespace

TEST(SceneGeometry, LightSeesItsTargetInTheMiddleOfTheShadowMap) {
    Matrix4x4 lightViewProj = sceneProjection(1024.0f / 768.0f) * lightView();
    Vector4f clip = lightViewProj * point(0.0f, 2.0f, 0.0f);
    EXPECT_NEAR(clip.x() / clip.w(), 0.0f, 1e-5f);
    EXPECT_NEAR(clip.y() / clip.w(), 0.0f, 1e-5f);
    float depth = clip.z() / clip.w();
    EXPECT_GT(depth, 0.0f);
    EXPECT_LT(depth, 1.0f);
    // Up on the screen of the light is world +z at the target.
    Vector4f above = lightViewProj * point(0.0f, 2.0f, 1.0f);
    EXPECT_GT(above.y() / above.w(), 0.0f);
}

TEST(SceneGeometry, ProjectionMapsNearAndFarToZeroAndOne) {
    Matrix4x4 p = sceneProjection(2.0f);
    Vector4f nearPoint = p * point(0.0f, 0.0f, -0.01f);
    Vector4f farPoint = p * point(0.0f, 0.0f, -20.0f);
    EXPECT_NEAR(nearPoint.z() / nearPoint.w(), 0.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z() / farPoint.w(), 1.0f, 1e-5f);
    // 60 degrees of vertical field: a point at 30 degrees above the axis sits on the top edge.
    Vector4f top = p * point(0.0f, std::tan(0.5235988f), -1.0f);
    EXPECT_NEAR(top.y() / top.w(), 1.0f, 1e-5f);
    Vector4f right = p * point(2.0f * std::tan(0.5235988f), 0.0f, -1.0f);
    EXPECT_NEAR(right.x() / right.w(), 1.0f, 1e-5f);
}

TEST(SceneGeometry, ShadowBiasTurnsClipSpaceIntoTextureSpaceWithHalfTexel) {
    Matrix4x4 bias = shadowBias(1024, 768);
    struct Case {
        Vector4f clip;
        Vector4f texture;
    } cases[] = {
        {Vector4f(-1, 1, 0.5f, 1), Vector4f(0.5f / 1024, 0.5f / 768, 0.5f, 1)}, // top-left corner
        {Vector4f(1, -1, 0.25f, 1), Vector4f(1 + 0.5f / 1024, 1 + 0.5f / 768, 0.25f, 1)},
        {Vector4f(0, 0, 1, 1), Vector4f(0.5f + 0.5f / 1024, 0.5f + 0.5f / 768, 1, 1)},
        {Vector4f(0, 0, 2, 2), Vector4f(1 + 1.0f / 1024, 1 + 1.0f / 768, 2, 2)}, // projective w
    };
    for (const Case& c : cases)
        EXPECT_APPROX(bias * c.clip, c.texture, 1e-6f);
}

TEST(SceneGeometry, TexturePlacementByKind) {
    Vector3f sides(2.0f, 1.0f, 0.5f);
    struct Case {
        int kind;
        int index;
        Vector3f scale;
        bool setsOffset;
        Vector2f offset;
    } cases[] = {
        {0, 4, Vector3f(2.0f, 1.0f, 0.5f), false, Vector2f(0, 0)}, // repeats with size
        {1, 4, Vector3f(1.0f, 0.5f, 0.25f), true, Vector2f(0, 0)}, // once over the long side
        {2, 14, Vector3f(1.0f, 0.5f, 0.25f), true, Vector2f(2, 0)},
        {3, 3, Vector3f(1.0f, 0.5f, 0.25f), true, Vector2f(3.0f / 7.0f, 0)},
    };
    for (const Case& c : cases) {
        BoxTexturePlacement p = boxTexturePlacement(c.kind, sides, c.index);
        EXPECT_APPROX(p.uvScale, c.scale, 1e-6f) << c.kind;
        EXPECT_EQ(p.setsOffset, c.setsOffset) << c.kind;
        if (c.setsOffset) {
            EXPECT_APPROX(p.uvOffset, c.offset, 1e-6f) << c.kind;
        }
    }
}

TEST(SceneGeometry, ThrowLineSquareRunsFromGripToEnd) {
    Vector2f grip(-0.5f, 0.0f);
    const Matrix4x4 model = throwLineModel(aimLineBetween(grip, Vector2f(-0.5f, 2.0f))); // up, cut to 0.6
    // The unit square's left edge (u = 0) lies on the grip, its right edge (u = 1) on the end.
    EXPECT_APPROX(model.transformPoint(Vector3f(-1, 0, 0)), Vector3f(-0.5f, 0.0f, 0.0f), 1e-6f);
    EXPECT_APPROX(model.transformPoint(Vector3f(1, 0, 0)), Vector3f(-0.5f, 0.6f, 0.0f), 1e-6f);
    // Across the line it is 0.04 wide.
    EXPECT_APPROX(model.transformPoint(Vector3f(0, 1, 0)), Vector3f(-0.52f, 0.3f, 0.0f), 1e-6f);
}

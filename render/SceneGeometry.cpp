/*
 * Computes the fixed matrices and box texture layout the frame renderer draws with: the
 * perspective shared by camera and light, the light's look-at view, the mapping from light clip
 * space to shadow-map texture coordinates, and each box's UV scale and offset.
 */
#include "render/SceneGeometry.h"

#include "Math/Quaternion.h"

#include <algorithm>
#include <cmath>

using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;

const Vector3f lightPosition(1.0f, -4.0f, 12.0f);
const Vector3f lightTarget(0.0f, 2.0f, 0.0f);
const Vector3f worldUp(0.0f, 0.0f, 1.0f);

namespace {
// This value is pi/6 in radians; sceneProjection doubles it to the full vertical field.
constexpr float s_HalfFieldOfView = 0.5235988f;
constexpr float s_Near = 0.01f;
constexpr float s_Far = 20.0f;
// Pillars and beams take a different part of their picture every seven boxes.
constexpr float s_OffsetPeriod = 7.0f;
} // namespace

Matrix4x4 sceneProjection(float aspect) {
    return Matrix4x4::perspective(2.0f * s_HalfFieldOfView, aspect, s_Near, s_Far);
}

Matrix4x4 lightView() {
    return Matrix4x4::lookAt(lightPosition, lightTarget, worldUp);
}

Matrix4x4 shadowBias(std::int32_t width, std::int32_t height) {
    Matrix4x4 m = Matrix4x4::identity();
    m(0, 0) = 0.5f;
    // The extra half texel centres lookups on texels; for a map 1024 wide the x offset is 0.5 +
    // 0.5/1024.
    m(0, 3) = 0.5f + 0.5f / static_cast<float>(width);
    // The negative scale turns clip-space y, which grows upwards, into texture rows, which grow
    // downwards.
    m(1, 1) = -0.5f;
    m(1, 3) = 0.5f + 0.5f / static_cast<float>(height);
    return m;
}

BoxTexturePlacement boxTexturePlacement(std::int32_t kind, const Vector3f& sides, std::int32_t index) {
    BoxTexturePlacement p;
    if (kind == 0) {
        p.uvScale = sides;
        return p;
    }
    // Dividing by the longest side makes that side 1: sides (4, 1, 0.5) give scale (1, 0.25,
    // 0.125). For kinds other than 0 and 1, index 3 gives an offset of 3/7.
    float longest = std::max(sides.x(), std::max(sides.y(), sides.z()));
    p.uvScale = sides / longest;
    p.setsOffset = true;
    p.uvOffset =
        kind == 1 ? Vector2f(0.0f, 0.0f) : Vector2f(static_cast<float>(index) / s_OffsetPeriod, 0.0f);
    return p;
}

Matrix4x4 throwLineModel(const AimLine& line) {
    const Vector2f mid = (line.grip + line.cursor) / 2.0f;
    // A quaternion (0, 0, sin(a/2), cos(a/2)) turns about +Z by a. With column vectors the product
    // scales first, then turns, then moves the result to the midpoint.
    const Quaternion q(0.0f, 0.0f, std::sin(line.angle / 2.0f), std::cos(line.angle / 2.0f));
    return Matrix4x4::translation(Vector3f(mid.x(), mid.y(), 0.0f)) * q.toMatrix() *
           Matrix4x4::scale(Vector3f(line.length / 2.0f, throwLineHalfWidth, 1.0f));
}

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
constexpr float s_HalfFieldOfView = 0.5235988f;
constexpr float s_Near = 0.01f;
constexpr float s_Far = 20.0f;
// Pillars and beams take a different part of their picture every seven boxes.
constexpr float s_OffsetPeriod = 7.0f;
constexpr float s_LineEpsilon = 1e-9f;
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
    m(0, 3) = 0.5f + 0.5f / static_cast<float>(width);
    m(1, 1) = -0.5f;
    m(1, 3) = 0.5f + 0.5f / static_cast<float>(height);
    return m;
}

Matrix4x4 boxModelMatrix(const Vector3f& position, const Matrix4x4& rotation, const Vector3f& sides) {
    Matrix4x4 r = Matrix4x4::identity();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r(row, col) = rotation(row, col);
    return Matrix4x4::translation(position) * r * Matrix4x4::scale(sides) *
           Matrix4x4::translation(Vector3f(-0.5f, -0.5f, -0.5f));
}

BoxTexturePlacement boxTexturePlacement(std::int32_t kind, const Vector3f& sides, std::int32_t index) {
    BoxTexturePlacement p;
    if (kind == 0) {
        p.uvScale = sides;
        return p;
    }
    float longest = std::max(sides.x(), std::max(sides.y(), sides.z()));
    p.uvScale = sides / longest;
    p.setsOffset = true;
    p.uvOffset =
        kind == 1 ? Vector2f(0.0f, 0.0f) : Vector2f(static_cast<float>(index) / s_OffsetPeriod, 0.0f);
    return p;
}

ThrowLine throwLineGeometry(const Vector2f& grip, const Vector2f& cursor) {
    ThrowLine line;
    line.cursor = cursor;
    Vector2f d = cursor - grip;
    float len = d.length();
    if (!(len > s_LineEpsilon))
        return line;
    line.visible = true;
    line.length = std::min(len, throwLineMaxLength);
    line.cursor = grip + d / len * line.length;
    Vector2f mid = (grip + line.cursor) / 2.0f;
    float angle = std::atan2(d.y(), d.x());
    Quaternion q(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
    line.model = Matrix4x4::translation(Vector3f(mid.x(), mid.y(), 0.0f)) * q.toMatrix() *
                 Matrix4x4::scale(Vector3f(line.length / 2.0f, throwLineHalfWidth, 1.0f));
    return line;
}

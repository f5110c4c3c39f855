/*
 * Computes the frame's aim into the shared globals below: computeAim sets the grip's and cursor's
 * screen positions and the world throw line, cutThrowLine then caps the screen line and writes its
 * end back into cursorScreenPosition, and throwVectorFor turns an aim into a capped push.
 */
#include "game/Aim.h"

#include "game/GamePhase.h"
#include "game/GameState.h"

#include <algorithm>
#include <cmath>

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;
using Quarn::Math::Vector4f;

std::uint32_t mouseX = 0, mouseY = 0;
Vector3f gripPoint;
Vector3f throwLineEnd;
Vector2f gripScreenPosition;
Vector2f cursorScreenPosition;
Vector3f aimVector;

const Vector3f s_GripBindPoint(0.15f, 1.79f, -0.069f);

namespace {

constexpr float s_FieldOfViewY = 1.0471976f; // 60 degrees
constexpr float s_Near = 0.01f;
constexpr float s_Far = 20.0f;
constexpr float s_LineEpsilon = 1e-9f;

/// The world point under a screen position on the far plane (w kept, not divided out).
Vector3f farPoint(const Matrix4x4& inverseViewProj, const Vector2f& screen) {
    // Scaling by s_Far gives the clip point itself when the far plane's clip w equals s_Far, as
    // under aimProjection.
    Vector4f p = inverseViewProj * Vector4f(s_Far * screen.x(), s_Far * screen.y(), s_Far, s_Far);
    return Vector3f(p.x(), p.y(), p.z());
}

} // namespace

Matrix4x4 aimProjection(float aspect) {
    return Matrix4x4::perspective(s_FieldOfViewY, aspect, s_Near, s_Far);
}

void computeAim(const Matrix4x4& viewProj, const Vector3f& grip, float x, float y, float width,
                float height) {
    const Matrix4x4 inverse = viewProj.inverse();
    gripPoint = grip;

    const Vector4f clip = viewProj * Vector4f(grip.x(), grip.y(), grip.z(), 1.0f);
    gripScreenPosition = Vector2f(clip.x() / clip.z(), clip.y() / clip.z());
    // Pixels become normalised coordinates with y flipped: in an 800 x 600 window pixel (0, 0)
    // gives (-1, 1) and (400, 300) gives (0, 0).
    cursorScreenPosition = Vector2f(2.0f * x / width - 1.0f, 2.0f * (1.0f - y / height) - 1.0f);

    const Vector3f line =
        (farPoint(inverse, cursorScreenPosition) - farPoint(inverse, gripScreenPosition)) / s_Far;
    throwLineEnd = gripPoint + line;
    aimVector = Vector3f(0.25f * line.x(), line.y(), line.z());
}

Vector3f throwVectorFor(const Vector3f& aim) {
    // The push runs against the aim: aim (0, 1, 0) gives (0, -0.02, 0), of length 0.02, which is
    // cut to (0, -0.007, 0).
    Vector3f push = aim * -0.02f;
    const float length = push.length();
    if (length > s_MaxThrowPush)
        push *= s_MaxThrowPush / length;
    return push;
}

AimLine aimLineBetween(const Vector2f& grip, const Vector2f& cursor) {
    AimLine line;
    line.grip = grip;
    line.cursor = cursor;
    const Vector2f d = cursor - grip;
    const float len = d.length();
    // Written as a negation so that a NaN length also leaves the line hidden.
    if (!(len > s_LineEpsilon))
        return line;
    line.visible = true;
    line.length = std::min(len, s_ThrowLineMaxLength);
    // Grip (0, 0) and cursor (0.8, 0.6): length 1 is cut to 0.6, so the end becomes (0.48, 0.36).
    line.cursor = grip + d / len * line.length;
    line.angle = std::atan2(d.y(), d.x());
    return line;
}

AimLine cutThrowLine() {
    if (gameState != GamePlaying)
        return AimLine();
    const AimLine line = aimLineBetween(gripScreenPosition, cursorScreenPosition);
    if (line.visible)
        cursorScreenPosition = line.cursor;
    return line;
}

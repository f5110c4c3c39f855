/*
 * Plain geometry for the editor, z up: shownBoxes lays out each builder's boxes, cursorRay
 * unprojects a pixel into a world ray, builderUnder slab-tests that ray against every shown box
 * widened by s_PickMargin to find the nearest builder, and groundPoint meets the ray with z = 0.
 */
#include "game/BuilderShapes.h"

#include "game/Aim.h"
#include "game/CrateKind.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;
using Quarn::Math::Vector4f;

namespace {

/// Sizes the builders give their boxes (see Scene.cpp).
constexpr float s_SupportEdge = 0.3f;
constexpr float s_CrateEdge = 0.5f;
constexpr float s_BeamEdge = 0.2f;
/// How much wider than its boxes a builder is to the pointer.
constexpr float s_PickMargin = 0.1f;

ShownBox box(float x, float y, float z, float sx, float sy, float sz, std::int32_t kind) {
    return {Vector3f(x, y, z), Vector3f(sx, sy, sz), kind};
}

Vector3f unprojected(const Matrix4x4& inverse, float nx, float ny, float depth) {
    const Vector4f p = inverse * Vector4f(nx, ny, depth, 1.0f);
    return Vector3f(p.x() / p.w(), p.y() / p.w(), p.z() / p.w());
}

/// The distance along the ray to where it enters the box, or a negative value when it misses.
float entry(const CursorRay& ray, const ShownBox& b, float margin) {
    // near starts at zero, so a box wholly behind the origin is missed and a ray starting inside a
    // box enters it at 0.
    float near = 0.0f, far = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        const float half = b.sides[axis] / 2 + margin;
        const float low = b.centre[axis] - half, high = b.centre[axis] + half;
        const float o = ray.origin[axis], d = ray.direction[axis];
        // A ray parallel to this pair of faces meets the box only when its origin lies between
        // them.
        if (std::fabs(d) < 1e-9f) {
            if (o < low || o > high)
                return -1.0f;
            continue;
        }
        float t0 = (low - o) / d, t1 = (high - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return -1.0f;
    }
    // Origin (0, 0, 5) looking along (0, 0, -1) at a post centred at z 0.5, 1 tall: with the 0.1
    // margin z spans -0.1 to 1.1, so t runs 3.9 to 5.1 and 3.9 is returned.
    return near;
}

} // namespace

std::vector<ShownBox> shownBoxes(const BuilderCall& c) {
    std::vector<ShownBox> boxes;
    switch (c.builder) {
    case BuilderCall::Tower:
        boxes.push_back(box(c.x, c.y, c.height / 2, s_SupportEdge, s_SupportEdge, c.height, CrateSupport));
        for (int i = 0; i < c.crates; ++i)
            boxes.push_back(box(c.x, c.y, c.height + s_CrateEdge * (0.5f + static_cast<float>(i)),
                                s_CrateEdge, s_CrateEdge, s_CrateEdge, CrateCrate));
        break;
    case BuilderCall::Gate:
        for (int i = 0; i < 2; ++i)
            boxes.push_back(box(c.x + static_cast<float>(i) * c.width, c.y, c.height / 2, s_SupportEdge,
                                s_SupportEdge, c.height, CrateSupport));
        // Legs stand at x and x + width; the beam, width long along x, rests centred between them
        // on their tops.
        boxes.push_back(box(c.x + c.width / 2, c.y, c.height + s_BeamEdge / 2, c.width, s_BeamEdge,
                            s_BeamEdge, CrateBeam));
        break;
    case BuilderCall::Pillar:
        boxes.push_back(box(c.x, c.y, c.height / 2, s_CrateEdge, s_CrateEdge, c.height, CratePillar));
        break;
    }
    return boxes;
}

CursorRay cursorRay(const Matrix4x4& view, float width, float height, float x, float y) {
    const Matrix4x4 inverse = (aimProjection(width / height) * view).inverse();
    const float nx = 2.0f * x / width - 1.0f;
    const float ny = 1.0f - 2.0f * y / height;
    // Depths 0 and 1 are the near and far planes, so the ray starts on the near plane.
    const Vector3f near = unprojected(inverse, nx, ny, 0.0f);
    const Vector3f far = unprojected(inverse, nx, ny, 1.0f);
    Vector3f direction = far - near;
    direction /= direction.length();
    return {near, direction};
}

bool groundPoint(const CursorRay& ray, float& x, float& y) {
    // The ray must point down and start at or above the ground; the negated test also refuses a
    // NaN direction. Origin z 2 with direction z -0.5 gives t 4.
    if (!(ray.direction.z() < -1e-6f) || ray.origin.z() < 0.0f)
        return false;
    const float t = -ray.origin.z() / ray.direction.z();
    x = ray.origin.x() + t * ray.direction.x();
    y = ray.origin.y() + t * ray.direction.y();
    return true;
}

int builderUnder(const std::vector<BuilderCall>& calls, const CursorRay& ray) {
    int nearest = -1;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < calls.size(); ++i)
        for (const ShownBox& b : shownBoxes(calls[i])) {
            const float t = entry(ray, b, s_PickMargin);
            // Strict less keeps the earlier builder on a tie.
            if (t >= 0.0f && t < best) {
                best = t;
                nearest = static_cast<int>(i);
            }
        }
    return nearest;
}

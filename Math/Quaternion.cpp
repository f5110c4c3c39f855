/*
 * Implements the rotation operations of Quaternion: building one from an axis and angle, composing
 * two by the Hamilton product, normalising, rotating vectors and converting to a matrix. rotate()
 * and toMatrix() read the components directly, so they give a pure rotation only when the
 * quaternion has unit length.
 */
#include "Math/Quaternion.h"

#include "Math/Matrix4x4.h"

#include <cmath>

namespace Quarn {
namespace Math {

Quaternion Quaternion::fromAxisAngle(const Vector3f& axis, float angle) {
    Vector3f n = axis.normalized();
    // Half angle: axis (0, 0, 2) and angle pi give n = (0, 0, 1) and s = 1, so the result is (0,
    // 0, 1, 0).
    float s = std::sin(angle * 0.5f);
    return {n.x() * s, n.y() * s, n.z() * s, std::cos(angle * 0.5f)};
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

float Quaternion::length() const { return std::sqrt(dot(*this)); }

Quaternion Quaternion::normalized() const {
    float len = length();
    QUARN_ASSERT(len > 0);
    return *this * (1.0f / len);
}

Vector3f Quaternion::rotate(const Vector3f& v) const {
    // v becomes a pure quaternion (w = 0); the conjugate equals the inverse only for unit
    // quaternions.
    Quaternion r = *this * Quaternion(v.x(), v.y(), v.z(), 0.0f) * conjugate();
    return Vector3f(r.x, r.y, r.z);
}

Matrix4x4 Quaternion::toMatrix() const {
    Matrix4x4 m = Matrix4x4::identity();
    // Same rotation as rotate(), arranged so the matrix multiplies column vectors; row and column
    // 3 stay at identity.
    m(0, 0) = 1 - 2 * (y * y + z * z);
    m(0, 1) = 2 * (x * y - z * w);
    m(0, 2) = 2 * (x * z + y * w);
    m(1, 0) = 2 * (x * y + z * w);
    m(1, 1) = 1 - 2 * (x * x + z * z);
    m(1, 2) = 2 * (y * z - x * w);
    m(2, 0) = 2 * (x * z - y * w);
    m(2, 1) = 2 * (y * z + x * w);
    m(2, 2) = 1 - 2 * (x * x + y * y);
    return m;
}

} // namespace Math
} // namespace Quarn

#pragma once

#include "Math/Vector.h"

namespace Quarn {
namespace Math {

class Matrix4x4;

/// Rotation quaternion (x, y, z, w), w the scalar part; identity (0, 0, 0, 1).
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    Quaternion() = default;
    Quaternion(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

    static Quaternion identity() { return Quaternion(); }
    /// Rotation by `angle` radians about `axis` (normalised here; a zero axis fails "len > 0").
    static Quaternion fromAxisAngle(const Vector3f& axis, float angle);

    /// Hamilton product: (a * b) rotates by b first, then a.
    Quaternion operator*(const Quaternion& o) const;
    Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    Quaternion conjugate() const { return {-x, -y, -z, w}; }
    float dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    float length() const;
    /// Unit quaternion of the same rotation; a zero quaternion fails "len > 0".
    Quaternion normalized() const;
    /// Rotates v: q v q^-1 (q is taken as a unit quaternion).
    Vector3f rotate(const Vector3f& v) const;
    /// The standard rotation matrix, translation zero.
    Matrix4x4 toMatrix() const;
};

} // namespace Math
} // namespace Quarn

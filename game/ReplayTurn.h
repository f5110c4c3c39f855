#pragma once

#include "Math/Matrix4x4.h"

/// The rotations a replay stores: a turn as a quaternion (x, y, z, w) and back, and the test of
/// whether a matrix's upper 3 x 3 is a turn at all. Rows of a 3 x 3 matrix are its first index.
namespace ReplayTurn {

/// A matrix's upper 3 x 3 counts as a rotation when it is orthonormal to within this: any
/// drift of the game's own matrices is far below it, and what it lets through is moved by
/// less than the quantisation does.
constexpr double s_RotationTolerance = 1e-4;

/// Whether r is a rotation: orthonormal to within s_RotationTolerance and not mirrored.
bool isRotation(const double r[3][3]);

/// The quaternion of the rotation r.
void quaternionOf(const double r[3][3], double q[4]);

/// The rotation of the quaternion q, made unit first; a zero one (only in a damaged file)
/// gives no rotation.
void rotationOf(const double q[4], double r[3][3]);

/// The upper 3 x 3 of m.
void upperOf(const Quarn::Math::Matrix4x4& m, double r[3][3]);

/// Puts r into the upper 3 x 3 of m.
void putUpper(const double r[3][3], Quarn::Math::Matrix4x4& m);

} // namespace ReplayTurn

#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "ODEHelpers/PhysicsWorld.h"

#include <ode/ode.h>

// The few questions the game, its drawing and its tests ask of the physics library's boxes,
// so that they need not read its arrays themselves.

namespace Quarn {
namespace ODEHelpers {

/// The pose of a geometry (that of its body, for one that has a body) as a model matrix:
/// T(position) x R(rotation).
Math::Matrix4x4 poseMatrix(dGeomID geom);

/// The centre of a geometry, world coordinates.
Math::Vector3f geomPosition(dGeomID geom);

/// Whether a geometry is a box.
bool isBox(dGeomID geom);

/// The side lengths of a box geometry.
Math::Vector3f boxSides(dGeomID box);

/// Makes a box of the given sides and uniform density: a body at `centre`, turned by `angle`
/// radians about +Z, carrying `data` as its user data, and its box geometry in the program's
/// space. Release it with physicsDestroy.
PhysicsObject makeBoxBody(const Math::Tuple3f& sides, float density, const Math::Tuple3f& centre,
                          float angle = 0, void* data = nullptr);

} // namespace ODEHelpers
} // namespace Quarn

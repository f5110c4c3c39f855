/*
 * Turns the physics library's position, rotation and box-length arrays into the program's float
 * vectors and matrices, and builds a box that has both a body and a geometry in the shared world
 * and space.
 */
#include "ODEHelpers/BoxBody.h"

namespace Quarn {
namespace ODEHelpers {

Math::Matrix4x4 poseMatrix(dGeomID geom) {
    const dReal* position = dGeomGetPosition(geom);
    // The rotation is 3 x 4, row by row.
    const dReal* rotation = dGeomGetRotation(geom);
    // Starting from the identity leaves the bottom row as 0 0 0 1.
    Math::Matrix4x4 m = Math::Matrix4x4::identity();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m(r, c) = static_cast<float>(rotation[4 * r + c]);
        m(r, 3) = static_cast<float>(position[r]);
    }
    return m;
}

Math::Vector3f geomPosition(dGeomID geom) {
    const dReal* p = dGeomGetPosition(geom);
    return Math::Vector3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

bool isBox(dGeomID geom) {
    return dGeomGetClass(geom) == dBoxClass;
}

Math::Vector3f boxSides(dGeomID box) {
    dVector3 lengths;
    dGeomBoxGetLengths(box, lengths);
    return Math::Vector3f(static_cast<float>(lengths[0]), static_cast<float>(lengths[1]),
                          static_cast<float>(lengths[2]));
}

PhysicsObject makeBoxBody(const Math::Tuple3f& sides, float density, const Math::Tuple3f& centre, float angle,
                          void* data) {
    PhysicsObject box;
    box.body = dBodyCreate(physicsWorld());
    dBodySetPosition(box.body, centre.x(), centre.y(), centre.z());
    dMatrix3 rotation;
    // Rotates about the axis (0, 0, 1) only.
    dRFromAxisAndAngle(rotation, 0, 0, 1, angle);
    dBodySetRotation(box.body, rotation);
    dBodySetData(box.body, data);

    dMass mass;
    // The mass comes from the same sides as the geometry, so inertia matches the shape that
    // collides.
    dMassSetBox(&mass, density, sides.x(), sides.y(), sides.z());
    dBodySetMass(box.body, &mass);

    box.geom = dCreateBox(physicsSpace(), sides.x(), sides.y(), sides.z());
    // Once attached, the geometry follows the body's pose.
    dGeomSetBody(box.geom, box.body);
    return box;
}

} // namespace ODEHelpers
} // namespace Quarn

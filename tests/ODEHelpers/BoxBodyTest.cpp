/*
 * Checks the box-body helpers against a live physics world that SetUp creates with gravity (0, 0,
 * -0.5) and TearDown ends after each test. The first test expects makeBoxBody to return a body and
 * a box geometry linked to each other and to the shared space. It also checks that the user
 * pointer, sides and centre are kept, that the pose is a turn about Z placed at the centre, and
 * that the mass is density times volume. The second test moves the body by hand, checks that
 * poseMatrix and geomPosition follow it, and checks that isBox rejects a sphere.
 */
#include "ODEHelpers/BoxBody.h"

#include "Math/Quaternion.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

using namespace Quarn::ODEHelpers;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector3f;

namespace {

class BoxBodyTest : public ::testing::Test {
protected:
    void SetUp() override { physicsInit(Vector3f(0, 0, -0.5f)); }
    void TearDown() override { physicsTerminate(); }
};

TEST_F(BoxBodyTest, MakesABodyOfTheBoxMassWithItsBoxPlacedAndTurnedAboutUp) {
    struct Case {
        Vector3f sides;
        float density;
        Vector3f centre;
        float angle;
    } cases[] = {
        {{1, 1, 1}, 1, {0, 0, 0.5f}, 0},
        {{0.3f, 0.5f, 2}, 2, {1, -2, 3}, 0.7f},
        {{4, 0.2f, 0.2f}, 0.02f, {-1, 0, 1.1f}, -3.0f},
    };
    // Only the address matters: it is handed over as the body's user data and must come back
    // unchanged from dBodyGetData.
    int marker = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        PhysicsObject box = makeBoxBody(c.sides, c.density, c.centre, c.angle, &marker);
        ASSERT_NE(nullptr, box.body);
        ASSERT_NE(nullptr, box.geom);
        EXPECT_EQ(box.body, dGeomGetBody(box.geom));
        EXPECT_EQ(physicsSpace(), dGeomGetSpace(box.geom));
        EXPECT_EQ(&marker, dBodyGetData(box.body));
        EXPECT_TRUE(isBox(box.geom));
        // The tolerance is zero, so the geometry must keep the sides exactly as given.
        EXPECT_APPROX(c.sides, boxSides(box.geom), 0);
        EXPECT_APPROX(c.centre, geomPosition(box.geom), 1e-6f);

        // The translation is applied after the rotation, so the box turns about its own centre and
        // then moves there.
        const Matrix4x4 expected = Matrix4x4::translation(c.centre) *
                                   Quaternion::fromAxisAngle(Vector3f(0, 0, 1), c.angle).toMatrix();
        EXPECT_APPROX(expected, poseMatrix(box.geom), 1e-6f);

        dMass mass;
        dBodyGetMass(box.body, &mass);
        // Worked case: density 2 and sides 0.3 x 0.5 x 2 give a volume of 0.3 and a mass of 0.6.
        EXPECT_NEAR(c.density * c.sides.x() * c.sides.y() * c.sides.z(), mass.mass, 1e-6);
        // A box's inertia about its own X axis: m (y^2 + z^2) / 12.
        EXPECT_NEAR(mass.mass * (c.sides.y() * c.sides.y() + c.sides.z() * c.sides.z()) / 12, mass.I[0],
                    1e-6);
        // Each case frees its box before the next one is built, so the space holds at most one
        // test box at a time.
        physicsDestroy(box);
    }
}

TEST_F(BoxBodyTest, PoseFollowsTheBodyAndOnlyBoxesAreBoxes) {
    PhysicsObject box = makeBoxBody(Vector3f(1, 2, 3), 1, Vector3f(0, 0, 0));
    dBodySetPosition(box.body, 5, 6, 7);
    dMatrix3 tilt;
    // The rotation is set on the body directly and is not passed through makeBoxBody, so the pose
    // must be read back from the body that the geometry follows.
    dRFromAxisAndAngle(tilt, 1, 0, 0, 0.5);
    dBodySetRotation(box.body, tilt);
    const Matrix4x4 expected = Matrix4x4::translation(Vector3f(5, 6, 7)) *
                               Quaternion::fromAxisAngle(Vector3f(1, 0, 0), 0.5f).toMatrix();
    EXPECT_APPROX(expected, poseMatrix(box.geom), 1e-6f);
    EXPECT_APPROX(Vector3f(5, 6, 7), geomPosition(box.geom), 0);

    dGeomID sphere = dCreateSphere(physicsSpace(), 1);
    EXPECT_FALSE(isBox(sphere));
    dGeomDestroy(sphere);
    physicsDestroy(box);
}

} // namespace

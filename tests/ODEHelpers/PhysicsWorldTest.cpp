/*
 * Tests the shared physics world: its parameters, how each collision pass hands contacts to the
 * replaceable contactHook, the cap on contacts per pair, joint filtering, failure inside the hook
 * and physicsDestroy. Every fixture test builds a fresh world with gravity (0, 0, -0.5) and a
 * static ground plane. It swaps contactHook for recordingHook, which appends one HookCall to
 * s_Calls per hook call. TearDown restores the saved hook before terminating the world. The saved
 * hook is captured by a member initialiser, which runs before SetUp replaces it, so it holds the
 * hook that was in place when the fixture was built.
 */
#include "ODEHelpers/PhysicsWorld.h"

#include "ODEHelpers/BoxBody.h"
#include "System/Fatal.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <vector>

using namespace Quarn::ODEHelpers;
using Quarn::Math::Vector3f;

namespace {

// Snapshot of one hook call: the two bodies, where null stands for geometry with no body; the
// contact count; each body's joint count while the hook runs, or -1 for no body; and the first
// contact's surface parameters.
struct HookCall {
    dBodyID body1;
    dBodyID body2;
    int count;
    int joints1; // joints on body1 while the hook runs (contact joints made so far)
    int joints2;
    dSurfaceParameters surface;
};

std::vector<HookCall> s_Calls;

// Reading contacts[0] assumes the hook is only ever called with at least one contact, which the
// resting-box test checks.
void recordingHook(dBodyID b1, dBodyID b2, dContact* contacts, int count) {
    s_Calls.push_back({b1, b2, count, b1 ? dBodyGetNumJoints(b1) : -1, b2 ? dBodyGetNumJoints(b2) : -1,
                       contacts[0].surface});
}

class PhysicsWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        physicsInit(Quarn::Math::Tuple3f(0, 0, -0.5f));
        m_Ground = dCreatePlane(physicsSpace(), 0, 0, 1, 0);
        contactHook = recordingHook;
        s_Calls.clear();
    }
    void TearDown() override {
        contactHook = m_DefaultHook;
        physicsTerminate();
    }

    PhysicsObject box(float x, float y, float z, float edge = 1.0f) {
        return makeBoxBody(Vector3f(edge, edge, edge), 1, Vector3f(x, y, z));
    }

    dGeomID m_Ground = nullptr;
    ContactHook m_DefaultHook = contactHook;
};

TEST_F(PhysicsWorldTest, WorldHasTheGameParameters) {
    dVector3 g;
    dWorldGetGravity(physicsWorld(), g);
    EXPECT_FLOAT_EQ(-0.5f, static_cast<float>(g[2]));
    EXPECT_EQ(0.0, g[0]);
    EXPECT_EQ(0.0, g[1]);
    EXPECT_FLOAT_EQ(0.00001f, static_cast<float>(dWorldGetCFM(physicsWorld())));
    EXPECT_NE(0, dWorldGetAutoDisableFlag(physicsWorld()));
    EXPECT_FLOAT_EQ(0.01f, static_cast<float>(dWorldGetContactMaxCorrectingVel(physicsWorld())));
    EXPECT_FLOAT_EQ(0.001f, static_cast<float>(dWorldGetContactSurfaceLayer(physicsWorld())));
    // Left at the library's defaults.
    EXPECT_FLOAT_EQ(0.2f, static_cast<float>(dWorldGetERP(physicsWorld())));
    EXPECT_EQ(20, dWorldGetQuickStepNumIterations(physicsWorld()));
    // A space is also a geometry, so a null parent space shows that the world's space is top level
    // and not nested in another space.
    EXPECT_EQ(nullptr, dGeomGetSpace(reinterpret_cast<dGeomID>(physicsSpace())));
    EXPECT_EQ(dHashSpaceClass, dSpaceGetClass(physicsSpace()));
}

TEST_F(PhysicsWorldTest, RestingBodyTouchesTheStaticGroundEveryStepAndContactsLastOneStep) {
    // With edge 1 and its centre at 0.499, the bottom face sits at -0.001, so the box presses
    // 0.001 into the ground and touches it on every step.
    PhysicsObject o = box(0, 0, 0.499f);
    for (int step = 0; step < 3; ++step) {
        // Cleared each step so that only this step's calls are counted; the surface check after
        // the loop therefore reads the last step's call.
        s_Calls.clear();
        physicsStep(0.0225f);
        ASSERT_EQ(1u, s_Calls.size()) << "step " << step;
        const HookCall& c = s_Calls[0];
        // The ground has no body: it arrives as 0, in whichever position its geometry held.
        EXPECT_TRUE((c.body1 == o.body && c.body2 == nullptr) || (c.body1 == nullptr && c.body2 == o.body));
        EXPECT_GE(c.count, 1);
        EXPECT_LE(c.count, s_MaxContactsPerPair);
        // The joint count seen inside the hook equals the contact count, which shows that the
        // contact joints for the pair are made before the hook runs.
        EXPECT_EQ(c.count, c.body1 ? c.joints1 : c.joints2) << "every contact is a joint on the body";
        // Contact joints are gone once the step is over.
        EXPECT_EQ(0, dBodyGetNumJoints(o.body));
    }
    const dSurfaceParameters& s = s_Calls[0].surface;
    EXPECT_EQ(0x14, s.mode);
    EXPECT_FLOAT_EQ(0.1f, static_cast<float>(s.mu));
    EXPECT_FLOAT_EQ(0.2f, static_cast<float>(s.bounce));
    EXPECT_FLOAT_EQ(0.01f, static_cast<float>(s.bounce_vel));
    EXPECT_FLOAT_EQ(0.01f, static_cast<float>(s.soft_cfm));
}

TEST_F(PhysicsWorldTest, TheDefaultHookAcceptsContacts) {
    // Puts back the default hook for this test only; TearDown would restore it anyway.
    contactHook = m_DefaultHook;
    PhysicsObject o = box(0, 0, 0.499f);
    physicsStep(0.0225f);
    // Contact joints were made and then removed within the step, and the box was not pushed up to
    // 0.5 or beyond.
    EXPECT_EQ(0, dBodyGetNumJoints(o.body));
    EXPECT_LT(dBodyGetPosition(o.body)[2], 0.5);
}

// One joint variant: name labels the test, join links the two bodies (the "none" case returns a
// null joint), and collide is whether a contact pass is expected for the pair.
struct JointCase {
    const char* name;
    std::function<dJointID(dBodyID, dBodyID)> join;
    bool collide;
};

// Lets gtest print the case by its name rather than by its raw bytes.
void PrintTo(const JointCase& c, std::ostream* os) {
    *os << c.name;
}

class JointedPairTest : public PhysicsWorldTest, public ::testing::WithParamInterface<JointCase> {};

// Boxes at x 0 and x 0.5 with edge 1 overlap by 0.5 along X. At height 5 neither box reaches the
// ground, so any hook call is for the pair.
TEST_P(JointedPairTest, OverlappingBodiesCollideOnlyWithoutAJoint) {
    // Two overlapping boxes high above the ground.
    PhysicsObject a = box(0, 0, 5);
    PhysicsObject b = box(0.5f, 0, 5);
    dJointID joint = GetParam().join(a.body, b.body);
    physicsStep(0.0225f);
    ASSERT_EQ(GetParam().collide ? 1u : 0u, s_Calls.size());
    // While the hook runs, a's joints are its own joint (if any) plus one per contact.
    if (GetParam().collide) {
        // Worked case: 4 contacts with no joint gives 4, and the same 4 contacts with a joint
        // would give 5; which joint count to read depends on which slot holds a.
        EXPECT_EQ(s_Calls[0].count + (joint ? 1 : 0),
                  s_Calls[0].body1 == a.body ? s_Calls[0].joints1 : s_Calls[0].joints2);
    }
}

// Attaches and returns the joint so each lambda can create, attach and return it in one
// expression.
dJointID attach(dJointID j, dBodyID a, dBodyID b) {
    dJointAttach(j, a, b);
    return j;
}

INSTANTIATE_TEST_SUITE_P(
    Joints, JointedPairTest,
    ::testing::Values(JointCase{"none", [](dBodyID, dBodyID) { return dJointID(nullptr); }, true},
                      JointCase{"fixed",
                                [](dBodyID a, dBodyID b) {
                                    dJointID j = attach(dJointCreateFixed(physicsWorld(), nullptr), a, b);
                                    // dJointSetFixed fixes the bodies' current relative pose, so
                                    // it must come after attach.
                                    dJointSetFixed(j);
                                    return j;
                                },
                                false},
                      JointCase{"hinge",
                                [](dBodyID a, dBodyID b) {
                                    return attach(dJointCreateHinge(physicsWorld(), nullptr), a, b);
                                },
                                false},
                      JointCase{"ball",
                                [](dBodyID a, dBodyID b) {
                                    return attach(dJointCreateBall(physicsWorld(), nullptr), a, b);
                                },
                                false}),
    [](const ::testing::TestParamInfo<JointCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorldTest, OverlappingBoundsWithoutTouchingShapesMakeNoContact) {
    // A box turned 45 degrees reaches 0.707 along X and Y, so its bounds overlap those of the
    // box at (0.9, 0.9), whose nearest corner (0.4, 0.4) still lies outside the turned box.
    PhysicsObject a = box(0, 0, 5);
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 0, 1, M_PI / 4);
    dBodySetRotation(a.body, r);
    PhysicsObject b = box(0.9f, 0.9f, 5);
    dReal ba[6], bb[6];
    dGeomGetAABB(a.geom, ba);
    dGeomGetAABB(b.geom, bb);
    // ODE lays out a bounding box as min x, max x, min y, max y, min z, max z, so these compare
    // a's upper X and Y with b's lower X and Y.
    ASSERT_GT(ba[1], bb[0]) << "the bounds must overlap for the case to mean anything";
    ASSERT_GT(ba[3], bb[2]);
    physicsStep(0.0225f);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(0, dBodyGetNumJoints(a.body));
}

TEST_F(PhysicsWorldTest, APairWithManyTouchingPointsMakesAtMost32Contacts) {
    // A flat 8 x 8 vertex grid lying just below the ground plane: every vertex touches it.
    const int side = 8;
    std::vector<float> vertices;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            vertices.insert(vertices.end(), {0.1f * i, 0.1f * j, 0.0f});
    std::vector<dTriIndex> indices;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            dTriIndex v = static_cast<dTriIndex>(j * side + i);
            indices.insert(indices.end(), {v, v + 1, v + side, v + 1, v + side + 1, v + side});
        }
    dTriMeshDataID data = dGeomTriMeshDataCreate();
    // Strides are three floats per vertex and three indices per triangle, matching the flat
    // vectors above.
    dGeomTriMeshDataBuildSingle(data, vertices.data(), 3 * sizeof(float), side * side, indices.data(),
                                static_cast<int>(indices.size()), 3 * sizeof(dTriIndex));
    PhysicsObject mesh;
    mesh.geom = dCreateTriMesh(physicsSpace(), data, nullptr, nullptr, nullptr);
    mesh.body = dBodyCreate(physicsWorld());
    dMass m;
    // The mass is a thin box matching the grid's 0.7 x 0.7 extent, so the body has a valid mass.
    dMassSetBox(&m, 1, 0.7, 0.7, 0.01);
    dBodySetMass(mesh.body, &m);
    dGeomSetBody(mesh.geom, mesh.body);
    // The grid lies at local z 0, so this puts every vertex 0.005 below the plane.
    dBodySetPosition(mesh.body, 0, 0, -0.005);

    // With 64 touching vertices against the cap, the pair has more touching points than it may
    // report, so the count must come out exactly at the cap.
    ASSERT_GT(side * side, s_MaxContactsPerPair);
    physicsStep(0.0225f);
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ(s_MaxContactsPerPair, s_Calls[0].count);
    EXPECT_EQ(s_MaxContactsPerPair, s_Calls[0].body1 ? s_Calls[0].joints1 : s_Calls[0].joints2);

    physicsDestroy(mesh);
    // The mesh data is freed only after physicsDestroy has removed the geometry that refers to it.
    dGeomTriMeshDataDestroy(data);
}

void throwingHook(dBodyID, dBodyID, dContact*, int) {
    throw Quarn::Errors::Fatal("hook failed");
}

TEST_F(PhysicsWorldTest, AnErrorInTheHookLeavesTheWorldUsable) {
    PhysicsObject o = box(0, 0, 0.499f);
    // The box rests on the ground, so the hook is reached on the first collision pass and throws
    // there.
    contactHook = throwingHook;
    try {
        physicsStep(0.0225f);
        FAIL() << "the hook's error must reach the caller";
    } catch (const Quarn::Errors::Fatal& e) {
        EXPECT_STREQ("hook failed", e.message());
    }
    // After the throw no contact joints remain, and the box has not moved from its start height.
    EXPECT_EQ(0, dBodyGetNumJoints(o.body));
    EXPECT_FLOAT_EQ(0.499f, static_cast<float>(dBodyGetPosition(o.body)[2])) << "the step did not go on";
    // The space is not left locked: stepping and tearing down still work.
    contactHook = recordingHook;
    // A second step that calls the recording hook once shows the collision pass still runs after
    // the failure.
    physicsStep(0.0225f);
    EXPECT_EQ(1u, s_Calls.size());
}

TEST_F(PhysicsWorldTest, DestroyReleasesBodyAndGeometryAndClearsTheHandles) {
    PhysicsObject o = box(0, 0, 3);
    // Counts the ground plane and the box, so freeing the box should lower the count by exactly
    // one.
    const int geoms = dSpaceGetNumGeoms(physicsSpace());
    physicsDestroy(o);
    EXPECT_EQ(nullptr, o.body);
    EXPECT_EQ(nullptr, o.geom);
    EXPECT_EQ(geoms - 1, dSpaceGetNumGeoms(physicsSpace()));
    // Objects with only one handle, or none, are released as well.
    PhysicsObject geomOnly;
    geomOnly.geom = dCreateBox(physicsSpace(), 1, 1, 1);
    physicsDestroy(geomOnly);
    // The count is back to its level without the box, so a geometry with no body is freed as well.
    EXPECT_EQ(geoms - 1, dSpaceGetNumGeoms(physicsSpace()));
    // Destroying again works only because the first call cleared geomOnly's handle; a null object
    // must be accepted.
    physicsDestroy(geomOnly);
}

} // namespace

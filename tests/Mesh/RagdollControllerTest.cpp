/*
 * Builds ragdolls on small hand-made skeletons in the shared ODE world and checks the bodies,
 * boxes, joints, name and bone maps, and bone matrices they produce. makeSkeleton turns FrameSpec
 * lists into frames whose offsets undo their bind positions. PoseSource supplies bone matrices
 * written by the test, and RecordingJoints logs each joint-callback call before passing it on. The
 * RagdollTest fixture starts physics in SetUp; TearDown drops the ragdoll, then checks that the
 * count of live BodyNfo records is back where it started, then shuts physics down. Further tests
 * cover createJoint for each joint kind, self-collision, resting, pushing, waking and a failed
 * build.
 */
#include "Mesh/RagdollController.h"

#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Fatal.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace Quarn;
using Math::Matrix4x4;
using Math::Quaternion;
using Math::Tuple3f;
using Math::Vector3f;
using Mesh::AnimatedMesh;
using Mesh::AnimatedMeshController;
using Mesh::RagdollController;

namespace {

/// A pose source whose bone matrices the test writes directly.
class PoseSource : public AnimatedMeshController {
public:
    explicit PoseSource(const Pointer<AnimatedMesh>& mesh) : AnimatedMeshController(mesh) {}
    // Does nothing and leaves its outputs as they were; the pose comes only from setBone.
    void boneTransform(float, const AnimatedMesh::FramePointer&, Quaternion&, Tuple3f&,
                       Tuple3f&) const override {}
    // Writes m_Bones[i] directly; the first-update test later reads the same matrices back through
    // bones().
    void setBone(int i, const Matrix4x4& m) { m_Bones[i] = m; }
};

/// Frames given by name, bone index and bind-pose position; children listed by parent index.
struct FrameSpec {
    const char* name;
    // A value of -1 gives a frame with no bone.
    int bone;
    Vector3f bindPosition;
    int parent; // index into the frame list, -1 for the root
};

// Frames must be listed parents first, because a child is attached through nodes[f.parent], and
// the list must not be empty, because nodes[0] becomes the skeleton root. Each frame matrix is
// identity and each offset is translation(-bindPosition), so for A at (1, 0, 0) the offset moves
// (1, 0, 0) to the origin.
Pointer<AnimatedMesh> makeSkeleton(const std::vector<FrameSpec>& frames) {
    Pointer<AnimatedMesh> mesh(new AnimatedMesh);
    std::vector<AnimatedMesh::FramePointer> nodes;
    for (const FrameSpec& f : frames) {
        AnimatedMesh::s_frame data;
        data.name = f.name;
        data.boneIndex = f.bone;
        data.frameMatrix = Matrix4x4::identity();
        data.offsetMatrix = Matrix4x4::translation(-f.bindPosition);
        nodes.emplace_back(new AnimatedMesh::Frame(data));
        if (f.parent >= 0)
            nodes[f.parent]->addChild(nodes.back());
        // With s_Chain the indices 0, 1 and 2 give a boneCount of 3; a bone of -1 leaves the count
        // unchanged.
        mesh->boneCount = std::max(mesh->boneCount, f.bone + 1);
    }
    mesh->skeleton = nodes[0];
    return mesh;
}

// One logged call to the joint callback: the frame's name, the two bodies and the anchor.
struct JointCall {
    std::string node;
    dBodyID child;
    dBodyID parent;
    Vector3f anchor;
};

class RecordingJoints : public RagdollController::JointCallback {
public:
    explicit RecordingJoints(std::vector<JointCall>* calls) : m_Calls(calls) {}
    void joint(RagdollController& controller, const AnimatedMesh::FramePointer& node, dBodyID childBody,
               dBodyID parentBody, const Tuple3f& anchor) override {
        m_Calls->push_back({node->data().name, childBody, parentBody, anchor});
        // The base JointCallback::joint still runs after the call is logged, so whatever it does
        // still happens; the joint counts checked below include its joints.
        JointCallback::joint(controller, node, childBody, parentBody, anchor);
    }

private:
    // Not owned; it points at the fixture's m_JointCalls, which lives as long as the fixture.
    std::vector<JointCall>* m_Calls;
};

int liveRecords() {
    // Counts live BodyNfo allocations in the leak table, keyed by the type's typeid name; tests
    // compare this count before and after to see that every record was freed.
    return Memory::LeakTable::instance().count(typeid(RagdollController::BodyNfo).name());
}

class RagdollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Gravity is 0.5 downward along Z. The baseline count is taken after physics starts and
        // before any ragdoll exists.
        ODEHelpers::physicsInit(Vector3f(0, 0, -0.5f));
        m_Records = liveRecords();
    }
    void TearDown() override {
        // The ragdoll is dropped first, so its records are gone before the count is compared and
        // before the world it lives in is terminated.
        m_Ragdoll = Pointer<RagdollController>();
        EXPECT_EQ(m_Records, liveRecords()) << "every BodyNfo is deleted with its ragdoll";
        ODEHelpers::physicsTerminate();
    }

    // Replaces the mesh, pose and ragdoll, and returns the object m_Ragdoll holds, so the
    // reference is good only until m_Ragdoll is reassigned. Logged joint calls keep adding to
    // m_JointCalls across builds.
    RagdollController& build(const std::vector<FrameSpec>& frames, const char* rootName,
                             const Matrix4x4& toWorld = Matrix4x4::identity()) {
        m_Mesh = makeSkeleton(frames);
        m_Pose = Pointer<PoseSource>(new PoseSource(m_Mesh));
        m_Ragdoll = Pointer<RagdollController>(new RagdollController(
            m_Mesh, m_Pose, toWorld, ODEHelpers::physicsWorld(), ODEHelpers::physicsSpace(), rootName,
            nullptr, Pointer<RagdollController::JointCallback>(new RecordingJoints(&m_JointCalls))));
        return *m_Ragdoll;
    }

    static const AnimatedMesh::Frame* nodeOf(dBodyID body) {
        auto* nfo = static_cast<RagdollController::BodyNfo*>(dBodyGetData(body));
        return nfo ? nfo->node : nullptr;
    }
    static std::string nodeName(dBodyID body) { return nodeOf(body) ? nodeOf(body)->data().name : "<none>"; }
    static Vector3f lengths(dGeomID g) { return ODEHelpers::boxSides(g); }
    static Vector3f position(dBodyID b) {
        const dReal* p = dBodyGetPosition(b);
        return Vector3f(p[0], p[1], p[2]);
    }

    Pointer<AnimatedMesh> m_Mesh;
    Pointer<PoseSource> m_Pose;
    Pointer<RagdollController> m_Ragdoll;
    std::vector<JointCall> m_JointCalls;
    int m_Records = 0;
};

// Root sits at the origin, A one unit along X, and B two units along Y from A, giving segments of
// length 1 and 2 that meet at a right angle.
const std::vector<FrameSpec> s_Chain = {
    {"Root", 0, {0, 0, 0}, -1},
    {"A", 1, {1, 0, 0}, 0},
    {"B", 2, {1, 2, 0}, 1},
};

TEST_F(RagdollTest, ChainMakesOneBoxPerSegmentAndATipPastTheLeaf) {
    RagdollController& r = build(s_Chain, "Root");
    ASSERT_EQ(3u, r.bodies().size());
    ASSERT_EQ(3u, r.geoms().size());
    // Bodies come in chain order: Root->A, A->B, then the tip past B.
    const dBodyID rootToA = r.bodies()[0], aToB = r.bodies()[1], tip = r.bodies()[2];

    // Each box covers the middle 92 % of its segment, its long side along the bone's X.
    EXPECT_APPROX(Vector3f(0.92f, 0.05f, 0.05f), lengths(r.geoms()[0]), 1e-6f);
    // Each box sits at its segment's midpoint: (0,0,0)-(1,0,0) gives (0.5,0,0), and
    // (1,0,0)-(1,2,0) gives (1,1,0). The 0.05 cross-section stays the same for both lengths.
    EXPECT_APPROX(Vector3f(0.5f, 0, 0), position(rootToA), 1e-6f);
    EXPECT_APPROX(Vector3f(1.84f, 0.05f, 0.05f), lengths(r.geoms()[1]), 1e-6f);
    EXPECT_APPROX(Vector3f(1, 1, 0), position(aToB), 1e-6f);
    // The tip acts as a 0.01-long segment continuing past B in the A->B direction: it is 0.92 x
    // 0.01 = 0.0092 long, 0.01 thick, and centred 0.005 past B at (1, 2.005, 0).
    EXPECT_APPROX(Vector3f(0.0092f, 0.01f, 0.01f), lengths(r.geoms()[2]), 1e-6f);
    EXPECT_APPROX(Vector3f(1, 2.005f, 0), position(tip), 1e-6f);
    dMass m;
    dBodyGetMass(aToB, &m);
    // The volume is 1.84 x 0.05 x 0.05 = 0.0046, so at density 1 the mass equals the volume.
    EXPECT_NEAR(1.84 * 0.05 * 0.05, m.mass, 1e-9) << "density 1";

    // A segment drives the bone where it starts and is listed under the frame where it ends.
    EXPECT_EQ("Root", nodeName(rootToA));
    EXPECT_EQ("A", nodeName(aToB));
    EXPECT_EQ("B", nodeName(tip));
    // Both maps key each segment by its end frame, by name or by that frame's bone index, and the
    // tip appears in neither.
    EXPECT_EQ((std::map<std::string, dBodyID>{{"A", rootToA}, {"B", aToB}}), r.bodyByName());
    EXPECT_EQ((std::map<int, dBodyID>{{1, rootToA}, {2, aToB}}), r.bodyByBone());

    ASSERT_EQ(1u, m_JointCalls.size());
    EXPECT_EQ("A", m_JointCalls[0].node);
    EXPECT_EQ(aToB, m_JointCalls[0].child);
    EXPECT_EQ(rootToA, m_JointCalls[0].parent);
    // The anchor is A's bind position, where the two segments meet.
    EXPECT_APPROX(Vector3f(1, 0, 0), m_JointCalls[0].anchor, 1e-6f);

    // The tip is welded to the last segment without asking the callback.
    ASSERT_EQ(2u, r.joints().size());
    const dJointID tipJoint = r.joints()[0];
    EXPECT_EQ(dJointTypeFixed, dJointGetType(tipJoint));
    EXPECT_EQ(aToB, dJointGetBody(tipJoint, 0));
    EXPECT_EQ(tip, dJointGetBody(tipJoint, 1));
    // No DoubleHinge was asked for here, and this list stays empty.
    EXPECT_TRUE(r.connectorBodies().empty());
}

TEST_F(RagdollTest, AFrameWithThreeChildrenFollowsItsLastBox) {
    RagdollController& r = build({{"Root", 0, {0, 0, 0}, -1},
                                  {"Hub", 1, {0, 0, 1}, 0},
                                  {"C1", 2, {1, 0, 1}, 1},
                                  {"C2", 3, {0, 1, 1}, 1},
                                  {"C3", 4, {-1, 0, 1}, 1}},
                                 "Root");
    // Root->Hub, then per child its segment and its tip.
    ASSERT_EQ(7u, r.bodies().size());
    // One call per child, each at Hub, with the Root->Hub box (bodies[0]) as parent and Hub's
    // position (0, 0, 1) as anchor.
    ASSERT_EQ(3u, m_JointCalls.size());
    const char* children[] = {"C1", "C2", "C3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ("Hub", m_JointCalls[i].node);
        EXPECT_EQ(r.bodyByName().at(children[i]), m_JointCalls[i].child);
        EXPECT_EQ(r.bodies()[0], m_JointCalls[i].parent);
        EXPECT_APPROX(Vector3f(0, 0, 1), m_JointCalls[i].anchor, 1e-6f);
    }
    const dBodyID third = r.bodyByName().at("C3");
    const dBodyID first = r.bodyByName().at("C1");
    const Vector3f lift(0, 0, 0.5f);
    // C1's box jumps far away and C3's box rises 0.5. All three child boxes are listed under Hub,
    // and only the third drives its bone, so the bone becomes a pure 0.5 lift.
    dBodySetPosition(first, 7, 7, 7);
    dBodySetPosition(third, position(third).x(), position(third).y(), position(third).z() + lift.z());
    r.update(0, true);
    EXPECT_APPROX(lift, r.bones()[1].getTranslation(), 1e-5f) << "the hub's bone follows its third box only";
}

TEST_F(RagdollTest, FirstUpdateReproducesTheSourcePoseInTheWorld) {
    // A translation by (3, -2, 0.5) after a quarter turn about X, so an error in either part of
    // the world matrix shows in the bones.
    Matrix4x4 toWorld = Matrix4x4::translation(Vector3f(3, -2, 0.5f)) *
                        Quaternion::fromAxisAngle(Vector3f(1, 0, 0), 1.5707964f).toMatrix();
    m_Mesh = makeSkeleton(s_Chain);
    m_Pose = Pointer<PoseSource>(new PoseSource(m_Mesh));
    // A bent pose: the whole chain turned, then A's bone turned further about its own origin.
    const Matrix4x4 turn = Quaternion::fromAxisAngle(Vector3f(0, 0, 1), 0.4f).toMatrix();
    // Turns about the axis through (1, 0, 0), A's bind position: A is moved to the origin, turned,
    // and moved back.
    const Matrix4x4 bend = Matrix4x4::translation(Vector3f(1, 0, 0)) *
                           Quaternion::fromAxisAngle(Vector3f(0, 1, 1).normalized(), 0.7f).toMatrix() *
                           Matrix4x4::translation(Vector3f(-1, 0, 0));
    m_Pose->setBone(0, turn);
    m_Pose->setBone(1, turn * bend);
    // B's bone shares A's matrix, so the tip past B stays rigid with the A->B segment.
    m_Pose->setBone(2, turn * bend);
    m_Ragdoll = Pointer<RagdollController>(
        new RagdollController(m_Mesh, m_Pose, toWorld, ODEHelpers::physicsWorld(), ODEHelpers::physicsSpace(),
                              nullptr, nullptr, nullptr));
    ASSERT_EQ(3u, m_Ragdoll->bodies().size()) << "a null root name stands for the root frame's name";
    m_Ragdoll->update(0, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_APPROX(toWorld * m_Pose->bones()[i], m_Ragdoll->bones()[i], 2e-6f) << "bone " << i;
}

TEST_F(RagdollTest, ZeroLengthSegmentMakesNoBoxRecordOrJoint) {
    RagdollController& r =
        build({{"Root", 0, {0, 0, 0}, -1}, {"A", 1, {0, 0, 0}, 0}, {"B", 2, {1, 0, 0}, 1}}, "Root");
    ASSERT_EQ(2u, r.bodies().size()) << "A->B and the tip past B";
    EXPECT_EQ(0u, r.bodyByName().count("A"));
    EXPECT_EQ(1u, r.bodyByName().count("B"));
    EXPECT_TRUE(m_JointCalls.empty()) << "no joint to a missing body";
    // dJointGetBody returns 0 for the static world, so two non-null bodies mean that no joint
    // fixes a box in place.
    for (dJointID j : r.joints()) {
        EXPECT_NE(nullptr, dJointGetBody(j, 0));
        EXPECT_NE(nullptr, dJointGetBody(j, 1)) << "nothing is pinned to the world";
    }
    for (dBodyID b : r.bodies())
        EXPECT_NE(nullptr, nodeOf(b));
    r.update(0, true);
}

TEST_F(RagdollTest, ChainsStartBelowEveryFrameNamingTheRoot) {
    // Two branches, each below a frame whose name contains the root name; the frames above
    // make no bodies.
    RagdollController& r = build({{"Top", -1, {0, 0, 0}, -1},
                                  {"xRovivL", 0, {0, 0, 1}, 0},
                                  {"L1", 1, {1, 0, 1}, 1},
                                  {"Other", 2, {0, 0, 2}, 0},
                                  {"Rovivish", 3, {0, 0, 3}, 3},
                                  {"R1", 4, {0, 1, 3}, 4}},
                                 "Roviv");
    // Top and Other make nothing. Each frame whose name contains Roviv starts a chain: xRovivL->L1
    // with its tip, and Rovivish->R1 with its tip.
    ASSERT_EQ(4u, r.bodies().size());
    EXPECT_EQ("xRovivL", nodeName(r.bodies()[0]));
    EXPECT_EQ("L1", nodeName(r.bodies()[1]));
    EXPECT_EQ("Rovivish", nodeName(r.bodies()[2]));
    EXPECT_EQ("R1", nodeName(r.bodies()[3]));

    // No frame names the root: no bodies, bones stay identity.
    m_Ragdoll = Pointer<RagdollController>();
    RagdollController& none = build(s_Chain, "Nowhere");
    EXPECT_TRUE(none.bodies().empty());
    // With no bodies, update leaves every bone at identity.
    none.update(0, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Matrix4x4::identity(), none.bones()[i]);
}

TEST_F(RagdollTest, DestroyPhysicsReleasesEverythingOnceAndFreezesTheBones) {
    // The space's geom count before the build; after destroyPhysics it must match again, so every
    // box, including the connector's, has left the space.
    const int geomsBefore = dSpaceGetNumGeoms(ODEHelpers::physicsSpace());
    RagdollController& r = build(s_Chain, "Root");
    const Tuple3f zero(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    r.createJoint(r.bodies()[0], r.bodies()[1], RagdollController::DoubleHinge, Tuple3f(1, 0, 0), x, y, 0, 0,
                  0, 0);
    // The three segment bodies and the DoubleHinge connector each own one BodyNfo, which makes
    // four records.
    EXPECT_EQ(m_Records + 4, liveRecords());
    r.update(0, true);
    // Bone 1 as last set from the boxes; once the physics is gone, update must leave it unchanged.
    const Matrix4x4 frozen = r.bones()[1];

    r.destroyPhysics();
    EXPECT_EQ(geomsBefore, dSpaceGetNumGeoms(ODEHelpers::physicsSpace()));
    EXPECT_EQ(m_Records, liveRecords());
    EXPECT_TRUE(r.bodies().empty());
    EXPECT_TRUE(r.joints().empty());
    EXPECT_TRUE(r.connectorBodies().empty());
    // A second call finds nothing left and changes nothing.
    r.destroyPhysics();
    EXPECT_EQ(geomsBefore, dSpaceGetNumGeoms(ODEHelpers::physicsSpace()));
    r.update(0, true);
    EXPECT_EQ(frozen, r.bones()[1]);
}

TEST_F(RagdollTest, BoneTransformLeavesItsOutputsAlone) {
    RagdollController& r = build(s_Chain, "Root");
    Quaternion q(0.1f, 0.2f, 0.3f, 0.4f);
    Tuple3f t(1, 2, 3), s(4, 5, 6);
    // The inputs hold distinct values, so any write by boneTransform would show.
    r.boneTransform(0, m_Mesh->skeleton, q, t, s);
    EXPECT_EQ(Quaternion(0.1f, 0.2f, 0.3f, 0.4f), q);
    EXPECT_EQ(Tuple3f(1, 2, 3), t);
    EXPECT_EQ(Tuple3f(4, 5, 6), s);
}

TEST_F(RagdollTest, AFailedBuildLeavesNothingInTheWorld) {
    const int geomsBefore = dSpaceGetNumGeoms(ODEHelpers::physicsSpace());
    m_Mesh = makeSkeleton(s_Chain);
    // The pose knows only two bones: B's bone index is out of its range.
    Pointer<AnimatedMesh> smaller = makeSkeleton({{"Root", 0, {0, 0, 0}, -1}, {"A", 1, {1, 0, 0}, 0}});
    Pointer<AnimatedMeshController> pose(new PoseSource(smaller));
    // B's bone index 2 lies outside the two-bone pose, so the build must throw Errors::Fatal, and
    // the space and record counts must then be back at their starting values.
    EXPECT_THROW(RagdollController(m_Mesh, pose, Matrix4x4::identity(), ODEHelpers::physicsWorld(),
                                   ODEHelpers::physicsSpace(), "Root", nullptr, nullptr),
                 Errors::Fatal);
    EXPECT_EQ(geomsBefore, dSpaceGetNumGeoms(ODEHelpers::physicsSpace()));
    EXPECT_EQ(m_Records, liveRecords());
}

// One joint kind and what it must produce: the ODE joint type and how many joints are added.
struct JointKindCase {
    const char* name;
    RagdollController::JointType type;
    int jointType; // library joint type of the joint(s) made
    size_t joints;
};

// Lets googletest print a case by its name in messages instead of as raw bytes.
void PrintTo(const JointKindCase& c, std::ostream* os) {
    *os << c.name;
}

class JointKindTest : public RagdollTest, public ::testing::WithParamInterface<JointKindCase> {};

TEST_P(JointKindTest, MakesTheKindWithItsAnchorAxesAndStops) {
    RagdollController& r = build(s_Chain, "Root");
    // b1 is the A->B box and b2 the Root->A box. before counts the weld and the callback joint, so
    // the new joint sits at index before.
    const dBodyID b1 = r.bodies()[1], b2 = r.bodies()[0];
    const size_t before = r.joints().size();
    const Vector3f anchor(1, 0, 0), axis1(1, 0, 0), axis2(0, 1, 0);
    // The stops are -0.5 and 0.25 for axis1 and -1.5 and 1.25 for axis2; only the hinge kinds are
    // checked against them.
    r.createJoint(b1, b2, GetParam().type, anchor, axis1, axis2, -0.5f, 0.25f, -1.5f, 1.25f);
    ASSERT_EQ(before + GetParam().joints, r.joints().size());
    const dJointID j = r.joints()[before];
    EXPECT_EQ(GetParam().jointType, dJointGetType(j));
    dVector3 a, x;
    switch (GetParam().type) {
    case RagdollController::Fixed:
        EXPECT_EQ(b1, dJointGetBody(j, 0));
        EXPECT_EQ(b2, dJointGetBody(j, 1));
        break;
    case RagdollController::Ball:
        dJointGetBallAnchor(j, a);
        EXPECT_APPROX(anchor, Vector3f(a[0], a[1], a[2]), 1e-6f);
        break;
    case RagdollController::Hinge:
        dJointGetHingeAnchor(j, a);
        dJointGetHingeAxis(j, x);
        EXPECT_APPROX(anchor, Vector3f(a[0], a[1], a[2]), 1e-6f);
        EXPECT_APPROX(axis1, Vector3f(x[0], x[1], x[2]), 1e-6f);
        EXPECT_FLOAT_EQ(-0.5f, static_cast<float>(dJointGetHingeParam(j, dParamLoStop)));
        EXPECT_FLOAT_EQ(0.25f, static_cast<float>(dJointGetHingeParam(j, dParamHiStop)));
        break;
    case RagdollController::Universal:
        dJointGetUniversalAxis1(j, x);
        EXPECT_APPROX(axis1, Vector3f(x[0], x[1], x[2]), 1e-6f);
        dJointGetUniversalAxis2(j, x);
        EXPECT_APPROX(axis2, Vector3f(x[0], x[1], x[2]), 1e-6f);
        break;
    case RagdollController::DoubleHinge: {
        // Listed second hinge first: (connector, b2) about axis2 below the anchor, then
        // (b1, connector) about axis1 above it; up is normalize(axis1 x axis2) = +Z.
        ASSERT_EQ(1u, r.connectorBodies().size());
        const dBodyID c = r.connectorBodies()[0];
        // The connector sits on the anchor, carries a BodyNfo with no node, and is a 0.05 cube.
        EXPECT_APPROX(anchor, position(c), 1e-6f);
        EXPECT_EQ(nullptr, nodeOf(c));
        EXPECT_NE(nullptr, dBodyGetData(c));
        EXPECT_APPROX(Vector3f(0.05f, 0.05f, 0.05f), lengths(r.connectorGeoms()[0]), 1e-6f);
        const dJointID second = r.joints()[before], first = r.joints()[before + 1];
        struct Expect {
            dJointID j;
            dBodyID a, b;
            Vector3f anchor, axis;
            float lo, hi;
        } expects[] = {{first, b1, c, anchor + Vector3f(0, 0, 0.025f), axis1, -0.5f, 0.25f},
                       {second, c, b2, anchor - Vector3f(0, 0, 0.025f), axis2, -1.5f, 1.25f}};
        for (const Expect& e : expects) {
            EXPECT_EQ(e.a, dJointGetBody(e.j, 0));
            EXPECT_EQ(e.b, dJointGetBody(e.j, 1));
            dJointGetHingeAnchor(e.j, a);
            dJointGetHingeAxis(e.j, x);
            EXPECT_APPROX(e.anchor, Vector3f(a[0], a[1], a[2]), 1e-6f);
            EXPECT_APPROX(e.axis, Vector3f(x[0], x[1], x[2]), 1e-6f);
            EXPECT_FLOAT_EQ(e.lo, static_cast<float>(dJointGetHingeParam(e.j, dParamLoStop)));
            EXPECT_FLOAT_EQ(e.hi, static_cast<float>(dJointGetHingeParam(e.j, dParamHiStop)));
        }
        break;
    }
    }
}

// Runs the test once per kind, and the last lambda names each instance after its case, for example
// Kinds/JointKindTest.MakesTheKindWithItsAnchorAxesAndStops/Hinge.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JointKindTest,
    ::testing::Values(JointKindCase{"Fixed", RagdollController::Fixed, dJointTypeFixed, 1},
                      JointKindCase{"Ball", RagdollController::Ball, dJointTypeBall, 1},
                      JointKindCase{"Hinge", RagdollController::Hinge, dJointTypeHinge, 1},
                      JointKindCase{"Universal", RagdollController::Universal, dJointTypeUniversal, 1},
                      JointKindCase{"DoubleHinge", RagdollController::DoubleHinge, dJointTypeHinge, 2}),
    [](const ::testing::TestParamInfo<JointKindCase>& info) { return std::string(info.param.name); });

// The contact hook is a plain function, so the ragdoll to watch and the tally are kept in globals
// that the test sets.
int s_RagdollPairs = 0;
const RagdollController* s_Owner = nullptr;
// Counts the colliding pairs whose two bodies both carry a BodyNfo of s_Owner. While s_Owner
// points at a ragdoll, a null body or a body without a record has a null owner and never matches.
void countOwnPairs(dBodyID a, dBodyID b, dContact*, int) {
    auto owner = [](dBodyID body) {
        auto* nfo = body ? static_cast<RagdollController::BodyNfo*>(dBodyGetData(body)) : nullptr;
        return nfo ? nfo->controller : nullptr;
    };
    if (owner(a) == s_Owner && owner(b) == s_Owner)
        ++s_RagdollPairs;
}

TEST_F(RagdollTest, BoxesOverlappingWhenBuiltNeverCollideWithEachOther) {
    // Two segments leave the hub almost side by side, so their boxes overlap; a third points
    // away and stays clear of both.
    RagdollController& r = build({{"Root", 0, {0, 0, 0}, -1},
                                  {"Hub", 1, {0, 0, 5}, 0},
                                  {"Near1", 2, {1, 0, 5}, 1},
                                  {"Near2", 3, {1, 0.02f, 5}, 1},
                                  {"Far", 4, {-1, 0, 5}, 1}},
                                 "Root");
    const dBodyID near1 = r.bodyByName().at("Near1"), near2 = r.bodyByName().at("Near2"),
                  far = r.bodyByName().at("Far");
    // The overlapping pair is joined by a joint that is not a contact, while the far box has no
    // joint with near1.
    EXPECT_TRUE(dAreConnectedExcluding(near1, near2, dJointTypeContact));
    EXPECT_FALSE(dAreConnected(near1, far));
    EXPECT_EQ(3u + 3u, r.joints().size()) << "three tips and three callback joints, nothing else listed";

    s_Owner = &r;
    s_RagdollPairs = 0;
    // The hook is saved and restored around one step, so it does not stay set for later tests.
    ODEHelpers::ContactHook saved = ODEHelpers::contactHook;
    ODEHelpers::contactHook = countOwnPairs;
    // One step of 0.0225 runs with countOwnPairs as the hook, and no pair of this ragdoll's bodies
    // may reach it.
    ODEHelpers::physicsStep(0.0225f);
    ODEHelpers::contactHook = saved;
    EXPECT_EQ(0, s_RagdollPairs);

    // The markers go with the ragdoll.
    r.destroyPhysics();
}

TEST_F(RagdollTest, RestsAsAWholeOnlyWhenNothingMovedBetweenTwoChecks) {
    RagdollController& r = build(s_Chain, "Root");
    const dBodyID tip = r.bodies()[2];
    EXPECT_FALSE(r.restIfStill(0.01f)) << "the first check only starts the comparison";
    // A box turning about its centre moves its corners: 0.02 rad x radius 0.92 is too much.
    dMatrix3 turn;
    dRFromAxisAndAngle(turn, 0, 0, 1, 0.02);
    dBodySetRotation(r.bodies()[1], turn);
    // This failed check now takes the turned pose as the one the next check compares against.
    EXPECT_FALSE(r.restIfStill(0.01f));
    // Below the tolerance for every point of every box.
    const dReal* p = dBodyGetPosition(tip);
    // A shift of 0.004 along X stays under 0.01 for every point of the box. The 0.2 velocity does
    // not prevent the rest, so only movement since the last check counts.
    dBodySetPosition(tip, p[0] + 0.004, p[1], p[2]);
    dBodySetLinearVel(tip, 0.2, 0, 0);
    EXPECT_TRUE(r.restIfStill(0.01f));
    // On rest, every body is disabled and its velocity is zeroed.
    for (dBodyID b : r.bodies()) {
        EXPECT_FALSE(dBodyIsEnabled(b));
        EXPECT_EQ(0.0, dBodyGetLinearVel(b)[0]);
    }
}

TEST_F(RagdollTest, PushesFromAGivenBodyOnWakingWhatItPushesAndWakesAsAWhole) {
    RagdollController& r = build(s_Chain, "Root");
    const Tuple3f x(1, 0, 0), y(0, 1, 0);
    // The anchor and axis1 are both (1, 0, 0), axis2 is (0, 1, 0) and all stops are 0; this adds
    // the connector checked below.
    r.createJoint(r.bodies()[0], r.bodies()[1], RagdollController::DoubleHinge, x, x, y, 0, 0, 0, 0);
    ASSERT_EQ(1u, r.connectorBodies().size());
    const auto vec = [](const dReal* v) { return Vector3f(v[0], v[1], v[2]); };
    const Vector3f force(0.5f, -2, 3);
    EXPECT_FALSE(r.restIfStill(1)) << "the first check only starts the comparison";
    // first = 3 lies past the last of the three bodies, so in that round nothing is pushed.
    for (std::size_t first : {0, 1, 2, 3}) {
        SCOPED_TRACE("from body " + std::to_string(first));
        // No step runs between rounds, so after the last wake nothing has moved, and the whole
        // ragdoll rests again with every body disabled.
        ASSERT_TRUE(r.restIfStill(1)) << "nothing has moved: the whole ragdoll rests";
        r.addForce(force, first);
        for (std::size_t i = 0; i < r.bodies().size(); ++i) {
            const dBodyID b = r.bodies()[i];
            // Bodies from index first onward are woken and get the whole force at their centre,
            // hence no torque; earlier bodies stay disabled with no force.
            const bool pushed = i >= first;
            EXPECT_EQ(pushed, dBodyIsEnabled(b) != 0) << "body " << i;
            EXPECT_APPROX(pushed ? force : Vector3f(0, 0, 0), vec(dBodyGetForce(b)), 0) << "body " << i;
            EXPECT_APPROX(Vector3f(0, 0, 0), vec(dBodyGetTorque(b)), 0) << "at the centre: body " << i;
            // Forces are cleared by hand, so the next round starts from zero.
            dBodySetForce(b, 0, 0, 0);
        }
        EXPECT_FALSE(dBodyIsEnabled(r.connectorBodies()[0])) << "connectors are never pushed";

        // wake enables every segment body and every connector.
        r.wake();
        for (const std::vector<dBodyID>* bodies : {&r.bodies(), &r.connectorBodies()})
            for (dBodyID b : *bodies)
                EXPECT_TRUE(dBodyIsEnabled(b));
    }
}

TEST(RagdollDeathTest, UnknownJointKindStops) {
    ODEHelpers::physicsInit(Vector3f(0, 0, -0.5f));
    Pointer<AnimatedMesh> mesh = makeSkeleton(s_Chain);
    Pointer<AnimatedMeshController> pose(new PoseSource(mesh));
    RagdollController r(mesh, pose, Matrix4x4::identity(), ODEHelpers::physicsWorld(),
                        ODEHelpers::physicsSpace(), "Root", nullptr, nullptr);
    const Tuple3f zero(0, 0, 0);
    // 7 is none of the five kinds, so the assertion ends the death-test child with code 255 and
    // names RagdollController.cpp in its message.
    EXPECT_EXIT(r.createJoint(r.bodies()[0], r.bodies()[1], static_cast<RagdollController::JointType>(7),
                              zero, zero, zero, 0, 0, 0, 0),
                ::testing::ExitedWithCode(255),
                "\\*\\*ASSERT FAILED\\*\\* false, file .*RagdollController.cpp");
    // The exit happened in a child process, so this process still holds the ragdoll and the world,
    // which are torn down here outside any fixture.
    r.destroyPhysics();
    ODEHelpers::physicsTerminate();
}

} // namespace

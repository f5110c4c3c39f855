/*
 * Checks the two ragdoll callbacks against tables of bone names. MyBoneBoxCallback::boneBox gets a
 * bare frame carrying only a name, and the test compares the size and segment ends it leaves.
 * MyJointCallback::joint runs against a RagdollController built on a biped mesh. Each parameter
 * gets its own physics world, so joints from one case never reach the next, and the test checks
 * the joints the call appends. The physics world must be initialised before the ragdoll is built,
 * and the ragdoll must be released before the physics is terminated.
 */
#include "game/GameCore.h"
#include "game/MyBoneBoxCallback.h"
#include "game/MyJointCallback.h"

#include "BipedFixture.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using Quarn::Pointer;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Tuple3f;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;
using Quarn::Mesh::RagdollController;

namespace {

// Only the name is filled in, so the callbacks can only tell frames apart by name.
AnimatedMesh::FramePointer frameNamed(const std::string& name) {
    AnimatedMesh::s_frame data;
    data.name = name;
    return AnimatedMesh::FramePointer(new AnimatedMesh::Frame(data));
}

struct BoxCase {
    const char* name;
    float size;
    Vector3f first;
    Vector3f second;
};

// A case whose expected ends are (1, 2, 3) and (1, 2, 2) checks that its rule changes only the
// size.
TEST(MyBoneBoxCallback, ShapesEachBoxByTheFirstMatchingRule) {
    // Every case starts from the segment (1, 2, 3) -> (1, 2, 2) with the tip default size.
    const BoxCase cases[] = {
        {"xRovivy", 0.06f, {1, 2, 2.01f}, {1, 2, 2}},
        {"Bip01_Head", 0.15f, {1, 1.93f, 2.26f}, {1, 1.93f, 2.01f}},
        {"Bip01_HeadNub", 0.06f, {1, 2, 3}, {1, 2, 2}}, // "is", not "contains"
        {"Bip01_L_Thigh", 0.125f, {1, 2, 2.93f}, {1, 2, 2.07f}},
        {"Bip01_R_Calf", 0.125f, {1, 2, 2.93f}, {1, 2, 2.07f}},
        {"Bip01_L_Foot", 0.1f, {1, 2, 3}, {1, 2, 2.2f}},
        {"Bip01_R_Thumb1", 0.03f, {1, 2, 3}, {1, 2, 2}},
        {"Bip01_L_Finger0", 0.03f, {1, 2, 3}, {1, 2, 2}},
        {"Bip01_R_Hand", 0.03f, {1, 2, 3}, {1, 2, 2}},
        {"Bip01_Spine2", 0.15f, {1, 2, 3}, {1, 2, 2}},
        {"Bip01_Spine1", 0.12f, {1, 2, 3}, {1, 2, 2}},
        {"Bip01_Spine", 0.12f, {1, 2, 3}, {1, 2, 2}},
        {"Bip01_Neck", 0.06f, {1, 2, 3}, {1, 2, 2}},
        {"Roviv_Head", 0.06f, {1, 2, 2.01f}, {1, 2, 2}}, // the root rule comes first
        {"Spine2_Hand", 0.03f, {1, 2, 3}, {1, 2, 2}},    // hands come before the chest
    };
    MyBoneBoxCallback callback;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every expected size differs from this starting 0.01, so each case shows that some rule
        // set the size.
        float size = 0.01f;
        Tuple3f first(1, 2, 3), second(1, 2, 2);
        // The size and both ends are passed by reference and updated in place.
        callback.boneBox(frameNamed(c.name), size, first, second);
        EXPECT_FLOAT_EQ(c.size, size);
        EXPECT_APPROX(c.first, first, 1e-6f);
        EXPECT_APPROX(c.second, second, 1e-6f);
    }
}

// Gives no pose: boneTransform leaves its outputs untouched. It exists only so the ragdoll can be
// built with a controller.
class PoseSource : public Quarn::Mesh::AnimatedMeshController {
public:
    using AnimatedMeshController::AnimatedMeshController;
    void boneTransform(float, const AnimatedMesh::FramePointer&, Quarn::Math::Quaternion&, Tuple3f&,
                       Tuple3f&) const override {}
};

struct JointCase {
    const char* name;
    int kind; // RagdollController::JointType
    Vector3f axis1;
    float lo1, hi1;
    Vector3f axis2;
    float lo2, hi2;
};

// Lets gtest print a parameter by its name in failure messages instead of as raw bytes.
void PrintTo(const JointCase& c, std::ostream* os) {
    *os << c.name;
}

class MyJointCallbackTest : public ::testing::TestWithParam<JointCase> {
protected:
    // The biped ragdoll is built into the world and space created by physicsInit, under the name
    // "Roviv".
    void SetUp() override {
        Quarn::ODEHelpers::physicsInit(worldGravity);
        Pointer<AnimatedMesh> mesh = QuarnTest::makeBiped();
        m_Ragdoll = Pointer<RagdollController>(new RagdollController(
            mesh, Pointer<Quarn::Mesh::AnimatedMeshController>(new PoseSource(mesh)), Matrix4x4::identity(),
            Quarn::ODEHelpers::physicsWorld(), Quarn::ODEHelpers::physicsSpace(), "Roviv", nullptr, nullptr));
    }
    // Resetting the pointer first drops the ragdoll while the physics it was built in still
    // exists.
    void TearDown() override {
        m_Ragdoll = Pointer<RagdollController>();
        Quarn::ODEHelpers::physicsTerminate();
    }
    Pointer<RagdollController> m_Ragdoll;
};

Vector3f hingeAnchor(dJointID j) {
    dVector3 a;
    dJointGetHingeAnchor(j, a);
    return Vector3f(a[0], a[1], a[2]);
}
Vector3f hingeAxis(dJointID j) {
    dVector3 a;
    dJointGetHingeAxis(j, a);
    return Vector3f(a[0], a[1], a[2]);
}
void expectStops(dJointID j, float lo, float hi) {
    EXPECT_FLOAT_EQ(lo, static_cast<float>(dJointGetHingeParam(j, dParamLoStop)));
    EXPECT_FLOAT_EQ(hi, static_cast<float>(dJointGetHingeParam(j, dParamHiStop)));
}

// Each case joins body 2 to its parent, body 1, at a fixed anchor, then checks the joints that
// were added.
TEST_P(MyJointCallbackTest, JoinsByTheFirstMatchingRule) {
    const JointCase& c = GetParam();
    RagdollController& r = *m_Ragdoll;
    const dBodyID child = r.bodies()[2], parent = r.bodies()[1];
    const Vector3f anchor(0.5f, 0.25f, 1);
    // The new joints are expected to be appended, so they are read from index `before` onward.
    const std::size_t before = r.joints().size();
    MyJointCallback().joint(r, frameNamed(c.name), child, parent, anchor);

    const dJointID made = r.joints()[before];
    switch (c.kind) {
    case RagdollController::Fixed:
        ASSERT_EQ(before + 1, r.joints().size());
        EXPECT_EQ(dJointTypeFixed, dJointGetType(made));
        EXPECT_EQ(child, dJointGetBody(made, 0));
        EXPECT_EQ(parent, dJointGetBody(made, 1));
        break;
    case RagdollController::Hinge:
        ASSERT_EQ(before + 1, r.joints().size());
        EXPECT_EQ(dJointTypeHinge, dJointGetType(made));
        EXPECT_EQ(child, dJointGetBody(made, 0));
        EXPECT_EQ(parent, dJointGetBody(made, 1));
        EXPECT_APPROX(anchor, hingeAnchor(made), 1e-6f);
        EXPECT_APPROX(c.axis1, hingeAxis(made), 1e-6f);
        expectStops(made, c.lo1, c.hi1);
        break;
    // A double hinge adds two joints: the body side first and the limb side second.
    case RagdollController::DoubleHinge: {
        // Limb side about axis1 0.025 above the joint, body side about axis2 below it.
        ASSERT_EQ(before + 2, r.joints().size());
        const dJointID bodySide = r.joints()[before], limbSide = r.joints()[before + 1];
        EXPECT_EQ(child, dJointGetBody(limbSide, 0));
        EXPECT_EQ(parent, dJointGetBody(bodySide, 1));
        // With the anchor at z = 1, the limb hinge sits at z 1.025 and the body hinge at z 0.975.
        EXPECT_APPROX(anchor + Vector3f(0, 0, 0.025f), hingeAnchor(limbSide), 1e-6f);
        EXPECT_APPROX(anchor - Vector3f(0, 0, 0.025f), hingeAnchor(bodySide), 1e-6f);
        EXPECT_APPROX(c.axis1, hingeAxis(limbSide), 1e-6f);
        EXPECT_APPROX(c.axis2, hingeAxis(bodySide), 1e-6f);
        expectStops(limbSide, c.lo1, c.hi1);
        expectStops(bodySide, c.lo2, c.hi2);
        break;
    }
    // Only the three joint kinds above are valid in the table.
    default:
        FAIL() << "unexpected kind";
    }
}

// None stands in the axis slots that a case's kind never checks, such as both axes of a Fixed case
// or axis2 of a Hinge.
const Vector3f X(1, 0, 0), MinusX(-1, 0, 0), Y(0, 1, 0), None(0, 0, 0);
constexpr float HalfPi = 1.570796f, SixthPi = 0.5235988f, ThirdPi = 1.047198f;

// Each case's name becomes its test name, so the names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, MyJointCallbackTest,
    ::testing::Values(
        JointCase{"Bip01_Pelvis", RagdollController::Fixed, None, 0, 0, None, 0, 0},
        // The knees are not mirror images: the right one bends further back.
        JointCase{"Bip01_L_Calf", RagdollController::Hinge, X, -HalfPi, 0.3926991f, None, 0, 0},
        JointCase{"Bip01_R_Calf", RagdollController::Hinge, MinusX, -HalfPi, SixthPi, None, 0, 0},
        JointCase{"Bip01_L_Forearm", RagdollController::Hinge, X, -HalfPi, HalfPi, None, 0, 0},
        JointCase{"Bip01_R_Forearm", RagdollController::Hinge, MinusX, -HalfPi, HalfPi, None, 0, 0},
        JointCase{"Bip01_Spine2", RagdollController::Hinge, X, -SixthPi, SixthPi, None, 0, 0},
        JointCase{"Bip01_Spine", RagdollController::Hinge, X, -SixthPi, SixthPi, None, 0, 0},
        JointCase{"Bip01_Neck", RagdollController::Hinge, X, -ThirdPi, ThirdPi, None, 0, 0},
        JointCase{"Bip01_R_Foot", RagdollController::Hinge, X, -SixthPi, SixthPi, None, 0, 0},
        JointCase{"Bip01_L_UpperArm", RagdollController::DoubleHinge, X, -SixthPi, 1.256637f, Y, -HalfPi,
                  HalfPi},
        JointCase{"Bip01_R_UpperArm", RagdollController::DoubleHinge, X, -SixthPi, 1.256637f, Y, -HalfPi,
                  HalfPi},
        JointCase{"Bip01_L_Thigh", RagdollController::DoubleHinge, X, -ThirdPi, ThirdPi, Y, -ThirdPi,
                  ThirdPi},
        JointCase{"Bip01_R_Thigh", RagdollController::DoubleHinge, X, -ThirdPi, ThirdPi, Y, -ThirdPi,
                  ThirdPi},
        JointCase{"Bip01_Head", RagdollController::Fixed, None, 0, 0, None, 0, 0},
        JointCase{"Bip01_L_Calf2", RagdollController::Fixed, None, 0, 0, None, 0, 0},
        JointCase{"Unnamed", RagdollController::Fixed, None, 0, 0, None, 0, 0}),
    [](const ::testing::TestParamInfo<JointCase>& info) { return std::string(info.param.name); });

} // namespace

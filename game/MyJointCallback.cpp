/*
 * Chooses the joint that ties each ragdoll body to its parent, from the name of its bone frame.
 * joint walks s_Rules in order and creates the joint of the first rule that matches, by exact name
 * for Is rules and by substring for Contains rules. A bone that no rule matches gets a Fixed joint
 * with zero anchor, axes and limits.
 */
#include "game/MyJointCallback.h"

#include <string>

using Quarn::Math::Tuple3f;
using Quarn::Mesh::RagdollController;

namespace {

// Hinge limits in radians: pi/2, pi/8, pi/6, pi/3 and 2pi/5.
constexpr float s_HalfPi = 1.570796f;
constexpr float s_EighthPi = 0.3926991f;
constexpr float s_SixthPi = 0.5235988f;
constexpr float s_ThirdPi = 1.047198f;
constexpr float s_TwoFifthsPi = 1.256637f;

enum class Test { Is, Contains };

// One table row: how to match the name, the joint type, and each axis with its lower and upper
// limit; the second axis and its limits stay zero except for double hinges.
struct JointRule {
    Test test;
    const char* name;
    RagdollController::JointType type;
    Tuple3f axis1;
    float lo1, hi1;
    Tuple3f axis2;
    float lo2, hi2;
};

const Tuple3f s_X(1, 0, 0);
// The right calf and forearm hinge about -X, mirroring the left side.
const Tuple3f s_MinusX(-1, 0, 0);
const Tuple3f s_Y(0, 1, 0);
// The zero vector, used for unused axes and as the anchor of fixed joints.
const Tuple3f s_None(0, 0, 0);

// First match wins; the knees differ on purpose (left stops at pi/8, right at pi/6).
const JointRule s_Rules[] = {
    {Test::Is, "Bip01_Pelvis", RagdollController::Fixed, s_None, 0, 0, s_None, 0, 0},
    {Test::Is, "Bip01_L_Calf", RagdollController::Hinge, s_X, -s_HalfPi, s_EighthPi, s_None, 0, 0},
    {Test::Is, "Bip01_R_Calf", RagdollController::Hinge, s_MinusX, -s_HalfPi, s_SixthPi, s_None, 0, 0},
    {Test::Is, "Bip01_L_Forearm", RagdollController::Hinge, s_X, -s_HalfPi, s_HalfPi, s_None, 0, 0},
    {Test::Is, "Bip01_R_Forearm", RagdollController::Hinge, s_MinusX, -s_HalfPi, s_HalfPi, s_None, 0, 0},
    {Test::Contains, "Spine", RagdollController::Hinge, s_X, -s_SixthPi, s_SixthPi, s_None, 0, 0},
    {Test::Contains, "Neck", RagdollController::Hinge, s_X, -s_ThirdPi, s_ThirdPi, s_None, 0, 0},
    {Test::Contains, "Foot", RagdollController::Hinge, s_X, -s_SixthPi, s_SixthPi, s_None, 0, 0},
    {Test::Is, "Bip01_L_UpperArm", RagdollController::DoubleHinge, s_X, -s_SixthPi, s_TwoFifthsPi, s_Y,
     -s_HalfPi, s_HalfPi},
    {Test::Is, "Bip01_R_UpperArm", RagdollController::DoubleHinge, s_X, -s_SixthPi, s_TwoFifthsPi, s_Y,
     -s_HalfPi, s_HalfPi},
    {Test::Is, "Bip01_L_Thigh", RagdollController::DoubleHinge, s_X, -s_ThirdPi, s_ThirdPi, s_Y, -s_ThirdPi,
     s_ThirdPi},
    {Test::Is, "Bip01_R_Thigh", RagdollController::DoubleHinge, s_X, -s_ThirdPi, s_ThirdPi, s_Y, -s_ThirdPi,
     s_ThirdPi},
};

bool matches(const JointRule& rule, const std::string& name) {
    return rule.test == Test::Is ? name == rule.name : name.find(rule.name) != std::string::npos;
}

} // namespace

void MyJointCallback::joint(RagdollController& controller,
                            const Quarn::Mesh::AnimatedMesh::FramePointer& node, dBodyID childBody,
                            dBodyID parentBody, const Tuple3f& anchor) {
    const std::string& name = node->data().name;
    for (const JointRule& rule : s_Rules) {
        if (!matches(rule, name))
            continue;
        // A Fixed rule gets the zero anchor instead of the frame's anchor; every other joint type
        // uses the anchor passed in.
        const Tuple3f& at = rule.type == RagdollController::Fixed ? s_None : anchor;
        controller.createJoint(childBody, parentBody, rule.type, at, rule.axis1, rule.axis2, rule.lo1,
                               rule.hi1, rule.lo2, rule.hi2);
        return;
    }
    // Reached only when no rule matched. For example, "Bip01_Head" is not one of the exact names
    // and contains none of Spine, Neck or Foot, so the head is fixed to its parent.
    controller.createJoint(childBody, parentBody, RagdollController::Fixed, s_None, s_None, s_None, 0, 0, 0,
                           0);
}

/*
 * Checks the ragdoll a Character builds when it goes limp, once for a biped made in code and once
 * for a baked character file. The baked case is skipped when that file has not been made. SetUp
 * starts physics, builds the figure at x 1 facing along -x, poses it with update(0), goes limp and
 * keeps the RagdollController. The tests then read bodies, geoms, joints and the name map from it
 * through ODE calls. TearDown releases the figure before shutting physics down.
 */
#include "BipedFixture.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/BoxBody.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "ScratchDir.h"
#include "game/Character.h"
#include "game/GameCore.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using Quarn::Pointer;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;
using Quarn::Mesh::RagdollController;

namespace {

// Each ragdoll body's user data is a BodyNfo whose node is the animation frame the body drives.
// Connector bodies carry a null node.
const AnimatedMesh::Frame* nodeOf(dBodyID b) {
    return static_cast<RagdollController::BodyNfo*>(dBodyGetData(b))->node;
}

Vector3f lengths(dGeomID g) {
    return Quarn::ODEHelpers::boxSides(g);
}

/// The joints between a and b.
std::vector<dJointID> jointsBetween(const RagdollController& r, dBodyID a, dBodyID b) {
    std::vector<dJointID> out;
    for (dJointID j : r.joints()) {
        dBodyID j0 = dJointGetBody(j, 0), j1 = dJointGetBody(j, 1);
        if ((j0 == a && j1 == b) || (j0 == b && j1 == a))
            out.push_back(j);
    }
    return out;
}

class FigureRagdoll : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const bool baked = std::string(GetParam()) == "BakedCharacter";
        if (baked && !std::filesystem::exists(QuarnTest::s_BakedCharacter))
            GTEST_SKIP() << QuarnTest::s_BakedCharacter << " has not been baked";
        Quarn::ODEHelpers::physicsInit(worldGravity);
        std::string descriptions = QuarnTest::s_BakedDescriptions;
        Pointer<AnimatedMesh> mesh(new AnimatedMesh);
        if (baked) {
            mesh->load(QuarnTest::s_BakedCharacter);
        } else {
            descriptions = m_Dir.file("animations.txt");
            std::ofstream(descriptions) << QuarnTest::bipedDescriptions();
            mesh = QuarnTest::makeBiped();
        }
        // The pose is set with update(0) before goLimp(), so the ragdoll is built from a figure
        // standing at x 1 and turned by -π/2.
        m_Figure = Pointer<Character>(new Character(descriptions.c_str(), mesh));
        m_Figure->position = Vector3f(1, 0, 0);
        m_Figure->yaw = -1.5707964f;
        m_Figure->update(0);
        m_Figure->goLimp();
        m_Ragdoll = m_Figure->ragdoll();
        ASSERT_NE(nullptr, m_Ragdoll);
    }
    void TearDown() override {
        if (IsSkipped())
            return;
        // The figure is released while the physics world still exists, and only then is physics
        // terminated.
        m_Figure = Pointer<Character>();
        Quarn::ODEHelpers::physicsTerminate();
    }

    /// The body of the segment leaving `frame` towards its child `child`.
    dBodyID leaving(const char* frame, const char* child) const {
        // A segment's body is stored under its child's name, while its node is the parent frame.
        // The EXPECT checks that pairing.
        dBodyID b = m_Ragdoll->bodyByName().at(child);
        EXPECT_EQ(frame, nodeOf(b)->data().name);
        return b;
    }

    QuarnTest::ScratchDir m_Dir;
    Pointer<Character> m_Figure;
    RagdollController* m_Ragdoll = nullptr;
};

TEST_P(FigureRagdoll, EveryBodyDrivesABoneAndEveryJointHoldsTwoBodies) {
    const RagdollController& r = *m_Ragdoll;
    for (dBodyID b : r.bodies()) {
        ASSERT_NE(nullptr, nodeOf(b));
        EXPECT_GE(nodeOf(b)->data().boneIndex, 0) << nodeOf(b)->data().name;
    }
    for (dBodyID c : r.connectorBodies())
        EXPECT_EQ(nullptr, nodeOf(c));
    EXPECT_EQ(4u, r.connectorBodies().size()) << "shoulders and hips are double hinges";
    for (dJointID j : r.joints()) {
        EXPECT_NE(nullptr, dJointGetBody(j, 0));
        EXPECT_NE(nullptr, dJointGetBody(j, 1));
    }
    ASSERT_EQ(1u, r.bodyByName().count("Bip01_Spine2")) << "the title screen pushes this body";
}

TEST_P(FigureRagdoll, ChestIsWideAndHingedAboutWorldX) {
    const RagdollController& r = *m_Ragdoll;
    const dBodyID arriving = r.bodyByName().at("Bip01_Spine2");
    const dBodyID chest = leaving("Bip01_Spine2", "Bip01_Neck");
    const Vector3f size =
        lengths(r.geoms()[std::find(r.bodies().begin(), r.bodies().end(), chest) - r.bodies().begin()]);
    EXPECT_FLOAT_EQ(0.15f, size.y());
    EXPECT_FLOAT_EQ(0.15f, size.z());
    const std::vector<dJointID> joints = jointsBetween(r, chest, arriving);
    ASSERT_EQ(1u, joints.size());
    EXPECT_EQ(dJointTypeHinge, dJointGetType(joints[0]));
    dVector3 axis;
    dJointGetHingeAxis(joints[0], axis);
    EXPECT_APPROX(Vector3f(1, 0, 0), Vector3f(axis[0], axis[1], axis[2]), 1e-5f);
    // The stops are ±0.5235988 rad, which is ±π/6 or ±30°.
    EXPECT_FLOAT_EQ(-0.5235988f, static_cast<float>(dJointGetHingeParam(joints[0], dParamLoStop)));
    EXPECT_FLOAT_EQ(0.5235988f, static_cast<float>(dJointGetHingeParam(joints[0], dParamHiStop)));
}

TEST_P(FigureRagdoll, RightKneeBendsFurtherThanTheLeft) {
    const RagdollController& r = *m_Ragdoll;
    struct Knee {
        const char* calf;
        const char* foot;
        float axisX, hi;
    } knees[] = {{"Bip01_L_Calf", "Bip01_L_Foot", 1, 0.3926991f},
                 {"Bip01_R_Calf", "Bip01_R_Foot", -1, 0.5235988f}};
    for (const Knee& k : knees) {
        SCOPED_TRACE(k.calf);
        const std::vector<dJointID> joints =
            jointsBetween(r, leaving(k.calf, k.foot), r.bodyByName().at(k.calf));
        ASSERT_EQ(1u, joints.size());
        dVector3 axis;
        dJointGetHingeAxis(joints[0], axis);
        EXPECT_APPROX(Vector3f(k.axisX, 0, 0), Vector3f(axis[0], axis[1], axis[2]), 1e-5f);
        EXPECT_FLOAT_EQ(-1.570796f, static_cast<float>(dJointGetHingeParam(joints[0], dParamLoStop)));
        EXPECT_FLOAT_EQ(k.hi, static_cast<float>(dJointGetHingeParam(joints[0], dParamHiStop)));
    }
}

TEST_P(FigureRagdoll, HeadIsAnUprightBoxWeldedToTheNeck) {
    const RagdollController& r = *m_Ragdoll;
    // The box driving the head bone; for a leaf head it is its tip.
    std::size_t head = r.bodies().size();
    for (std::size_t i = 0; i < r.bodies().size(); ++i)
        if (nodeOf(r.bodies()[i])->data().name == "Bip01_Head")
            head = i;
    ASSERT_LT(head, r.bodies().size());
    // Along x the box is 0.25 × 0.92 = 0.23, and its other two sides are 0.15.
    EXPECT_APPROX(Vector3f(0.25f * 0.92f, 0.15f, 0.15f), lengths(r.geoms()[head]), 1e-5f);
    const std::vector<dJointID> joints = jointsBetween(r, r.bodies()[head], r.bodyByName().at("Bip01_Head"));
    ASSERT_EQ(1u, joints.size());
    EXPECT_EQ(dJointTypeFixed, dJointGetType(joints[0]));
    // It stands on the head's origin moved 0.07 back and 0.01 up, 0.25 tall before the 4 % trims.
    m_Ragdoll->update(0, true);
    const AnimatedMesh::Frame& frame = *nodeOf(r.bodies()[head]);
    // The bone matrix times the inverse offset matrix gives the frame's world transform, and its
    // translation is the head's origin.
    const Vector3f origin =
        (r.bones()[frame.data().boneIndex] * frame.data().offsetMatrix.inverse()).getTranslation();
    const dReal* p = dBodyGetPosition(r.bodies()[head]);
    // The box centre sits half its 0.25 height above the shifted origin, so z rises by 0.01 +
    // 0.125 = 0.135.
    EXPECT_APPROX(origin + Vector3f(0, -0.07f, 0.01f + 0.125f), Vector3f(p[0], p[1], p[2]), 1e-4f);
}

// The test names come from the parameter, giving TestBiped and BakedCharacter.
INSTANTIATE_TEST_SUITE_P(Figures, FigureRagdoll, ::testing::Values("TestBiped", "BakedCharacter"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace

/*
 * Checks the ragdoll built for the baked male character. The fixture loads the mesh and its
 * animation list into a character standing in a physics world with a ground plane, makes it go
 * limp and keeps its ragdoll, whose bodies the tests look up by segment name. One test walks the
 * skeleton to count the boxes it expects, then checks the hinge anchors and hip positions against
 * rest-pose heights. The other steps the world and checks that the bodies stay finite, above the
 * ground and together, and that the figure ends up lying down.
 */
#include "BakedData.h"

#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "game/Character.h"
#include "game/GameCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using Quarn::Pointer;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;
using Quarn::Mesh::RagdollController;

namespace {

/// The baked man standing in a physics world with a ground plane, gone limp in his rest
/// pose with the game's box and joint tables.
class BakedRagdoll : public ::testing::Test {
protected:
    void SetUp() override {
        Quarn::ODEHelpers::physicsInit(worldGravity);
        dCreatePlane(Quarn::ODEHelpers::physicsSpace(), 0, 0, 1, 0);
        // A fixed ODE random seed gives every test the same simulation.
        dRandSetSeed(3);
        Pointer<AnimatedMesh> mesh(new AnimatedMesh);
        mesh->load(BakeTest::dataPath("characters/male.animesh"));
        m_Figure.reset(new Character(BakeTest::dataPath("characters/male_animations.txt").c_str(), mesh));
        m_Figure->update(0.0f);
        m_Figure->goLimp();
        m_Ragdoll = m_Figure->ragdoll();
        ASSERT_NE(m_Ragdoll, nullptr);
    }
    void TearDown() override {
        m_Figure.reset();
        Quarn::ODEHelpers::physicsTerminate();
    }
    // at() throws for an unknown segment name, so a misspelt name fails the test instead of giving
    // a null body.
    dBodyID body(const std::string& segmentEnd) const { return m_Ragdoll->bodyByName().at(segmentEnd); }
    static Vector3f position(dBodyID b) {
        const dReal* p = dBodyGetPosition(b);
        return Vector3f(float(p[0]), float(p[1]), float(p[2]));
    }

    std::unique_ptr<Character> m_Figure;
    RagdollController* m_Ragdoll = nullptr;
};

TEST_F(BakedRagdoll, HasABoxForEverySegmentAndHingesAtKneesAndElbows) {
    // Every frame below the "Roviv" frame ends one segment box; every leaf adds a tip box.
    int segments = 0, tips = 0;
    // A std::function lets the lambda call itself.
    std::function<void(const AnimatedMesh::FramePointer&, bool)> walk =
        [&](const AnimatedMesh::FramePointer& n, bool below) {
            if (below) {
                ++segments;
                EXPECT_EQ(m_Ragdoll->bodyByName().count(n->data().name), 1u) << n->data().name;
                tips += n->m_Children.empty() ? 1 : 0;
            }
            for (const auto& c : n->m_Children)
                walk(c, below || n->data().name.find("Roviv") != std::string::npos);
        };
    walk(m_Figure->mesh->skeleton, false);
    EXPECT_EQ(m_Ragdoll->bodies().size(), std::size_t(segments + tips));
    EXPECT_EQ(m_Ragdoll->connectorBodies().size(), 4u) << "shoulders and hips are double hinges";

    struct HingeCase {
        const char* from; // segment arriving at the joint
        const char* to;   // segment leaving it
        float height;     // expected world height of the joint in the rest pose
    };
    const HingeCase hinges[] = {
        {"Bip01_L_Calf", "Bip01_L_Foot", 0.5f},     {"Bip01_R_Calf", "Bip01_R_Foot", 0.5f},
        {"Bip01_L_Forearm", "Bip01_L_Hand", 1.16f}, {"Bip01_R_Forearm", "Bip01_R_Hand", 1.16f},
        {"Bip01_L_Foot", "Bip01_L_Toe0", 0.085f},   {"Bip01_Neck", "Bip01_Head", 1.53f}};
    for (const HingeCase& h : hinges) {
        // A null result means the two segment boxes are not joined directly.
        dJointID j = dConnectingJoint(body(h.from), body(h.to));
        ASSERT_NE(j, nullptr) << h.from;
        ASSERT_EQ(dJointGetType(j), dJointTypeHinge) << h.from;
        dVector3 anchor;
        dJointGetHingeAnchor(j, anchor);
        // The plane's normal is (0, 0, 1), so z is the height above the ground.
        EXPECT_NEAR(anchor[2], h.height, 0.05) << h.from;
    }
    // The hips are where the legs meet the pelvis, beside the middle, not inside a knee.
    for (const char* thigh : {"Bip01_L_Thigh", "Bip01_R_Thigh"}) {
        Vector3f hip = position(body(thigh));
        EXPECT_NEAR(hip.z(), 0.93f, 0.08f) << thigh;
        // A hip must sit more than 3 cm to the side of the body's middle.
        EXPECT_GT(std::fabs(hip.x()), 0.03f) << thigh;
    }
}

TEST_F(BakedRagdoll, FallsInOnePieceAndComesToLieOnTheGround) {
    const dBodyID pelvis = body("Bip01_Spine");
    // 800 steps of 0.0225 s simulate 18 seconds.
    for (int step = 0; step < 800; ++step) {
        Quarn::ODEHelpers::physicsStep(0.0225f);
        for (dBodyID b : m_Ragdoll->bodies()) {
            Vector3f p = position(b);
            ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()))
                << "step " << step;
            // A body may dip up to 5 cm into the plane before this counts as sinking.
            ASSERT_GT(p.z(), -0.05f) << "a body sank through the ground at step " << step;
            // No body may drift more than 1.3 m from the pelvis body.
            ASSERT_LT((p - position(pelvis)).length(), 1.3f) << "the ragdoll came apart at step " << step;
        }
    }
    float highest = 0.0f;
    for (dBodyID b : m_Ragdoll->bodies())
        highest = std::max(highest, position(b).z());
    EXPECT_LT(highest, 0.5f) << "a limp figure does not stay standing";
}

} // namespace

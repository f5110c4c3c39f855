/*
 * Tests the impact rules. impactReaction turns a bone name and a speed into a reaction,
 * impactSpeed is the length of the summed velocities of the two bodies, and ragdollDataOf picks
 * out ragdoll records from body data.
 */
#include "game/ImpactRules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ImpactRules, ReactionByBodyPartAndSpeed) {
    struct {
        const char* bone;
        float speed;
        ImpactReaction reaction;
    } cases[] = {
        {"Bip01_L_Forearm", 4.5f, ImpactReaction::BoneBreaker}, // any part, fast enough
        {"Bip01_L_Forearm", 3.9f, ImpactReaction::Collide},
        {"Bip01_R_UpperArm", 4.0f, ImpactReaction::Collide}, // 4 itself is not faster than 4
        {"Bip01_Head", 1.0f, ImpactReaction::BoneBreaker},
        {"Bip01_Spine2", 1.2f, ImpactReaction::BoneBreaker},
        {"Bip01_Spine", 1.2f, ImpactReaction::BoneBreaker},
        {"Bip01_Pelvis", 2.0f, ImpactReaction::Ouch},
        {"Bip01_Pelvis", 4.1f, ImpactReaction::BoneBreaker},
        {"Bip01_L_Foot", 1.5f, ImpactReaction::Collide},
        {"head", 1.5f, ImpactReaction::Collide}, // names are matched as written
    };
    for (const auto& c : cases)
        EXPECT_EQ(impactReaction(c.bone, c.speed), c.reaction) << c.bone << " at " << c.speed;
}

class Bodies : public ::testing::Test {
protected:
    // Each test gets its own ODE world; its bodies go with it in TearDown.
    void SetUp() override {
        dInitODE();
        world = dWorldCreate();
    }
    void TearDown() override {
        dWorldDestroy(world);
        dCloseODE();
    }
    dBodyID movingBody(float x, float y, float z) {
        dBodyID b = dBodyCreate(world);
        dBodySetLinearVel(b, x, y, z);
        return b;
    }
    dWorldID world = nullptr;
};

TEST_F(Bodies, SpeedIsTheLengthOfTheSummedVelocities) {
    EXPECT_FLOAT_EQ(impactSpeed(movingBody(2, 0, 0), movingBody(-2, 0, 0)), 0.0f);
    // (3, 0, 0) plus (0, 4, 0) is (3, 4, 0), of length 5; a null body counts as zero velocity.
    EXPECT_FLOAT_EQ(impactSpeed(movingBody(3, 0, 0), movingBody(0, 4, 0)), 5.0f);
    EXPECT_FLOAT_EQ(impactSpeed(nullptr, movingBody(0, 0, -4.5f)), 4.5f);
    EXPECT_FLOAT_EQ(impactSpeed(movingBody(0, 0, -4.5f), nullptr), 4.5f);
    EXPECT_FLOAT_EQ(impactSpeed(nullptr, nullptr), 0.0f);
}

TEST_F(Bodies, SceneBoxMarkersAreNotRagdolls) {
    int record = 0;
    dBodyID support = dBodyCreate(world), crate = dBodyCreate(world), bone = dBodyCreate(world);
    // Body data 1 marks a support and null marks a crate; neither is a ragdoll, and any other
    // pointer is returned as the record.
    dBodySetData(support, reinterpret_cast<void*>(std::uintptr_t{1}));
    dBodySetData(crate, nullptr);
    dBodySetData(bone, &record);
    EXPECT_EQ(ragdollDataOf(support), nullptr);
    EXPECT_EQ(ragdollDataOf(crate), nullptr);
    EXPECT_EQ(ragdollDataOf(nullptr), nullptr);
    EXPECT_EQ(ragdollDataOf(bone), &record);
}

} // namespace

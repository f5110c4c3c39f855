#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "SoundRecorder.h"
#include "game/Aim.h"
#include "game/Character.h"
#include "game/Figures.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/Impacts.h"
#include "game/PhysicsLoop.h"
#include "game/Scene.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector3f;

/// The game's own figure (the baked character and its animations) in the first layout, seen
/// by the camera from its start pose: what a player has after pressing space.
class BakedFigure : public ::testing::Test {
protected:
    void SetUp() override {
        Quarn::ODEHelpers::physicsInit(worldGravity);
        Quarn::ODEHelpers::contactHook = &impactHook;
        dCreatePlane(Quarn::ODEHelpers::physicsSpace(), 0, 0, 1, 0);
        characterMesh = Quarn::Pointer<Quarn::Mesh::AnimatedMesh>(new Quarn::Mesh::AnimatedMesh);
        characterMesh->load("data/characters/male.animesh");
        figures.clear();
        crateCount = 0;
        gameState = GameTitle;
        levelCounter = 0;
        buildLevel();
        std::srand(2);
        spawnFigure();
    }
    void TearDown() override {
        clearScene();
        characterMesh = nullptr;
        Quarn::ODEHelpers::contactHook = [](dBodyID, dBodyID, dContact*, int) {};
        Quarn::ODEHelpers::physicsTerminate();
    }
    /// Lets the runner run for ms milliseconds.
    void run(int ms) {
        for (int t = 0; t < ms; t += 20) {
            clock.advance(20);
            animateFigures(20);
        }
    }
    /// Aims with the cursor at pixel (x, y) of a 1024 x 768 window.
    void aimAt(std::uint32_t x, std::uint32_t y) {
        mouseX = x;
        mouseY = y;
        updateAim(view, 1024, 768);
    }

    Matrix4x4 view = cameraHomeView();
    QuarnTest::TestClock clock;
    QuarnTest::SoundRecorder sounds;
};

TEST_F(BakedFigure, TheGripRidesOnTopOfTheRunnersHead) {
    run(1000);
    aimAt(0, 0);
    const Character& runner = *figures.back();
    EXPECT_NEAR(gripPoint.x(), runner.position.x(), 0.3f);
    EXPECT_NEAR(gripPoint.y(), 0.0f, 0.3f);
    EXPECT_GT(gripPoint.z(), 1.5f);
    EXPECT_LT(gripPoint.z(), 2.0f);
}

TEST_F(BakedFigure, APullDownFlingsTheRunnerUpIntoTheTowers) {
    run(2600); // near the middle of its run
    aimAt(0, 0);
    const float gripX = (gripScreenPosition.x() + 1) * 512;
    const float gripY = (1 - gripScreenPosition.y()) * 384;
    aimAt(static_cast<std::uint32_t>(gripX), static_cast<std::uint32_t>(gripY + 180));
    throwFigure();
    ASSERT_EQ(guysThrown, 1);
    Character& thrown = *figures[0];
    const dBodyID pelvis = ragdollOf(thrown).bodyByName().at("Bip01_Pelvis");
    const float startY = static_cast<float>(dBodyGetPosition(pelvis)[1]);

    PhysicsLoop loop(static_cast<std::int64_t>(clock.now()), &Quarn::ODEHelpers::physicsStep);
    float highest = 0;
    for (int ms = 0; ms < 3000; ms += 5) {
        clock.advance(5);
        loop.iterate(static_cast<std::int64_t>(clock.now()));
        highest = std::max(highest, static_cast<float>(dBodyGetPosition(pelvis)[2]));
    }
    EXPECT_GT(highest, 2.5f) << "thrown up";
    EXPECT_GT(dBodyGetPosition(pelvis)[1] - startY, 2.0) << "and into the scene";
    // It landed somewhere, with its one sound.
    EXPECT_TRUE(thrown.impactDone);
}

} // namespace

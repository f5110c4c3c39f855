#pragma once

#include "BipedFixture.h"
#include "Mesh/AnimatedMesh.h"
#include "Mesh/RagdollController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "ScratchDir.h"
#include "SoundRecorder.h"
#include "game/Aim.h"
#include "game/Character.h"
#include "game/Figures.h"
#include "game/GameCore.h"
#include "game/GameState.h"
#include "game/Impacts.h"
#include "game/Scene.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <fstream>

namespace QuarnTest {

/// The world as start-up makes it (startWorld, resetGameState), a small biped shared by every figure (running
/// at 1.5 units per second), a test clock and a sound recorder: what the game has once start-up is through,
/// without a window. Starts in the playing state with no boxes and no figures.
class FigureWorld : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameState();
        startWorld();
        characterMesh = makeBiped();
        std::ofstream(m_Descriptions) << bipedDescriptions("0 0 0", "0 0 1.5");
        animationDescriptionsFile = m_Descriptions.c_str();
        gameState = GamePlaying;
        levelCounter = 1;
    }
    void TearDown() override {
        stopWorld();
        characterMesh = nullptr;
        animationDescriptionsFile = s_DefaultDescriptions;
    }
    /// The figure at index i of the list.
    static Character& figure(std::size_t i) { return *figures.at(i); }
    static Character& newest() { return *figures.back(); }
    /// Bodies the figure's ragdoll still simulates.
    static std::size_t liveBodies(Character& f) { return ragdollOf(f).bodies().size(); }

    ScratchDir m_Dir;
    std::string m_Descriptions = m_Dir.file("animations.txt");
    const char* const s_DefaultDescriptions = animationDescriptionsFile;
    TestClock clock;
    SoundRecorder sounds;
};

} // namespace QuarnTest

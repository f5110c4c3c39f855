/*
 * Tests the game's Character on the biped fixture with real physics. It checks the standing start
 * and the one transition that running installs, motion driven by the animation's velocity and
 * turned by yaw and the standing rotation, and the reference point turning about the pivot. It
 * also checks going limp into a ragdoll that keeps the drawn pose, that the ragdoll's traced
 * records go away, and that a missing description file is fatal. Each test builds a fresh figure
 * through make(), between the physics start in SetUp and its end in TearDown.
 */
#include "game/Character.h"
#include "game/GameCore.h"

#include "BipedFixture.h"
#include "Mesh/RagdollController.h"
#include "Mesh/TransitionController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "ScratchDir.h"
#include "System/Fatal.h"
#include "support/ApproxEqual.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <typeinfo>

using Quarn::Pointer;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;
using Quarn::Mesh::RagdollController;
using Quarn::Mesh::TransitionController;

namespace {

constexpr float s_Pi = 3.14159265f;

class CharacterTest : public ::testing::Test {
protected:
    // Physics starts before each test and ends after it, so every figure built and released inside
    // a test body lives within one physics session.
    void SetUp() override { Quarn::ODEHelpers::physicsInit(worldGravity); }
    void TearDown() override { Quarn::ODEHelpers::physicsTerminate(); }

    // Every call rewrites the same scratch file, and the pivot is set on the mesh before the
    // Character is built from it.
    Pointer<Character> make(const std::string& descriptions, const Vector3f& pivot = Vector3f(0, 1, 0)) {
        const std::string path = m_Dir.file("animations.txt");
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the Character reads it.
        std::ofstream(path) << descriptions;
        Pointer<Quarn::Mesh::AnimatedMesh> mesh = QuarnTest::makeBiped();
        mesh->pivot = pivot;
        return Pointer<Character>(new Character(path.c_str(), mesh));
    }

    QuarnTest::ScratchDir m_Dir;
};

TEST_F(CharacterTest, StartsStandingAndRunningTwiceInstallsOneTransition) {
    Pointer<Character> c = make(QuarnTest::bipedDescriptions());
    EXPECT_EQ(Character::s_Standing, c->figureState);
    EXPECT_EQ(Character::standingRotation(), c->controller->transform());
    const Pointer<Quarn::Mesh::AnimatedMeshController> standing = c->controller;

    c->run();
    EXPECT_EQ(Character::s_Running, c->figureState);
    // This is null when the controller is anything other than a transition, which the next line
    // rules out.
    auto* running = dynamic_cast<TransitionController*>(c->controller.raw());
    ASSERT_NE(nullptr, running);
    EXPECT_EQ(standing, running->from());
    EXPECT_EQ(nullptr, c->ragdoll()) << "a running figure has no ragdoll";
    EXPECT_EQ(Character::standingRotation(), c->controller->transform());

    const Pointer<Quarn::Mesh::AnimatedMeshController> afterFirst = c->controller;
    // A second run() on a figure already running must keep the same controller rather than stack
    // another transition.
    c->run();
    EXPECT_EQ(afterFirst, c->controller);
}

// The velocity fills the rest animation's entry, which is the one a standing figure plays. The
// elapsed time is in milliseconds, and moved is the expected world displacement.
struct MoveCase {
    float yaw;
    const char* velocity;
    float elapsedMs;
    Vector3f moved;
};

TEST_F(CharacterTest, MovesAlongItsAnimationTurnedByYawAndStanding) {
    // The mesh is Y-up and faces +Z: standing turns model +Z into world -Y, model +Y into +Z.
    const MoveCase cases[] = {
        {s_Pi / 2, "0 0 1", 1000, {1, 0, 0}},
        {-s_Pi / 2, "0 0 2", 1000, {-2, 0, 0}},
        {0, "0 0 1", 500, {0, -0.5f, 0}},
        {s_Pi / 2, "0 1 0", 1000, {0, 0, 1}},
    };
    // As a worked case, the first row takes model +Z under standing to world (0,-1,0). A quarter
    // turn about +Z gives (1,0,0), and over 1000 ms that moves one unit, so the velocity is in
    // units per second. The third row gives half of (0,-1,0) over 500 ms.
    for (const MoveCase& m : cases) {
        SCOPED_TRACE(std::string("velocity ") + m.velocity + ", yaw " + std::to_string(m.yaw));
        Pointer<Character> c = make(QuarnTest::bipedDescriptions(m.velocity));
        c->yaw = m.yaw;
        c->position = Vector3f(3, 4, 0);
        c->update(m.elapsedMs);
        EXPECT_APPROX(Vector3f(3, 4, 0) + m.moved, Vector3f(c->position), 1e-5f);
        EXPECT_EQ(Character::standingRotation(), c->controller->transform());
    }
}

TEST_F(CharacterTest, TurnsAboutTheVerticalThroughItsPivot) {
    Pointer<Character> c = make(QuarnTest::bipedDescriptions(), Vector3f(0.1f, 1, 0.2f));
    c->position = Vector3f(2, 3, 0);
    c->yaw = s_Pi / 2;
    // The reference point turns the pivot as given, without the standing turn: a quarter turn
    // about +Z takes (0.1, 1, 0.2) to (-1, 0.1, 0.2).
    EXPECT_APPROX(Vector3f(1, 3.1f, 0.2f), Vector3f(c->referencePoint()), 1e-5f);
    // A drawn point (bones include the standing turn) at the pivot lands straight above position.
    const Vector3f drawnPivot = Character::standingRotation().transformPoint(Vector3f(0.1f, 1, 0.2f));
    EXPECT_APPROX(Vector3f(2, 3, 1), c->worldMatrix().transformPoint(drawnPivot), 1e-5f);
}

TEST_F(CharacterTest, GoingLimpKeepsThePoseAndStopsMoving) {
    QuarnTest::TestClock clock(777000);
    Pointer<Character> c = make(QuarnTest::bipedDescriptions("0 0 1"));
    c->position = Vector3f(1, 2, 0);
    c->yaw = 0.3f;
    c->update(10);
    const Matrix4x4 world = c->worldMatrix();
    // These bones are taken before goLimp replaces the controller, to compare against the
    // ragdoll's.
    const Quarn::Memory::Array<Matrix4x4> drawn = c->controller->bones();
    EXPECT_EQ(nullptr, c->ragdoll()) << "a standing figure has no ragdoll";

    c->goLimp();
    EXPECT_EQ(Character::s_Ragdoll, c->figureState);
    // goLimp stamps the impact time from the test clock, which was set to 777000 above.
    EXPECT_EQ(777000, c->lastImpactTime);
    RagdollController* ragdoll = c->ragdoll();
    ASSERT_NE(nullptr, ragdoll);
    EXPECT_EQ(c->controller.raw(), ragdoll) << "the ragdoll is the figure's controller";
    EXPECT_FALSE(ragdoll->bodies().empty());
    EXPECT_EQ(Matrix4x4::identity(), c->worldMatrix());

    const Vector3f before = c->position;
    // The clock and the update advance by the same 16 ms.
    clock.advance(16);
    c->update(16);
    EXPECT_EQ(before, Vector3f(c->position));
    // The ragdoll's world-space bones draw the figure where it stood.
    for (int i = 0; i < drawn.size(); ++i)
        EXPECT_APPROX(world * drawn[i], c->controller->bones()[i], 1e-5f) << "bone " << i;
}

TEST_F(CharacterTest, ARagdollLeavesNoTracedObjectBehind) {
    // This counts the live records of the three ragdoll types in the leak table, keyed by type
    // name.
    auto live = [] {
        Quarn::Memory::LeakTable& t = Quarn::Memory::LeakTable::instance();
        return t.count(typeid(RagdollController::BodyNfo).name()) +
               t.count(typeid(RagdollController::BoneBoxCallback).name()) +
               t.count(typeid(RagdollController::JointCallback).name());
    };
    const int before = live();
    {
        Pointer<Character> c = make(QuarnTest::bipedDescriptions());
        c->goLimp();
        const RagdollController& r = *c->ragdoll();
        // While the ragdoll lives, there is one BodyNfo for each body and each connector body. The
        // inner block then releases the figure, which must bring the count back to its start.
        EXPECT_EQ(before + static_cast<int>(r.bodies().size() + r.connectorBodies().size()), live())
            << "one record per body; the callbacks are gone once the ragdoll is built";
    }
    EXPECT_EQ(before, live());
}

// The Character constructor must throw Fatal when its description file does not exist.
TEST_F(CharacterTest, MissingDescriptionsAreFatal) {
    EXPECT_THROW(Character(m_Dir.file("none.txt").c_str(), QuarnTest::makeBiped()), Quarn::Errors::Fatal);
}

} // namespace

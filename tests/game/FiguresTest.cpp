/*
 * Checks the life of the figures in the running game, on the world FigureWorld starts. It covers
 * runners spawned at either edge, throws that turn a runner limp and send the next one, repeat
 * clicks on a ragdoll, the cap on kept figures and which ones still simulate, runners that leave
 * the scene, the c key, aiming at the grip, and the push carried through the physics loop. The
 * fixture routes setCameraTranslation to a recorder so the tests can see camera moves, and
 * restores the default services afterwards.
 */
#include "FigureWorld.h"

#include "game/GameCore.h"
#include "game/Keys.h"
#include "game/PhysicsLoop.h"
#include "game/ShellServices.h"

#include <cmath>
#include <cstdlib>

namespace {

using Quarn::Math::Vector3f;
using QuarnTest::FigureWorld;

// π/2 as a float, the yaw of a runner heading towards +x.
constexpr float s_HalfPi = 1.5707964f;

// Kept global because the shell service is set to a plain function. SetUp clears it for each test.
std::vector<Vector3f> s_CameraMoves;
void recordCameraMove(const Vector3f& at) {
    s_CameraMoves.push_back(at);
}

class Figures : public FigureWorld {
protected:
    void SetUp() override {
        FigureWorld::SetUp();
        s_CameraMoves.clear();
        shellServices.setCameraTranslation = &recordCameraMove;
    }
    void TearDown() override {
        shellServices = ShellServices();
        FigureWorld::TearDown();
    }
};

TEST_F(Figures, SpawnRunsInFromEitherSideAndBringsTheCameraHome) {
    cameraHome = cameraHomeTranslation;
    bool seen[2] = {false, false};
    // The side a runner starts on depends on std::rand, so seeds 1 to 39 are tried until both
    // sides have been seen.
    for (unsigned seed = 1; seed < 40 && !(seen[0] && seen[1]); ++seed) {
        std::srand(seed);
        spawnFigure();
        Character& runner = newest();
        EXPECT_EQ(runner.figureState, Character::s_Running);
        EXPECT_EQ(runner.position.y(), 0);
        if (runner.position.x() < 0) {
            // A runner starts at x -4 or x 4, facing the opposite side: yaw +π/2 at -4 and -π/2 at
            // 4.
            EXPECT_EQ(runner.position.x(), -4);
            EXPECT_FLOAT_EQ(runner.yaw, s_HalfPi); // runs towards +x
            seen[0] = true;
        } else {
            EXPECT_EQ(runner.position.x(), 4);
            EXPECT_FLOAT_EQ(runner.yaw, -s_HalfPi);
            seen[1] = true;
        }
        ASSERT_FALSE(s_CameraMoves.empty());
        // Each spawn sends the camera back to cameraHome.
        EXPECT_EQ(s_CameraMoves.back(), cameraHome);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(Figures, NoRunnerComesOnceTheLevelIsComplete) {
    gameState = GameLevelComplete;
    spawnFigure();
    EXPECT_TRUE(figures.empty());
    EXPECT_TRUE(s_CameraMoves.empty());
}

TEST_F(Figures, AThrowGoesLimpCountsSoundsAndSendsTheNextRunner) {
    spawnFigure();
    Character* thrown = figures.back().rawUnchecked();
    // A pull down and back, with negative y and z, becomes a push up and forward. These values
    // give a throw vector of (?, 0.002, 0.004).
    aimVector = Vector3f(0, -0.1f, -0.2f);
    gripPoint = Vector3f(1, 0, 1.8f);
    clock.set(50000);
    throwFigure();
    EXPECT_EQ(thrown->figureState, Character::s_Ragdoll);
    EXPECT_EQ(thrown->lastImpactTime, 50000);
    EXPECT_EQ(guysThrown, 1);
    EXPECT_EQ(sounds.played(), std::vector<GameSound>{GameSound::Throw});
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].rawUnchecked(), thrown);
    EXPECT_EQ(newest().figureState, Character::s_Running);
    EXPECT_EQ(throwTime, 50000);
    // The throw remembers when it happened, where the grip was and the push it will apply.
    EXPECT_EQ(throwOrigin, gripPoint);
    EXPECT_FLOAT_EQ(throwVector.y(), 0.002f);
    EXPECT_FLOAT_EQ(throwVector.z(), 0.004f);
}

TEST_F(Figures, AClickOnARagdollOnlyRefreshesThePush) {
    spawnFigure();
    gameState = GameLevelComplete; // the runner still on the scene can be thrown, but none follows
    throwFigure();
    EXPECT_EQ(guysThrown, 1);
    ASSERT_EQ(figures.size(), 1u);
    sounds.clear();

    aimVector = Vector3f(0, 0, -1);
    gripPoint = Vector3f(0.5f, 0, 1);
    // The second click comes 700 ms later on the same ragdoll. No new figure is thrown and no
    // sound plays, but the time, origin and vector are renewed. Here an aim with z -1 gives 0.007.
    clock.advance(700);
    throwFigure();
    EXPECT_EQ(guysThrown, 1);
    EXPECT_EQ(figures.size(), 1u);
    EXPECT_TRUE(sounds.played().empty());
    EXPECT_EQ(throwTime, static_cast<std::int64_t>(clock.now()));
    EXPECT_EQ(throwOrigin, gripPoint);
    EXPECT_FLOAT_EQ(throwVector.z(), 0.007f);
}

// The first spawn plus the runner sent after each of six throws makes seven figures. The oldest is
// dropped, so six are kept.
TEST_F(Figures, TheSeventhSpawnKeepsSixAndOnlyTheThreeNewestLive) {
    spawnFigure();
    for (int i = 0; i < 6; ++i) {
        clock.advance(1000);
        throwFigure();
    }
    EXPECT_EQ(guysThrown, 6);
    ASSERT_EQ(figures.size(), 6u);
    // Oldest first: four frozen ragdolls, the two thrown last still simulated, the runner.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(liveBodies(figure(i)), 0u) << i;
    EXPECT_GT(liveBodies(figure(3)), 0u);
    EXPECT_GT(liveBodies(figure(4)), 0u);
    EXPECT_EQ(newest().figureState, Character::s_Running);

    // Animation reaches the three newest only: the frozen ragdolls keep their last pose.
    const auto before = figure(1).controller->bones()[0];
    const Vector3f runnerAt = newest().position;
    for (int frame = 0; frame < 30; ++frame) {
        clock.advance(50);
        animateFigures(50);
    }
    EXPECT_EQ(figure(1).controller->bones()[0], before);
    EXPECT_NE(newest().position, runnerAt);
}

TEST_F(Figures, ARunnerPastTheSceneIsReplaced) {
    std::srand(3);
    spawnFigure();
    Character* runner = figures.back().rawUnchecked();
    // A positive yaw runs towards +x, so the runner is placed 9 units out along its own direction.
    const float direction = runner->yaw > 0 ? 1.0f : -1.0f;
    runnerCheck();
    EXPECT_EQ(figures.back().rawUnchecked(), runner) << "still on the scene";
    runner->position = Vector3f(direction * 9.0f, 0, 0);
    runnerCheck();
    ASSERT_EQ(figures.size(), 1u);
    // A fresh runner (possibly in the same memory) at one of the starting points.
    EXPECT_EQ(std::fabs(newest().position.x()), 4.0f);
}

TEST_F(Figures, KeyCDropsTheRunnerThenSendsANewOne) {
    spawnFigure();
    // The first c turns the runner limp without counting a throw or playing a sound. The second c,
    // with no runner present, sends a new one.
    handleKey('c');
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(newest().figureState, Character::s_Ragdoll);
    EXPECT_EQ(guysThrown, 0);
    EXPECT_TRUE(sounds.played().empty());
    handleKey('c');
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(newest().figureState, Character::s_Running);
}

TEST_F(Figures, CursorOnTheGripOfARealRunnerThrowsNothing) {
    spawnFigure();
    // 300 ms of animation puts the runner into its run pose before the grip is read.
    animateFigures(300);
    const auto view = cameraHomeView();
    updateAim(view, 1024, 768);
    // The grip rides on the head, near the top of the runner.
    EXPECT_NEAR(gripPoint.z(), 1.8f, 0.3f);
    // The grip's position from -1 to 1 is turned into pixels: (x + 1) × 512 and (1 - y) × 384,
    // with + 0.5 to round.
    mouseX = static_cast<std::uint32_t>((gripScreenPosition.x() + 1) * 512 + 0.5f);
    mouseY = static_cast<std::uint32_t>((1 - gripScreenPosition.y()) * 384 + 0.5f);
    updateAim(view, 1024, 768);
    // Aiming at the grip itself leaves an aim vector of almost nothing, so the throw vector is
    // almost zero.
    EXPECT_LT(throwVectorFor(aimVector).length(), 2e-5f);
}

TEST_F(Figures, ThePushActsOnEveryBodyButTheFirstDuring200Ms) {
    std::srand(1);
    // Both the C random generator and ODE's are seeded, so the spawn side and the physics run
    // repeat exactly.
    dRandSetSeed(1);
    spawnFigure();
    aimVector = Vector3f(0, -1, -1); // a long pull down: up and into the scene at full strength
    gripPoint = newest().referencePoint() + Vector3f(0, 0, 1.6f);
    clock.set(10000);
    throwFigure();
    Character& thrown = figure(0);
    const auto& bodies = ragdollOf(thrown).bodies();
    ASSERT_GT(bodies.size(), 2u);

    // With a factor of 0.5, every body except the first gets 0.5 times the throw vector's y and z
    // as force, and the first gets none.
    pushThrownFigure(thrown, 0.5f);
    const dReal* first = dBodyGetForce(bodies[0]);
    EXPECT_EQ(first[0] * first[0] + first[1] * first[1] + first[2] * first[2], 0);
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        const dReal* f = dBodyGetForce(bodies[i]);
        EXPECT_NEAR(f[1], 0.5 * throwVector.y(), 1e-7) << i;
        EXPECT_NEAR(f[2], 0.5 * throwVector.z(), 1e-7) << i;
    }

    // Through the physics loop: 200 ms after the throw the ragdoll as a whole flies up and
    // forward, into the scene.
    PhysicsLoop loop(10000, &Quarn::ODEHelpers::physicsStep);
    for (std::int64_t t = 10005; t <= 10200; t += 5)
        loop.iterate(t);
    // Adds up mass times velocity over all the bodies. y and z must end up positive, and x must
    // stay under 30 % of y.
    double momentum[3] = {0, 0, 0};
    for (dBodyID body : bodies) {
        dMass m;
        dBodyGetMass(body, &m);
        for (int k = 0; k < 3; ++k)
            momentum[k] += m.mass * dBodyGetLinearVel(body)[k];
    }
    EXPECT_GT(momentum[1], 0);
    EXPECT_GT(momentum[2], 0);
    EXPECT_NEAR(momentum[0], 0, 0.3 * momentum[1]) << "hardly sideways";
}

} // namespace

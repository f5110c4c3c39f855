/*
 * Tests the per-frame core. copyFrame fills a FrameSnapshot from the global game state and the
 * physics world: camera view, boxes, figures, overlay and the throw line. It also runs the
 * level-complete check and writes that check's lines to a log. The other tests cover
 * resetGameState, startWorld, cameraHomeView and boxModelMatrix. All of these share globals, so
 * the fixture resets them and starts a fresh world before each test and stops it afterwards.
 */
#include "game/GameCore.h"

#include "CapturedLog.h"
#include "Math/Quaternion.h"
#include "Mesh/AnimatedMesh.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "SoundRecorder.h"
#include "game/Aim.h"
#include "game/Figures.h"
#include "game/FrameSnapshot.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/Impacts.h"
#include "game/PhysicsLoop.h"
#include "game/Scene.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;

/// The world as start-up makes it, the game playing level 3 with no boxes.
class FrameBlock : public ::testing::Test {
protected:
    // gameState and levelCounter are set after the reset, since resetGameState puts them back to
    // GameTitle and 0.
    void SetUp() override {
        resetGameState();
        startWorld();
        gameState = GamePlaying;
        levelCounter = 3;
    }
    // Pairs with startWorld in SetUp, so each test starts with its own world.
    void TearDown() override { stopWorld(); }

    /// The frame block through the home camera; returns its level-complete lines.
    std::string frame() {
        // CapturedLog gives copyFrame a file to write to; its text is what the level-complete
        // check logged during this frame.
        QuarnTest::CapturedLog log;
        copyFrame(m_Frame, cameraHomeView(), log.file());
        return log.text();
    }
    // Changes only the height and keeps x and y; the index counts boxes in the order the add calls
    // made them.
    static void moveBox(int i, float z) {
        const dReal* p = dBodyGetPosition(crateBodies[i]);
        dBodySetPosition(crateBodies[i], p[0], p[1], z);
    }

    FrameSnapshot m_Frame;
    QuarnTest::SoundRecorder m_Sounds;
};

// The down height is inclusive: 1.25 completes and 1.26 does not, while the supports (post and
// gate legs) are never tested.
TEST_F(FrameBlock, CompletesTheLevelOnlyWhenEveryTargetCentreIsAtMost1Point25) {
    // Boxes of a tower (post 0, crates 1 and 2), a gate (legs 3 and 4, beam 5) and a pillar (6),
    // each target moved to a height; the supports keep standing tall in every case.
    struct Case {
        const char* what;
        float crates, beam, pillar;
        bool completes;
    } cases[] = {
        {"every target at the down height", 1.25f, 1.25f, 1.25f, true},
        {"every target lying on the ground", 0.2f, 0.1f, 0.25f, true},
        {"a crate just above it", 1.3f, 1.25f, 1.25f, false},
        {"the beam still on its legs", 1.25f, 3.0f, 1.25f, false},
        {"the pillar a hair above it", 1.25f, 1.25f, 1.26f, false},
    };
    for (const Case& c : cases) {
        addTower(2, Vector2f(0, 3), 3);
        addGate(Vector2f(-1, 5), 2, 3);
        addPillar(Vector2f(2, 4), 4);
        // A first frame on the freshly built scene must log nothing and keep playing, so a
        // completion seen later comes from the moved boxes.
        const std::string standing = frame();
        EXPECT_EQ(gameState, GamePlaying) << "as built";
        EXPECT_EQ(standing, "");
        for (int i : {1, 2})
            moveBox(i, c.crates);
        moveBox(5, c.beam);
        moveBox(6, c.pillar);
        const std::string log = frame();
        EXPECT_EQ(gameState == GameLevelComplete, c.completes) << c.what;
        // rfind with position 0 only matches at the start, so this checks that the log begins with
        // the well-done line.
        EXPECT_EQ(log.rfind("**** Well done! (press space to continue) ****\n", 0) == 0, c.completes)
            << c.what << ": " << log;
        EXPECT_EQ(m_Frame.overlay().gameState, gameState) << "the overlay copies the test's outcome";
        // The scene is emptied and play restored so the next case builds its boxes from nothing.
        clearScene();
        gameState = GamePlaying;
    }
}

// With no boxes the scene counts as down, but only GamePlaying runs the check; then a single frame
// completes the level and plays Win once.
TEST_F(FrameBlock, EmptySceneCompletesAndOnlyWhilePlaying) {
    for (int phase : {GameTitle, GameLevelComplete}) {
        gameState = phase;
        EXPECT_EQ(frame(), "");
        EXPECT_EQ(gameState, phase);
    }
    gameState = GamePlaying;
    EXPECT_NE(frame(), "");
    EXPECT_EQ(gameState, GameLevelComplete);
    EXPECT_EQ(m_Sounds.played(), std::vector<GameSound>{GameSound::Win});
}

TEST_F(FrameBlock, ThrowLineIsCutWhilePlayingAndStillShownOnTheFrameThatCompletes) {
    // Grip at (-0.5, 0): cursor 0.5 is 1.0 away and is cut to 0.6, giving 0.1. Cursor -0.2 is 0.3
    // away and is kept. A cursor on the grip shows no line.
    struct Case {
        int phase;
        Vector2f cursor;
        bool visible;
        Vector2f storedCursor; // the aim's cursor after the frame
    } cases[] = {
        {GamePlaying, Vector2f(0.5f, 0), true, Vector2f(0.1f, 0)},    // cut to 0.6
        {GamePlaying, Vector2f(-0.2f, 0), true, Vector2f(-0.2f, 0)},  // short: kept
        {GamePlaying, Vector2f(-0.5f, 0), false, Vector2f(-0.5f, 0)}, // on the grip
        {GameTitle, Vector2f(0.5f, 0), false, Vector2f(0.5f, 0)},
        {GameLevelComplete, Vector2f(0.5f, 0), false, Vector2f(0.5f, 0)},
    };
    for (const Case& c : cases) {
        gameState = c.phase;
        gripScreenPosition = Vector2f(-0.5f, 0);
        cursorScreenPosition = c.cursor;
        // Outside play the global cursor stays as set. In play the cut is written back to the
        // global cursor as well as the snapshot.
        frame(); // the empty scene completes the level when playing
        EXPECT_EQ(m_Frame.throwLine().visible, c.visible) << c.phase;
        EXPECT_APPROX(cursorScreenPosition, c.storedCursor, 1e-6f);
        if (c.visible) {
            EXPECT_APPROX(m_Frame.throwLine().cursor, c.storedCursor, 1e-6f);
        }
        // The line above was still visible although this same frame switched the overlay to level
        // complete.
        if (c.phase == GamePlaying) {
            EXPECT_EQ(m_Frame.overlay().gameState, GameLevelComplete);
        }
    }
}

// Box order follows addTower: index 0 is the post, marked as a support, and index 1 is the first
// crate.
TEST_F(FrameBlock, CopiesTheCameraTheBoxesAndTheFigures) {
    addTower(3, Vector2f(1, 4), 2);
    characterMesh = Quarn::Pointer<Quarn::Mesh::AnimatedMesh>(new Quarn::Mesh::AnimatedMesh);
    // A path relative to the working folder, so this test needs the game's data/ folder there.
    characterMesh->load("data/characters/male.animesh");
    spawnFigure();
    frame();
    EXPECT_EQ(m_Frame.cameraView(), cameraHomeView());
    ASSERT_EQ(m_Frame.boxes().size(), 4u);
    EXPECT_TRUE(m_Frame.boxes()[0].support);
    EXPECT_EQ(m_Frame.boxes()[1].kind, CrateCrate);
    ASSERT_EQ(m_Frame.figures().size(), 1u);
    EXPECT_EQ(m_Frame.figures()[0].world, figures[0]->worldMatrix());
    EXPECT_TRUE(m_Frame.ragdollBoxes().empty()) << "a runner has no physics boxes to show";
    clearScene();
    // The mesh and figures are global, so they are cleared for the tests that follow.
    characterMesh = nullptr;
}

TEST(GameCore, ResetPutsEveryCounterBackToItsStart) {
    gameState = GameLevelComplete;
    levelCounter = 7;
    guysThrown = 4;
    boneBreakers = 2;
    throwVector = Vector3f(1, 2, 3);
    throwTime = 99;
    aimVector = Vector3f(1, 1, 1);
    cursorScreenPosition = Vector2f(0.3f, 0.3f);
    mouseX = 10;
    lastArghTime = 5;
    stepsPerSecond = 480;
    // Two frames 2 s apart leave frame-rate state behind, which resetGameState must discard along
    // with the rest.
    countFrame(1000);
    countFrame(3000);
    newBestScore = true;
    showRagdollBoxes = true;
    cameraModeToggle = false;
    // A best score and a moved camera home give reset two more values it must put back.
    bestScores[2] = 5;
    cameraHome = Vector3f(9, 9, 9);
    resetGameState();
    EXPECT_EQ(gameState, GameTitle);
    EXPECT_EQ(levelCounter, 0);
    EXPECT_EQ(guysThrown, 0);
    EXPECT_EQ(boneBreakers, 0);
    EXPECT_EQ(throwVector, Vector3f(0, 0, 0));
    EXPECT_EQ(throwTime, 0);
    EXPECT_EQ(aimVector, Vector3f(0, 0, 0));
    EXPECT_EQ(cursorScreenPosition, Vector2f(0, 0));
    EXPECT_EQ(mouseX, 0u);
    EXPECT_EQ(lastArghTime, 0);
    EXPECT_EQ(stepsPerSecond, 0.0f);
    EXPECT_EQ(framesPerSecond, 0.0f);
    // The frame window starts again: one frame 1.5 s after the next run's first shows 1 a second.
    countFrame(0);
    countFrame(1500);
    EXPECT_FLOAT_EQ(framesPerSecond, 1000.0f / 1500.0f);
    EXPECT_FALSE(newBestScore);
    EXPECT_FALSE(showRagdollBoxes);
    EXPECT_TRUE(cameraModeToggle);
    EXPECT_EQ(bestScores[2], s_NoBestScore);
    EXPECT_EQ(cameraHome, cameraHomeTranslation);
}

TEST(GameCore, StartWorldMakesTheGroundGravityAndImpactHook) {
    // No fixture here, so the test stops the world itself at the end.
    startWorld();
    dVector3 gravity;
    dWorldGetGravity(Quarn::ODEHelpers::physicsWorld(), gravity);
    // ODE gives gravity as dReal; it is narrowed to float to compare with worldGravity.
    EXPECT_EQ(Vector3f(float(gravity[0]), float(gravity[1]), float(gravity[2])), worldGravity);
    EXPECT_EQ(Quarn::ODEHelpers::contactHook, &impactHook);
    // Exactly one geometry, a plane, must be in the space right after start.
    ASSERT_EQ(dSpaceGetNumGeoms(Quarn::ODEHelpers::physicsSpace()), 1) << "the ground alone";
    EXPECT_EQ(dGeomGetClass(dSpaceGetGeom(Quarn::ODEHelpers::physicsSpace(), 0)), dPlaneClass);
    stopWorld();
}

TEST(GameCore, HomeViewLooksFromTheHomePositionDownOntoTheTargets) {
    // The home position maps to the view origin, and a point inside the targets' area gets a
    // negative view z.
    const Matrix4x4 view = cameraHomeView();
    EXPECT_APPROX(view.transformPoint(cameraHomeTranslation), Vector3f(0, 0, 0), 1e-5f);
    // Right-handed camera: it looks along -z; the targets' area (y 2 to 7) lies ahead.
    EXPECT_LT(view.transformPoint(Vector3f(0, 4, 0)).z(), 0.0f);
}

// The matrix maps the unit cube so that its centre (0.5, 0.5, 0.5) lands on the position. Offsets
// from the centre are scaled by sides and turned by the rotation part. For example (1, 0.5, 0.5)
// is +0.5 times 2 = 1 along x; turned a quarter it becomes +1 along y, giving (3, 0, 0.25).
TEST(FrameSnapshot, BoxModelCentresTheUnitBoxOnItsPosition) {
    Vector3f sides(2.0f, 1.0f, 0.5f);
    Vector3f position(3.0f, -1.0f, 0.25f);
    // 1.5707964 is pi/2 in float, a quarter turn about z.
    Matrix4x4 quarterTurn = Quaternion::fromAxisAngle(Vector3f(0, 0, 1), 1.5707964f).toMatrix();
    quarterTurn(0, 3) = 9.0f; // a translation in the rotation must be ignored
    Matrix4x4 m = boxModelMatrix(position, quarterTurn, sides);
    struct Case {
        Vector3f unit;
        Vector3f world;
    } cases[] = {
        {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(3.0f, -1.0f, 0.25f)},
        {Vector3f(1.0f, 0.5f, 0.5f), Vector3f(3.0f, 0.0f, 0.25f)}, // +x side, 1 unit out, turned to +y
        {Vector3f(0.5f, 1.0f, 0.5f), Vector3f(2.5f, -1.0f, 0.25f)},
        {Vector3f(0.5f, 0.5f, 0.0f), Vector3f(3.0f, -1.0f, 0.0f)},
    };
    for (const Case& c : cases)
        EXPECT_APPROX(m.transformPoint(c.unit), c.world, 1e-5f);
}

} // namespace

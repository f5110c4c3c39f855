/*
 * Runs the game's start, per-frame step, frame copy and shutdown on the process-wide state, in a
 * fixed order that every front end shares. startWorld builds the physics world that stopWorld
 * tears down. resetGameState puts every counter back to its start value. animateGame advances one
 * frame before drawing. copyFrame then snapshots the world, runs the level-complete test and
 * copies the overlay, and can time that locked block.
 */
#include "game/GameCore.h"

#include "ODEHelpers/PhysicsWorld.h"
#include "game/Aim.h"
#include "game/CustomLevels.h"
#include "game/EditorSession.h"
#include "game/Figures.h"
#include "game/FrameSnapshot.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/Impacts.h"
#include "game/PhysicsLoop.h"
#include "game/PhysicsThread.h"
#include "game/Scene.h"
#include "game/Sounds.h"

using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector2f;
using Quarn::Math::Vector3f;

const Vector3f worldGravity(0, 0, -0.5f);
const Vector3f cameraHomeTranslation(-0.0316178f, -5.22923f, 4.04332f);
const Quaternion cameraHomeOrientation(-0.607f, 0.000021463f, 0.001039f, 0.794582f);

// A view matrix is the inverse of the eye's pose, so the eye's translation is negated and applied
// first, with the turn after it.
Matrix4x4 cameraHomeView() {
    // As the walking camera makes its view: turn, after moving the eye to the origin.
    return Matrix4x4::rotation(cameraHomeOrientation) * Matrix4x4::translation(-cameraHomeTranslation);
}

// Only the counters are reset here; boxes and figures in the physics world must already be gone,
// since the tables are just truncated.
void resetGameState() {
    crateCount = 0;
    figures.clear();
    gameState = GameTitle;
    levelCounter = 0;
    guysThrown = 0;
    boneBreakers = 0;
    throwVector = Vector3f(0, 0, 0);
    throwOrigin = Vector3f(0, 0, 0);
    throwTime = 0;
    mouseX = 0;
    mouseY = 0;
    gripPoint = Vector3f(0, 0, 0);
    throwLineEnd = Vector3f(0, 0, 0);
    gripScreenPosition = Vector2f(0, 0);
    cursorScreenPosition = Vector2f(0, 0);
    aimVector = Vector3f(0, 0, 0);
    lastArghTime = 0;
    lastArghFigure = nullptr;
    stepsPerSecond = 0;
    framesPerSecond = 0;
    resetFrameCount();
    startTime = 0;
    newBestScore = false;
    showRagdollBoxes = false;
    cameraModeToggle = true;
    cameraHome = cameraHomeTranslation;
    firstThrowMade = false;
    helpShown = false;
    notice = OverlayNotice::None;
    noticeUntil = 0;
    setSoundMuted(false);
    clearBestScores();
    clearCustomLevels();
    editorSession.reset();
}

void startWorld() {
    // The contact hook is installed before any geometry exists, so every contact, the ground's
    // included, reaches impactHook.
    Quarn::ODEHelpers::physicsInit(worldGravity);
    Quarn::ODEHelpers::contactHook = &impactHook;
    // Plane (0, 0, 1, 0) is the ground z = 0 facing up, matching worldGravity's pull along -z.
    dCreatePlane(Quarn::ODEHelpers::physicsSpace(), 0, 0, 1, 0);
    cameraHome = cameraHomeTranslation;
}

void animateGame(const Matrix4x4& cameraView, float width, float height, std::int64_t now, float elapsedMs) {
    // countFrame comes first so the frame rate counts every frame, including one in which the
    // editor or a completed level changes nothing else.
    countFrame(now);
    runnerCheck();
    updateAim(cameraView, width, height);
    animateFigures(elapsedMs);
    screamRule(now);
    if (editorSession != nullptr)
        editorSession->animate(cameraView, width, height, now);
}

void copyFrame(FrameSnapshot& frame, const Matrix4x4& cameraView, std::FILE* log,
               PlayReport::FrameHold* hold) {
    frame.readWorld(cameraView);
    // The clock is only read when a report asked for timings; copied marks the end of the world
    // copy.
    const double copied = hold != nullptr ? PlayReport::nowMs() : 0;
    levelCompleteTest(levelIsDown(), log);
    frame.readOverlay();
    if (hold != nullptr) {
        // world spans from taking the lock to the end of the world copy; overlay covers the
        // level-complete test and the overlay copy after it.
        hold->world = PlayReport::millisecondsSince(worldMutex.acquiredAt(), copied);
        hold->overlay = PlayReport::nowMs() - copied;
    }
}

void stopWorld() {
    // The scene is cleared before the physics world is terminated, while the world its boxes and
    // figures live in still exists.
    clearScene();
    Quarn::ODEHelpers::physicsTerminate();
}

/*
 * Keeps the list of figures, newest last. The newest is the runner that aiming and throws act on,
 * only the last s_LiveFigures are updated, and the list holds at most s_MaxFigures. spawnFigure is
 * how runners are added: runnerCheck, throwFigure and dropOrRespawn call it after retiring or
 * flinging the current one, and it also sends the camera home.
 */
#include "game/Figures.h"

#include "Mesh/RagdollController.h"
#include "System/Assert.h"
#include "System/Clock.h"
#include "game/Aim.h"
#include "game/Character.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/ShellServices.h"
#include "game/Sounds.h"

#include <algorithm>
#include <cstdlib>

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;
using Quarn::Memory::Pointer;

Pointer<Quarn::Mesh::AnimatedMesh> characterMesh;
Vector3f cameraHome;
const char* animationDescriptionsFile = "data/characters/male_animations.txt";

namespace {

constexpr float s_HalfPi = 1.5707964f;

Character& newestFigure() {
    return *figures.back();
}

/// Index of the oldest figure still animated and simulated.
std::size_t firstLiveFigure() {
    // With 5 figures and 3 live ones, updates start at index 2.
    return figures.size() > s_LiveFigures ? figures.size() - s_LiveFigures : 0;
}

} // namespace

Quarn::Mesh::RagdollController& ragdollOf(Character& figure) {
    Quarn::Mesh::RagdollController* ragdoll = figure.ragdoll();
    QUARN_ASSERT(ragdoll != NULL);
    return *ragdoll;
}

void spawnFigure() {
    if (gameState == GameLevelComplete)
        return;
    // Before the push, the figure at size - 3 is about to leave the live window, so its ragdoll
    // physics stops. With 3 figures that is figures[0].
    if (figures.size() >= s_LiveFigures) {
        Character& leaving = *figures[figures.size() - s_LiveFigures];
        if (leaving.figureState == Character::s_Ragdoll)
            ragdollOf(leaving).destroyPhysics();
    }
    // The oldest figure is dropped at six, so after the push there are never more than six.
    if (figures.size() >= s_MaxFigures)
        figures.erase(figures.begin());

    Pointer<Character> figure(new Character(animationDescriptionsFile, characterMesh));
    // A runner starting at -limit faces +x with yaw +pi/2, and one starting at +limit faces the
    // other way.
    if (std::rand() % 2 != 0) {
        figure->position = Vector3f(-s_RunnerLimit, 0, 0);
        figure->yaw = s_HalfPi;
    } else {
        figure->position = Vector3f(s_RunnerLimit, 0, 0);
        figure->yaw = -s_HalfPi;
    }
    figure->run();
    figures.push_back(figure);
    if (shellServices.setCameraTranslation)
        shellServices.setCameraTranslation(cameraHome);
}

void runnerCheck() {
    if (figures.empty())
        return;
    Character& runner = newestFigure();
    const float x = runner.referencePoint().x();
    // The sign of the yaw gives the direction, so each runner is checked against the far edge
    // only.
    if ((runner.yaw > 0 && x > s_RunnerLimit) || (runner.yaw < 0 && x < -s_RunnerLimit)) {
        // The runner is removed without being flung, and a new one replaces it.
        figures.pop_back();
        spawnFigure();
    }
}

void animateFigures(float elapsedMs) {
    for (std::size_t i = firstLiveFigure(); i < figures.size(); ++i)
        figures[i]->update(elapsedMs);
}

void updateAim(const Matrix4x4& view, float width, float height) {
    if (figures.empty())
        return;
    Character& figure = newestFigure();
    // The grip bone in world space; the aim starts from its bind point.
    const Matrix4x4 bone = figure.worldMatrix() * figure.controller->bones()[s_GripBone];
    computeAim(aimProjection(width / height) * view, bone.transformPoint(s_GripBindPoint),
               static_cast<float>(mouseX), static_cast<float>(mouseY), width, height);
}

void throwFigure() {
    // The push is stored even when no figure is flung.
    throwVector = throwVectorFor(aimVector);
    throwOrigin = gripPoint;
    throwTime = static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
    if (figures.empty() || newestFigure().figureState == Character::s_Ragdoll)
        return;
    newestFigure().goLimp();
    ++guysThrown;
    firstThrowMade = true;
    playSound(GameSound::Throw);
    spawnFigure();
}

void dropOrRespawn() {
    if (figures.empty() || newestFigure().figureState == Character::s_Ragdoll)
        spawnFigure();
    else
        newestFigure().goLimp();
}

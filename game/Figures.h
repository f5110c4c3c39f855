#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"

class Character;
namespace Quarn {
namespace Mesh {
class RagdollController;
}
} // namespace Quarn

// The figures: one runner at a time crosses the front of the scene; a click turns it into a
// ragdoll flung against the aim and sends the next runner. All of it runs on the render
// thread with worldMutex held.

/// The character mesh every figure shares (loaded at start-up).
extern Quarn::Memory::Pointer<Quarn::Mesh::AnimatedMesh> characterMesh;
/// The camera position every spawn returns to, undoing any walking.
extern Quarn::Math::Vector3f cameraHome;

/// The animation descriptions every figure loads ("data/characters/male_animations.txt").
extern const char* animationDescriptionsFile;
/// Figures kept in the list, and how many of the newest are animated and simulated.
constexpr std::size_t s_MaxFigures = 6;
constexpr std::size_t s_LiveFigures = 3;
/// A runner past this distance from the centre has crossed the scene.
constexpr float s_RunnerLimit = 4.0f;

/// The ragdoll controller of a figure in the ragdoll state; the assertion "ragdoll != NULL"
/// fails for a figure in another state (Character::ragdoll is the form that may be null).
Quarn::Mesh::RagdollController& ragdollOf(Character& figure);

/// A new runner from a random side (none once the level is complete). The third-newest
/// figure's ragdoll stops being simulated and the oldest of six goes; the camera returns
/// home.
void spawnFigure();

/// Replaces the runner by a new one once it has run past the scene.
void runnerCheck();

/// Advances the three newest figures by elapsedMs.
void animateFigures(float elapsedMs);

/// The aim from the newest figure's grip point towards the cursor, for a camera with the
/// given view in a width x height window.
void updateAim(const Quarn::Math::Matrix4x4& view, float width, float height);

/// A click: stores the push, its origin and time; a running figure goes limp, is counted,
/// the throw sounds and the next runner comes. A click while the newest figure already
/// lies limp only refreshes the push.
void throwFigure();

/// Key c: a new runner when the newest figure lies limp, else it drops where it is (no push,
/// no count, no sound).
void dropOrRespawn();

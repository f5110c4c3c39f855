#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Quaternion.h"
#include "Math/Vector.h"
#include "game/PlayReport.h"

#include <cstdint>
#include <cstdio>

class FrameSnapshot;

// The game's rules in one place: every front end (the window, the headless harness that the
// solver, the pars and the determinism check stand on, the benchmark and the test fixtures)
// starts, ticks, shows and ends the game through these functions, so that what is proven
// headless is what a player plays. They work on the process-wide game state; the caller holds
// worldMutex where the game would (animateGame and copyFrame once the physics thread runs).

/// The world's gravity: +Z is up and the ground is the plane z = 0.
extern const Quarn::Math::Vector3f worldGravity;
/// Where the walking camera stands at start-up, and where every new runner puts it back.
extern const Quarn::Math::Vector3f cameraHomeTranslation;
/// How the camera is turned at start-up: looking down onto the scene from the front.
extern const Quarn::Math::Quaternion cameraHomeOrientation;

/// The walking camera's view at its home pose.
Quarn::Math::Matrix4x4 cameraHomeView();

/// Every counter of the game state at its start value: no boxes or figures listed, the title
/// phase with levelCounter 0, no throw (not even a first one), the aim and cursor at zero, no
/// scream, no rates, no best scores, no custom levels, no level editor, the physics boxes and the help
/// hidden, no notice, sound on, and cameraHome at the camera's home position. Boxes and figures still in the
/// world must be cleared first (clearScene).
void resetGameState();

/// The world as start-up makes it: the physics world with worldGravity, the impact hook as
/// its contact hook, the ground plane, and cameraHome at the camera's home position.
void startWorld();

/// One frame's game step before drawing (the caller holds worldMutex): the frame count (the
/// frame rate shown, at the clock `now`), the runner check, the
/// aim from the runner's grip towards the cursor for a camera with view `cameraView` in a
/// width x height picture, the figures' animation by elapsedMs and the scream rule at `now`;
/// then, when the level editor runs, its step (EditorSession::animate).
void animateGame(const Quarn::Math::Matrix4x4& cameraView, float width, float height, std::int64_t now,
                 float elapsedMs);

/// The locked block of a frame (the caller holds worldMutex): copies into `frame` what it
/// shows through `cameraView` (figures, scene boxes, physics boxes on request and, while
/// playing, the throw line cut to its longest), then runs the level-complete test, writing
/// its lines on `log`, then copies the overlay's inputs. The throw line is copied before the
/// test, so the frame that completes a level still shows it. With `hold` (the play report),
/// the time the world copy and the rest took since the lock was taken.
void copyFrame(FrameSnapshot& frame, const Quarn::Math::Matrix4x4& cameraView, std::FILE* log,
               PlayReport::FrameHold* hold = nullptr);

/// Takes down what startWorld and play made: every scene box and figure, then the physics
/// world. The character mesh is its owner's to release.
void stopWorld();

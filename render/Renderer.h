#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"
#include "System/Fatal.h"
#include "render/FrameLock.h"

#include <cstdint>

// The game's frame: a shadow map seen from the fixed light, then the camera pass with the
// skinned figures, the ground, the scene boxes textured by kind, the current figure's physics
// boxes on request and, while aiming, the throw line. The overlay (Overlay.h) follows in the
// same frame and under the same lock.

/// Shadow-map rendering in use. Cleared for good at start-up when the shadow map cannot be
/// made; the frame then draws unshadowed, texture-only surfaces ("t_scene_low").
extern bool shadowsEnabled;

/// Thrown by setupRenderer when the device cannot run the scene effect's techniques.
class TechniqueError : public Quarn::Errors::Fatal {
public:
    explicit TechniqueError(const char* message) : Fatal("%s", message) {}
};

/// The render states the frame relies on throughout: blending source colour with inverse
/// source colour, alpha test reference 16 and comparison "greater", lighting off.
void applyFixedRenderStates();

/// Start-up of the frame renderer for a window of width x height, on the process-wide device,
/// with the unit box created: logo, scene effect and its parameters, the shadow map (on
/// failure: its error on standard error, the warning box "There was an error creating the
/// shadow map\nSwitching to compatibility mode: graphics will look even worse." and
/// shadowsEnabled cleared), the techniques (a failure throws TechniqueError), and the arrow,
/// crate, wood, rust, ground and concrete textures from data/textures.
void setupRenderer(std::int32_t width, std::int32_t height);

/// The skinned figures' renderer for `mesh`, with the game's textured pixel stage: the texture
/// data/characters/male_casual.jpg as "Tex", techniques t_animatedmesh (used for every draw)
/// and t_picking.
void setupFigureRenderer(const Quarn::Pointer<Quarn::Mesh::AnimatedMesh>& mesh);

/// Releases everything setupRenderer, setupFigureRenderer and setupOverlay made.
void releaseRenderer();

/// A frame with its world drawn, waiting for the level-complete test and the overlay.
struct DrawnWorld {
    FrameLock lock; ///< worldMutex, held until the overlay ends the frame
    bool allDown;   ///< every crate, pillar and beam drawn lies low (its centre at or below 1.25)
};

/// Draws the world for one frame as seen through `cameraView` (the shell's view matrix), after
/// taking worldMutex, which the result keeps held for drawOverlay (on an exception the lock is
/// released before it propagates). Writes the throw line's cut end back to the aim's cursor
/// position. The result's allDown is the level-complete test's input.
[[nodiscard]] DrawnWorld renderFrame(const Quarn::Math::Matrix4x4& cameraView);

/// Draws scene box `index` with the current technique and surface texture, placing the
/// surface picture by the box's kind; returns the box's centre.
Quarn::Math::Vector3f drawBox(std::int32_t index);

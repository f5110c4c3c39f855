#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"
#include "System/Fatal.h"
#include "render/FrameLock.h"
#include "render/FrameSnapshot.h"

#include <cstdint>

// The game's frame: the camera pass's skinned figures, a shadow map seen from the fixed light,
// then the rest of the camera pass: the scene boxes textured by kind (nearest first), the
// current figure's physics boxes on request, the ground and, while aiming, the throw line,
// with the overlay (Overlay.h) on top.
// A frame copies what it shows under worldMutex (renderFrame, then releaseFrame) and draws
// the copy after the lock is released (drawFrame): the physics thread waits only for the copy.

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

/// A frame whose world has been copied out under worldMutex, still held for the level-complete
/// test; releaseFrame lets it go.
struct FrameStart {
    FrameLock lock; ///< worldMutex, held until releaseFrame
    bool allDown;   ///< every crate, pillar and beam lies low (its centre at or below 1.25)
};

/// Starts a frame seen through `cameraView` (the shell's view matrix): takes worldMutex and
/// copies out what the frame shows of the shared state (FrameSnapshot), writing the throw
/// line's cut end back to the aim's cursor position. Nothing is drawn yet. The result keeps the
/// lock held; on an exception the lock is released before it propagates.
[[nodiscard]] FrameStart renderFrame(const Quarn::Math::Matrix4x4& cameraView);

/// Copies the overlay's inputs (after the level-complete test has had its say) and releases
/// `frame`, the hold on worldMutex that renderFrame took. Returns the frame's copy of the
/// world and the overlay, for drawFrame.
const FrameSnapshot& releaseFrame(FrameLock frame);

/// Draws `frame`: its world (drawWorld), then the overlay. Reads no shared state, so it runs
/// with worldMutex released and the physics thread steps while the rasteriser works.
void drawFrame(const FrameSnapshot& frame);

/// Draws the world of `frame`: the camera pass's figures, the shadow pass, then the camera
/// pass's boxes (nearest first), the physics boxes on request, the ground and the throw line.
/// Reads no shared state.
void drawWorld(const FrameSnapshot& frame);

/// Told the name of each part of the frame once its drawing has been handed to the device, in
/// order: "clear", "figures", "shadow map" (with shadows on), "boxes", "ground", "throw line"
/// (drawWorld) and "overlay" (drawFrame). For benchmarks that time the parts by waiting for
/// the device in it.
using FramePartObserver = void (*)(const char* part);
/// Installs `observer` (null: none, the default).
void observeFrameParts(FramePartObserver observer);

/// Draws scene box `index` with the current technique and surface texture, placing the
/// surface picture by the box's kind; returns the box's centre.
Quarn::Math::Vector3f drawBox(std::int32_t index);

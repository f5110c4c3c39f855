#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"
#include "System/Fatal.h"
#include "game/FrameSnapshot.h"
#include "render/RendererResources.h"

#include <cstdint>
#include <memory>

// The game's frame: the camera pass's skinned figures, a shadow map seen from the fixed light,
// then the rest of the camera pass: the scene boxes textured by kind (nearest first), the
// current figure's physics boxes on request, the ground and, while aiming, the throw line,
// with the overlay (Overlay.h) on top.
// The renderer draws a FrameSnapshot, the copy of what a frame shows that the game's frame
// block made, with the resources handed to it; it never reads or writes the game's state.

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
/// with the unit box created; returns what it made: logo, scene effect and its parameters, the shadow map (on
/// failure: its error on standard error, the warning box "There was an error creating the
/// shadow map\nSwitching to compatibility mode: graphics will look even worse." and
/// shadowsEnabled cleared), the techniques (a failure throws TechniqueError), and the arrow,
/// crate, wood, rust, ground and concrete textures from data/textures.
std::unique_ptr<RendererResources> setupRenderer(std::int32_t width, std::int32_t height);

/// The skinned figures' renderer for `mesh`, with the game's textured pixel stage: the texture
/// data/characters/male_casual.jpg as "Tex", techniques t_animatedmesh (used for every draw)
/// and t_picking.
void setupFigureRenderer(RendererResources& resources, const Quarn::Pointer<Quarn::Mesh::AnimatedMesh>& mesh);

/// Draws `frame` with `resources`: its world (drawWorld), then the overlay.
void drawFrame(RendererResources& resources, const FrameSnapshot& frame);

/// Draws the world of `frame`: the camera pass's figures, the shadow pass, then the camera
/// pass's boxes (nearest first), the physics boxes on request, the ground, what the level
/// editor adds on its screen (EditorDrawing.h) and the throw line.
void drawWorld(RendererResources& resources, const FrameSnapshot& frame);

/// Told the name of each part of the frame once its drawing has been handed to the device, in
/// order: "clear", "figures", "shadow map" (with shadows on), "boxes", "ground", "throw line"
/// (drawWorld) and "overlay" (drawFrame). For benchmarks that time the parts by waiting for
/// the device in it.
using FramePartObserver = void (*)(const char* part);
/// Installs `observer` (null: none, the default).
void observeFrameParts(FramePartObserver observer);

#pragma once

#include "Math/Matrix4x4.h"
#include "render/FrameSnapshot.h"

// Drawing the figures of the game: their skinned meshes and, for the current figure once it
// is a ragdoll, its physics boxes.

/// Draws every figure of `frame` with the figure renderer, publishing view * the figure's
/// world matrix as the model-view transform before each.
void drawFigures(const Quarn::Math::Matrix4x4& view, const FrameSnapshot& frame);

/// Draws the physics boxes `frame` holds (the newest figure's, when shown) like scene boxes,
/// with the current technique and surface texture.
void drawRagdollBoxes(const FrameSnapshot& frame);

/// Draws the unit box placed by `model` with the current technique and surface texture.
void drawBoxModel(const Quarn::Math::Matrix4x4& model);

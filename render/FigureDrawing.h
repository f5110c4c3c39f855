#pragma once

#include "Math/Matrix4x4.h"

#include <ode/ode.h>

// Drawing the figures of the game: their skinned meshes and, for the current figure once it
// is a ragdoll, its physics boxes.

/// Draws every figure with the figure renderer, publishing view * the figure's world matrix
/// as the model-view transform before each.
void drawFigures(const Quarn::Math::Matrix4x4& view);

/// Draws the body boxes of the newest figure when it is a ragdoll, like scene boxes, with the
/// current technique and surface texture.
void drawRagdollBoxes();

/// Draws one box geometry with the current technique and surface texture.
void drawBoxGeometry(dGeomID geom);

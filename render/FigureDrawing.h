#pragma once

#include "Math/Matrix4x4.h"
#include "game/FrameSnapshot.h"
#include "render/RendererResources.h"

// Drawing the figures of the game: their skinned meshes.

/// Draws every figure of `frame` with the figure renderer, publishing view * the figure's
/// world matrix as the model-view transform before each.
void drawFigures(RendererResources& resources, const Quarn::Math::Matrix4x4& view,
                 const FrameSnapshot& frame);

#pragma once

#include "Math/Matrix4x4.h"

namespace Quarn {
namespace GPUHelpers {

/// Fixed-function transform slots a matrix can be published to.
enum TransformSlot {
    TRANSFORM_PROJECTION = 1, ///< the projection
    TRANSFORM_MODELVIEW = 2,  ///< the current object's model-view (the device's world slot)
    TRANSFORM_TEXTURE = 4,    ///< texture-coordinate transform of stage 0
};

/// Clears colour and depth of the bound targets: red, green and blue bytes are the components
/// times 255 (truncated), alpha 0; depth 1, stencil 0.
void clearScreen(float r, float g, float b);

/// Clears only the depth (to 1) and stencil (to 0) of the bound targets; colour is kept.
void clearDepth();

/// Publishes `m` (the game's column-vector matrix) in a transform slot of the device, where
/// effects and the fixed-function drawing read it. Any other slot fails the assertion "false".
void setTransform(const Math::Matrix4x4& m, int slot);

/// Publishes the right-handed orthographic projection with the given left and bottom, right
/// 1, top 1, near -1 and far 1.
void setOrthoProjection(float left, float bottom);

/// Publishes the right-handed off-centre orthographic projection: x in [left, right] and y in
/// [bottom, top] to [-1, 1], z = -zNear .. -zFar to depth 0 .. 1.
void setOrthoProjection(float left, float right, float bottom, float top, float zNear, float zFar);

} // namespace GPUHelpers
} // namespace Quarn

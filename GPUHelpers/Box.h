#pragma once

#include "GPUHelpers/SimpleMesh.h"

namespace Quarn {
namespace GPUHelpers {

/// The shared unit box from (0, 0, 0) to (1, 1, 1): 36 vertices, 12 triangles, each face
/// with its outward normal and its two in-plane coordinates as texture coordinate. Every
/// scene box and ragdoll box is this box placed by a model matrix.
class Box {
public:
    /// The shape (null until created).
    static SimpleMesh* s_Box;
    /// Users of the shape; it is destroyed when the last one releases it.
    static int s_UsageCounter;

    /// Builds the box; it must not exist yet (assertion "s_Box == NULL"). Counts as its first
    /// user.
    static void create();
    /// Takes a reference, building the box when it has no user yet.
    static void acquire();
    /// Drops a reference (assertion "s_UsageCounter > 0"); the last one destroys the box.
    static void release();
    /// Draws the box with whatever transform, texture or effect is current (assertion
    /// "s_Box != NULL").
    static void draw();

    /// Emits the box's 36 vertices into `mesh` (between its begin and end).
    static void emit(SimpleMesh& mesh);
};

} // namespace GPUHelpers
} // namespace Quarn

#pragma once

#include "GPUHelpers/SimpleMesh.h"

namespace Quarn {
namespace GPUHelpers {

/// The shared unit square from (-1, -1, 0) to (1, 1, 0): 6 vertices, 2 triangles, normal
/// (0, 0, 1), texture coordinates u = (x + 1) / 2 and v = (1 - y) / 2, so that v runs from
/// the top edge (0) to the bottom edge (1) like the rows of a picture. The ground, the throw
/// line, the logo and every glyph are this square.
class Square {
public:
    /// The shape (null until created).
    static SimpleMesh* s_Square;
    /// Users of the shape; it is destroyed when the last one releases it.
    static int s_UsageCounter;

    /// Builds the square; it must not exist yet (assertion "s_Square == NULL"). Counts as its
    /// first user.
    static void create();
    /// Takes a reference, building the square when it has no user yet (assertion
    /// "s_Square != NULL" afterwards).
    static void acquire();
    /// Drops a reference (assertion "s_UsageCounter > 0"); the last one destroys the square.
    static void release();
    /// Draws the square with whatever transform, texture or effect is current.
    static void draw();

    /// Emits the square's 6 vertices into `mesh` (between its begin and end).
    static void emit(SimpleMesh& mesh);
};

} // namespace GPUHelpers
} // namespace Quarn

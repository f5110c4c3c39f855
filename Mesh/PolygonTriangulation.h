#pragma once

#include "Math/Vector.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Quarn {
namespace Mesh {

/// Three positions in a list of polygon corners, in the polygon's own winding.
using CornerTriangle = std::array<std::size_t, 3>;

/// Cuts a simple polygon (corners in order, roughly planar, either winding) into corners.size() - 2
/// triangles that cover exactly its area, by ear clipping: a concave polygon gets no triangle
/// outside it. A strictly convex polygon gives the fan from its first corner, (0, 1, 2),
/// (0, 2, 3), ...; a polygon with no area or crossing edges still gets corners.size() - 2
/// triangles (fan-like where no ear exists). Fewer than three corners give none.
std::vector<CornerTriangle> triangulatePolygon(const std::vector<Math::Vector3f>& corners);

} // namespace Mesh
} // namespace Quarn

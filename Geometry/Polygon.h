#pragma once

#include "Geometry/Plane.h"
#include "Math/Vector.h"

#include <vector>

namespace Quarn {
namespace Geometry {

/// A convex planar polygon, its corners in counter-clockwise order seen from the side its
/// normal points to (so (v1 - v0) × (v2 - v0) points along the normal).
class Polygon {
public:
    Polygon() = default;
    explicit Polygon(std::vector<Math::Vector3f> corners) : m_Corners(std::move(corners)) {}

    /// A square of the given half size lying in the plane, centred on the plane's point
    /// nearest the origin and facing along its normal: the start of clipping a brush face.
    static Polygon square(const Plane& plane, float halfSize);

    /// The part of this polygon behind the plane (distance at most epsilon); empty when
    /// nothing is left. Corners within epsilon of the plane count as on it.
    Polygon clippedBehind(const Plane& plane, double epsilon) const;

    /// Fewer than three corners: nothing to draw or collide with.
    bool isEmpty() const { return m_Corners.size() < 3; }
    const std::vector<Math::Vector3f>& corners() const { return m_Corners; }
    /// Area, from the corners' cross products (0 for an empty polygon).
    float area() const;

private:
    std::vector<Math::Vector3f> m_Corners;
};

} // namespace Geometry
} // namespace Quarn

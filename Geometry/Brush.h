#pragma once

#include "Geometry/Plane.h"
#include "Geometry/Polygon.h"

#include <vector>

namespace Quarn {
namespace Geometry {

/// A convex solid given as the region behind a set of planes (normals pointing out), as map
/// editors store it. Its faces are found by clipping each plane's square by all the others.
class Brush {
public:
    /// Adds one bounding plane.
    void addPlane(const Plane& plane) { m_Planes.push_back(plane); }
    const std::vector<Plane>& planes() const { return m_Planes; }

    /// One convex polygon per plane that bounds a face of the solid, facing out; planes that
    /// end up with no face (redundant, or an empty brush) give none. halfSize must exceed the
    /// solid's distance from the origin; epsilon is the tolerance of "on a plane".
    std::vector<Polygon> faces(float halfSize = 131072.0f, double epsilon = 0.01) const;

private:
    std::vector<Plane> m_Planes;
};

} // namespace Geometry
} // namespace Quarn

#pragma once

#include "Math/Vector.h"

namespace Quarn {
namespace Geometry {

/// The plane n·p + d = 0 with a unit normal n. Points with a positive distance lie in front
/// (on the normal's side); a convex brush is the region behind all of its planes.
class Plane {
public:
    Plane() = default;
    /// The plane through the points p with normal·p + d = 0; the normal is normalised and d
    /// scaled with it, so a zero normal fails the assertion "len > 0".
    Plane(const Math::Vector3f& normal, float d);

    /// Signed distance of p from the plane, computed in double precision.
    double distance(const Math::Vector3f& p) const;

    const Math::Vector3f& normal() const { return m_Normal; }
    float d() const { return m_D; }

private:
    Math::Vector3f m_Normal = Math::Vector3f(0, 0, 1);
    float m_D = 0.0f;
};

} // namespace Geometry
} // namespace Quarn

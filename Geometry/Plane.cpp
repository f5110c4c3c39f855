/*
 * Keeps planes in unit-normal form and measures signed point distances in double precision.
 */
#include "Geometry/Plane.h"

namespace Quarn {
namespace Geometry {

Plane::Plane(const Math::Vector3f& normal, float d) {
    const float len = normal.length();
    QUARN_ASSERT(len > 0);
    // Dividing both the normal and d by len describes the same plane, e.g. normal (0,0,2), d 4
    // becomes normal (0,0,1), d 2.
    m_Normal = normal * (1.0f / len);
    m_D = d / len;
}

double Plane::distance(const Math::Vector3f& p) const {
    return static_cast<double>(m_Normal.x()) * p.x() + static_cast<double>(m_Normal.y()) * p.y() +
           static_cast<double>(m_Normal.z()) * p.z() + m_D;
}

} // namespace Geometry
} // namespace Quarn

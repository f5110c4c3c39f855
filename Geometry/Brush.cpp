#include "Geometry/Brush.h"

#include <cmath>

namespace Quarn {
namespace Geometry {

std::vector<Polygon> Brush::faces(float halfSize, double epsilon) const {
    std::vector<Polygon> result;
    for (std::size_t i = 0; i < m_Planes.size(); ++i) {
        Polygon face = Polygon::square(m_Planes[i], halfSize);
        for (std::size_t j = 0; j < m_Planes.size() && !face.isEmpty(); ++j) {
            if (j == i)
                continue;
            // A second copy of the same plane would keep the whole face twice: the first one owns it.
            const bool samePlane = m_Planes[j].normal().dot(m_Planes[i].normal()) > 0.99999f &&
                                   std::abs(m_Planes[j].d() - m_Planes[i].d()) < epsilon;
            if (samePlane) {
                if (j < i)
                    face = Polygon();
                continue;
            }
            face = face.clippedBehind(m_Planes[j], epsilon);
        }
        // Planes that only touch the solid along an edge or at a corner leave a sliver.
        if (!face.isEmpty() && face.area() > epsilon * epsilon)
            result.push_back(face);
    }
    return result;
}

} // namespace Geometry
} // namespace Quarn

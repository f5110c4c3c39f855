/*
 * Builds and clips the convex polygons that make brush faces. square starts a face as a large
 * square lying in a plane. clippedBehind cuts away, in double precision, whatever lies in front of
 * another plane. area measures the result so that slivers can be dropped.
 */
#include "Geometry/Polygon.h"

#include <cmath>

namespace Quarn {
namespace Geometry {

namespace {

enum Side { s_Front, s_Back, s_On };

// A distance within epsilon of zero counts as on the plane, so a corner that nearly touches the
// plane neither splits an edge nor gets cut away.
Side sideOf(double distance, double epsilon) {
    return distance > epsilon ? s_Front : distance < -epsilon ? s_Back : s_On;
}

/// The point where the edge a→b crosses the plane, interpolated in double precision.
Math::Vector3f crossing(const Math::Vector3f& a, const Math::Vector3f& b, double da, double db) {
    // t is the fraction of the way along a→b where the distance reaches zero; the caller only
    // passes distances of opposite sign, so da - db is never zero, e.g. da 2, db -6 gives t 0.25.
    const double t = da / (da - db);
    return Math::Vector3f(static_cast<float>(a.x() + t * (static_cast<double>(b.x()) - a.x())),
                          static_cast<float>(a.y() + t * (static_cast<double>(b.y()) - a.y())),
                          static_cast<float>(a.z() + t * (static_cast<double>(b.z()) - a.z())));
}

} // namespace

Polygon Polygon::square(const Plane& plane, float halfSize) {
    const Math::Vector3f& n = plane.normal();
    // Any direction not along the normal gives the square's sides; the world's up axis
    // unless the plane is nearly horizontal.
    const bool horizontal = std::fabs(n.z()) >= std::fabs(n.x()) && std::fabs(n.z()) >= std::fabs(n.y());
    Math::Vector3f up = horizontal ? Math::Vector3f(1, 0, 0) : Math::Vector3f(0, 0, 1);
    // Removing up's component along n leaves a direction in the plane; the axis chosen above is
    // never parallel to a unit n, since it is never n's largest component.
    up = (up - n * up.dot(n)).normalized() * halfSize;
    const Math::Vector3f right = Math::cross(up, n).normalized() * halfSize;
    // For a unit n, the point -d·n satisfies n·p + d = 0 and is the plane's point nearest the
    // origin.
    const Math::Vector3f center = n * -plane.d();
    return Polygon({center - right - up, center + right - up, center + right + up, center - right + up});
}

Polygon Polygon::clippedBehind(const Plane& plane, double epsilon) const {
    const std::size_t n = m_Corners.size();
    std::vector<double> distances(n);
    std::vector<Side> sides(n);
    bool anyFront = false, anyBack = false;
    for (std::size_t i = 0; i < n; ++i) {
        distances[i] = plane.distance(m_Corners[i]);
        sides[i] = sideOf(distances[i], epsilon);
        anyFront |= sides[i] == s_Front;
        anyBack |= sides[i] == s_Back;
    }
    // No corner in front: the polygon is kept whole, including one lying entirely on the plane.
    if (!anyFront)
        return *this;
    // Only front and on corners: nothing lies behind, so the result is empty.
    if (!anyBack)
        return Polygon();
    std::vector<Math::Vector3f> kept;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        if (sides[i] != s_Front)
            kept.push_back(m_Corners[i]);
        // An edge gets a new corner only when it runs strictly from one side to the other; a
        // corner on the plane was already kept by the step above.
        if (sides[i] != s_On && sides[j] != s_On && sides[i] != sides[j])
            kept.push_back(crossing(m_Corners[i], m_Corners[j], distances[i], distances[j]));
    }
    return Polygon(std::move(kept));
}

float Polygon::area() const {
    Math::Vector3f sum(0, 0, 0);
    // Fan triangles from corner 0; summing their cross products before taking the length gives the
    // area of a planar convex polygon.
    for (std::size_t i = 1; i + 1 < m_Corners.size(); ++i)
        sum += Math::cross(m_Corners[i] - m_Corners[0], m_Corners[i + 1] - m_Corners[0]);
    return 0.5f * sum.length();
}

} // namespace Geometry
} // namespace Quarn

#include "Mesh/PolygonTriangulation.h"

namespace Quarn {
namespace Mesh {

namespace {

// Doubles throughout: the tests below compare products of coordinates, which lose too much in
// single precision for polygons far from the origin.
struct Point {
    double x, y, z;
};

Point toPoint(const Math::Vector3f& v) {
    return Point{v.x(), v.y(), v.z()};
}

Point minus(const Point& a, const Point& b) {
    return Point{a.x - b.x, a.y - b.y, a.z - b.z};
}

Point cross(const Point& a, const Point& b) {
    return Point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// Newell's normal: points to the side from which the corners run counter-clockwise, and
/// stays meaningful for the slightly bent faces that OBJ files hold.
Point polygonNormal(const std::vector<Point>& p) {
    Point n{0, 0, 0};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

/// The corners still to be cut, as a ring, and the ones that are not strictly convex: only
/// those can lie inside a candidate ear. Cutting an ear never makes a convex corner of a
/// simple polygon concave, so that list only ever loses corners.
class EarClipper {
public:
    explicit EarClipper(const std::vector<Math::Vector3f>& corners)
        : m_Next(corners.size()), m_Prev(corners.size()), m_IsNotConvex(corners.size(), false) {
        for (const Math::Vector3f& c : corners)
            m_Points.push_back(toPoint(c));
        m_Normal = polygonNormal(m_Points);
        const std::size_t n = corners.size();
        for (std::size_t i = 0; i < n; ++i) {
            m_Next[i] = (i + 1) % n;
            m_Prev[i] = (i + n - 1) % n;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (!isConvex(i)) {
                m_NotConvex.push_back(i);
                m_IsNotConvex[i] = true;
            }
    }

    std::vector<CornerTriangle> run() {
        std::vector<CornerTriangle> triangles;
        std::size_t left = m_Points.size();
        // Starting at corner 1 and moving on after each cut gives a convex polygon its fan.
        std::size_t corner = 1;
        std::size_t misses = 0;
        bool earsLeft = true;
        while (left > 3) {
            if (earsLeft && !isEar(corner)) {
                corner = m_Next[corner];
                // A whole round without an ear: the corners cross or have no area, and there
                // is no inside to keep; the rest is cut as it comes.
                earsLeft = ++misses < left;
                continue;
            }
            triangles.push_back({m_Prev[corner], corner, m_Next[corner]});
            corner = cut(corner);
            --left;
            misses = 0;
        }
        triangles.push_back({m_Prev[corner], corner, m_Next[corner]});
        return triangles;
    }

private:
    bool isConvex(std::size_t i) const {
        const Point& a = m_Points[m_Prev[i]];
        const Point& b = m_Points[i];
        const Point& c = m_Points[m_Next[i]];
        return dot(cross(minus(b, a), minus(c, b)), m_Normal) > 0;
    }

    /// Whether q lies inside or on the edges of the triangle a, b, c (turning with the normal).
    bool inTriangle(const Point& q, const Point& a, const Point& b, const Point& c) const {
        return dot(cross(minus(b, a), minus(q, a)), m_Normal) >= 0 &&
               dot(cross(minus(c, b), minus(q, b)), m_Normal) >= 0 &&
               dot(cross(minus(a, c), minus(q, c)), m_Normal) >= 0;
    }

    bool isEar(std::size_t i) const {
        if (!isConvex(i))
            return false;
        const std::size_t prev = m_Prev[i], next = m_Next[i];
        for (std::size_t q : m_NotConvex)
            if (m_IsNotConvex[q] && q != prev && q != next &&
                inTriangle(m_Points[q], m_Points[prev], m_Points[i], m_Points[next]))
                return false;
        return true;
    }

    /// Takes corner i out of the ring and returns the corner after it. Its two neighbours
    /// may have become convex.
    std::size_t cut(std::size_t i) {
        const std::size_t prev = m_Prev[i], next = m_Next[i];
        m_Next[prev] = next;
        m_Prev[next] = prev;
        m_IsNotConvex[i] = false;
        m_IsNotConvex[prev] = m_IsNotConvex[prev] && !isConvex(prev);
        m_IsNotConvex[next] = m_IsNotConvex[next] && !isConvex(next);
        return next;
    }

    std::vector<Point> m_Points;
    Point m_Normal{0, 0, 0};
    std::vector<std::size_t> m_Next;
    std::vector<std::size_t> m_Prev;
    std::vector<std::size_t> m_NotConvex; ///< as found at the start; see m_IsNotConvex
    std::vector<bool> m_IsNotConvex;      ///< false once a corner is convex or cut
};

} // namespace

std::vector<CornerTriangle> triangulatePolygon(const std::vector<Math::Vector3f>& corners) {
    if (corners.size() < 3)
        return {};
    return EarClipper(corners).run();
}

} // namespace Mesh
} // namespace Quarn

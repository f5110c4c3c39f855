/*
 * Checks triangulatePolygon against 2D shapes lifted into a tilted 3D plane, and judges each
 * result with plane geometry on the original 2D points. Convex faces must come back as the fan
 * from corner 0. Concave faces are tried from every starting corner and in both orientations, and
 * expectExactCover must find them covered exactly. Degenerate faces must still yield n - 2
 * triangles whose indices are in range and which use every corner.
 */
#include "Mesh/PolygonTriangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Quarn::Math::Vector3f;
using Quarn::Mesh::CornerTriangle;
using Quarn::Mesh::triangulatePolygon;

namespace {

struct Point2 {
    double x, y;
};

/// Twice the signed area of a polygon in its plane, positive when counter-clockwise.
double twiceArea(const std::vector<Point2>& p) {
    // Shoelace sum over each edge a->b, with the last corner wrapping back to the first. For the
    // unit square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1, 0, which gives 2.
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point2& a = p[i];
        const Point2& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

/// Whether q lies strictly inside the polygon (crossing count).
bool inside(const std::vector<Point2>& p, const Point2& q) {
    bool in = false;
    // Even-odd rule: the flag flips for each edge that the ray going right from q crosses. j
    // trails i by one and starts at the last corner, so the closing edge is counted too. The
    // division runs only when the edge's ends lie on opposite sides of q.y, so its denominator is
    // never zero.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > q.y) != (p[j].y > q.y) &&
            q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    return in;
}

/// The polygon set into a tilted plane away from the origin: the cut must not depend on the
/// plane the face lies in.
std::vector<Vector3f> tilted(const std::vector<Point2>& p) {
    std::vector<Vector3f> corners;
    // Each point keeps its x, shifted by 100, and its y is laid along the unit direction (0, cos
    // 0.7, sin 0.7) from (100, -50, 20), so lengths and orientation within the plane are kept; (1,
    // 0) lands at (101, -50, 20).
    const double c = std::cos(0.7), s = std::sin(0.7);
    for (const Point2& q : p)
        corners.emplace_back(static_cast<float>(100 + q.x), static_cast<float>(-50 + c * q.y),
                             static_cast<float>(20 + s * q.y));
    return corners;
}

// Cyclic shift that makes the old corner start into corner 0; with 4 corners and start 1 the order
// becomes 1, 2, 3, 0.
std::vector<Point2> rotatedStart(const std::vector<Point2>& p, std::size_t start) {
    std::vector<Point2> out;
    for (std::size_t i = 0; i < p.size(); ++i)
        out.push_back(p[(start + i) % p.size()]);
    return out;
}

// Reversing the order flips the sign of twiceArea, which turns a counter-clockwise polygon
// clockwise.
std::vector<Point2> reversed(std::vector<Point2> p) {
    return std::vector<Point2>(p.rbegin(), p.rend());
}

/// Checks that the triangles cover the polygon exactly: n - 2 of them, each turning the
/// polygon's way with its middle inside it, their areas adding up to the polygon's.
void expectExactCover(const std::vector<Point2>& polygon, const std::vector<CornerTriangle>& triangles,
                      const std::string& what) {
    ASSERT_EQ(triangles.size(), polygon.size() - 2) << what;
    const double polygonArea = twiceArea(polygon);
    double sum = 0;
    for (const CornerTriangle& t : triangles) {
        ASSERT_TRUE(t[0] < polygon.size() && t[1] < polygon.size() && t[2] < polygon.size()) << what;
        const std::vector<Point2> triangle = {polygon[t[0]], polygon[t[1]], polygon[t[2]]};
        const double area = twiceArea(triangle);
        // The product is positive only when the triangle's signed area has the polygon's sign, so
        // a clockwise polygon needs clockwise triangles and a zero-area sliver fails.
        EXPECT_GT(area * polygonArea, 0) << what << ": triangle " << t[0] << " " << t[1] << " " << t[2];
        sum += area;
        // A triangle's centroid lies inside it, so a centroid outside the polygon means the
        // triangle is not inside the polygon.
        const Point2 middle = {(triangle[0].x + triangle[1].x + triangle[2].x) / 3,
                               (triangle[0].y + triangle[1].y + triangle[2].y) / 3};
        EXPECT_TRUE(inside(polygon, middle))
            << what << ": triangle " << t[0] << " " << t[1] << " " << t[2] << " lies outside";
    }
    // The tolerance scales with the area: for the L, whose twice-area is 10, the sum may be off by
    // 1e-3.
    EXPECT_NEAR(sum, polygonArea, 1e-4 * std::abs(polygonArea)) << what;
}

// Corners on a circle of the given radius, counter-clockwise from (radius, 0), so every corner is
// convex.
std::vector<Point2> regular(int n, double radius) {
    std::vector<Point2> p;
    for (int i = 0; i < n; ++i)
        p.push_back({radius * std::cos(2 * M_PI * i / n), radius * std::sin(2 * M_PI * i / n)});
    return p;
}

} // namespace

TEST(PolygonTriangulationTest, ConvexPolygonsKeepTheFanFromTheFirstCorner) {
    struct Case {
        const char* name;
        std::vector<Vector3f> corners;
    } cases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"bent quad", {{0, 0, 0}, {1, 0, 0.05f}, {1, 1, 0}, {0, 1, 0.05f}}},
        {"hexagon", tilted(regular(6, 2))},
        {"clockwise hexagon", tilted(reversed(regular(6, 2)))},
        {"many corners", tilted(regular(2000, 50))},
    };
    // The cases cover a non-planar quad, both orientations and 2000 corners, and each must match
    // the fan exactly and in order.
    for (const Case& c : cases) {
        const std::vector<CornerTriangle> triangles = triangulatePolygon(c.corners);
        ASSERT_EQ(triangles.size(), c.corners.size() - 2) << c.name;
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            // Corner 0 is joined to each later edge: for a square this gives {0,1,2} and then
            // {0,2,3}.
            const CornerTriangle fan = {0, i + 1, i + 2};
            EXPECT_EQ(triangles[i], fan) << c.name << ", triangle " << i;
        }
    }
}

TEST(PolygonTriangulationTest, ConcavePolygonsAreCoveredExactlyFromEveryFirstCorner) {
    // Each shape has reflex corners, so some plain fans would leave the polygon: for the
    // arrowhead, the fan from (4, 0) starts with (4,0),(1,1),(0,4), whose twice-area is -8 against
    // the polygon's +8.
    const std::vector<std::pair<const char*, std::vector<Point2>>> shapes = {
        {"arrowhead", {{4, 0}, {1, 1}, {0, 4}, {0, 0}}},
        {"L", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"comb",
         {{0, 0},
          {7, 0},
          {7, 3},
          {6, 3},
          {6, 1},
          {5, 1},
          {5, 3},
          {4, 3},
          {4, 1},
          {3, 1},
          {3, 3},
          {2, 3},
          {2, 1},
          {1, 1},
          {1, 3},
          {0, 3}}},
        {"star",
         {{0, 3},
          {0.7, 1},
          {2.9, 0.9},
          {1.1, -0.4},
          {1.8, -2.4},
          {0, -1.2},
          {-1.8, -2.4},
          {-1.1, -0.4},
          {-2.9, 0.9},
          {-0.7, 1}}},
        {"spiral",
         {{0, 0},
          {6, 0},
          {6, 6},
          {1, 6},
          {1, 2},
          {4, 2},
          {4, 4},
          {3, 4},
          {3, 3},
          {2, 3},
          {2, 5},
          {5, 5},
          {5, 1},
          {0, 1}}},
    };
    for (const auto& shape : shapes)
        for (bool clockwise : {false, true})
            for (std::size_t start = 0; start < shape.second.size(); ++start) {
                // The shift comes before the reversal, so start names a corner of the
                // counter-clockwise list. The tilted 3D copy is triangulated, and its indices are
                // checked against these 2D points.
                std::vector<Point2> polygon = rotatedStart(shape.second, start);
                if (clockwise)
                    polygon = reversed(polygon);
                const std::string what = std::string(shape.first) + (clockwise ? " clockwise" : "") +
                                         " from corner " + std::to_string(start);
                expectExactCover(polygon, triangulatePolygon(tilted(polygon)), what);
            }
}

TEST(PolygonTriangulationTest, FacesWithoutAnInsideStillGetTheirTriangles) {
    struct Case {
        const char* name;
        std::vector<Vector3f> corners;
    } cases[] = {
        {"one point", std::vector<Vector3f>(5, Vector3f(1, 2, 3))},
        {"a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1.5f, 0, 0}}},
        {"bow tie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}},
        {"a point many times", std::vector<Vector3f>(50000, Vector3f(1, 2, 3))},
    };
    // Coinciding, collinear and self-crossing corners leave no area to cover, so only the count,
    // the index range and the use of every corner are required.
    for (const Case& c : cases) {
        const std::vector<CornerTriangle> triangles = triangulatePolygon(c.corners);
        ASSERT_EQ(triangles.size(), c.corners.size() - 2) << c.name;
        // Triangles per corner; a zero means that corner was left out.
        std::vector<int> uses(c.corners.size(), 0);
        for (const CornerTriangle& t : triangles)
            for (std::size_t corner : t) {
                ASSERT_LT(corner, c.corners.size()) << c.name;
                ++uses[corner];
            }
        for (std::size_t i = 0; i < uses.size(); ++i)
            EXPECT_GT(uses[i], 0) << c.name << ": corner " << i << " is in no triangle";
    }
    // Two corners give an empty list rather than a count of size - 2.
    EXPECT_TRUE(triangulatePolygon({{0, 0, 0}, {1, 0, 0}}).empty());
}

/*
 * Tests Geometry's Plane, Polygon and Brush: planes normalise their equation, polygons are squares
 * cut by planes, and a brush turns a set of bounding planes into its face polygons. Planes are
 * written as n·p + d = 0 with the kept side where the distance is negative. The helpers compute a
 * polygon's normal from its winding and its centroid, and build axis boxes so face counts, areas
 * and orientations can be checked against hand-worked numbers.
 */
#include "Geometry/Brush.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarn;
using Geometry::Brush;
using Geometry::Plane;
using Geometry::Polygon;
using Math::Vector3f;

namespace {

// The cross product of two edges from the first corner, so the result follows the corner winding
// and is only meaningful for three or more corners.
Vector3f polygonNormal(const Polygon& p) {
    const auto& c = p.corners();
    return Math::cross(c[1] - c[0], c[2] - c[0]).normalized();
}

Vector3f centroid(const Polygon& p) {
    Vector3f sum(0, 0, 0);
    for (const Vector3f& c : p.corners())
        sum += c;
    return sum / static_cast<float>(p.corners().size());
}

/// The box [lo, hi] as six outward planes n·p + d = 0.
Brush box(const Vector3f& lo, const Vector3f& hi) {
    Brush brush;
    for (int axis = 0; axis < 3; ++axis) {
        Vector3f n(0, 0, 0);
        n[axis] = 1;
        brush.addPlane(Plane(n, -hi[axis]));
        brush.addPlane(Plane(-n, lo[axis]));
    }
    return brush;
}

} // namespace

// A normal of length 2 with d = -8 is scaled to a unit normal with d = -4, so (3, 3, 5) lies at 5
// - 4 = 1 and (0, 0, 1) at 1 - 4 = -3.
TEST(PlaneTest, NormalIsUnitAndDistanceIsSigned) {
    Plane plane(Vector3f(0, 0, 2), -8); // z = 4
    EXPECT_APPROX(plane.normal(), Vector3f(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(plane.d(), -4.0f);
    EXPECT_DOUBLE_EQ(plane.distance(Vector3f(3, 3, 5)), 1.0);
    EXPECT_DOUBLE_EQ(plane.distance(Vector3f(0, 0, 1)), -3.0);
}

// Half-size 100 gives a side of 200 and an area of 40000; slanted and non-unit normals check that
// the corners stay in the plane and wind to face along it.
TEST(PolygonTest, SquareLiesInItsPlaneAndFacesAlongTheNormal) {
    const Plane planes[] = {Plane(Vector3f(0, 0, 1), -4),  Plane(Vector3f(0, 0, -1), 2),
                            Plane(Vector3f(1, 0, 0), 3),   Plane(Vector3f(0, -1, 0), 0),
                            Plane(Vector3f(1, 2, 3), -10), Plane(Vector3f(-0.3f, 0.1f, -0.9f), 7)};
    for (const Plane& plane : planes) {
        Polygon square = Polygon::square(plane, 100);
        ASSERT_EQ(square.corners().size(), 4u);
        for (const Vector3f& c : square.corners())
            EXPECT_NEAR(plane.distance(c), 0.0, 1e-4);
        EXPECT_APPROX(polygonNormal(square), plane.normal(), 1e-5f);
        EXPECT_NEAR(square.area(), 200.0f * 200.0f, 1.0f);
    }
}

// The square spans -1 to 1 in x and y; in the last case x + y = 1.5 cuts a corner triangle with
// legs 0.5, area 0.125, leaving 3.875 over five corners.
TEST(PolygonTest, ClippingKeepsThePartBehindThePlane) {
    Polygon square = Polygon::square(Plane(Vector3f(0, 0, 1), 0), 1); // the z = 0 square of side 2
    struct Case {
        Plane plane;
        float area;
        std::size_t corners;
    } cases[] = {
        {Plane(Vector3f(1, 0, 0), 0), 2.0f, 4},       // through the middle
        {Plane(Vector3f(1, 1, 0), 0), 2.0f, 3},       // along a diagonal
        {Plane(Vector3f(-1, 0, 0), -5), 4.0f, 4},     // wholly behind: unchanged
        {Plane(Vector3f(1, 0, 0), 5), 0.0f, 0},       // wholly in front: nothing left
        {Plane(Vector3f(1, 0, 0), -1), 4.0f, 4},      // touching along an edge keeps it all
        {Plane(Vector3f(1, 1, 0), -1.5f), 3.875f, 5}, // one corner cut off
    };
    for (const Case& c : cases) {
        Polygon clipped = square.clippedBehind(c.plane, 1e-4);
        EXPECT_NEAR(clipped.area(), c.area, 1e-4f);
        EXPECT_EQ(clipped.corners().size(), c.corners);
        for (const Vector3f& corner : clipped.corners())
            EXPECT_LE(c.plane.distance(corner), 1e-4);
    }
}

// Sides of 4, 4 and 1 give an area of 2 * (16 + 4 + 4) = 48; faces come in plane order, so each
// face's normal is compared with its plane's.
TEST(BrushTest, BoxGivesSixOutwardQuadsOnItsSides) {
    Brush brush = box(Vector3f(-1, -2, 0), Vector3f(3, 2, 1));
    std::vector<Polygon> faces = brush.faces();
    ASSERT_EQ(faces.size(), 6u);
    const Vector3f boxCentre(1, 0, 0.5f);
    float total = 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        ASSERT_EQ(faces[i].corners().size(), 4u) << i;
        EXPECT_APPROX(polygonNormal(faces[i]), brush.planes()[i].normal(), 1e-5f);
        EXPECT_GT((centroid(faces[i]) - boxCentre).dot(polygonNormal(faces[i])), 0.0f);
        for (const Vector3f& c : faces[i].corners())
            for (const Plane& p : brush.planes())
                EXPECT_LE(p.distance(c), 1e-3);
        total += faces[i].area();
    }
    EXPECT_NEAR(total, 2 * (4 * 4 + 4 * 1 + 4 * 1), 1e-2f);
}

// The wedge keeps the bottom (1), the side x = 0 (1), two triangles of 0.5 and the slant of side 1
// by √2.
TEST(BrushTest, SlantedCutRedundantAndRepeatedPlanes) {
    Brush wedge = box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    wedge.addPlane(Plane(Vector3f(1, 0, 1), -1)); // x + z <= 1 cuts the box into a wedge
    std::vector<Polygon> faces = wedge.faces();
    // The top (z = 1) and the side x = 1 only touch the wedge along an edge and vanish.
    ASSERT_EQ(faces.size(), 5u);
    float total = 0;
    for (const Polygon& f : faces)
        total += f.area();
    EXPECT_NEAR(total, 1 + 1 + 0.5f + 0.5f + std::sqrt(2.0f), 1e-3f);

    Brush padded = box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    padded.addPlane(Plane(Vector3f(0, 0, 1), -5)); // far above: bounds nothing
    padded.addPlane(Plane(Vector3f(1, 0, 0), -1)); // the x = 1 side again
    // A plane far outside and a repeat of the x = 1 side must leave the count at six faces.
    EXPECT_EQ(padded.faces().size(), 6u);
}

// z ≤ -1 and z ≥ 1 leave no common region, so no face is built.
TEST(BrushTest, PlanesWithNoCommonRegionGiveNoFaces) {
    Brush empty;
    empty.addPlane(Plane(Vector3f(0, 0, 1), 1));  // z <= -1
    empty.addPlane(Plane(Vector3f(0, 0, -1), 1)); // z >= 1
    EXPECT_TRUE(empty.faces().empty());
}

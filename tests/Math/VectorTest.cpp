/*
 * Tests Vector arithmetic, the right-handed cross product and the assertion on normalising a zero
 * vector. It also tests frame, which must build two unit vectors that complete a unit normal into
 * a right-handed orthonormal basis, or throw a Fatal when the normal is zero, NaN or infinite.
 */
#include "Math/Vector.h"

#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Quarn::Math;

TEST(Vector, ComponentWiseArithmetic) {
    Vector3f a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(Vector3f(5, -3, 9), a + b);
    EXPECT_EQ(Vector3f(-3, 7, -3), a - b);
    EXPECT_EQ(Vector3f(2, 4, 6), a * 2.0f);
    EXPECT_EQ(Vector3f(2, 4, 6), 2.0f * a);
    EXPECT_EQ(Vector3f(-1, -2, -3), -a);
    EXPECT_APPROX(Vector3f(0.25f, 0.5f, 0.75f), a / 4.0f, 1e-7f);
    EXPECT_FLOAT_EQ(4 - 10 + 18, a.dot(b));
    EXPECT_FLOAT_EQ(5.0f, Vector2f(3, 4).length());
    // (2, 2, 2, 2) has length 4, so each component becomes 0.5.
    EXPECT_APPROX(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), Vector4f(2, 2, 2, 2).normalized(), 1e-6f);
}

TEST(Vector, CrossProductIsRightHanded) {
    struct Case {
        Vector3f a, b, expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    // (1, 2, 3) x (4, 5, 6) = (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3), and swapping the
    // factors negates it.
    for (const Case& c : cases) {
        EXPECT_APPROX(c.expected, cross(c.a, c.b), 1e-6f);
        EXPECT_APPROX(-c.expected, cross(c.b, c.a), 1e-6f);
    }
}

TEST(VectorDeathTest, NormalisingZeroLengthFailsTheAssertion) {
    EXPECT_EXIT(Vector3f(0, 0, 0).normalized(), ::testing::ExitedWithCode(255),
                "\\*\\*ASSERT FAILED\\*\\* len > 0, file .*Vector.h, line [0-9]+\n");
}

TEST(Vector, FrameIsOrthonormalAndRightHanded) {
    const Vector3f normals[] = {{0, 0, 1},       {1, 0, 0}, {0, -1, 0},
                                {0.6f, 0.8f, 0}, {1, 1, 1}, {-0.95f, 0.1f, 0.2f}};
    for (Vector3f n : normals) {
        // Normalised first, because (1, 1, 1) and the last normal are not unit length.
        n.normalize();
        Vector3f u, v;
        frame(n, u, v);
        EXPECT_NEAR(1.0f, u.length(), 1e-5f);
        EXPECT_NEAR(1.0f, v.length(), 1e-5f);
        EXPECT_NEAR(0.0f, u.dot(n), 1e-5f);
        EXPECT_NEAR(0.0f, v.dot(n), 1e-5f);
        EXPECT_NEAR(0.0f, u.dot(v), 1e-5f);
        // cross(u, v) = n makes u, v and n right-handed.
        EXPECT_APPROX(n, cross(u, v), 1e-5f);
    }
}

TEST(Vector, FrameFromUnusableVectorThrows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (Vector3f n : {Vector3f(0, 0, 0), Vector3f(nan, 0, 0), Vector3f(inf, 0, 0)}) {
        Vector3f u, v;
        try {
            frame(n, u, v);
            FAIL() << "frame made from (" << n.x() << ", " << n.y() << ", " << n.z() << ")";
        } catch (const Quarn::Errors::Fatal& e) {
            // Unlike normalising a zero-length vector, these throw a Fatal instead of ending the
            // process.
            EXPECT_STREQ("Quarn::Math::Vector::frame - cannot create frame!", e.message());
        }
    }
}

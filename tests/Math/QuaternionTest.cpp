/*
 * Tests Quaternion: the half-angle construction from an axis and an angle, and the assertion on a
 * zero axis. It also checks right-handed rotation that matches the quaternion's matrix, the matrix
 * formula, and that the Hamilton product applies its right factor first, as Matrix4x4 products do.
 */
#include "Math/Quaternion.h"
#include "Math/Matrix4x4.h"

#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarn::Math;

namespace {
// A quarter turn in radians.
const float s_HalfPi = 1.5707963f;
}

TEST(Quaternion, AxisAngleHasSineAndCosineOfTheHalfAngle) {
    // The axis (0, 0, 2) is not unit length, so the result shows that it is normalised; the
    // components are x, y, z, then w.
    Quaternion q = Quaternion::fromAxisAngle(Vector3f(0, 0, 2), s_HalfPi);
    EXPECT_APPROX(Quaternion(0, 0, std::sin(s_HalfPi / 2), std::cos(s_HalfPi / 2)), q, 1e-6f);
    EXPECT_APPROX(Quaternion(0, 0, 0, 1), Quaternion::identity(), 0.0f);
}

TEST(QuaternionDeathTest, ZeroAxisFailsTheAssertion) {
    EXPECT_EXIT(Quaternion::fromAxisAngle(Vector3f(0, 0, 0), 1.0f), ::testing::ExitedWithCode(255),
                "\\*\\*ASSERT FAILED\\*\\* len > 0, file .*, line [0-9]+\n");
}

TEST(Quaternion, RotationsAboutTheAxesAreRightHanded) {
    struct Case {
        Vector3f axis, in, out;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // A quarter turn about z takes x to y, about x takes y to z, and about y takes z to x;
        // rotate and the matrix must agree.
        Quaternion q = Quaternion::fromAxisAngle(c.axis, s_HalfPi);
        EXPECT_APPROX(c.out, q.rotate(c.in), 1e-6f);
        EXPECT_APPROX(c.out, q.toMatrix().transformVector(c.in), 1e-6f);
    }
}

TEST(Quaternion, MatrixIsTheStandardFormula) {
    // Normalised first, since the formula holds only for unit quaternions.
    Quaternion q = Quaternion(0.1f, -0.5f, 0.3f, 0.8f).normalized();
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float expected[16] = {1 - 2 * (y * y + z * z),
                          2 * (x * y - z * w),
                          2 * (x * z + y * w),
                          0,
                          2 * (x * y + z * w),
                          1 - 2 * (x * x + z * z),
                          2 * (y * z - x * w),
                          0,
                          2 * (x * z - y * w),
                          2 * (y * z + x * w),
                          1 - 2 * (x * x + y * y),
                          0,
                          0,
                          0,
                          0,
                          1};
    EXPECT_APPROX(Matrix4x4(expected), q.toMatrix(), 1e-6f);
    EXPECT_APPROX(Matrix4x4(expected), Matrix4x4::rotation(q), 1e-6f);
}

TEST(Quaternion, HamiltonProductComposesRightFactorFirst) {
    Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0);
    // With i, j and k as pure unit quaternions: i j = k, j i = -k and i i = -1.
    EXPECT_APPROX(k, i * j, 0.0f);
    EXPECT_APPROX(k * -1.0f, j * i, 0.0f);
    EXPECT_APPROX(Quaternion(0, 0, 0, -1), i * i, 0.0f);

    Quaternion a = Quaternion::fromAxisAngle(Vector3f(0, 0, 1), 0.9f);
    Quaternion b = Quaternion::fromAxisAngle(Vector3f(1, 1, 0), -0.4f);
    Vector3f v(0.3f, -1.2f, 2.0f);
    // a * b rotates by b first and then by a, and its matrix is the matrix product in the same
    // order.
    EXPECT_APPROX(a.rotate(b.rotate(v)), (a * b).rotate(v), 1e-5f);
    EXPECT_APPROX(a.toMatrix() * b.toMatrix(), (a * b).toMatrix(), 1e-5f);
}

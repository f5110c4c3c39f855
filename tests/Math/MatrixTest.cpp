/*
 * Tests the conventions of Matrix4x4: row-major storage with translation in the last column, and
 * products that apply the right factor first. It also covers the inverse, lookAt, and a
 * perspective matrix that maps depth to 0..1. The rows helper builds a matrix from values listed
 * row by row, leaving unlisted entries zero.
 */
#include "Math/Matrix4x4.h"

#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

using namespace Quarn::Math;

namespace {

Matrix4x4 rows(std::initializer_list<float> values) {
    float v[16] = {};
    int i = 0;
    for (float f : values)
        v[i++] = f;
    return Matrix4x4(v);
}

} // namespace

TEST(Matrix4x4, StorageIsRowMajorWithTranslationInColumnThree) {
    Matrix4x4 t = Matrix4x4::translation(Vector3f(5, 6, 7));
    EXPECT_EQ(5.0f, t.data()[3]);
    EXPECT_EQ(6.0f, t.data()[7]);
    EXPECT_EQ(7.0f, t.data()[11]);
    EXPECT_EQ(1.0f, t.data()[15]);
    EXPECT_EQ(0.0f, t.data()[12]);
    Matrix4x4 m = rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // Entry (1, 2) is index 1 * 4 + 2 = 6, and the transpose reads entry (2, 1), which is 9.
    EXPECT_EQ(6.0f, m(1, 2));
    EXPECT_EQ(9.0f, m.transposed()(1, 2));
    // transformPoint adds the translation, (1, 2, 3) + (5, 6, 7), while transformVector leaves it
    // out.
    EXPECT_APPROX(Vector3f(6, 8, 10), t.transformPoint(Vector3f(1, 2, 3)), 0.0f);
    EXPECT_APPROX(Vector3f(1, 2, 3), t.transformVector(Vector3f(1, 2, 3)), 0.0f);
}

TEST(Matrix4x4, ProductAppliesTheRightFactorFirst) {
    Matrix4x4 translate = Matrix4x4::translation(Vector3f(10, 0, 0));
    Matrix4x4 scale = Matrix4x4::scale(Vector3f(2, 2, 2));
    Vector3f p(1, 1, 1);
    // translate * scale first scales (1, 1, 1) to (2, 2, 2) and then moves it to (12, 2, 2); the
    // other order moves first, to (11, 1, 1), and then doubles it.
    EXPECT_APPROX(Vector3f(12, 2, 2), (translate * scale).transformPoint(p), 1e-6f);
    EXPECT_APPROX(Vector3f(22, 2, 2), (scale * translate).transformPoint(p), 1e-6f);
    Matrix4x4 a = rows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Matrix4x4 b = rows({1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // Row 0 of a times column 0 of b is 1 * 1 + 2 * 3 = 7.
    EXPECT_APPROX(rows({7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), a * b, 0.0f);
}

TEST(Matrix4x4, InverseUndoesGeneralTransforms) {
    Matrix4x4 cases[] = {
        Matrix4x4::translation(Vector3f(1, -2, 3)) *
            Quaternion::fromAxisAngle(Vector3f(1, 2, 3), 0.7f).toMatrix() *
            Matrix4x4::scale(Vector3f(2, 0.5f, 3)),
        Matrix4x4::perspective(1.0471976f, 4.0f / 3.0f, 0.01f, 20.0f),
        rows({2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 4, 2, 0, 1, 0, 5}),
    };
    // The cases are a rotation-translation-scale, a perspective matrix and a dense matrix, and
    // both orders of the product must give the identity.
    for (const Matrix4x4& m : cases) {
        EXPECT_APPROX(Matrix4x4::identity(), m * m.inverse(), 1e-4f);
        EXPECT_APPROX(Matrix4x4::identity(), m.inverse() * m, 1e-4f);
    }
}

TEST(Matrix4x4DeathTest, InverseOfSingularMatrixFailsTheAssertion) {
    // Scaling z by 0 makes the assertion abs(d) > 1e-8 fail, which prints its text and ends the
    // process with code 255.
    Matrix4x4 flat = Matrix4x4::scale(Vector3f(1, 1, 0));
    EXPECT_EXIT(
        flat.inverse(), ::testing::ExitedWithCode(255),
        "\\*\\*ASSERT FAILED\\*\\* Quarn::Math::abs\\(d\\) > 1e-8, file .*Matrix4x4.cpp, line [0-9]+\n");
}

TEST(Matrix4x4, LookAtMapsEyeToOriginAndTargetOntoMinusZ) {
    Vector3f eye(3, -4, 2), target(0, 2, 1);
    Matrix4x4 view = Matrix4x4::lookAt(eye, target, Vector3f(0, 0, 1));
    EXPECT_APPROX(Vector3f(0, 0, 0), view.transformPoint(eye), 1e-5f);
    Vector3f t = view.transformPoint(target);
    EXPECT_NEAR(0.0f, t.x(), 1e-5f);
    EXPECT_NEAR(0.0f, t.y(), 1e-5f);
    // The target must lie on -z at its distance from the eye, here |(-3, 6, -1)| = sqrt(46).
    EXPECT_NEAR(-(target - eye).length(), t.z(), 1e-5f);
    // World up stays on the upper half of the view.
    EXPECT_GT(view.transformVector(Vector3f(0, 0, 1)).y(), 0.0f);
}

TEST(Matrix4x4, PerspectiveMapsNearAndFarToDepthZeroAndOne) {
    Matrix4x4 p = Matrix4x4::perspective(1.0471976f, 1.5f, 0.01f, 20.0f);
    struct Case {
        float viewZ, depth;
    } cases[] = {{-0.01f, 0.0f}, {-20.0f, 1.0f}};
    // View z values of -near and -far must reach depths 0 and 1 after dividing by w.
    for (const Case& c : cases) {
        Vector4f clip = p * Vector4f(0, 0, c.viewZ, 1);
        EXPECT_NEAR(c.depth, clip.z() / clip.w(), 1e-5f) << "view z " << c.viewZ;
    }
    // 60 degrees vertically: a point on the upper edge of the view maps to y = 1.
    Vector4f edge = p * Vector4f(0, std::tan(0.5235988f) * 5.0f, -5.0f, 1);
    EXPECT_NEAR(1.0f, edge.y() / edge.w(), 1e-5f);
}

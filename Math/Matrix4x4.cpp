/*
 * Implements Matrix4x4 on its row-major array of 16 floats. The factory functions start from
 * identity() or the all-zero default and set single elements. transformPoint and transformVector
 * both go through the 4-vector product, with w set to 1 or 0. inverse() and determinant() share
 * one cofactor expansion done in double.
 */
#include "Math/Matrix4x4.h"

#include <cmath>
#include <cstring>

namespace Quarn {
namespace Math {

// Float absolute value used in the assertion of inverse().
inline float abs(float v) { return std::fabs(v); }

// Copies exactly 16 floats; values must point to at least that many.
Matrix4x4::Matrix4x4(const float* values) { std::memcpy(m_Values, values, sizeof(m_Values)); }

Matrix4x4 Matrix4x4::identity() {
    Matrix4x4 m;
    for (int i = 0; i < 4; ++i)
        m(i, i) = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::translation(const Vector3f& t) {
    Matrix4x4 m = identity();
    m.setTranslation(t);
    return m;
}

Matrix4x4 Matrix4x4::scale(const Vector3f& s) {
    Matrix4x4 m = identity();
    m(0, 0) = s.x();
    m(1, 1) = s.y();
    m(2, 2) = s.z();
    return m;
}

Matrix4x4 Matrix4x4::lookAt(const Vector3f& eye, const Vector3f& target, const Vector3f& up) {
    // E.g. eye (0, 0, 5), target at the origin, up (0, 1, 0): zAxis (0, 0, 1), xAxis (1, 0, 0),
    // yAxis (0, 1, 0), translation (0, 0, -5), so the eye maps to the origin. up must not be
    // parallel to eye - target, or the cross product is zero.
    Vector3f zAxis = (eye - target).normalized();
    Vector3f xAxis = cross(up, zAxis).normalized();
    Vector3f yAxis = cross(zAxis, xAxis);
    Matrix4x4 m = identity();
    // Each axis becomes a row, so the rotation part is the transpose of the camera's orientation.
    const Vector3f* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m(r, c) = (*axes[r])[c];
        m(r, 3) = -axes[r]->dot(eye);
    }
    return m;
}

Matrix4x4 Matrix4x4::perspective(float fovY, float aspect, float zNear, float zFar) {
    // yScale = cot(fovY / 2), with fovY in radians as std::tan takes it.
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    Matrix4x4 m;
    m(0, 0) = yScale / aspect;
    m(1, 1) = yScale;
    // View z = -zNear gives clip z 0 with w zNear, and z = -zFar gives clip z zFar with w zFar, so
    // depth after the divide runs from 0 at near to 1 at far.
    m(2, 2) = zFar / (zNear - zFar);
    m(2, 3) = zNear * zFar / (zNear - zFar);
    // Clip w = -z, the distance in front of a camera looking down negative z.
    m(3, 2) = -1.0f;
    return m;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += (*this)(i, k) * o(k, j);
            r(i, j) = sum;
        }
    return r;
}

Vector4f Matrix4x4::operator*(const Vector4f& v) const {
    Vector4f r;
    for (int i = 0; i < 4; ++i)
        r.m_Data[i] = (*this)(i, 0) * v.m_Data[0] + (*this)(i, 1) * v.m_Data[1] + (*this)(i, 2) * v.m_Data[2] +
                      (*this)(i, 3) * v.m_Data[3];
    return r;
}

// Compares bit patterns: 0.0f and -0.0f differ, while identical NaNs compare equal.
bool Matrix4x4::operator==(const Matrix4x4& o) const { return std::memcmp(m_Values, o.m_Values, sizeof(m_Values)) == 0; }

Vector3f Matrix4x4::transformPoint(const Vector3f& p) const {
    // w is dropped without a divide, so under a perspective matrix the result is clip coordinates.
    Vector4f r = *this * Vector4f(p.x(), p.y(), p.z(), 1.0f);
    return Vector3f(r.x(), r.y(), r.z());
}

Vector3f Matrix4x4::transformVector(const Vector3f& v) const {
    // w = 0 leaves out column 3, so translation does not move directions.
    Vector4f r = *this * Vector4f(v.x(), v.y(), v.z(), 0.0f);
    return Vector3f(r.x(), r.y(), r.z());
}

void Matrix4x4::setTranslation(const Vector3f& t) {
    (*this)(0, 3) = t.x();
    (*this)(1, 3) = t.y();
    (*this)(2, 3) = t.z();
}

Matrix4x4 Matrix4x4::transposed() const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r(i, j) = (*this)(j, i);
    return r;
}

namespace {

// Cofactor expansion over 2 x 2 sub-determinants, in double for a stable inverse.
struct Cofactors {
    double inv[16];
    double det;
};

// inv receives the adjugate (transposed cofactors), so inv[i] / det is the inverse. The formula
// holds whichever way the 16 values are laid out, since the inverse of a transpose is the
// transpose of the inverse.
Cofactors cofactors(const float* m) {
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = m[i];
    Cofactors c{};
    double* inv = c.inv;
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expansion along the first row, reusing inv[0], inv[4], inv[8] and inv[12] as the cofactors
    // of elements 0 to 3.
    c.det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    return c;
}

} // namespace

float Matrix4x4::determinant() const { return static_cast<float>(cofactors(m_Values).det); }

Matrix4x4 Matrix4x4::inverse() const {
    Cofactors c = cofactors(m_Values);
    float d = static_cast<float>(c.det);
    // Singular or nearly singular matrices stop here, before the division.
    QUARN_ASSERT(Quarn::Math::abs(d) > 1e-8);
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m_Values[i] = static_cast<float>(c.inv[i] / c.det);
    return r;
}

} // namespace Math
} // namespace Quarn

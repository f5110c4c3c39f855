#pragma once

#include "Math/Quaternion.h"
#include "Math/Vector.h"

namespace Quarn {
namespace Math {

/// 4 x 4 float matrix stored row by row (element (r, c) at index 4r + c). Points are
/// column vectors multiplied on the right; a translation lives in column 3; A * B applies
/// B first, so parent * local composes a hierarchy.
class Matrix4x4 {
public:
    /// All zero.
    Matrix4x4() = default;
    /// From 16 floats in memory (row-major) order.
    explicit Matrix4x4(const float* values);

    static Matrix4x4 identity();
    static Matrix4x4 translation(const Vector3f& t);
    static Matrix4x4 scale(const Vector3f& s);
    static Matrix4x4 rotation(const Quaternion& q) { return q.toMatrix(); }
    /// Right-handed look-at view: third axis = normalised (eye - target), first = normalised
    /// (up x third), second = third x first; translation = minus the eye's dot products.
    static Matrix4x4 lookAt(const Vector3f& eye, const Vector3f& target, const Vector3f& up);
    /// Right-handed perspective with depth mapped to [0, 1].
    static Matrix4x4 perspective(float fovY, float aspect, float zNear, float zFar);

    float& operator()(int r, int c) { return m_Values[4 * r + c]; }
    float operator()(int r, int c) const { return m_Values[4 * r + c]; }
    float* data() { return m_Values; }
    const float* data() const { return m_Values; }

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4f operator*(const Vector4f& v) const;
    bool operator==(const Matrix4x4& o) const;

    /// M * (p, 1), dropping w.
    Vector3f transformPoint(const Vector3f& p) const;
    /// Upper-left 3 x 3 times v.
    Vector3f transformVector(const Vector3f& v) const;
    Vector3f getTranslation() const { return Vector3f((*this)(0, 3), (*this)(1, 3), (*this)(2, 3)); }
    void setTranslation(const Vector3f& t);

    Matrix4x4 transposed() const;
    /// General inverse; a determinant of magnitude 1e-8 or less fails the assertion
    /// "Quarn::Math::abs(d) > 1e-8".
    Matrix4x4 inverse() const;
    float determinant() const;

private:
    float m_Values[16] = {};
};

} // namespace Math
} // namespace Quarn

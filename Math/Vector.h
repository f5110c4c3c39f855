#pragma once

#include "Math/Tuple.h"
#include "System/Assert.h"

#include <cmath>

namespace Quarn {
namespace Math {

/// A vector of N floats: positions, directions, colours, texture coordinates.
template <int T_N>
struct Vector : Tuple<float, T_N> {
    using Tuple<float, T_N>::m_Data;

    Vector() = default;
    Vector(const Tuple<float, T_N>& t) : Tuple<float, T_N>(t) {}
    template <typename... T_Args, typename = std::enable_if_t<sizeof...(T_Args) == T_N && (T_N > 1)>>
    Vector(T_Args... components) : Tuple<float, T_N>{{static_cast<float>(components)...}} {}

    float& x() { return m_Data[0]; }
    float& y() { return m_Data[1]; }
    float& z() {
        static_assert(T_N >= 3, "no z component");
        return m_Data[2];
    }
    float& w() {
        static_assert(T_N >= 4, "no w component");
        return m_Data[3];
    }
    float x() const { return m_Data[0]; }
    float y() const { return m_Data[1]; }
    float z() const {
        static_assert(T_N >= 3, "no z component");
        return m_Data[2];
    }
    float w() const {
        static_assert(T_N >= 4, "no w component");
        return m_Data[3];
    }

    Vector& operator+=(const Vector& o) {
        for (int i = 0; i < T_N; ++i)
            m_Data[i] += o.m_Data[i];
        return *this;
    }
    Vector& operator-=(const Vector& o) {
        for (int i = 0; i < T_N; ++i)
            m_Data[i] -= o.m_Data[i];
        return *this;
    }
    Vector& operator*=(float s) {
        for (int i = 0; i < T_N; ++i)
            m_Data[i] *= s;
        return *this;
    }
    /// Division is multiplication by the reciprocal.
    Vector& operator/=(float s) { return *this *= (1.0f / s); }

    Vector operator+(const Vector& o) const { return Vector(*this) += o; }
    Vector operator-(const Vector& o) const { return Vector(*this) -= o; }
    Vector operator*(float s) const { return Vector(*this) *= s; }
    Vector operator/(float s) const { return Vector(*this) /= s; }
    Vector operator-() const { return Vector(*this) *= -1.0f; }

    float dot(const Vector& o) const {
        float sum = 0.0f;
        for (int i = 0; i < T_N; ++i)
            sum += m_Data[i] * o.m_Data[i];
        return sum;
    }
    float length() const { return std::sqrt(dot(*this)); }

    /// Unit vector of the same direction; a zero-length vector fails the assertion "len > 0".
    Vector normalized() const {
        float len = length();
        QUARN_ASSERT(len > 0);
        return *this * (1.0f / len);
    }
    void normalize() { *this = normalized(); }
};

template <int T_N>
Vector<T_N> operator*(float s, const Vector<T_N>& v) {
    return v * s;
}

using Vector2f = Vector<2>;
using Vector3f = Vector<3>;
using Vector4f = Vector<4>;
/// Three floats x, y, z (positions, offsets, pivots).
using Tuple3f = Vector3f;

inline Vector3f cross(const Vector3f& a, const Vector3f& b) {
    return Vector3f(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
}

/// Completes the unit vector n to an orthonormal frame (n, u, v) with u × v = n.
/// Throws "Quarn::Math::Vector::frame - cannot create frame!" when n has no usable length.
void frame(const Vector3f& n, Vector3f& u, Vector3f& v);

} // namespace Math
} // namespace Quarn

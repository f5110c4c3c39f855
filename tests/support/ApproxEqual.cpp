/*
 * Builds gtest assertion results that compare vectors, matrices and quaternions component by
 * component within an absolute tolerance. Each overload hands a flat float array and its length to
 * one shared helper, which on the first component out of range prints both values in full.
 */
#include "support/ApproxEqual.h"

#include <cmath>
#include <sstream>

namespace QuarnTest {

namespace {

::testing::AssertionResult compare(const float* a, const float* b, int n, float eps, const char* what) {
    for (int i = 0; i < n; ++i) {
        // Written as a negated <= so that a NaN in either value counts as a difference instead of
        // passing.
        if (!(std::fabs(a[i] - b[i]) <= eps)) {
            std::ostringstream text;
            text << what << " differ at component " << i << " by more than " << eps << ":\n  (";
            for (int k = 0; k < n; ++k)
                text << a[k] << (k + 1 < n ? ", " : ")\n  (");
            for (int k = 0; k < n; ++k)
                text << b[k] << (k + 1 < n ? ", " : ")");
            return ::testing::AssertionFailure() << text.str();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult approxEqual(const Quarn::Math::Vector2f& a, const Quarn::Math::Vector2f& b, float eps) {
    return compare(a.data(), b.data(), 2, eps, "vectors");
}
::testing::AssertionResult approxEqual(const Quarn::Math::Vector3f& a, const Quarn::Math::Vector3f& b, float eps) {
    return compare(a.data(), b.data(), 3, eps, "vectors");
}
::testing::AssertionResult approxEqual(const Quarn::Math::Vector4f& a, const Quarn::Math::Vector4f& b, float eps) {
    return compare(a.data(), b.data(), 4, eps, "vectors");
}
::testing::AssertionResult approxEqual(const Quarn::Math::Matrix4x4& a, const Quarn::Math::Matrix4x4& b, float eps) {
    return compare(a.data(), b.data(), 16, eps, "matrices (row-major)");
}
::testing::AssertionResult approxEqual(const Quarn::Math::Quaternion& a, const Quarn::Math::Quaternion& b,
                                       float eps) {
    // The fields are copied in x, y, z, w order so the failure text matches its label.
    float qa[4] = {a.x, a.y, a.z, a.w}, qb[4] = {b.x, b.y, b.z, b.w};
    return compare(qa, qb, 4, eps, "quaternions (x, y, z, w)");
}
::testing::AssertionResult sameRotation(const Quarn::Math::Quaternion& a, const Quarn::Math::Quaternion& b,
                                        float eps) {
    // A negative dot product puts b in the opposite hemisphere, and negating it gives the same
    // rotation, so q and -q compare equal here.
    if (a.dot(b) < 0.0f)
        return approxEqual(a, b * -1.0f, eps);
    return approxEqual(a, b, eps);
}

} // namespace QuarnTest

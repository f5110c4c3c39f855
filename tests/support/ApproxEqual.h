#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Quaternion.h"
#include "Math/Vector.h"

#include <gtest/gtest.h>

namespace QuarnTest {

/// Component-wise comparisons within an absolute tolerance, with a readable failure text.
::testing::AssertionResult approxEqual(const Quarn::Math::Vector2f& a, const Quarn::Math::Vector2f& b, float eps);
::testing::AssertionResult approxEqual(const Quarn::Math::Vector3f& a, const Quarn::Math::Vector3f& b, float eps);
::testing::AssertionResult approxEqual(const Quarn::Math::Vector4f& a, const Quarn::Math::Vector4f& b, float eps);
::testing::AssertionResult approxEqual(const Quarn::Math::Matrix4x4& a, const Quarn::Math::Matrix4x4& b, float eps);
/// Quaternions compare as given (q and -q are different values here).
::testing::AssertionResult approxEqual(const Quarn::Math::Quaternion& a, const Quarn::Math::Quaternion& b, float eps);
/// Quaternions compare as rotations (q and -q are the same rotation).
::testing::AssertionResult sameRotation(const Quarn::Math::Quaternion& a, const Quarn::Math::Quaternion& b, float eps);

} // namespace QuarnTest

#define EXPECT_APPROX(a, b, eps) EXPECT_TRUE(::QuarnTest::approxEqual((a), (b), (eps)))
#define ASSERT_APPROX(a, b, eps) ASSERT_TRUE(::QuarnTest::approxEqual((a), (b), (eps)))

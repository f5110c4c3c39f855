#pragma once

#include "Math/Quaternion.h"

namespace Quarn {
namespace Mesh {

/// Spherical interpolation from p (t = 0) to q (t = 1) of the four components as given.
/// Nearly equal operands (squared distance below 1e-6) give p. No sign flip is made when
/// p . q < 0, so the path may take the long way round, as the stored animations were made.
Math::Quaternion slerp(float t, const Math::Quaternion& p, const Math::Quaternion& q);

} // namespace Mesh
} // namespace Quarn

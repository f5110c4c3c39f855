/*
 * Blends quaternions along the arc between them, weighting p and q by sin((1−t)θ)/sinθ and
 * sin(tθ)/sinθ.
 */
#include "Mesh/Slerp.h"

#include <cmath>

namespace Quarn {
namespace Mesh {

Math::Quaternion slerp(float t, const Math::Quaternion& p, const Math::Quaternion& q) {
    Math::Quaternion d(p.x - q.x, p.y - q.y, p.z - q.z, p.w - q.w);
    // Returning early avoids dividing by sinθ when θ is near zero.
    if (d.dot(d) < 1e-6f)
        return p;
    float theta = std::acos(p.dot(q));
    float s = 1.0f / std::sin(theta);
    return p * (std::sin((1.0f - t) * theta) * s) + q * (std::sin(t * theta) * s);
}

} // namespace Mesh
} // namespace Quarn

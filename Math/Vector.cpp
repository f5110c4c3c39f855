#include "Math/Vector.h"

namespace Quarn {
namespace Math {

void frame(const Vector3f& n, Vector3f& u, Vector3f& v) {
    float len = n.length();
    if (!(len > 1e-8f) || !std::isfinite(len))
        throw Errors::Fatal("Quarn::Math::Vector::frame - cannot create frame!");
    Vector3f unit = n * (1.0f / len);
    // Pair the normal with the world axis it is least aligned with.
    Vector3f axis = std::fabs(unit.x()) < 0.9f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
    u = cross(axis, unit).normalized();
    v = cross(unit, u);
}

} // namespace Math
} // namespace Quarn

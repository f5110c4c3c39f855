#include "tools/bake/Atlas.h"

#include <cmath>

namespace Quarn {
namespace Bake {

float Atlas::hairline(float theta) {
    // Forehead at the front, above the ears at the sides, down to the nape at the back.
    float back = std::fabs(theta) / 3.14159265f; // 0 front .. 1 back
    auto smooth = [](float a, float b, float x) {
        float t = x <= a ? 0.0f : (x >= b ? 1.0f : (x - a) / (b - a));
        return t * t * (3.0f - 2.0f * t);
    };
    float h = 0.95f + 0.33f * smooth(0.0f, 0.5f, back) + 0.72f * smooth(0.55f, 1.0f, back) -
              0.04f * std::cos(theta * 6.0f) * (1.0f - back);
    return h;
}

} // namespace Bake
} // namespace Quarn

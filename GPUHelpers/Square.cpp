/*
 * Keeps the square's pointer and counter as statics and routes each static call through a
 * temporary SharedShape bound to them, so the counting rules live in one place.
 */
#include "GPUHelpers/Square.h"

#include "GPUHelpers/SharedShape.h"

namespace Quarn {
namespace GPUHelpers {

SimpleMesh* Square::s_Square = nullptr;
int Square::s_UsageCounter = 0;

namespace {

SharedShape shared() {
    return SharedShape(Square::s_Square, Square::s_UsageCounter, &Square::emit, "s_Square");
}

} // namespace

void Square::emit(SimpleMesh& mesh) {
    // Two triangles: (-1, -1), (1, 1), (1, -1) and (-1, -1), (-1, 1), (1, 1).
    static const float s_Corners[6][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    mesh.normal(0, 0, 1);
    for (const auto& c : s_Corners) {
        // For example, corner (-1, 1) gets (0, 0), the top-left of a picture, and (1, -1) gets (1,
        // 1); s and t are always 0 and 1.
        mesh.texCoord((c[0] + 1) / 2, (1 - c[1]) / 2, 0, 1);
        mesh.vertex(c[0], c[1], 0);
    }
}

void Square::create() {
    shared().create();
}

void Square::acquire() {
    shared().acquire();
}

void Square::release() {
    shared().release();
}

void Square::draw() {
    shared().draw();
}

} // namespace GPUHelpers
} // namespace Quarn

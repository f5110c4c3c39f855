#include "GPUHelpers/Square.h"

#include "System/Assert.h"

namespace Quarn {
namespace GPUHelpers {

SimpleMesh* Square::s_Square = nullptr;
int Square::s_UsageCounter = 0;

void Square::emit(SimpleMesh& mesh) {
    static const float s_Corners[6][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    mesh.normal(0, 0, 1);
    for (const auto& c : s_Corners) {
        mesh.texCoord((c[0] + 1) / 2, (1 - c[1]) / 2, 0, 1);
        mesh.vertex(c[0], c[1], 0);
    }
}

void Square::create() {
    QUARN_ASSERT(s_Square == NULL);
    s_Square = SimpleMesh::buildTriangleList(&emit);
    s_UsageCounter = 1;
}

void Square::acquire() {
    if (s_UsageCounter == 0)
        create();
    else
        ++s_UsageCounter;
    QUARN_ASSERT(s_Square != NULL);
}

void Square::release() {
    QUARN_ASSERT(s_UsageCounter > 0);
    if (--s_UsageCounter == 0) {
        delete s_Square;
        s_Square = nullptr;
    }
}

void Square::draw() {
    QUARN_ASSERT(s_Square != NULL);
    s_Square->draw();
}

} // namespace GPUHelpers
} // namespace Quarn

#include "GPUHelpers/Box.h"

#include "GPUHelpers/SharedShape.h"

namespace Quarn {
namespace GPUHelpers {

SimpleMesh* Box::s_Box = nullptr;
int Box::s_UsageCounter = 0;

namespace {

struct Face {
    float normal[3];
    int corners[6][3];
};

// Each face as two triangles; the texture coordinate of a corner is its two coordinates in
// the face's plane: (x, z) on the y faces, (y, z) on the x faces, (x, y) on the z faces.
const Face s_Faces[6] = {
    {{0, -1, 0}, {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}}},
    {{0, 1, 0}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 0}, {1, 1, 1}, {0, 1, 1}}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 0, 0}, {1, 1, 1}, {1, 1, 0}}},
    {{-1, 0, 0}, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}}},
    {{0, 0, -1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {{0, 0, 1}, {{0, 0, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}}},
};

SharedShape shared() {
    return SharedShape(Box::s_Box, Box::s_UsageCounter, &Box::emit, "s_Box");
}

} // namespace

void Box::emit(SimpleMesh& mesh) {
    for (const Face& face : s_Faces) {
        mesh.normal(face.normal[0], face.normal[1], face.normal[2]);
        for (const auto& c : face.corners) {
            float x = static_cast<float>(c[0]), y = static_cast<float>(c[1]), z = static_cast<float>(c[2]);
            if (face.normal[1] != 0)
                mesh.texCoord(x, z, 0, 1);
            else if (face.normal[0] != 0)
                mesh.texCoord(y, z, 0, 1);
            else
                mesh.texCoord(x, y, 0, 1);
            mesh.vertex(x, y, z);
        }
    }
}

void Box::create() {
    shared().create();
}

void Box::acquire() {
    shared().acquire();
}

void Box::release() {
    shared().release();
}

void Box::draw() {
    shared().draw();
}

} // namespace GPUHelpers
} // namespace Quarn

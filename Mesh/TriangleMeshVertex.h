#pragma once

#include "Math/Vector.h"

namespace Quarn {
namespace Mesh {

/// The vertex record the mesh formats read into: position, normal, texture coordinate
/// (3 + 3 + 2 floats, 32 bytes, no padding), as the binary mesh file stores it.
struct TriangleMeshVertex {
    Math::Vector3f m_Position; ///< first, as every TriangleMesh record must start
    Math::Vector3f m_Normal;   ///< zero where the file gives none
    Math::Vector2f m_TexCoord; ///< zero where the file gives none
};

static_assert(sizeof(TriangleMeshVertex) == 32, "the binary mesh file stores 32-byte vertex records");

} // namespace Mesh
} // namespace Quarn

#pragma once

#include "Mesh/TriangleMeshFormat_plugin.h"

namespace Quarn {
namespace Mesh {

/// The binary mesh file ("mesh"), little-endian: 32-bit record size (32), 32-bit vertex
/// count, the vertex records (position, normal, texture coordinate), 32-bit triangle count,
/// the triangles (three 32-bit indices each). Loads into TriangleMesh_generic of
/// TriangleMeshVertex; saves any mesh with 32-byte records and at least one vertex (a file
/// without vertices is refused on loading, so none is written).
class MeshFormat_mesh : public TriangleMeshFormat_plugin {
public:
    void save(const char* fileName, const TriangleMesh& mesh) override;
    TriangleMesh* load(const char* fileName) override;
    const char* signature() const override { return "mesh"; }
};

} // namespace Mesh
} // namespace Quarn

/*
 * Validates triangle meshes after loading and builds checked meshes from vertex and triangle
 * lists. checkLoadedMesh rejects an empty mesh, non-finite vertex positions and triangle corners
 * outside the vertex range. checkCountFits rejects a count that is negative, above INT32_MAX or
 * larger than the remaining bytes allow. Each failure ends in a Fatal that names the reader and
 * the file.
 */
#include "Mesh/MeshFormatChecks.h"

#include "Mesh/TriangleMesh_generic.h"

#include <cmath>
#include <memory>

namespace Quarn {
namespace Mesh {

void checkLoadedMesh(const TriangleMesh& mesh, const char* reader, const char* fileName) {
    const std::int32_t numVertices = mesh.numVertices();
    // Nothing to place or draw, and no bounding box: its first user would end on an assertion.
    if (numVertices == 0)
        throw Errors::Fatal("%s - no vertices in '%s'", reader, fileName);
    for (std::int32_t i = 0; i < numVertices; ++i) {
        const Math::Vector3f& p = mesh.vertexAt(i);
        // isfinite rejects both NaN and infinity in any coordinate.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            throw Errors::Fatal("%s - vertex %d has a non-finite position in '%s'", reader, i, fileName);
    }
    for (std::int32_t t = 0; t < mesh.numTriangles(); ++t) {
        const Math::Tuple3i& tri = mesh.triangleAt(t);
        for (int c = 0; c < 3; ++c)
            if (tri.m_Data[c] < 0 || tri.m_Data[c] >= numVertices)
                throw Errors::Fatal("%s - triangle %d uses vertex %d but '%s' has %d vertices", reader, t,
                                    tri.m_Data[c], fileName, numVertices);
    }
}

void checkCountFits(std::int64_t count, std::uint64_t minimumBytesEach, std::uint64_t bytesLeft,
                    const char* what, const char* reader, const char* fileName) {
    const bool fits =
        count >= 0 && count <= INT32_MAX &&
        static_cast<std::uint64_t>(count) <= bytesLeft / (minimumBytesEach ? minimumBytesEach : 1);
    if (!fits)
        throw Errors::Fatal("%s - %s count %lld in '%s' does not fit the file", reader, what,
                            static_cast<long long>(count), fileName);
}

TriangleMesh* makeCheckedMesh(const std::vector<TriangleMeshVertex>& vertices,
                              const std::vector<Math::Tuple3i>& triangles, const char* reader,
                              const char* fileName) {
    // With one byte each and INT32_MAX bytes left, this is only a range check, so the int32 casts
    // below keep the sizes intact.
    checkCountFits(static_cast<std::int64_t>(vertices.size()), 1, INT32_MAX, "vertex", reader, fileName);
    checkCountFits(static_cast<std::int64_t>(triangles.size()), 1, INT32_MAX, "triangle", reader, fileName);
    auto mesh = std::make_unique<TriangleMesh_generic<TriangleMeshVertex>>(
        static_cast<std::int32_t>(vertices.size()), static_cast<std::int32_t>(triangles.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i)
        mesh->vertex(static_cast<std::int32_t>(i)) = vertices[i];
    for (std::size_t t = 0; t < triangles.size(); ++t)
        mesh->triangleAt(static_cast<std::int32_t>(t)) = triangles[t];
    // If the check throws, unique_ptr frees the mesh; on success, release hands ownership to the
    // caller.
    checkLoadedMesh(*mesh, reader, fileName);
    return mesh.release();
}

} // namespace Mesh
} // namespace Quarn

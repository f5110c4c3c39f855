#pragma once

#include "Mesh/TriangleMesh.h"
#include "Mesh/TriangleMeshVertex.h"

#include <cstdint>
#include <vector>

namespace Quarn {
namespace Mesh {

/// Checks what a reader built from a file before anyone relies on it: at least one vertex,
/// every position finite and every triangle index naming an existing vertex. Otherwise throws
/// Fatal "<reader> - ..." naming the file, so that hostile content never reaches an assertion
/// (an empty mesh has no bounding box) or a physics library that trusts the indices.
void checkLoadedMesh(const TriangleMesh& mesh, const char* reader, const char* fileName);

/// Throws Fatal "<reader> - <what> count %d in '<file>' does not fit the file" unless
/// 0 <= count and count * minimumBytesEach <= bytesLeft, so that a count read from a file is
/// bounded by what the file can hold before it sizes an allocation.
void checkCountFits(std::int64_t count, std::uint64_t minimumBytesEach, std::uint64_t bytesLeft,
                    const char* what, const char* reader, const char* fileName);

/// A TriangleMesh_generic of TriangleMeshVertex made from what a reader gathered, checked
/// with checkLoadedMesh; owned by the caller.
TriangleMesh* makeCheckedMesh(const std::vector<TriangleMeshVertex>& vertices,
                              const std::vector<Math::Tuple3i>& triangles, const char* reader,
                              const char* fileName);

} // namespace Mesh
} // namespace Quarn

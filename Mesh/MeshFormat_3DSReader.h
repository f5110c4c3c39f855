#pragma once

#include "Math/Tuple.h"
#include "Mesh/TriangleMeshVertex.h"

#include <vector>

namespace Quarn {
namespace Mesh {

/// Reads the meshes of a 3DS file's bytes with lib3ds, in a child process. The library trusts
/// what it reads and keeps state between loads: a hostile file can make it loop forever, and
/// every failed load leaves its internal nesting record one level deeper until, some sixty
/// failures later, it overruns a fixed buffer and aborts the process. In a child of its own,
/// each load starts clean, and a hang or a crash becomes an error of this load alone.
class MeshFormat_3DSReader {
public:
    /// Gathers the points (with texture coordinates) and faces of every mesh, or throws Fatal
    /// naming fileName: not readable, face indices out of range, or the reader failed.
    static void read(const std::vector<char>& bytes, const char* fileName,
                     std::vector<TriangleMeshVertex>& vertices, std::vector<Math::Tuple3i>& triangles);

    /// Longest a child may take before it is stopped, in milliseconds.
    static constexpr int s_TimeLimitMs = 5000;

private:
    /// The same gathering, in this process (what the child runs).
    static void readHere(const std::vector<char>& bytes, const char* fileName,
                         std::vector<TriangleMeshVertex>& vertices, std::vector<Math::Tuple3i>& triangles);
};

} // namespace Mesh
} // namespace Quarn

#pragma once

#include "Mesh/TriangleMesh.h"

namespace Quarn {
namespace Mesh {

/// One mesh file format. Concrete plug-ins are static objects that register themselves with
/// TriangleMeshFormatManager at program start.
class TriangleMeshFormat_plugin {
public:
    /// Writes the mesh to the file; formats that cannot write throw Fatal.
    virtual void save(const char* fileName, const TriangleMesh& mesh) = 0;
    /// Reads the file into a new mesh owned by the caller; any failure throws Fatal naming
    /// the file and leaves nothing behind.
    virtual TriangleMesh* load(const char* fileName) = 0;
    /// The lower-case file extension this plug-in handles ("obj", "mesh", ...).
    virtual const char* signature() const = 0;
    virtual ~TriangleMeshFormat_plugin() = default;
};

} // namespace Mesh
} // namespace Quarn

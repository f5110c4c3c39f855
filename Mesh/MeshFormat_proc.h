#pragma once

#include "Mesh/TriangleMeshFormat_plugin.h"

namespace Quarn {
namespace Mesh {

/// Doom 3 processed map files ("proc"): the "surfaces" of every "model" block, each a vertex
/// list "( x y z s t nx ny nz )" and a triangle index list, gathered into one mesh; portals,
/// nodes and shadow models are skipped. Progress is shown on standard error after
/// "Doom3 proc file:". Loading only.
class MeshFormat_proc : public TriangleMeshFormat_plugin {
public:
    /// Always throws "MeshFormat_proc::save - Sorry, cannot save in map format".
    void save(const char* fileName, const TriangleMesh& mesh) override;
    TriangleMesh* load(const char* fileName) override;
    const char* signature() const override { return "proc"; }
};

} // namespace Mesh
} // namespace Quarn

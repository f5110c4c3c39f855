#pragma once

#include "Mesh/TriangleMeshFormat_plugin.h"

namespace Quarn {
namespace Mesh {

/// 3DS scenes ("3ds") read through lib3ds: the points (in scene coordinates, as the file
/// stores them), texture coordinates and faces of every mesh, gathered into one mesh.
/// Loading only.
class MeshFormat_3DS : public TriangleMeshFormat_plugin {
public:
    /// Always throws "MeshFormat_3DS::save - Sorry, cannot save in 3DS format (NYI)".
    void save(const char* fileName, const TriangleMesh& mesh) override;
    TriangleMesh* load(const char* fileName) override;
    const char* signature() const override { return "3ds"; }
};

} // namespace Mesh
} // namespace Quarn

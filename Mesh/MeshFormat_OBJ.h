#pragma once

#include "Mesh/TriangleMeshFormat_plugin.h"

namespace Quarn {
namespace Mesh {

/// Wavefront OBJ text ("obj"): vertex ("v": a position, then optionally a weight or a colour,
/// both ignored), texture-coordinate ("vt"), normal ("vn") and face ("f") lines; comments and
/// grouping, smoothing and material statements are skipped. Every distinct corner (position,
/// texture coordinate, normal) becomes one TriangleMeshVertex; a face of more than three
/// corners is cut into triangles that cover exactly its area (a convex face into the fan from
/// its first corner). Loading only.
class MeshFormat_OBJ : public TriangleMeshFormat_plugin {
public:
    /// Always throws "MeshFormat_OBJ::save - Sorry, cannot save in OBJ format (NYI)".
    void save(const char* fileName, const TriangleMesh& mesh) override;
    TriangleMesh* load(const char* fileName) override;
    const char* signature() const override { return "obj"; }
};

} // namespace Mesh
} // namespace Quarn

#pragma once

#include "Mesh/TriangleMeshFormat_plugin.h"

namespace Quarn {
namespace Mesh {

/// Doom 3 map files ("map"): the "brushDef3" brushes of every entity become convex polygons by
/// clipping their planes against each other, then triangle fans facing out of the brush,
/// with the plane normal as vertex normal. Patches are counted and reported, not converted.
/// Progress is shown on standard error after "Doom3 map file:". Loading only.
class MeshFormat_map : public TriangleMeshFormat_plugin {
public:
    /// Always throws: the format is read, never written.
    void save(const char* fileName, const TriangleMesh& mesh) override;
    TriangleMesh* load(const char* fileName) override;
    const char* signature() const override { return "map"; }

    /// Brushes with more sides than this are refused (the clipping cost grows with the cube
    /// of the side count); map editors stay far below it.
    static constexpr int s_MaxBrushSides = 300;
};

} // namespace Mesh
} // namespace Quarn

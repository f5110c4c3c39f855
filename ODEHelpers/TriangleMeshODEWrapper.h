#pragma once

#include "Math/Quaternion.h"
#include "Math/Vector.h"
#include "Memory/Pointer.h"
#include "Mesh/TriangleMesh.h"
#include "ODEHelpers/PhysicsWorld.h"

#include <ode/ode.h>

namespace Quarn {
namespace ODEHelpers {

/// Turns a TriangleMesh into triangle-mesh collision data once, then places any number of
/// rigid copies of it in the world and space of physicsInit, each a body with a
/// triangle-mesh geometry. The collision data points into the mesh's own vertex and index
/// storage, which therefore stays alive and unchanged as long as the wrapper does. Copies
/// must be destroyed (physicsDestroy) before the wrapper.
class TriangleMeshODEWrapper {
public:
    /// Builds the collision data. A mesh whose bounding box is not centred on its origin is
    /// cloned and the clone recentred (the caller's mesh is left as it was), with a warning
    /// on standard error; m_Center then keeps the original centre.
    explicit TriangleMeshODEWrapper(Pointer<Mesh::TriangleMesh> mesh);
    /// Destroys the collision data and releases the mesh.
    ~TriangleMeshODEWrapper();
    TriangleMeshODEWrapper(const TriangleMeshODEWrapper&) = delete;
    TriangleMeshODEWrapper& operator=(const TriangleMeshODEWrapper&) = delete;

    /// Places a new copy with its body at `position` (m_Center is not added) and the given
    /// orientation; mass of density 1 from the mesh, or the box mass of its bounding box when
    /// the mesh gives none (open or flat meshes). The body is never auto-disabled.
    PhysicsObject instantiate(const Math::Tuple3f& position, const Math::Quaternion& orientation);

    /// Centre of the bounding box of the mesh as it was given ((0, 0, 0) when it was
    /// centred): add it to a copy's position to put the copy where the uncentred mesh was.
    const Math::Tuple3f& center() const { return m_Center; }
    /// The mesh the collision data points into (the caller's, or the recentred clone).
    const Pointer<Mesh::TriangleMesh>& mesh() const { return m_Mesh; }

    /// Shortest side given to the box mass, as a share of the longest: a flat mesh would
    /// otherwise get a box of no volume, hence no mass at all.
    static constexpr float s_MinBoxThickness = 0.01f;

private:
    /// The box mass of the bounding box, with sides no thinner than s_MinBoxThickness.
    void setBoxMass(dMass& mass) const;

    Pointer<Mesh::TriangleMesh> m_Mesh;
    Math::Tuple3f m_Center;
    dTriMeshDataID m_TriMeshDataId = nullptr;
};

} // namespace ODEHelpers
} // namespace Quarn

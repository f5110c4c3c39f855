/*
 * Builds the physics library's triangle-mesh data directly over a mesh's vertex records and index
 * triples, recentring a cloned copy first when the mesh's box is off the origin. instantiate then
 * creates a body and a geometry that share that data, with a mass from the mesh or, failing that,
 * from its bounding box. The data must be destroyed before the mesh it points into is released.
 */
#include "ODEHelpers/TriangleMeshODEWrapper.h"

#include "System/Assert.h"

#include <algorithm>
#include <cstdio>

namespace Quarn {
namespace ODEHelpers {

// The index array handed to the library is the mesh's own triangle storage, so its index type must
// be 32 bits wide.
static_assert(sizeof(dTriIndex) == sizeof(std::int32_t), "mesh triangles hold 32-bit vertex indices");

TriangleMeshODEWrapper::TriangleMeshODEWrapper(Pointer<Mesh::TriangleMesh> mesh) : m_Mesh(nullptr) {
    const Math::Vector3f c = mesh->bboxCenter();
    // The mesh counts as off-centre when its box centre lies more than 1e-6 from the origin
    // (squared length over 1e-12).
    if (c.dot(c) > 1e-12f) {
        m_Center = c;
        m_Mesh = Pointer<Mesh::TriangleMesh>(mesh->clone());
        m_Mesh->centerOn(Math::Tuple3f(0, 0, 0));
        std::fprintf(stderr, "[TriangleMeshODEWrapper] WARNING cloning non zero centered mesh\n");
        std::fflush(stderr);
    } else {
        m_Center = Math::Tuple3f(0, 0, 0);
        m_Mesh = mesh;
    }
    m_TriMeshDataId = dGeomTriMeshDataCreate();
    QUARN_ASSERT(m_TriMeshDataId != 0);
    // The data refers to the mesh's storage: records and triangles are contiguous arrays.
    const Mesh::TriangleMesh& m = *m_Mesh;
    // An empty mesh passes null arrays instead of indexing element 0.
    const void* vertices = m.numVertices() > 0 ? m.vertexDataAt(0) : nullptr;
    const void* triangles = m.numTriangles() > 0 ? static_cast<const void*>(m.triangleAt(0).data()) : nullptr;
    // The vertex stride is the whole record size, so the library reads only the leading position
    // and skips the other fields. Each triangle is 3 indices in 12 bytes.
    dGeomTriMeshDataBuildSingle(m_TriMeshDataId, vertices, m.sizeOfVertexData(), m.numVertices(), triangles,
                                3 * m.numTriangles(), 3 * static_cast<int>(sizeof(std::int32_t)));
}

TriangleMeshODEWrapper::~TriangleMeshODEWrapper() {
    // The data is destroyed before the mesh is released, because it points into the mesh's
    // storage.
    dGeomTriMeshDataDestroy(m_TriMeshDataId);
    m_Mesh = Pointer<Mesh::TriangleMesh>(nullptr);
}

void TriangleMeshODEWrapper::setBoxMass(dMass& mass) const {
    const Math::Vector3f extent = m_Mesh->bboxMax() - m_Mesh->bboxMin();
    const float longest = std::max({extent.x(), extent.y(), extent.z()});
    // For an extent of (2, 1, 0), longest is 2 and thinnest 0.02, giving a box of 2 x 1 x 0.02. A
    // zero extent falls back to an absolute 0.01.
    const float thinnest = longest > 0 ? longest * s_MinBoxThickness : s_MinBoxThickness;
    dMassSetBox(&mass, 1, std::max(extent.x(), thinnest), std::max(extent.y(), thinnest),
                std::max(extent.z(), thinnest));
}

PhysicsObject TriangleMeshODEWrapper::instantiate(const Math::Tuple3f& position,
                                                  const Math::Quaternion& orientation) {
    dMass mass;
    dMassSetZero(&mass);
    PhysicsObject object;
    object.geom = dCreateTriMesh(physicsSpace(), m_TriMeshDataId, nullptr, nullptr, nullptr);
    object.body = dBodyCreate(physicsWorld());
    dMassSetTrimesh(&mass, 1, object.geom);
    // A mesh that gives no valid mass, such as an open or flat one, uses the bounding-box mass
    // instead.
    if (!dMassCheck(&mass))
        setBoxMass(mass);
    // The body's origin is the mesh's origin (its box centre); a mass centred elsewhere, as
    // that of any unsymmetric mesh is, must be moved there before the library accepts it.
    dMassTranslate(&mass, -mass.c[0], -mass.c[1], -mass.c[2]);
    dBodySetMass(object.body, &mass);
    dBodySetPosition(object.body, position.x(), position.y(), position.z());
    // The library's quaternion puts w first.
    const dQuaternion q = {orientation.w, orientation.x, orientation.y, orientation.z};
    dMatrix3 rotation;
    dRfromQ(rotation, q);
    dBodySetRotation(object.body, rotation);
    dBodySetData(object.body, nullptr);
    dGeomSetBody(object.geom, object.body);
    dBodySetAutoDisableFlag(object.body, 0);
    return object;
}

} // namespace ODEHelpers
} // namespace Quarn

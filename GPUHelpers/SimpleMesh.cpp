/*
 * Collects vertices on the host between begin and end. end copies them once into a write-only
 * vertex buffer in the default pool and empties the list. draw later binds that buffer with the
 * fixed format. end captures the device, so draw uses the device the buffer was made on.
 */
#include "GPUHelpers/SimpleMesh.h"

#include "D3DHelpers/D3DException.h"
#include "System/Assert.h"

#include <cstring>

namespace Quarn {
namespace GPUHelpers {

using namespace Platform;

// The stride must match s_FVF: 3 + 3 + 4 floats are 40 bytes.
static_assert(sizeof(SimpleMesh::Vertex) == 40, "shape vertices are 40 bytes");

// Texture set 0 carries four components, matching Vertex::texCoord.
const DWORD SimpleMesh::s_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0);

SimpleMesh::~SimpleMesh() {
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

void SimpleMesh::begin(D3DPRIMITIVETYPE type) {
    QUARN_ASSERT(type == D3DPT_TRIANGLELIST);
    m_PrimitiveType = type;
    m_Vertices.clear();
}

void SimpleMesh::normal(float x, float y, float z) {
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void SimpleMesh::texCoord(float u, float v, float s, float t) {
    m_Current.texCoord[0] = u;
    m_Current.texCoord[1] = v;
    m_Current.texCoord[2] = s;
    m_Current.texCoord[3] = t;
}

void SimpleMesh::vertex(float x, float y, float z) {
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    // The whole current vertex is copied, so later normal or texCoord calls do not change vertices
    // already emitted.
    m_Vertices.push_back(m_Current);
}

SimpleMesh* SimpleMesh::buildTriangleList(void (*emit)(SimpleMesh&)) {
    SimpleMesh* mesh = new SimpleMesh();
    mesh->begin(Platform::D3DPT_TRIANGLELIST);
    emit(*mesh);
    try {
        // If end throws, the mesh is deleted, which releases any buffer already created, and the
        // exception passes on.
        mesh->end();
    } catch (...) {
        delete mesh;
        throw;
    }
    return mesh;
}

void SimpleMesh::end() {
    QUARN_ASSERT(m_Buffer == NULL);
    m_Device = device();
    m_VertexCount = static_cast<UINT>(m_Vertices.size());
    // Integer division: 6 vertices give 2 triangles, and a leftover 1 or 2 vertices are not drawn.
    m_PrimitiveCount = m_VertexCount / 3;
    UINT length = m_VertexCount * s_Stride;
    VertexBuffer* vb = nullptr;
    QUARN_D3D_CHECK(
        m_Device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, s_FVF, D3DPOOL_DEFAULT, &vb, NULL));
    // Stored before the lock, so the destructor releases the buffer if Lock or Unlock throws.
    m_Buffer = vb;
    void* data = nullptr;
    QUARN_D3D_CHECK(vb->Lock(0, length, &data, 0));
    std::memcpy(data, m_Vertices.data(), length);
    QUARN_D3D_CHECK(vb->Unlock());
    // Cleared only after the upload succeeded; vertices() is empty from here on.
    m_Vertices.clear();
}

void SimpleMesh::draw() const {
    QUARN_ASSERT(m_Buffer != NULL);
    QUARN_D3D_CHECK(m_Device->SetFVF(s_FVF));
    QUARN_D3D_CHECK(m_Device->SetStreamSource(0, m_Buffer, 0, s_Stride));
    QUARN_D3D_CHECK(m_Device->DrawPrimitive(m_PrimitiveType, 0, m_PrimitiveCount));
}

} // namespace GPUHelpers
} // namespace Quarn

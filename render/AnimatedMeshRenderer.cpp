/*
 * Draws a skinned mesh with Direct3D. The constructor checks the mesh against what can be drawn,
 * builds the effect for its influence count, binds the effect parameters and uploads the vertices
 * and 16-bit indices once into write-only default-pool buffers. Each draw loads the pose's bone
 * matrices and the view-projection, then makes one indexed draw between the shader's begin and
 * end. The buffers belong to GPUMesh, whose destructor releases them.
 */
#include "render/AnimatedMeshRenderer.h"

#include "D3DHelpers/D3DException.h"
#include "Platform/gpu/Device.h"

#include <cstring>

namespace Quarn {
namespace Mesh {

using namespace Platform;

// 15 floats: position 3, normal 3, uv 2, weights 3 and bone ids 4, matching the three texture sets
// of s_FVF.
static_assert(sizeof(AnimatedMeshRenderer::GPUVertex) == 60, "skinned vertices are 60 bytes");

// Pins the combined flags at compile time, so a change to the flag list cannot silently alter the
// format code.
static_assert((D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE2(0) | D3DFVF_TEXCOORDSIZE3(1) |
               D3DFVF_TEXCOORDSIZE4(2)) == 0x240312,
              "the skinned vertex format code");

// Texture set 0 carries uv, set 1 the three weights and set 2 the four bone ids, as buildBuffers
// writes them.
const DWORD AnimatedMeshRenderer::s_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE2(0) |
                                          D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE4(2);

/// The device buffers of the mesh and what a draw needs to know about them.
struct AnimatedMeshRenderer::GPUMesh {
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLELIST;
    UINT vertexCount = 0;
    UINT primitiveCount = 0;

    GPUMesh() = default;
    GPUMesh(const GPUMesh&) = delete;
    GPUMesh& operator=(const GPUMesh&) = delete;
    // Either pointer stays null if creation stopped before it, so each one is released only when
    // set.
    ~GPUMesh() {
        if (vertices != nullptr)
            vertices->Release();
        if (indices != nullptr)
            indices->Release();
    }
};

AnimatedMeshRenderer::AnimatedMeshRenderer(const Pointer<AnimatedMesh>& mesh, const char* pixelCode)
    : m_AnimatedMesh(mesh) {
    // The check runs before the shader or any buffer exists, so a bad mesh throws without creating
    // device resources.
    checkDrawable(*m_AnimatedMesh);
    std::string source = skinningEffectSource(m_AnimatedMesh->influenceCount, pixelCode);
    m_Shader.init(source.c_str());
    m_ViewProj.init(m_Shader, "ViewProj");
    // Every slot starts as identity, so slots beyond boneCount hold a defined matrix.
    for (unsigned j = 0; j < s_MaxSkeletonMatrices; ++j) {
        m_SkeletonMatrices[j].init(m_Shader, "SkeletonMatrices", j);
        m_SkeletonMatrices[j].set(Math::Matrix4x4::identity());
    }
    buildBuffers();
}

AnimatedMeshRenderer::~AnimatedMeshRenderer() {
    m_GPUMesh = Pointer<GPUMesh>();
    m_Shader.terminate();
}

void AnimatedMeshRenderer::checkDrawable(const AnimatedMesh& mesh) {
    if (mesh.influenceCount < 1 || mesh.influenceCount > 4)
        throw Errors::Fatal("AnimatedMeshRenderer - %d bone influences per vertex (1 to 4 can be drawn)",
                            mesh.influenceCount);
    // For example, with 3 influences and 10 bones, a vertex naming bone 10 in its first three ids
    // throws.
    if (mesh.boneCount < 0 || mesh.boneCount > s_MaxSkeletonMatrices)
        throw Errors::Fatal("AnimatedMeshRenderer - %d bones (at most %d can be drawn)", mesh.boneCount,
                            s_MaxSkeletonMatrices);
    for (std::int32_t v = 0; v < mesh.vertices.size(); ++v)
        for (int i = 0; i < mesh.influenceCount; ++i)
            if (mesh.vertices[v].boneIds[i] >= mesh.boneCount)
                throw Errors::Fatal("AnimatedMeshRenderer - vertex %d uses bone %d of a %d-bone mesh", v,
                                    mesh.vertices[v].boneIds[i], mesh.boneCount);
    // Each index must name an existing vertex, because the draw reads vertices by these indices.
    for (std::int32_t i = 0; i < mesh.indices.size(); ++i)
        if (mesh.indices[i] >= mesh.vertices.size())
            throw Errors::Fatal("AnimatedMeshRenderer - index %d names vertex %d of %d", i, mesh.indices[i],
                                mesh.vertices.size());
}

void AnimatedMeshRenderer::buildBuffers() {
    Device* d3d = device();
    const AnimatedMesh& mesh = *m_AnimatedMesh;
    Pointer<GPUMesh> gpu(new GPUMesh());
    gpu->vertexCount = static_cast<UINT>(mesh.vertices.size());
    // Trailing indices beyond a multiple of three are not drawn: 10 indices make 3 triangles.
    gpu->primitiveCount = static_cast<UINT>(mesh.indices.size() / 3);

    // For example, 100 vertices take 6000 bytes.
    UINT vbLength = gpu->vertexCount * sizeof(GPUVertex);
    QUARN_D3D_CHECK(
        d3d->CreateVertexBuffer(vbLength, D3DUSAGE_WRITEONLY, s_FVF, D3DPOOL_DEFAULT, &gpu->vertices, NULL));
    void* data = nullptr;
    QUARN_D3D_CHECK(gpu->vertices->Lock(0, vbLength, &data, 0));
    auto* out = static_cast<GPUVertex*>(data);
    for (std::int32_t i = 0; i < mesh.vertices.size(); ++i) {
        const AnimatedMesh::Vertex& v = mesh.vertices[i];
        GPUVertex& g = out[i];
        for (int c = 0; c < 3; ++c) {
            g.position[c] = v.position[c];
            g.normal[c] = v.normal[c];
            g.weights[c] = v.weights[c];
        }
        g.uv[0] = v.uv[0];
        g.uv[1] = v.uv[1];
        for (int c = 0; c < 4; ++c)
            g.boneIds[c] = static_cast<float>(v.boneIds[c]);
    }
    QUARN_D3D_CHECK(gpu->vertices->Unlock());

    UINT ibLength = static_cast<UINT>(mesh.indices.size()) * sizeof(std::uint16_t);
    QUARN_D3D_CHECK(d3d->CreateIndexBuffer(ibLength, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                           &gpu->indices, NULL));
    QUARN_D3D_CHECK(gpu->indices->Lock(0, ibLength, &data, 0));
    auto* indices = static_cast<std::uint16_t*>(data);
    for (std::int32_t i = 0; i < mesh.indices.size(); ++i)
        indices[i] = mesh.indices[i];
    QUARN_D3D_CHECK(gpu->indices->Unlock());
    // Installed only after both buffers are created and filled.
    m_GPUMesh = gpu;
}

void AnimatedMeshRenderer::draw(const AnimatedMeshController& controller) {
    const Memory::Array<Math::Matrix4x4>& bones = controller.bones();
    draw(bones.data(), bones.size());
}

void AnimatedMeshRenderer::draw(const Math::Matrix4x4* bones, std::int32_t count) {
    // Fewer matrices than bones throws; any matrices beyond boneCount are ignored.
    if (count < m_AnimatedMesh->boneCount)
        throw Errors::Fatal("Memory::Array - access out of bounds: a pose of %d bones for a mesh of %d",
                            count, m_AnimatedMesh->boneCount);
    for (std::int32_t i = 0; i < m_AnimatedMesh->boneCount; ++i)
        m_SkeletonMatrices[i].set(bones[i]);
    m_ViewProj.set(D3DHelpers::FxParameter::MODELVIEW_PROJECTION);

    Device* d3d = device();
    const GPUMesh& gpu = *m_GPUMesh;
    m_Shader.begin();
    QUARN_D3D_CHECK(d3d->SetFVF(s_FVF));
    QUARN_D3D_CHECK(d3d->SetStreamSource(0, gpu.vertices, 0, sizeof(GPUVertex)));
    QUARN_D3D_CHECK(d3d->SetIndices(gpu.indices));
    // One call draws every triangle, from index 0 with no vertex offset.
    QUARN_D3D_CHECK(
        d3d->DrawIndexedPrimitive(gpu.primitiveType, 0, 0, gpu.vertexCount, 0, gpu.primitiveCount));
    m_Shader.end();
}

} // namespace Mesh
} // namespace Quarn

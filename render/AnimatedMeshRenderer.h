#pragma once

#include "D3DHelpers/FxParameter.h"
#include "D3DHelpers/FxShader.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"
#include "Mesh/AnimatedMeshController.h"
#include "Platform/gpu/Buffer.h"
#include "render/SkinningEffect.h"

namespace Quarn {
namespace Mesh {

/// Draws an AnimatedMesh in the pose of any controller, skinned in the vertex program. One
/// renderer serves every figure of a mesh: it owns the compiled effect and the mesh's vertex
/// and index buffers; each draw takes the controller whose pose is shown.
class AnimatedMeshRenderer {
public:
    /// The vertex the buffers hold: 60 bytes.
    struct GPUVertex {
        float position[3];
        float normal[3];
        float uv[2];
        float weights[3];
        float boneIds[4];
    };
    /// Vertex format code of GPUVertex (position, normal, texture sets of 2, 3 and 4 floats).
    static const Platform::DWORD s_FVF;

    /// Compiles the skinning effect for `mesh` with the pixel piece `pixelCode` (null: normals
    /// as colours) and builds the buffers. A mesh the effect cannot draw (influence count
    /// outside 1..4, more than 40 bones, a bone index or a vertex index out of range) throws
    /// Fatal saying what is wrong; effect and device failures throw their exceptions.
    AnimatedMeshRenderer(const Pointer<AnimatedMesh>& mesh, const char* pixelCode);
    /// Releases the buffers, the effect and the mesh reference.
    ~AnimatedMeshRenderer();
    AnimatedMeshRenderer(const AnimatedMeshRenderer&) = delete;
    AnimatedMeshRenderer& operator=(const AnimatedMeshRenderer&) = delete;

    /// Draws the mesh once in the pose of `controller`, with the effect's current technique
    /// and the model-view and projection published in the device's transform slots. A
    /// controller with fewer bone matrices than the mesh has bones throws the array's
    /// "Memory::Array - access out of bounds".
    void draw(const AnimatedMeshController& controller);
    /// The same for a pose given as `count` skinning matrices, one per bone (a copy taken
    /// earlier, for instance). Fewer than the mesh has bones throw Fatal "Memory::Array -
    /// access out of bounds".
    void draw(const Math::Matrix4x4* bones, std::int32_t count);

    /// The effect, for parameter and technique look-ups ("Tex", t_animatedmesh, t_picking).
    D3DHelpers::FxShader& shader() { return m_Shader; }
    const D3DHelpers::FxShader& shader() const { return m_Shader; }
    /// The mesh drawn.
    const Pointer<AnimatedMesh>& animatedMesh() const { return m_AnimatedMesh; }

private:
    struct GPUMesh;
    static void checkDrawable(const AnimatedMesh& mesh);
    void buildBuffers();

    D3DHelpers::FxShader m_Shader;
    D3DHelpers::FxParameter m_ViewProj;
    D3DHelpers::FxParameter m_SkeletonMatrices[s_MaxSkeletonMatrices];
    Pointer<GPUMesh> m_GPUMesh;
    Pointer<AnimatedMesh> m_AnimatedMesh;
};

} // namespace Mesh
} // namespace Quarn

#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Quaternion.h"
#include "Math/Vector.h"
#include "Memory/Array.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"

namespace Quarn {
namespace Mesh {

/// Turns an animated mesh into a pose: one skinning matrix per skeleton bone. Subclasses say
/// where each bone's local transform comes from (keyframes, a blend of two controllers,
/// physics bodies); the base walks the frame tree and builds the matrices.
class AnimatedMeshController {
public:
    /// Shares the mesh (a null mesh throws "Invalid pointer !"); every bone matrix starts as
    /// the identity, as does the transform above the root frame.
    explicit AnimatedMeshController(const Pointer<AnimatedMesh>& mesh);
    virtual ~AnimatedMeshController() = default;
    AnimatedMeshController(const AnimatedMeshController&) = delete;
    AnimatedMeshController& operator=(const AnimatedMeshController&) = delete;

    /// Writes the local transform of one bone frame. The caller sets `rotation` to the
    /// identity beforehand; `translation` and `scale` are always written.
    virtual void boneTransform(float time, const AnimatedMesh::FramePointer& node, Math::Quaternion& rotation,
                               Math::Tuple3f& translation, Math::Tuple3f& scale) const = 0;

    /// Advances the controller's own state; with `recompute` it then rebuilds the bone
    /// matrices (the base only rebuilds).
    virtual void update(float time, bool recompute);

    /// Starts the animation over; the base has nothing to restart.
    virtual void restart() {}

    /// Displacement rate (model units per second) the animation implies for the figure;
    /// (0, 0, 0) unless a subclass knows better.
    virtual Math::Tuple3f velocity() const { return Math::Tuple3f(); }

    /// Rebuilds every bone matrix from the root frame down, with transform() above the root.
    void computeSkeleton(float time);

    /// The skinning matrices, boneCount of the mesh.
    const Memory::Array<Math::Matrix4x4>& bones() const { return m_Bones; }
    /// The transform placed above the root frame; owners may change it at any time.
    Math::Matrix4x4& transform() { return m_Transform; }
    const Math::Matrix4x4& transform() const { return m_Transform; }
    /// The mesh this controller poses.
    const Pointer<AnimatedMesh>& animatedMesh() const { return m_AnimatedMesh; }

protected:
    Memory::Array<Math::Matrix4x4> m_Bones; ///< skinning matrices, one per bone
    Pointer<AnimatedMesh> m_AnimatedMesh;   ///< the shared mesh
    Math::Matrix4x4 m_Transform;            ///< transform above the root frame

private:
    void computeFrame(float time, const AnimatedMesh::FramePointer& node, const Math::Matrix4x4& parent);
};

} // namespace Mesh
} // namespace Quarn

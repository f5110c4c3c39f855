/*
 * Builds the skinning matrices of an animated mesh by walking its frame tree depth first from the
 * root, with transform() placed above the root. Each frame that carries a bone asks the subclass's
 * boneTransform for its local rotation, translation and scale, and the matrices accumulate from
 * parent to child.
 */
#include "Mesh/AnimatedMeshController.h"

namespace Quarn {
namespace Mesh {

AnimatedMeshController::AnimatedMeshController(const Pointer<AnimatedMesh>& mesh)
    : m_AnimatedMesh(mesh), m_Transform(Math::Matrix4x4::identity()) {
    m_Bones.allocate(m_AnimatedMesh->boneCount);
    // Bones that no frame reaches keep this identity matrix.
    m_Bones.fill(Math::Matrix4x4::identity());
}

void AnimatedMeshController::update(float time, bool recompute) {
    if (recompute)
        computeSkeleton(time);
}

void AnimatedMeshController::computeSkeleton(float time) {
    computeFrame(time, m_AnimatedMesh->skeleton, m_Transform);
}

void AnimatedMeshController::computeFrame(float time, const AnimatedMesh::FramePointer& node,
                                          const Math::Matrix4x4& parent) {
    const AnimatedMesh::s_frame& frame = node->data();
    Math::Matrix4x4 global = parent;
    // A frame with a negative bone index has no matrix of its own, so its children inherit the
    // parent transform unchanged.
    if (frame.boneIndex >= 0) {
        Math::Quaternion rotation = Math::Quaternion::identity();
        Math::Tuple3f translation, scale;
        boneTransform(time, node, rotation, translation, scale);
        // The stored rotations turn the other way round from the matrix convention, hence the
        // conjugate. Only the diagonal takes the scale, as the exported animations expect.
        Math::Matrix4x4 local = rotation.conjugate().toMatrix();
        local(0, 0) *= scale.x();
        local(1, 1) *= scale.y();
        local(2, 2) *= scale.z();
        // Translation goes in the last column, so points are column vectors and parent * local
        // applies local first.
        local(0, 3) = translation.x();
        local(1, 3) = translation.y();
        local(2, 3) = translation.z();
        global = parent * local;
        m_Bones[frame.boneIndex] = global * frame.offsetMatrix;
    }
    for (const AnimatedMesh::FramePointer& child : node->m_Children)
        computeFrame(time, child, global);
}

} // namespace Mesh
} // namespace Quarn

/*
 * Layers two child controllers bone by bone: each bone's local transform combines the transforms
 * both children report for the same frame. The children only supply per-bone transforms and
 * velocities, and their own bone matrices are not rebuilt here.
 */
#include "Mesh/CombineController.h"

#include "System/Assert.h"

namespace Quarn {
namespace Mesh {

CombineController::CombineController(const Pointer<AnimatedMesh>& mesh,
                                     const Pointer<AnimatedMeshController>& a,
                                     const Pointer<AnimatedMeshController>& b)
    : AnimatedMeshController(mesh) {
    QUARN_ASSERT(!a.isNull() && !b.isNull());
    m_First = a;
    m_Second = b;
    // Builds the initial pose straight away, so bones() is valid right after construction.
    computeSkeleton(0);
}

void CombineController::update(float time, bool recompute) {
    // Children advance their state with recompute false, since only their boneTransform results
    // are used.
    m_First->update(time, false);
    m_Second->update(time, false);
    if (recompute)
        computeSkeleton(time);
}

void CombineController::boneTransform(float time, const AnimatedMesh::FramePointer& node,
                                      Math::Quaternion& rotation, Math::Tuple3f& translation,
                                      Math::Tuple3f& scale) const {
    Math::Quaternion firstRotation, secondRotation;
    Math::Tuple3f firstTranslation, secondTranslation, firstScale, secondScale;
    m_First->boneTransform(time, node, firstRotation, firstTranslation, firstScale);
    m_Second->boneTransform(time, node, secondRotation, secondTranslation, secondScale);
    rotation = firstRotation * secondRotation;
    // Example: translations (1, 0, 0) and (0, 2, 0) give (1, 2, 0); scales (2, 1, 1) and (1, 3, 1)
    // give (2, 3, 1).
    translation = firstTranslation + secondTranslation;
    for (int i = 0; i < 3; ++i)
        scale[i] = firstScale[i] * secondScale[i];
}

Math::Tuple3f CombineController::velocity() const {
    return m_First->velocity() + m_Second->velocity();
}

} // namespace Mesh
} // namespace Quarn

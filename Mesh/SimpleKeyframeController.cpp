/*
 * Steps through a mesh's keyframes one at a time, with no blending. The constructor builds the
 * skeleton at key 0. Each update moves to the next key index, wrapping, then lets the base update
 * rebuild. boneTransform reads that one index from each bone's track.
 */
#include "Mesh/SimpleKeyframeController.h"

#include "System/Fatal.h"

namespace Quarn {
namespace Mesh {

SimpleKeyframeController::SimpleKeyframeController(const Pointer<AnimatedMesh>& mesh)
    : AnimatedMeshController(mesh) {
    computeSkeleton(0);
}

void SimpleKeyframeController::boneTransform(float time, const AnimatedMesh::FramePointer& node,
                                             Math::Quaternion& rotation, Math::Tuple3f& translation,
                                             Math::Tuple3f& scale) const {
    // A null track means the bone has no keys; the outputs are then left as trackOrRest set them.
    const BoneKeys* track = m_AnimatedMesh->keyframes().trackOrRest(node->data().name, translation, scale);
    if (track == nullptr)
        return;
    const BoneKeys& keys = *track;
    std::int32_t k = static_cast<std::int32_t>(m_Key);
    rotation = keys.rotations[k].q;
    translation = keys.translations[k].v;
    scale = keys.scales[k].v;
}

void SimpleKeyframeController::update(float time, bool recompute) {
    std::int32_t numKeys = m_AnimatedMesh->keyframes().numKeys;
    // Stepping modulo a count of zero would divide by zero.
    if (numKeys <= 0)
        throw Errors::Fatal("SimpleKeyframeController::update - the mesh has no keys to step through (%d)",
                            numKeys);
    // With 4 keys, successive updates show 1, 2, 3, 0, 1, … and the time argument never changes
    // which key is shown.
    m_Key = (m_Key + 1) % static_cast<std::uint32_t>(numKeys);
    AnimatedMeshController::update(time, recompute);
}

} // namespace Mesh
} // namespace Quarn

/*
 * Cross-fades two controllers by wall-clock progress. The constructor records the start time.
 * update advances both inputs and sets progress to elapsed milliseconds over duration.
 * boneTransform and velocity mix the two inputs by that progress. Once progress passes 1, the
 * target is used alone and the source is released on the next update.
 */
#include "Mesh/TransitionController.h"

#include "Mesh/Slerp.h"
#include "System/Assert.h"
#include "System/Clock.h"

namespace Quarn {
namespace Mesh {

TransitionController::TransitionController(const Pointer<AnimatedMesh>& mesh,
                                           const Pointer<AnimatedMeshController>& a,
                                           const Pointer<AnimatedMeshController>& b, float duration)
    : AnimatedMeshController(mesh) {
    QUARN_ASSERT(!a.isNull() && !b.isNull());
    m_From = a;
    m_To = b;
    m_Duration = duration;
    m_StartTime = static_cast<std::int64_t>(CppHelpers::milliseconds());
    m_Progress = 0.0f;
    // Progress is 0 here, so the first skeleton is the source's pose.
    computeSkeleton(0);
}

void TransitionController::update(float time, bool recompute) {
    // Passing false advances the target's state only; this controller's own skeleton is built from
    // the boneTransform outputs of both inputs.
    m_To->update(time, false);
    if (settled()) {
        if (!m_From.isNull())
            m_From = nullptr;
    } else {
        m_From->update(time, false);
        std::int64_t now = static_cast<std::int64_t>(CppHelpers::milliseconds());
        // With a duration of 500 and 600 ms elapsed, progress becomes 1.2. The controller is then
        // settled, and progress stops changing.
        m_Progress = static_cast<float>(now - m_StartTime) / m_Duration;
    }
    if (recompute)
        computeSkeleton(time);
}

void TransitionController::boneTransform(float time, const AnimatedMesh::FramePointer& node,
                                         Math::Quaternion& rotation, Math::Tuple3f& translation,
                                         Math::Tuple3f& scale) const {
    if (settled()) {
        m_To->boneTransform(time, node, rotation, translation, scale);
        return;
    }
    Math::Quaternion fromRotation, toRotation;
    Math::Tuple3f fromTranslation, toTranslation, fromScale, toScale;
    m_From->boneTransform(time, node, fromRotation, fromTranslation, fromScale);
    m_To->boneTransform(time, node, toRotation, toTranslation, toScale);
    float p = m_Progress;
    rotation = slerp(p, fromRotation, toRotation);
    // At p = 0.25, the result is three quarters the source's value and one quarter the target's.
    translation = fromTranslation * (1.0f - p) + toTranslation * p;
    scale = fromScale * (1.0f - p) + toScale * p;
}

Math::Tuple3f TransitionController::velocity() const {
    if (settled())
        return m_To->velocity();
    return m_From->velocity() * (1.0f - m_Progress) + m_To->velocity() * m_Progress;
}

} // namespace Mesh
} // namespace Quarn

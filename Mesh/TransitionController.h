#pragma once

#include "Mesh/AnimatedMeshController.h"

#include <cstdint>

namespace Quarn {
namespace Mesh {

/// Cross-fades from one controller to another over a fixed time. Once the fade is complete
/// it behaves as the target and lets go of the source on the following update.
class TransitionController : public AnimatedMeshController {
public:
    /// Blends from `a` to `b` over `duration` milliseconds starting now; neither may be null
    /// (assertion). Already holds the starting pose.
    TransitionController(const Pointer<AnimatedMesh>& mesh, const Pointer<AnimatedMeshController>& a,
                         const Pointer<AnimatedMeshController>& b, float duration);

    /// The target's transform once settled, otherwise the source's and the target's mixed by
    /// the progress (rotations by slerp).
    void boneTransform(float time, const AnimatedMesh::FramePointer& node, Math::Quaternion& rotation,
                       Math::Tuple3f& translation, Math::Tuple3f& scale) const override;

    /// Updates the target (and, while blending, the source) without rebuilding their bones,
    /// advances the progress, then rebuilds its own bones if asked.
    void update(float time, bool recompute) override;

    /// The target's velocity once settled, otherwise both mixed by the progress.
    Math::Tuple3f velocity() const override;

    float progress() const { return m_Progress; } ///< 0 at the start, above 1 once settled (not clamped)
    const Pointer<AnimatedMeshController>& from() const { return m_From; } ///< source; null once let go
    const Pointer<AnimatedMeshController>& to() const { return m_To; }     ///< target

private:
    bool settled() const { return m_Progress > 1.0f; }

    Pointer<AnimatedMeshController> m_From;
    Pointer<AnimatedMeshController> m_To;
    std::int64_t m_StartTime = 0; ///< clock ms at construction
    float m_Duration = 0.0f;      ///< ms
    float m_Progress = 0.0f;
};

} // namespace Mesh
} // namespace Quarn

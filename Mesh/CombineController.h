#pragma once

#include "Mesh/AnimatedMeshController.h"

namespace Quarn {
namespace Mesh {

/// Layers two controllers: rotations compose (first applied after second), translations and
/// velocities add, scales multiply component by component.
class CombineController : public AnimatedMeshController {
public:
    /// Combines `a` (first) and `b` (second); neither may be null (assertion). Already holds
    /// the combined pose.
    CombineController(const Pointer<AnimatedMesh>& mesh, const Pointer<AnimatedMeshController>& a,
                      const Pointer<AnimatedMeshController>& b);

    /// rotation = first's x second's (Hamilton product), translation = sum, scale = product.
    void boneTransform(float time, const AnimatedMesh::FramePointer& node, Math::Quaternion& rotation,
                       Math::Tuple3f& translation, Math::Tuple3f& scale) const override;

    /// Updates first, then second, without rebuilding their bones; then rebuilds if asked.
    void update(float time, bool recompute) override;

    /// The sum of both velocities.
    Math::Tuple3f velocity() const override;

private:
    Pointer<AnimatedMeshController> m_First;
    Pointer<AnimatedMeshController> m_Second;
};

} // namespace Mesh
} // namespace Quarn

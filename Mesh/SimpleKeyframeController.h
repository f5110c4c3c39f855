#pragma once

#include "Mesh/AnimatedMeshController.h"

#include <cstdint>

namespace Quarn {
namespace Mesh {

/// Shows one key at a time, without blending, and steps to the next key (wrapping) on every
/// update, whatever the clock says. Useful to look at the keys of a mesh one by one.
class SimpleKeyframeController : public AnimatedMeshController {
public:
    /// Starts at key 0 and already holds its pose.
    explicit SimpleKeyframeController(const Pointer<AnimatedMesh>& mesh);

    /// Key m_Key of the bone's track; bones without a track get identity, zero, unit scale.
    void boneTransform(float time, const AnimatedMesh::FramePointer& node, Math::Quaternion& rotation,
                       Math::Tuple3f& translation, Math::Tuple3f& scale) const override;

    /// Steps to the next key (modulo the mesh's key count), then rebuilds if asked. A mesh
    /// without keys throws Fatal.
    void update(float time, bool recompute) override;

    /// The key shown.
    std::uint32_t key() const { return m_Key; }

private:
    std::uint32_t m_Key = 0;
};

} // namespace Mesh
} // namespace Quarn

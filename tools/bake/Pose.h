#pragma once

#include "tools/bake/Skeleton.h"

#include <vector>

namespace Quarn {
namespace Bake {

/// A pose of the skeleton as changes from the bind pose: for every bone a joint rotation
/// about model axes (applied at the bone's origin, after everything its parents do) and a
/// shift of its origin in model space. All identity/zero is the bind pose.
struct Pose {
    explicit Pose(int bones)
        : joint(static_cast<std::size_t>(bones)), shift(static_cast<std::size_t>(bones)) {}
    std::vector<Quaternion> joint;
    std::vector<Vector3f> shift;
};

/// A pose solved down the hierarchy into model space.
struct SolvedPose {
    std::vector<Quaternion> change;   ///< rotation of each bone relative to the bind pose
    std::vector<Vector3f> position;   ///< origin of each bone
    std::vector<Quaternion> rotation; ///< orientation of each bone frame (change * bind)

    /// Model transform of a bone frame.
    Math::Matrix4x4 matrix(int bone) const;
};

/// Solves a pose (parents are listed before their children in the skeleton).
SolvedPose solve(const Skeleton& skeleton, const Pose& pose);

/// The transform of a bone relative to its parent bone (or to the model for the root), as
/// a keyframe track stores it: rotation and translation.
void localTransform(const Skeleton& skeleton, const SolvedPose& solved, int bone, Quaternion& rotation,
                    Vector3f& translation);

/// Sets the joints of one leg (side 0 left, 1 right) so that the ball of the foot (the toe
/// bone's origin) reaches `ball` with the foot pitched `footPitch` degrees (heel up is
/// positive) and the toes pitched `toePitch` degrees, knee bending forward. The rest of the
/// pose must be set first. Returns how far the ankle fell short of its target (0 when the
/// leg reached it).
float placeLeg(const Skeleton& skeleton, Pose& pose, int side, const Vector3f& ball, float footPitch,
               float toePitch);

} // namespace Bake
} // namespace Quarn

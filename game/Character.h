#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"
#include "Mesh/AnimatedMeshController.h"
#include "game/AnimationDescription.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quarn {
namespace Mesh {
class RagdollController;
}
} // namespace Quarn

/// One figure of the game: an animated instance of the shared character mesh, placed by a
/// position and a yaw, that runs under animation and turns into a ragdoll when thrown.
class Character {
public:
    /// figureState values.
    static constexpr std::int32_t s_Standing = 0;
    static constexpr std::int32_t s_Running = 1;
    static constexpr std::int32_t s_Ragdoll = 255;

    /// The frame-name fragment at which the ragdoll's bodies begin.
    static constexpr const char* s_RagdollRoot = "Roviv";
    /// Playback speed of the running animation, shared by every figure.
    static float s_RunSpeed;

    /// A standing figure playing "rest", with the descriptions read from descriptionsPath
    /// (Fatal "Cannot load animation descriptions" when it cannot be read).
    Character(const char* descriptionsPath, const Quarn::Pointer<Quarn::Mesh::AnimatedMesh>& mesh);
    /// Releases the controller, then the mesh, then the descriptions.
    virtual ~Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    /// Starts running (blending over 1000 ms); does nothing while already running.
    void run();
    /// Advances by one frame: moves the figure along its animation's velocity (unless it is a
    /// ragdoll) and updates the controller.
    virtual void update(float elapsedMs);
    /// Replaces the animation by a ragdoll built in the current pose, in the physics world.
    void goLimp();
    /// Model-to-world transform of the drawn figure; the identity for a ragdoll, whose bones
    /// are already in world space.
    Quarn::Math::Matrix4x4 worldMatrix() const;
    /// The ragdoll controller of a figure in the ragdoll state; null in the other states.
    Quarn::Mesh::RagdollController* ragdoll() const;
    /// World position of the mesh's pivot.
    Quarn::Math::Tuple3f referencePoint() const;

    /// The +90 degree turn about X that stands the Y-up mesh in the Z-up world.
    static Quarn::Math::Matrix4x4 standingRotation();

    Quarn::Pointer<Quarn::Mesh::AnimatedMesh> mesh;                 ///< the shared mesh
    Quarn::Pointer<Quarn::Mesh::AnimatedMeshController> controller; ///< the current pose
    std::map<std::string, AnimationDescription> animations;         ///< loaded descriptions
    bool hasWeapon = false;                                         ///< plays the "_weapon" variants
    Quarn::Math::Tuple3f position;                                  ///< world position
    float yaw = 0;                                                  ///< heading, radians about +Z
    std::int32_t figureState = s_Standing;                          ///< s_Standing, s_Running or s_Ragdoll
    Quarn::Math::Tuple3f pivot;                                     ///< the mesh's pivot, copied
    std::int64_t lastImpactTime = 0; ///< time (ms) of going limp or the last impact sound
    bool impactDone = false;         ///< set once the figure has made its impact sound

private:
    Quarn::Math::Matrix4x4 yawAboutUp() const;
};

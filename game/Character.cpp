/*
 * Drives one figure's pose and placement. The constructor checks the descriptions and starts the
 * looping "rest" animation. run() blends from the current controller into the run animation, and
 * goLimp() hands the current controller to a ragdoll. Each frame, update() moves position along
 * the controller's velocity, turned by yaw, and advances the controller. figureState and
 * controller change together, and update(), ragdoll() and worldMatrix() branch on figureState, so
 * a ragdoll's bones are taken as already in world space.
 */
#include "game/Character.h"

#include "Math/Quaternion.h"
#include "Mesh/KeyframeController.h"
#include "Mesh/RagdollController.h"
#include "Mesh/TransitionController.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "System/Assert.h"
#include "System/Clock.h"
#include "System/Fatal.h"
#include "game/MyBoneBoxCallback.h"
#include "game/MyJointCallback.h"

#include <algorithm>

using Quarn::Pointer;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Tuple3f;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMeshController;
using Quarn::Mesh::KeyframeController;
using Quarn::Mesh::RagdollController;
using Quarn::Mesh::TransitionController;

namespace {

constexpr float s_RestSpeed = 2.0f;
constexpr float s_InitialBlendMs = 100.0f;
constexpr float s_RunBlendMs = 1000.0f;
constexpr float s_TimeScale = 0.001f;

/// Checks that the descriptions hold an animation the figure plays, over a range of at least
/// two keys that the mesh has: anything else is a fault of the descriptions file, reported
/// naming it rather than failing later inside the animation.
void requirePlayable(const std::map<std::string, AnimationDescription>& animations, const char* name,
                     const char* path, const Quarn::Mesh::AnimatedMesh& mesh) {
    const auto found = animations.find(name);
    if (found == animations.end())
        throw Quarn::Errors::Fatal("Cannot load animation descriptions: %s has no animation '%s'", path,
                                   name);
    const AnimationDescription& d = found->second;
    const auto& tracks = mesh.keyframes().bonekeys;
    // The key count comes from the first bone track's rotations. A mesh with no tracks gives 0,
    // and then only an empty range is refused. With 30 keys, firstKey 5 and lastKey 30 fail, since
    // the last index is 29.
    const std::int32_t keys = tracks.size() > 0 ? tracks[0].rotations.size() : 0;
    if (d.firstKey == d.lastKey || (keys > 0 && std::max(d.firstKey, d.lastKey) >= keys))
        throw Quarn::Errors::Fatal(
            "Cannot load animation descriptions: %s, animation '%s' plays keys %d to %d; "
            "it needs two keys or more of the character's 0 to %d",
            path, name, d.firstKey, d.lastKey, keys - 1);
}

} // namespace

float Character::s_RunSpeed = 0.7f;

Matrix4x4 Character::standingRotation() {
    return Quaternion::fromAxisAngle(Vector3f(1, 0, 0), 1.5707964f).toMatrix();
}

Character::Character(const char* descriptionsPath, const Pointer<Quarn::Mesh::AnimatedMesh>& figureMesh)
    : mesh(figureMesh), animations(loadAnimationDescriptions(descriptionsPath)), pivot(figureMesh->pivot) {
    requirePlayable(animations, "rest", descriptionsPath, *mesh);
    requirePlayable(animations, "forward_run", descriptionsPath, *mesh);
    // requirePlayable has just found "rest", so this lookup inserts nothing.
    const AnimationDescription& d = animations["rest"];
    Pointer<AnimatedMeshController> rest(
        new KeyframeController(mesh, s_RestSpeed, d.velocity, d.firstKey, d.lastKey, true, nullptr));
    // Blending rest into itself starts the figure standing while keeping the controller a
    // TransitionController, like the ones run() builds.
    controller =
        Pointer<AnimatedMeshController>(new TransitionController(mesh, rest, rest, s_InitialBlendMs));
    controller->transform() = standingRotation();
}

Character::~Character() {
    // The controller goes before the mesh it was built over.
    controller = nullptr;
    mesh = nullptr;
    animations.clear();
}

void Character::run() {
    // A repeated call keeps the blend in progress instead of restarting it.
    if (figureState == s_Running)
        return;
    const AnimationDescription& d = animations[hasWeapon ? "forward_run_weapon" : "forward_run"];
    Pointer<AnimatedMeshController> running(
        new KeyframeController(mesh, s_RunSpeed, d.velocity, d.firstKey, d.lastKey, true, nullptr));
    controller =
        Pointer<AnimatedMeshController>(new TransitionController(mesh, controller, running, s_RunBlendMs));
    controller->transform() = standingRotation();
    figureState = s_Running;
}

void Character::update(float elapsedMs) {
    if (figureState != s_Ragdoll) {
        const Quaternion q = Quaternion::fromAxisAngle(Vector3f(0, 1, 0), yaw);
        // Velocity is turned by yaw about the model's Y axis, scaled from milliseconds to seconds
        // and carried through the standing rotation. A velocity of length 2 over 16 ms gives a
        // step of length 0.032.
        const Vector3f step = q.rotate(controller->velocity()) * (elapsedMs * s_TimeScale);
        position = position + controller->transform().transformVector(step);
    }
    // The controller may replace itself while updating; keep it alive for the call.
    Pointer<AnimatedMeshController> current = controller;
    current->update(elapsedMs, true);
    // Only a standing or running figure has its rotation set again; a ragdoll's transform stays as
    // its controller leaves it.
    if (figureState != s_Ragdoll)
        controller->transform() = standingRotation();
}

void Character::goLimp() {
    // worldMatrix() is taken before figureState changes, because in the ragdoll state it returns
    // the identity. The ragdoll starts from the current controller's pose.
    Pointer<AnimatedMeshController> ragdoll(new RagdollController(
        mesh, controller, worldMatrix(), Quarn::ODEHelpers::physicsWorld(), Quarn::ODEHelpers::physicsSpace(),
        s_RagdollRoot, Pointer<RagdollController::BoneBoxCallback>(new MyBoneBoxCallback),
        Pointer<RagdollController::JointCallback>(new MyJointCallback)));
    controller = ragdoll;
    figureState = s_Ragdoll;
    // Starts the clock that lastImpactTime measures from.
    lastImpactTime = static_cast<std::int64_t>(Quarn::CppHelpers::milliseconds());
}

RagdollController* Character::ragdoll() const {
    if (figureState != s_Ragdoll)
        return nullptr;
    // goLimp sets the controller and the state together.
    auto* ragdoll = dynamic_cast<RagdollController*>(controller.rawUnchecked());
    QUARN_ASSERT(ragdoll != NULL);
    return ragdoll;
}

// transformVector applies only the upper-left 3 x 3 of the transform.
Matrix4x4 Character::yawAboutUp() const {
    const Vector3f up = controller->transform().transformVector(Vector3f(0, 1, 0));
    return Quaternion::fromAxisAngle(up, yaw).toMatrix();
}

Matrix4x4 Character::worldMatrix() const {
    if (figureState == s_Ragdoll)
        return Matrix4x4::identity();
    // Cancels the pivot's horizontal offset, carried through the standing rotation, before the yaw
    // turns the model; the pivot's height is kept.
    const Vector3f centring = controller->transform().transformVector(Vector3f(-pivot.x(), 0, -pivot.z()));
    return Matrix4x4::translation(position) * yawAboutUp() * Matrix4x4::translation(centring);
}

Tuple3f Character::referencePoint() const {
    // No centring is applied here, unlike in worldMatrix(): the pivot is turned by yaw and moved
    // by position as it stands.
    return (Matrix4x4::translation(position) * yawAboutUp()).transformPoint(pivot);
}

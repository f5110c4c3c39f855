#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "Memory/LeakProbe.h"
#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"
#include "Mesh/AnimatedMeshController.h"

#include <ode/ode.h>

#include <map>
#include <string>
#include <vector>

namespace Quarn {
namespace Mesh {

/// An animation controller whose pose comes from rigid bodies: built from a skeleton in the
/// pose another controller shows, it makes one box body per bone segment below a chosen frame,
/// joins the boxes at the frame origins, and at every update writes each driven bone's
/// skinning matrix (in world space) from its box. Owns every body, geometry and joint it makes.
class RagdollController : public AnimatedMeshController {
public:
    /// The user data of every body the controller makes.
    struct BodyNfo : public Memory::LeakProbe<BodyNfo> {
        BodyNfo(RagdollController* owner, AnimatedMesh::Frame* frame) : controller(owner), node(frame) {}
        RagdollController* controller; ///< the owning ragdoll
        AnimatedMesh::Frame* node;     ///< the frame whose bone the body drives; null for connectors
    };

    /// Shapes the box of each segment before it is made. The base changes nothing.
    class BoneBoxCallback : public Memory::LeakProbe<BoneBoxCallback> {
    public:
        virtual ~BoneBoxCallback() = default;
        /// node is the frame whose bone the box drives; size is the cross-section, first and
        /// second the end points (world coordinates) of the segment.
        virtual void boneBox(const AnimatedMesh::FramePointer& node, float& size, Math::Tuple3f& first,
                             Math::Tuple3f& second) {}
    };

    /// Joins the box of a segment leaving a frame to the box arriving there. The base welds
    /// them with a fixed joint.
    class JointCallback : public Memory::LeakProbe<JointCallback> {
    public:
        virtual ~JointCallback() = default;
        /// node is the frame at whose origin (anchor, world coordinates) the joint sits.
        virtual void joint(RagdollController& controller, const AnimatedMesh::FramePointer& node,
                           dBodyID childBody, dBodyID parentBody, const Math::Tuple3f& anchor);
    };

    /// The kinds of joint createJoint makes.
    enum JointType { Fixed = 0, Ball = 1, Hinge = 2, Universal = 3, DoubleHinge = 4 };

    /// Builds the ragdoll in the current pose of `pose`, placed by toWorld. Bodies begin at the
    /// children of every frame whose name contains rootName (null: the root frame's name).
    /// Null callbacks stand for the base classes. Neither the callbacks nor pose are kept.
    RagdollController(const Pointer<AnimatedMesh>& mesh, const Pointer<AnimatedMeshController>& pose,
                      const Math::Matrix4x4& toWorld, dWorldID world, dSpaceID space, const char* rootName,
                      Pointer<BoneBoxCallback> boxCallback, Pointer<JointCallback> jointCallback);
    ~RagdollController() override;

    /// Leaves its outputs as they are: a ragdoll has no local bone transforms to offer.
    void boneTransform(float time, const AnimatedMesh::FramePointer& node, Math::Quaternion& rotation,
                       Math::Tuple3f& translation, Math::Tuple3f& scale) const override {}

    /// Copies the pose of every body into the matrix of the bone it drives. Arguments are
    /// ignored; allocates nothing.
    void update(float time, bool recompute) override;

    /// Joins b1 and b2 with a joint of the given kind at anchor, with axes and angle stops
    /// (radians, world coordinates) as the kind uses them. A DoubleHinge puts a small connector
    /// body between two hinges, 0.025 either side of anchor along axis1 x axis2.
    void createJoint(dBodyID b1, dBodyID b2, JointType type, const Math::Tuple3f& anchor,
                     const Math::Tuple3f& axis1, const Math::Tuple3f& axis2, float lo1, float hi1, float lo2,
                     float hi2);

    /// Destroys every joint, geometry and body of the ragdoll and their BodyNfo records. The
    /// bones keep their last pose; a second call does nothing.
    void destroyPhysics();

    /// Puts the whole ragdoll to rest (every body disabled, velocities cleared) when no point of
    /// any of its boxes has moved more than `tolerance` since the previous call, and starts a
    /// new comparison otherwise; the first call after the build only starts one. The world wakes a resting
    /// ragdoll when something touches it. Meant to be called at a fixed interval; allocates nothing. Returns
    /// whether it rests.
    bool restIfStill(float tolerance);

    /// Wakes every body of the ragdoll, bone boxes and connectors, that rests.
    void wake();

    /// Adds `force` (world coordinates) at the centre of every bone box from index `first` on
    /// (in the order of bodies()), waking each resting one first, so that no force is held
    /// back: the library keeps adding forces to a resting body and applies them all in the
    /// step it wakes in. No torque results.
    void addForce(const Math::Vector3f& force, std::size_t first = 0);

    /// The bone boxes, in creation order (depth first).
    const std::vector<dBodyID>& bodies() const { return m_Bodies; }
    /// The box geometry of the body with the same index.
    const std::vector<dGeomID>& geoms() const { return m_Geoms; }
    /// The middle bodies of double hinges, and their geometries.
    const std::vector<dBodyID>& connectorBodies() const { return m_ConnectorBodies; }
    const std::vector<dGeomID>& connectorGeoms() const { return m_ConnectorGeoms; }
    /// Every joint the controller made.
    const std::vector<dJointID>& joints() const { return m_Joints; }
    /// The body of the segment ending at each frame, by frame name and by bone index.
    const std::map<std::string, dBodyID>& bodyByName() const { return m_BodyByName; }
    const std::map<int, dBodyID>& bodyByBone() const { return m_BodyByBone; }

private:
    struct BuildContext {
        const Pointer<AnimatedMeshController>& pose;
        const char* rootName;
        BoneBoxCallback& boxCallback;
        JointCallback& jointCallback;
    };

    dBodyID buildBodies(const AnimatedMesh::FramePointer& node, const Math::Matrix4x4& parentWorld,
                        const Math::Vector3f& parentPos, const AnimatedMesh::FramePointer& parentNode,
                        const BuildContext& context, bool bodyMode);
    dBodyID buildSegment(const AnimatedMesh::FramePointer& node, const Math::Matrix4x4& world,
                         const Math::Matrix4x4& parentWorld, const Math::Vector3f& parentPos,
                         const AnimatedMesh::FramePointer& parentNode, const BuildContext& context);
    void addTip(const AnimatedMesh::FramePointer& node, dBodyID body, const Math::Matrix4x4& world,
                const Math::Vector3f& parentPos, const BuildContext& context);
    /// Gives body the mass of a box of unit density and the box geometry, in the ragdoll's space.
    dGeomID attachBox(dBodyID body, const Math::Vector3f& sides);
    dBodyID createBoneBox(Math::Vector3f p0, Math::Vector3f p1, float size, const Math::Matrix4x4& boneWorld);
    void createDoubleHinge(dBodyID b1, dBodyID b2, const Math::Tuple3f& anchor, const Math::Tuple3f& axis1,
                           const Math::Tuple3f& axis2, float lo1, float hi1, float lo2, float hi2);
    void tag(dBodyID body, const AnimatedMesh::FramePointer& node);
    void excludeOverlappingPairs();
    float largestMoveSinceLastCheck() const;
    void rememberPoses();
    void releasePhysics(bool requireRecords);
    void destroyBodies(std::vector<dBodyID>& bodies, bool requireRecords);

    std::vector<dBodyID> m_Bodies;
    std::vector<dGeomID> m_Geoms;
    std::vector<dBodyID> m_ConnectorBodies;
    std::vector<dGeomID> m_ConnectorGeoms;
    std::vector<dJointID> m_Joints;
    std::vector<dJointID> m_OverlapMarkers; ///< null joints between boxes overlapping when built
    std::vector<Math::Matrix4x4> m_BodyOffsets;
    /// Poses at the previous rest check: position and quaternion of every body, then of every
    /// connector body; and each box's radius (centre to corner).
    std::vector<Math::Vector3f> m_RestPositions;
    std::vector<Math::Quaternion> m_RestRotations;
    std::vector<float> m_Radii;
    bool m_RestCheckStarted = false;
    std::map<std::string, dBodyID> m_BodyByName;
    std::map<int, dBodyID> m_BodyByBone;
    dWorldID m_World;
    dSpaceID m_Space;
};

} // namespace Mesh
} // namespace Quarn

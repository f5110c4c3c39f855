/*
 * Builds a physics ragdoll from an animated skeleton in a given pose and drives the bone matrices
 * from it. The constructor walks the frame tree from its root. Each child of a frame whose name
 * contains the root name starts a chain in which every frame gets a box body spanning from its
 * parent's position to its own, joined to its parent's body through JointCallback (a fixed joint
 * by default), and each leaf frame gets an extra small tip box. Overlapping pairs are then kept
 * out of collision and the rest poses are remembered. update writes each body's pose back into
 * m_Bones, restIfStill disables bodies that have stopped moving, and releasePhysics destroys
 * joints, then geoms, then bodies.
 */
#include "Mesh/RagdollController.h"

#include "System/Assert.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace Mesh {

using Math::Matrix4x4;
using Math::Tuple3f;
using Math::Vector3f;

namespace {

/// T(position) x R(rotation) of a physics pose (rotation 3 x 4, row by row).
Matrix4x4 poseMatrix(const dReal* position, const dReal* rotation) {
    // Rotation elements are read 4 apart because the physics library stores a 3 x 3 rotation with
    // one padding element per row. The padding is ignored here.
    Matrix4x4 m = Matrix4x4::identity();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m(r, c) = static_cast<float>(rotation[4 * r + c]);
        m(r, 3) = static_cast<float>(position[r]);
    }
    return m;
}

Vector3f origin(const Matrix4x4& m) {
    return m.transformPoint(Vector3f(0, 0, 0));
}

void setStops(dJointID hinge, float lo, float hi) {
    // Low before high: the library refuses a high stop below the current low one.
    dJointSetHingeParam(hinge, dParamLoStop, lo);
    dJointSetHingeParam(hinge, dParamHiStop, hi);
}

} // namespace

// The default joint is fixed, so the figure stays rigid unless another callback is passed to the
// constructor. The anchor and axes are unused here.
void RagdollController::JointCallback::joint(RagdollController& controller, const AnimatedMesh::FramePointer&,
                                             dBodyID childBody, dBodyID parentBody, const Tuple3f&) {
    const Tuple3f zero(0, 0, 0);
    controller.createJoint(childBody, parentBody, Fixed, zero, zero, zero, 0, 0, 0, 0);
}

RagdollController::RagdollController(const Pointer<AnimatedMesh>& mesh,
                                     const Pointer<AnimatedMeshController>& pose, const Matrix4x4& toWorld,
                                     dWorldID world, dSpaceID space, const char* rootName,
                                     Pointer<BoneBoxCallback> boxCallback,
                                     Pointer<JointCallback> jointCallback)
    : AnimatedMeshController(mesh), m_World(world), m_Space(space) {
    // Set before building, because every frame's world matrix is computed through it.
    m_Transform = toWorld;
    if (!boxCallback)
        boxCallback = Pointer<BoneBoxCallback>(new BoneBoxCallback);
    if (!jointCallback)
        jointCallback = Pointer<JointCallback>(new JointCallback);
    const AnimatedMesh::FramePointer& root = m_AnimatedMesh->skeleton;
    const std::string rootFrameName = root->data().name;
    // Without a root name, the skeleton root's own name is used. rootFrameName keeps that string
    // alive for as long as the context points at it.
    BuildContext context{pose, rootName ? rootName : rootFrameName.c_str(), *boxCallback, *jointCallback};
    try {
        // Overlap exclusion needs every geom and connector in place, and rememberPoses sizes its
        // lists from the final body count, so both must follow the build.
        buildBodies(root, Matrix4x4::identity(), Vector3f(0, 0, 0), root, context, false);
        excludeOverlappingPairs();
        rememberPoses();
    } catch (...) {
        // A half-built ragdoll must not stay behind in the world; some bodies of it carry no
        // record yet.
        releasePhysics(false);
        throw;
    }
}

RagdollController::~RagdollController() {
    destroyPhysics();
}

dBodyID RagdollController::buildBodies(const AnimatedMesh::FramePointer& node, const Matrix4x4& parentWorld,
                                       const Vector3f& parentPos,
                                       const AnimatedMesh::FramePointer& parentNode,
                                       const BuildContext& context, bool bodyMode) {
    const AnimatedMesh::s_frame& frame = node->data();
    // The world matrix is toWorld x posed bone x inverse offset. A frame without a bone inherits
    // its parent's matrix.
    const Matrix4x4 world = frame.boneIndex >= 0 ? m_Transform * context.pose->bones()[frame.boneIndex] *
                                                       frame.offsetMatrix.inverse()
                                                 : parentWorld;
    if (bodyMode)
        return buildSegment(node, world, parentWorld, parentPos, parentNode, context);

    const Vector3f position = origin(world);
    for (const AnimatedMesh::FramePointer& child : node->m_Children) {
        // Tested on the parent frame: the children of a matching frame start body chains, and the
        // first body of each chain is tagged with that frame.
        const bool chainStart = frame.name.find(context.rootName) != std::string::npos;
        dBodyID body = buildBodies(child, world, position, node, context, chainStart);
        if (chainStart && body)
            tag(body, node);
    }
    return nullptr;
}

dBodyID RagdollController::buildSegment(const AnimatedMesh::FramePointer& node, const Matrix4x4& world,
                                        const Matrix4x4& parentWorld, const Vector3f& parentPos,
                                        const AnimatedMesh::FramePointer& parentNode,
                                        const BuildContext& context) {
    const Vector3f position = origin(world);
    // Starting values are a thickness of 0.05 and ends at the parent's and this frame's positions.
    // The callback may change all three before the box is made.
    float size = 0.05f;
    Tuple3f first = parentPos;
    Tuple3f second = position;
    context.boxCallback.boneBox(parentNode, size, first, second);
    // The box is oriented by the parent's world matrix, since it spans the bone from the parent to
    // this frame.
    dBodyID body = createBoneBox(first, second, size, parentWorld);
    // A segment too short for a box records nothing: a null body in the maps or in a joint
    // would pin its neighbours to the world.
    if (body) {
        m_BodyByName[node->data().name] = body;
        // Recorded both by frame name and by bone index.
        m_BodyByBone[node->data().boneIndex] = body;
    }
    for (const AnimatedMesh::FramePointer& child : node->m_Children) {
        dBodyID childBody = buildBodies(child, world, position, node, context, true);
        if (!childBody)
            continue;
        // Each child body is tagged with this frame, and it is jointed to this frame's body at
        // this frame's position when that body exists.
        tag(childBody, node);
        if (body)
            context.jointCallback.joint(*this, node, childBody, body, position);
    }
    // A leaf gets a tip box so that its own bone also has a body.
    if (node->m_Children.empty())
        addTip(node, body, world, parentPos, context);
    return body;
}

void RagdollController::addTip(const AnimatedMesh::FramePointer& node, dBodyID body, const Matrix4x4& world,
                               const Vector3f& parentPos, const BuildContext& context) {
    // The tip starts 0.01 past the leaf along the parent-to-leaf direction and is oriented by the
    // leaf's own matrix. It is fixed to the segment body when there is one; otherwise it stays
    // free but tagged.
    const Vector3f position = origin(world);
    float size = 0.01f;
    Tuple3f first = position + 0.01f * (position - parentPos).normalized();
    Tuple3f second = position;
    context.boxCallback.boneBox(node, size, first, second);
    dBodyID tip = createBoneBox(first, second, size, world);
    if (!tip)
        return;
    if (body) {
        // Kept in m_Joints so that releasePhysics destroys it along with the other joints.
        dJointID joint = dJointCreateFixed(m_World, nullptr);
        dJointAttach(joint, body, tip);
        dJointSetFixed(joint);
        m_Joints.push_back(joint);
    }
    tag(tip, node);
}

// Mass comes from density 1 and the box sides. The geom goes into the ragdoll's space and is bound
// to the body.
dGeomID RagdollController::attachBox(dBodyID body, const Vector3f& sides) {
    dMass mass;
    dMassSetZero(&mass);
    dMassSetBox(&mass, 1, sides.x(), sides.y(), sides.z());
    dGeomID geom = dCreateBox(m_Space, sides.x(), sides.y(), sides.z());
    dGeomSetBody(geom, body);
    dBodySetMass(body, &mass);
    return geom;
}

// Spans under 1e-10 give no body. Each end is pulled in by 4% of the span, so the box is 92% of
// the bone: a span of 1.0 gives a box 0.92 long, centred on the bone midpoint.
dBodyID RagdollController::createBoneBox(Vector3f p0, Vector3f p1, float size, const Matrix4x4& boneWorld) {
    const Vector3f d = p1 - p0;
    if (d.length() < 1e-10f)
        return nullptr;
    p0 += 0.04f * d;
    p1 -= 0.04f * d;

    dBodyID body = dBodyCreate(m_World);
    const float length = (p1 - p0).length();
    const Vector3f centre = (p0 + p1) * 0.5f;
    dBodySetPosition(body, centre.x(), centre.y(), centre.z());
    dMatrix3 rotation = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[4 * r + c] = boneWorld(r, c);
    dBodySetRotation(body, rotation);

    dGeomID geom = attachBox(body, Vector3f(length, size, size));
    // Cleared until tag sets a record, so an untagged body reads as null when it is released.
    dBodySetData(body, nullptr);
    m_Bodies.push_back(body);
    m_Geoms.push_back(geom);

    const Matrix4x4 built = poseMatrix(dGeomGetPosition(geom), dGeomGetRotation(geom));
    // Stores inverse(built pose) x boneWorld, so in update the geom pose times this offset gives
    // back the bone's world matrix, equal to boneWorld in the build pose.
    m_BodyOffsets.push_back(built.inverse() * boneWorld);
    return body;
}

void RagdollController::createJoint(dBodyID b1, dBodyID b2, JointType type, const Tuple3f& anchor,
                                    const Tuple3f& axis1, const Tuple3f& axis2, float lo1, float hi1,
                                    float lo2, float hi2) {
    dJointID joint = nullptr;
    // DoubleHinge returns early because createDoubleHinge stores its own joints.
    switch (type) {
    case Fixed:
        joint = dJointCreateFixed(m_World, nullptr);
        dJointAttach(joint, b1, b2);
        dJointSetFixed(joint);
        break;
    case Ball:
        joint = dJointCreateBall(m_World, nullptr);
        dJointAttach(joint, b1, b2);
        dJointSetBallAnchor(joint, anchor.x(), anchor.y(), anchor.z());
        break;
    case Hinge:
        joint = dJointCreateHinge(m_World, nullptr);
        dJointAttach(joint, b1, b2);
        dJointSetHingeAnchor(joint, anchor.x(), anchor.y(), anchor.z());
        dJointSetHingeAxis(joint, axis1.x(), axis1.y(), axis1.z());
        setStops(joint, lo1, hi1);
        break;
    case Universal:
        joint = dJointCreateUniversal(m_World, nullptr);
        dJointAttach(joint, b1, b2);
        dJointSetUniversalAnchor(joint, anchor.x(), anchor.y(), anchor.z());
        dJointSetUniversalAxis1(joint, axis1.x(), axis1.y(), axis1.z());
        dJointSetUniversalAxis2(joint, axis2.x(), axis2.y(), axis2.z());
        break;
    case DoubleHinge:
        createDoubleHinge(b1, b2, anchor, axis1, axis2, lo1, hi1, lo2, hi2);
        return;
    default:
        QUARN_ASSERT(false);
    }
    m_Joints.push_back(joint);
}

// Joins the bodies through two hinges and a small connector box of side 0.05 at the anchor: b1
// turns about axis1 against the connector, and the connector turns about axis2 against b2. The two
// hinge anchors sit 0.025 on either side of the anchor, along axis1 x axis2.
void RagdollController::createDoubleHinge(dBodyID b1, dBodyID b2, const Tuple3f& anchor, const Tuple3f& axis1,
                                          const Tuple3f& axis2, float lo1, float hi1, float lo2, float hi2) {
    const float edge = 0.05f;
    dBodyID connector = dBodyCreate(m_World);
    dBodySetPosition(connector, anchor.x(), anchor.y(), anchor.z());
    dGeomID geom = attachBox(connector, Vector3f(edge, edge, edge));
    // The connector's record has no frame, and update never reads connector records.
    dBodySetData(connector, new BodyNfo(this, nullptr));
    m_ConnectorBodies.push_back(connector);
    m_ConnectorGeoms.push_back(geom);

    const Vector3f n = Math::cross(axis1, axis2).normalized();
    const Vector3f a1 = anchor + 0.025f * n;
    const Vector3f a2 = anchor - 0.025f * n;

    dJointID first = dJointCreateHinge(m_World, nullptr);
    dJointAttach(first, b1, connector);
    dJointSetHingeAnchor(first, a1.x(), a1.y(), a1.z());
    dJointSetHingeAxis(first, axis1.x(), axis1.y(), axis1.z());
    setStops(first, lo1, hi1);

    dJointID second = dJointCreateHinge(m_World, nullptr);
    dJointAttach(second, connector, b2);
    dJointSetHingeAnchor(second, a2.x(), a2.y(), a2.z());
    dJointSetHingeAxis(second, axis2.x(), axis2.y(), axis2.z());
    setStops(second, lo2, hi2);

    m_Joints.push_back(second);
    m_Joints.push_back(first);
}

// Tests each pair of geoms once, n(n-1)/2 tests, so 20 boxes give 190. Pairs already joined are
// skipped before the more costly collision test.
void RagdollController::excludeOverlappingPairs() {
    std::vector<dGeomID> geoms = m_Geoms;
    geoms.insert(geoms.end(), m_ConnectorGeoms.begin(), m_ConnectorGeoms.end());
    dContactGeom contact;
    for (std::size_t i = 0; i < geoms.size(); ++i) {
        for (std::size_t j = i + 1; j < geoms.size(); ++j) {
            dBodyID a = dGeomGetBody(geoms[i]), b = dGeomGetBody(geoms[j]);
            if (dAreConnected(a, b) || dCollide(geoms[i], geoms[j], 1, &contact, sizeof(contact)) == 0)
                continue;
            // Boxes that already overlap in the build pose are held there by their joints;
            // contacts between them would only fight the joints and keep the figure twitching.
            // A null joint marks the pair as connected, which keeps the collision pass out.
            dJointID marker = dJointCreateNull(m_World, nullptr);
            dJointAttach(marker, a, b);
            m_OverlapMarkers.push_back(marker);
        }
    }
}

namespace {

// Half the box diagonal: no point of the box is further than this from its centre.
float boxRadius(dGeomID geom) {
    dVector3 l;
    dGeomBoxGetLengths(geom, l);
    return 0.5f * static_cast<float>(std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]));
}

Vector3f bodyPosition(dBodyID body) {
    const dReal* p = dBodyGetPosition(body);
    return Vector3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

Math::Quaternion bodyRotation(dBodyID body) {
    // Reordered so that w is passed last to the quaternion.
    const dReal* q = dBodyGetQuaternion(body); // w, x, y, z
    return Math::Quaternion(static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]),
                            static_cast<float>(q[0]));
}

/// Angle of the rotation between two unit quaternions.
float angleBetween(const Math::Quaternion& a, const Math::Quaternion& b) {
    // The absolute value treats q and -q as the same rotation, and the clamp keeps acos defined
    // when rounding pushes the dot past 1. A dot of 1 gives 0, and a dot of 0 gives pi.
    const float d = std::min(1.0f, std::fabs(a.dot(b)));
    return 2.0f * std::acos(d);
}

} // namespace

// Slots hold the main bodies first, then the connectors, in the same order as m_Geoms followed by
// m_ConnectorGeoms. Radii are recomputed only when the body count changes.
void RagdollController::rememberPoses() {
    const std::size_t n = m_Bodies.size() + m_ConnectorBodies.size();
    if (m_Radii.size() != n) {
        m_RestPositions.resize(n);
        m_RestRotations.resize(n);
        m_Radii.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_Radii[i] = boxRadius(i < m_Geoms.size() ? m_Geoms[i] : m_ConnectorGeoms[i - m_Geoms.size()]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        dBodyID body = i < m_Bodies.size() ? m_Bodies[i] : m_ConnectorBodies[i - m_Bodies.size()];
        m_RestPositions[i] = bodyPosition(body);
        m_RestRotations[i] = bodyRotation(body);
    }
}

// Compares against the poses saved by the last rememberPoses call, not against the build pose.
float RagdollController::largestMoveSinceLastCheck() const {
    float largest = 0;
    for (std::size_t i = 0; i < m_RestPositions.size(); ++i) {
        dBodyID body = i < m_Bodies.size() ? m_Bodies[i] : m_ConnectorBodies[i - m_Bodies.size()];
        // No point of the box moved further than its centre did plus its radius times the turn.
        const float move = (bodyPosition(body) - m_RestPositions[i]).length() +
                           m_Radii[i] * angleBetween(bodyRotation(body), m_RestRotations[i]);
        largest = std::max(largest, move);
    }
    return largest;
}

// Each call measures motion since the previous call and then saves the current poses. The first
// call always returns false, and a ragdoll with no bodies never rests.
bool RagdollController::restIfStill(float tolerance) {
    if (m_Bodies.empty())
        return false;
    // The first check only starts the comparison: a ragdoll built a moment ago has not had
    // the time to move, which says nothing about whether it is resting.
    const bool still = m_RestCheckStarted && largestMoveSinceLastCheck() <= tolerance;
    m_RestCheckStarted = true;
    rememberPoses();
    if (!still)
        return false;
    // Velocities are zeroed before disabling, so that bodies woken later start from rest.
    for (std::vector<dBodyID>* bodies : {&m_Bodies, &m_ConnectorBodies}) {
        for (dBodyID body : *bodies) {
            dBodySetLinearVel(body, 0, 0, 0);
            dBodySetAngularVel(body, 0, 0, 0);
            dBodyDisable(body);
        }
    }
    return true;
}

// Wakes every main and connector body.
void RagdollController::wake() {
    for (std::vector<dBodyID>* bodies : {&m_Bodies, &m_ConnectorBodies})
        for (dBodyID body : *bodies)
            if (!dBodyIsEnabled(body))
                dBodyEnable(body);
}

// Pushes the main bodies from index first to the end, but not the connectors. If first is past the
// end, nothing happens.
void RagdollController::addForce(const Vector3f& force, std::size_t first) {
    for (std::size_t i = first; i < m_Bodies.size(); ++i) {
        // Only the bodies pushed are woken: the world wakes the rest of the ragdoll through
        // its joints in the next step, as it always has.
        if (!dBodyIsEnabled(m_Bodies[i]))
            dBodyEnable(m_Bodies[i]);
        dBodyAddForce(m_Bodies[i], force.x(), force.y(), force.z());
    }
}

// The record is allocated here and owned through the body's data. destroyBodies deletes it.
void RagdollController::tag(dBodyID body, const AnimatedMesh::FramePointer& node) {
    dBodySetData(body, new BodyNfo(this, node.raw()));
}

// For each box body, geom pose x stored offset recovers the bone's world matrix, and x
// offsetMatrix turns it into the bone matrix of the tagged frame. Every body must carry a record
// whose frame has a bone.
void RagdollController::update(float, bool) {
    for (std::size_t i = 0; i < m_Bodies.size(); ++i) {
        const Matrix4x4 w = poseMatrix(dGeomGetPosition(m_Geoms[i]), dGeomGetRotation(m_Geoms[i]));
        const BodyNfo* bnfo = static_cast<const BodyNfo*>(dBodyGetData(m_Bodies[i]));
        QUARN_ASSERT(bnfo != NULL);
        const AnimatedMesh::Frame* node = bnfo->node;
        QUARN_ASSERT(node != NULL);
        QUARN_ASSERT(node->data().boneIndex > -1);
        m_Bones[node->data().boneIndex] = w * m_BodyOffsets[i] * node->data().offsetMatrix;
    }
}

// Each record is deleted before its body is destroyed, because it is reachable only through that
// body.
void RagdollController::destroyBodies(std::vector<dBodyID>& bodies, bool requireRecords) {
    for (dBodyID body : bodies) {
        BodyNfo* bnfo = static_cast<BodyNfo*>(dBodyGetData(body));
        if (requireRecords)
            QUARN_ASSERT(bnfo != NULL);
        delete bnfo;
        dBodyDestroy(body);
    }
    bodies.clear();
}

void RagdollController::destroyPhysics() {
    releasePhysics(true);
}

// Joints and markers go first because they refer to bodies, and geoms go before the bodies they
// are bound to. Each list is cleared, so a second call finds nothing left to destroy.
void RagdollController::releasePhysics(bool requireRecords) {
    for (dJointID marker : m_OverlapMarkers)
        dJointDestroy(marker);
    m_OverlapMarkers.clear();
    for (dJointID joint : m_Joints)
        dJointDestroy(joint);
    m_Joints.clear();
    for (dGeomID geom : m_Geoms)
        dGeomDestroy(geom);
    m_Geoms.clear();
    destroyBodies(m_Bodies, requireRecords);
    for (dGeomID geom : m_ConnectorGeoms)
        dGeomDestroy(geom);
    m_ConnectorGeoms.clear();
    destroyBodies(m_ConnectorBodies, requireRecords);
}

} // namespace Mesh
} // namespace Quarn

/*
 * Forward kinematics and a two-bone leg solver. solve walks the bones in index order, composing
 * each bone's rotation change onto its parent's and carrying the bind offset along. localTransform
 * turns the result back into parent-relative keys. placeLeg resets one leg, solves the rest of the
 * pose to find the hip, places the knee and ankle by the law of cosines, and writes joint
 * rotations that solve then reproduces.
 */
#include "tools/bake/Pose.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace Bake {

namespace {

// Builds the orientation with x along x, y along n and z along their cross product.
Quaternion frameOf(const Vector3f& x, const Vector3f& n) {
    return frameRotation(x, n, Math::cross(x, n));
}

} // namespace

Math::Matrix4x4 SolvedPose::matrix(int bone) const {
    Math::Matrix4x4 m = rotation[static_cast<std::size_t>(bone)].toMatrix();
    m.setTranslation(position[static_cast<std::size_t>(bone)]);
    return m;
}

SolvedPose solve(const Skeleton& skeleton, const Pose& pose) {
    SolvedPose s;
    int n = skeleton.count();
    s.change.resize(static_cast<std::size_t>(n));
    s.position.resize(static_cast<std::size_t>(n));
    s.rotation.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Bone& b = skeleton.bone(i);
        std::size_t k = static_cast<std::size_t>(i);
        if (b.parent < 0) {
            // Roots take their joint directly, and their origin is the bind position plus the
            // shift.
            s.change[k] = pose.joint[k];
            s.position[k] = b.position + pose.shift[k];
        } else {
            std::size_t p = static_cast<std::size_t>(b.parent);
            // The parent's change is composed on the left of the joint, so rotations accumulate
            // from the root down; reading s.change[p] here is why parents must come before their
            // children.
            s.change[k] = (s.change[p] * pose.joint[k]).normalized();
            // The bind offset from the parent is turned by the parent's change, so a bent parent
            // carries the child with it.
            s.position[k] = s.position[p] +
                            s.change[p].rotate(b.position - skeleton.bone(b.parent).position) + pose.shift[k];
        }
        // Renormalising at each step keeps rounding drift from long chains out of the results.
        s.rotation[k] = (s.change[k] * b.rotation).normalized();
    }
    return s;
}

void localTransform(const Skeleton& skeleton, const SolvedPose& solved, int bone, Quaternion& rotation,
                    Vector3f& translation) {
    std::size_t k = static_cast<std::size_t>(bone);
    int parent = skeleton.bone(bone).parent;
    if (parent < 0) {
        rotation = solved.rotation[k];
        translation = solved.position[k];
        return;
    }
    std::size_t p = static_cast<std::size_t>(parent);
    // The conjugate serves as the inverse for the normalised quaternions that solve produces.
    Quaternion inverse = solved.rotation[p].conjugate();
    rotation = (inverse * solved.rotation[k]).normalized();
    // The translation is the child's offset from its parent, expressed in the parent's frame.
    translation = inverse.rotate(solved.position[k] - solved.position[p]);
}

float placeLeg(const Skeleton& skeleton, Pose& pose, int side, const Vector3f& ball, float footPitch,
               float toePitch) {
    const std::string prefix = side == 0 ? "Bip01_L_" : "Bip01_R_";
    int thigh = skeleton.find(prefix + "Thigh"), calf = skeleton.find(prefix + "Calf");
    int foot = skeleton.find(prefix + "Foot"), toe = skeleton.find(prefix + "Toe0");
    int pelvis = skeleton.bone(thigh).parent;
    // Resetting the leg joints first makes the solved hip depend only on the rest of the pose, and
    // makes the pelvis change read below the real parent rotation.
    for (int b : {thigh, calf, foot, toe})
        pose.joint[static_cast<std::size_t>(b)] = Quaternion();
    SolvedPose now = solve(skeleton, pose);

    const Vector3f bindHip = skeleton.bone(thigh).position, bindKnee = skeleton.bone(calf).position;
    const Vector3f bindAnkle = skeleton.bone(foot).position, bindBall = skeleton.bone(toe).position;
    const Vector3f across(1, 0, 0), forward(0, 0, 1);
    Quaternion footTurn = turn(across, footPitch);
    Vector3f hip = now.position[static_cast<std::size_t>(thigh)];
    // The ankle target is the ball minus the bind ankle-to-ball vector turned by the foot pitch.
    Vector3f target = ball - footTurn.rotate(bindBall - bindAnkle);

    float upper = (bindKnee - bindHip).length(), lower = (bindAnkle - bindKnee).length();
    Vector3f toTarget = target - hip;
    float wanted = toTarget.length();
    // Reach is clamped so that the triangle always exists. With the biped's legs (thigh about
    // 0.440, shin about 0.426) it stays below 0.8656, which keeps the knee slightly bent, and
    // above their difference plus 0.001.
    float reach = std::min(std::max(wanted, std::fabs(upper - lower) + 1e-3f), (upper + lower) * 0.9995f);
    Vector3f u = toTarget.normalized();
    // w is forward with its component along u removed, so the knee bends towards +z.
    Vector3f w = (forward - u * u.dot(forward)).normalized();
    // Law of cosines for the angle at the hip between the hip-to-ankle line and the thigh.
    float cosHip = (upper * upper + reach * reach - lower * lower) / (2.0f * upper * reach);
    float sinHip = std::sqrt(std::max(0.0f, 1.0f - cosHip * cosHip));
    Vector3f knee = hip + u * (cosHip * upper) + w * (sinHip * upper);
    Vector3f ankle = hip + u * reach;

    // Thigh and shin turn together about the knee's hinge axis, the normal of the leg plane.
    Vector3f u0 = (bindAnkle - bindHip).normalized();
    // n0 is the bind leg's plane normal, built the same way as n1 = u x w for the new leg, so each
    // turn maps a bind frame onto its new frame.
    Vector3f n0 = Math::cross(u0, (forward - u0 * u0.dot(forward)).normalized());
    Vector3f n1 = Math::cross(u, w);
    // Each turn is a model-space rotation: the new frame times the inverse of the bind frame.
    Quaternion thighTurn =
        frameOf((knee - hip).normalized(), n1) * frameOf((bindKnee - bindHip).normalized(), n0).conjugate();
    Quaternion calfTurn = frameOf((ankle - knee).normalized(), n1) *
                          frameOf((bindAnkle - bindKnee).normalized(), n0).conjugate();
    Quaternion toeTurn = turn(across, toePitch);
    Quaternion pelvisTurn = now.change[static_cast<std::size_t>(pelvis)];
    // Since solve composes change = parent change * joint, each joint undoes the parent's turn and
    // then applies this bone's. The toe therefore ends with exactly toeTurn, a pitch about the
    // model x axis rather than one relative to the foot.
    pose.joint[static_cast<std::size_t>(thigh)] = (pelvisTurn.conjugate() * thighTurn).normalized();
    pose.joint[static_cast<std::size_t>(calf)] = (thighTurn.conjugate() * calfTurn).normalized();
    pose.joint[static_cast<std::size_t>(foot)] = (calfTurn.conjugate() * footTurn).normalized();
    pose.joint[static_cast<std::size_t>(toe)] = (footTurn.conjugate() * toeTurn).normalized();
    // Positive when the target is out of reach, negative when it is too close.
    return wanted - reach;
}

} // namespace Bake
} // namespace Quarn

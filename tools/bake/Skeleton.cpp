/*
 * Builds the baked biped. Bones are added by name with model-space bind positions, and each parent
 * is found by name, so parents always come before their children. orient then gives each bone a
 * bind rotation whose x axis points to its last child. moveLast reorders children so that this
 * orientation follows the spine and neck, and turn and frameRotation are rotation helpers shared
 * with the posing code.
 */
#include "tools/bake/Skeleton.h"

#include "System/Assert.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace Bake {

Quaternion frameRotation(const Vector3f& x, const Vector3f& y, const Vector3f& z) {
    // Columns x, y, z form the rotation matrix; the standard conversion picks the largest
    // diagonal term for accuracy.
    float m00 = x.x(), m10 = x.y(), m20 = x.z();
    float m01 = y.x(), m11 = y.y(), m21 = y.z();
    float m02 = z.x(), m12 = z.y(), m22 = z.z();
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        // In this branch w is 0.25 * s, passed as the last constructor argument as in the other
        // branches.
        q = Quaternion((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = Quaternion(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = Quaternion((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = Quaternion((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    // Normalising absorbs rounding and small departures of the columns from orthonormal.
    return q.normalized();
}

Quaternion turn(const Vector3f& axis, float degrees) {
    // Converts degrees to radians.
    return Quaternion::fromAxisAngle(axis, degrees * 3.14159265f / 180.0f);
}

int Skeleton::add(const std::string& name, const std::string& parent, const Vector3f& position) {
    Bone b;
    b.name = name;
    // An empty parent name makes a root; otherwise find asserts if the parent has not been added
    // yet, which enforces the parents-first order that solve relies on.
    b.parent = parent.empty() ? -1 : find(parent);
    b.position = position;
    m_Bones.push_back(b);
    int index = count() - 1;
    if (b.parent >= 0)
        m_Bones[static_cast<std::size_t>(b.parent)].children.push_back(index);
    return index;
}

int Skeleton::find(const std::string& name) const {
    for (int i = 0; i < count(); ++i)
        if (m_Bones[static_cast<std::size_t>(i)].name == name)
            return i;
    // Unknown names fail the assertion; past it the result is -1.
    QUARN_ASSERT(false && "unknown bone");
    return -1;
}

void Skeleton::moveLast(const std::string& parent, const std::string& child) {
    // orient aims a bone at children.back(), so moving a child to the end decides which bone its
    // parent points at.
    std::vector<int>& c = m_Bones[static_cast<std::size_t>(find(parent))].children;
    int index = find(child);
    c.erase(std::find(c.begin(), c.end(), index));
    c.push_back(index);
}

Math::Matrix4x4 Skeleton::bindMatrix(int i) const {
    Math::Matrix4x4 m = bone(i).rotation.toMatrix();
    m.setTranslation(bone(i).position);
    return m;
}

void Skeleton::orient() {
    for (Bone& b : m_Bones) {
        Vector3f along;
        if (!b.children.empty()) {
            // The main child is the last one: the spine over the legs, the neck over the arms.
            along = m_Bones[static_cast<std::size_t>(b.children.back())].position - b.position;
        } else if (b.parent >= 0) {
            // A leaf continues along the line from its parent.
            along = b.position - m_Bones[static_cast<std::size_t>(b.parent)].position;
        }
        if (b.name == "Bip01_Head")
            along = Vector3f(0, 1, 0); // the head stands upright whatever its neck does
        Vector3f x = along.normalized();
        // When x lies within about 26 degrees of z, the cross product with z would be too short to
        // normalise well, so up is used instead.
        Vector3f reference = std::fabs(x.z()) > 0.9f ? Vector3f(0, 1, 0) : Vector3f(0, 0, 1);
        Vector3f z = Math::cross(x, reference).normalized();
        // z = x x reference and y = z x x form a right-handed orthonormal frame. For the left
        // thigh x points almost straight down, z comes out as (-1, 0, 0) and y points almost
        // forward.
        Vector3f y = Math::cross(z, x);
        b.rotation = frameRotation(x, y, z);
    }
}

Skeleton Skeleton::biped() {
    Skeleton s;
    const float armTilt = 10.0f * 3.14159265f / 180.0f;
    const float upperArm = 0.30f, forearm = 0.27f, hand = 0.18f;
    // Bone indices follow the order of the add calls, so reordering these calls renumbers the
    // bones.
    s.add("Roviv", "", Vector3f(0, 0, 0));
    s.add("Bip01", "Roviv", Vector3f(0, 0.93f, 0));
    s.add("Bip01_Pelvis", "Bip01", Vector3f(0, 1.0f, 0));
    s.add("Bip01_Spine", "Bip01_Pelvis", Vector3f(0, 1.08f, -0.01f));
    s.add("Bip01_Spine1", "Bip01_Spine", Vector3f(0, 1.21f, -0.015f));
    s.add("Bip01_Spine2", "Bip01_Spine1", Vector3f(0, 1.34f, -0.02f));
    s.add("Bip01_Neck", "Bip01_Spine2", Vector3f(0, 1.53f, -0.03f));
    // Arms hang slightly away from the body, so that the hands clear the hips.
    for (int side = 0; side < 2; ++side) {
        float sx = side == 0 ? 1.0f : -1.0f;
        std::string p = side == 0 ? "Bip01_L_" : "Bip01_R_";
        // dir points down and 10 degrees outward. The left hand's origin lands at shoulder + dir *
        // 0.57, about (0.284, 0.894, -0.035).
        Vector3f dir(sx * std::sin(armTilt), -std::cos(armTilt), 0.0f);
        Vector3f shoulder(sx * 0.185f, 1.455f, -0.035f);
        s.add(p + "Clavicle", "Bip01_Spine2", Vector3f(sx * 0.025f, 1.47f, -0.03f));
        if (side == 1)
            s.add("Bip01_Head", "Bip01_Neck", Vector3f(0, 1.625f, -0.04f)); // bone 13
        s.add(p + "UpperArm", p + "Clavicle", shoulder);
        s.add(p + "Forearm", p + "UpperArm", shoulder + dir * upperArm);
        s.add(p + "Hand", p + "Forearm", shoulder + dir * (upperArm + forearm));
        s.add(p + "Finger0", p + "Hand", shoulder + dir * (upperArm + forearm + hand));
    }
    for (int side = 0; side < 2; ++side) {
        float sx = side == 0 ? 1.0f : -1.0f;
        std::string p = side == 0 ? "Bip01_L_" : "Bip01_R_";
        s.add(p + "Thigh", "Bip01_Pelvis", Vector3f(sx * 0.095f, 0.95f, 0.0f));
        s.add(p + "Calf", p + "Thigh", Vector3f(sx * 0.095f, 0.51f, 0.012f));
        s.add(p + "Foot", p + "Calf", Vector3f(sx * 0.095f, 0.085f, -0.015f));
        s.add(p + "Toe0", p + "Foot", Vector3f(sx * 0.097f, 0.025f, 0.12f));
        // Toe0Nub gives the toe a child, so orient aims the toe almost straight forward instead of
        // along the downward-sloping foot-to-toe line.
        s.add(p + "Toe0Nub", p + "Toe0", Vector3f(sx * 0.098f, 0.02f, 0.2f));
    }
    // The pelvis leads to the spine last, so that the spine drives it in a ragdoll, and the
    // chest leads to the neck last for the same reason.
    s.moveLast("Bip01_Pelvis", "Bip01_Spine");
    s.moveLast("Bip01_Spine2", "Bip01_Neck");
    // orient must come after every add and moveLast, because it reads the final children lists.
    s.orient();
    return s;
}

} // namespace Bake
} // namespace Quarn

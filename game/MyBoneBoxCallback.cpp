/*
 * Sets the cross-section and end points of each ragdoll box from its bone frame's name. size
 * starts at 0.06, and only the first matching branch changes it, so the order of the tests counts:
 * "Spine2" is tested before "Spine", which would match it too.
 */
#include "game/MyBoneBoxCallback.h"

#include <string>

using Quarn::Math::Tuple3f;
using Quarn::Math::Vector3f;

namespace {

bool contains(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}

/// Thighs and calves lose 0.07 at each end.
void trimBothEnds(Tuple3f& first, Tuple3f& second) {
    // n points from second towards first, so each end moves 0.07 inwards and the box is 0.14
    // shorter.
    const Vector3f n = (first - second).normalized();
    first = first - 0.07f * n;
    second = second + 0.07f * n;
}

} // namespace

void MyBoneBoxCallback::boneBox(const Quarn::Mesh::AnimatedMesh::FramePointer& node, float& size,
                                Tuple3f& first, Tuple3f& second) {
    const std::string& name = node->data().name;
    size = 0.06f;
    if (contains(name, "Roviv")) {
        // The root's segments shrink to a small box at the child's joint.
        first = second + 0.01f * (first - second).normalized();
    } else if (name == "Bip01_Head") {
        // The head stands upright, whatever the neck does.
        size = 0.15f;
        second = second + Vector3f(0, -0.07f, 0.01f);
        first = second + Vector3f(0, 0, 0.25f);
    } else if (contains(name, "Thigh") || contains(name, "Calf")) {
        size = 0.125f;
        trimBothEnds(first, second);
    } else if (contains(name, "Foot")) {
        size = 0.1f;
        // The foot's second end moves 0.2 towards first, so the box is 0.2 shorter at that end.
        second = second + 0.2f * (first - second).normalized();
    } else if (contains(name, "Thumb") || contains(name, "Finger") || contains(name, "Hand")) {
        size = 0.03f;
    } else if (contains(name, "Spine2")) {
        size = 0.15f;
    } else if (contains(name, "Spine")) {
        size = 0.12f;
    }
}

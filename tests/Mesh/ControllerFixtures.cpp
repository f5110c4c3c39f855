/*
 * Builds the small skeleton and keyframe data that the controller tests share, and implements the
 * fixed leaf controller. frame makes nodes whose frame and offset matrices start as identity.
 * makeControllerMesh hangs those nodes under a root that has no bone, then fills one Keyframes
 * block whose tracks alternate between the Hip and Arm names. findFrame searches the tree by name.
 * FixedController answers every bone from its poses map, and before each update it records the
 * call in an optional shared log, then hands on to the base class update.
 */
#include "ControllerFixtures.h"

#include "System/Fatal.h"

using Quarn::Pointer;
using Quarn::Math::Quaternion;
using Quarn::Math::Tuple3f;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;
using Quarn::Mesh::BoneKeys;

namespace QuarnTest {

namespace {

// Both matrices start as identity, so a bone matrix reflects only the pose a controller supplies,
// unless a test sets an offset itself.
AnimatedMesh::FramePointer frame(const std::string& name, std::int32_t boneIndex) {
    AnimatedMesh::s_frame f;
    f.name = name;
    f.boneIndex = boneIndex;
    f.frameMatrix = Quarn::Math::Matrix4x4::identity();
    f.offsetMatrix = Quarn::Math::Matrix4x4::identity();
    return AnimatedMesh::FramePointer(new AnimatedMesh::Frame(f));
}

// Depth-first and pre-order: the node is checked before its children, and the first match in child
// order wins. A null pointer means nothing matched in this subtree.
AnimatedMesh::FramePointer find(const AnimatedMesh::FramePointer& node, const std::string& name) {
    if (node->data().name == name)
        return node;
    for (const AnimatedMesh::FramePointer& child : node->m_Children) {
        AnimatedMesh::FramePointer found = find(child, name);
        if (!found.isNull())
            return found;
    }
    return AnimatedMesh::FramePointer();
}

} // namespace

Pointer<AnimatedMesh> makeControllerMesh(int tracks, int keys) {
    Pointer<AnimatedMesh> mesh(new AnimatedMesh);
    // The three bone indices used below are 0 to 2. Root takes -1, so it gets no bone matrix.
    mesh->boneCount = 3;
    mesh->skeleton = frame("Root", -1);
    AnimatedMesh::FramePointer hip = frame("Hip", 0);
    hip->addChild(frame("Arm", 1));
    mesh->skeleton->addChild(hip);
    mesh->skeleton->addChild(frame("Loose", 2));

    Quarn::Mesh::Keyframes& k = mesh->keyframes();
    k.numKeys = keys;
    k.bonekeys.allocate(tracks);
    const char* names[] = {"Hip", "Arm"};
    for (int t = 0; t < tracks; ++t) {
        BoneKeys& track = k.bonekeys[t];
        track.name = names[t % 2];
        track.rotations.allocate(keys);
        track.translations.allocate(keys);
        track.scales.allocate(keys);
        for (int i = 0; i < keys; ++i) {
            const float times[] = {0, 100, 200, 300, 450, 500};
            // Keys past the table continue 100 apart. For i = 7 the time is 500 + 100 * (7 - 5) =
            // 700.
            float time = i < 6 ? times[i] : 500.0f + 100.0f * static_cast<float>(i - 5);
            track.rotations[i] = {time,
                                  Quaternion::fromAxisAngle(Vector3f(0, 0, 1), 0.1f * static_cast<float>(i))};
            track.translations[i] = {time, Tuple3f(static_cast<float>(i), 10.0f * static_cast<float>(t), 0)};
            track.scales[i] = {time, Tuple3f(1.0f + static_cast<float>(i), 1, 1)};
        }
        // Only the first two tracks are mapped by name. With tracks = 3, the third track is also
        // called Hip (names[2 % 2]), but the map still points Hip at index 0.
        if (t < 2)
            k.boneNametoAnimationIndex[names[t]] = t;
    }
    return mesh;
}

AnimatedMesh::FramePointer findFrame(const AnimatedMesh& mesh, const std::string& name) {
    AnimatedMesh::FramePointer node = find(mesh.skeleton, name);
    // Throwing here makes a misspelt name fail the test at once, instead of passing a null frame
    // into a controller.
    if (node.isNull())
        throw Quarn::Errors::Fatal("no frame '%s' in the test skeleton", name.c_str());
    return node;
}

void FixedController::boneTransform(float, const AnimatedMesh::FramePointer& node, Quaternion& rotation,
                                    Tuple3f& translation, Tuple3f& scale) const {
    auto found = poses.find(node->data().name);
    // The time argument is ignored, so a bone has the same pose at every time. A bone missing from
    // poses gets a value-initialised Pose, which has a scale of (1, 1, 1).
    Pose pose = found == poses.end() ? Pose() : found->second;
    rotation = pose.rotation;
    translation = pose.translation;
    scale = pose.scale;
}

void FixedController::update(float time, bool recompute) {
    // The entry is pushed before the base update runs, so the log shows the order in which a
    // composite controller called its children. A null log records nothing.
    if (m_Log)
        m_Log->push_back({m_Name, time, recompute});
    AnimatedMeshController::update(time, recompute);
}

} // namespace QuarnTest

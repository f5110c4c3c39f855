/*
 * Converts the skeleton, skinned body and sampled animations into a Mesh::AnimatedMesh. A frame
 * tree is built recursively from bone 0 under an identity root frame. Each bone then gets a track
 * with one rotation, translation and unit scale per animation key, and each rotation's sign is
 * chosen against the bind pose. Vertices and indices are copied last, with bone ids narrowed to
 * bytes and indices to 16 bits.
 */
#include "tools/bake/CharacterExport.h"

#include "System/Fatal.h"

namespace Quarn {
namespace Bake {

namespace {

using Mesh::AnimatedMesh;

// Builds the frame for one bone and, recursively, for all of its children. The frame matrix is the
// bone's bind transform relative to its parent (the parent's bind inverse times its own bind), or
// the bind transform itself when there is no parent. The offset matrix is the inverse bind
// transform, which takes bind-pose model positions into the bone's space.
AnimatedMesh::FramePointer frameFor(const Skeleton& s, int bone) {
    AnimatedMesh::s_frame f;
    f.name = s.bone(bone).name;
    f.boneIndex = bone;
    int parent = s.bone(bone).parent;
    f.frameMatrix = parent < 0 ? s.bindMatrix(bone) : s.bindMatrix(parent).inverse() * s.bindMatrix(bone);
    f.offsetMatrix = s.bindMatrix(bone).inverse();
    AnimatedMesh::FramePointer node(new AnimatedMesh::Frame(f));
    for (int child : s.bone(bone).children)
        node->addChild(frameFor(s, child));
    return node;
}

} // namespace

Mesh::AnimatedMesh exportCharacter(const Skeleton& skeleton, const BodyMesh& body,
                                   const Animations& animations) {
    AnimatedMesh mesh;
    mesh.boneCount = skeleton.count();
    mesh.influenceCount = 4;
    mesh.pivot = Math::Tuple3f(0, 0, 0);
    mesh.auxValue = 0.0f;

    AnimatedMesh::s_frame root;
    root.name = Skeleton::sceneRootName();
    root.boneIndex = -1;
    root.frameMatrix = Math::Matrix4x4::identity();
    root.offsetMatrix = Math::Matrix4x4::identity();
    mesh.skeleton = AnimatedMesh::FramePointer(new AnimatedMesh::Frame(root));
    // Bone 0 is taken as the top of the skeleton, and the root frame above it has boneIndex -1 and
    // no transform.
    mesh.skeleton->addChild(frameFor(skeleton, 0));

    // Bind-pose local rotations pick the sign of every key, so that neighbouring keys lie in
    // one hemisphere and the controllers' slerp never takes the long way round.
    Pose bind(skeleton.count());
    SolvedPose bindSolved = solve(skeleton, bind);
    int keys = animations.keyCount();
    Mesh::Keyframes& k = mesh.keyframes();
    k.numKeys = keys;
    k.bonekeys.allocate(skeleton.count());
    for (int b = 0; b < skeleton.count(); ++b) {
        Mesh::BoneKeys& track = k.bonekeys[b];
        track.name = skeleton.bone(b).name;
        track.rotations.allocate(keys);
        track.translations.allocate(keys);
        track.scales.allocate(keys);
        // Tracks are indexed by bone number, and the name map points each bone name back to that
        // same index.
        k.boneNametoAnimationIndex[track.name] = b;
    }
    for (int key = 0; key < keys; ++key) {
        SolvedPose solved = solve(skeleton, animations.pose(key));
        for (int b = 0; b < skeleton.count(); ++b) {
            Quaternion rotation, reference;
            Vector3f translation, unused;
            localTransform(skeleton, solved, b, rotation, translation);
            localTransform(skeleton, bindSolved, b, reference, unused);
            // q and -q give the same rotation, so flipping a key whose dot product with the
            // bind-pose rotation is negative puts every key of a bone on the bind rotation's side.
            // The conjugate is what gets stored.
            if (rotation.dot(reference) < 0.0f)
                rotation = rotation * -1.0f;
            Mesh::BoneKeys& track = k.bonekeys[b];
            track.rotations[key].time = animations.time(key);
            track.rotations[key].q = rotation.conjugate();
            track.translations[key].time = animations.time(key);
            track.translations[key].v = translation;
            track.scales[key].time = animations.time(key);
            track.scales[key].v = Math::Tuple3f(1, 1, 1);
        }
    }

    // Indices are narrowed to 16 bits below, so more than 65535 vertices throws before any index
    // is narrowed.
    if (body.vertices.size() > 65535)
        throw Errors::Fatal("exportCharacter - %zu vertices do not fit 16-bit indices", body.vertices.size());
    mesh.vertices.allocate(static_cast<std::int32_t>(body.vertices.size()));
    for (std::size_t i = 0; i < body.vertices.size(); ++i) {
        const SkinVertex& sv = body.vertices[i];
        AnimatedMesh::Vertex& v = mesh.vertices[static_cast<std::int32_t>(i)];
        v.position = sv.position;
        v.normal = sv.normal;
        v.uv = Math::Vector2f(sv.u, sv.v);
        for (int n = 0; n < 4; ++n) {
            // Unused slots repeat the first bone with no weight.
            bool used = n < static_cast<int>(sv.influences.size());
            v.boneIds[n] = static_cast<std::uint8_t>(used ? sv.influences[static_cast<std::size_t>(n)].bone
                                                          : sv.influences[0].bone);
            if (n < 3)
                v.weights[n] = used ? sv.influences[static_cast<std::size_t>(n)].weight : 0.0f;
        }
    }
    mesh.indices.allocate(static_cast<std::int32_t>(body.indices.size()));
    for (std::size_t i = 0; i < body.indices.size(); ++i)
        mesh.indices[static_cast<std::int32_t>(i)] = static_cast<std::uint16_t>(body.indices[i]);
    return mesh;
}

} // namespace Bake
} // namespace Quarn

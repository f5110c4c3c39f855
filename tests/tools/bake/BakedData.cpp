/*
 * Loads the baked character through the game's loader and computes each frame's model transform at
 * a given key. It walks the skeleton from the root and carries the parent's matrix down to the
 * children.
 */
#include "BakedData.h"

namespace BakeTest {

namespace {

using Quarn::Math::Matrix4x4;
using Quarn::Mesh::AnimatedMesh;

void compose(const AnimatedMesh& mesh, const AnimatedMesh::FramePointer& node, const Matrix4x4& parent,
             int key, std::map<std::string, Matrix4x4>& out) {
    const AnimatedMesh::s_frame& f = node->data();
    Matrix4x4 world = parent;
    // A frame without a bone passes its parent's matrix on unchanged, and a bone frame without a
    // track uses identity, so it keeps the parent's transform.
    if (f.boneIndex >= 0) {
        const auto& k = mesh.keyframes();
        auto it = k.boneNametoAnimationIndex.find(f.name);
        Matrix4x4 local = Matrix4x4::identity();
        if (it != k.boneNametoAnimationIndex.end()) {
            const Quarn::Mesh::BoneKeys& track = k.bonekeys[it->second];
            // The rotation is conjugated before it becomes a matrix, and the key's translation is
            // then written into that matrix.
            local = track.rotations[key].q.conjugate().toMatrix();
            local.setTranslation(track.translations[key].v);
        }
        world = parent * local;
    }
    out[f.name] = world;
    for (const auto& child : node->m_Children)
        compose(mesh, child, world, key, out);
}

} // namespace

std::unique_ptr<AnimatedMesh> loadBakedMesh() {
    auto mesh = std::make_unique<AnimatedMesh>();
    mesh->load(dataPath("characters/male.animesh"));
    return mesh;
}

std::map<std::string, Matrix4x4> framesAtKey(const AnimatedMesh& mesh, int key) {
    std::map<std::string, Matrix4x4> out;
    compose(mesh, mesh.skeleton, Matrix4x4::identity(), key, out);
    return out;
}

} // namespace BakeTest

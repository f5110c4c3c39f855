/*
 * Builds a small in-memory AnimatedMesh shaped like a biped for tests, along with description text
 * for its two animations. s_Frames lists frames with parents before children. For each frame that
 * has a bone, makeBiped builds a bind matrix whose x axis runs along the bone, stores that
 * matrix's inverse as the offset, and writes s_Keys identical keys of the transform relative to
 * the nearest bone above. Because all keys match, the animation never leaves the bind pose. Frames
 * are linked into a tree by their parent indices, and the first one becomes the skeleton.
 */
#include "BipedFixture.h"

#include "Math/Matrix4x4.h"
#include "Math/Quaternion.h"
#include "Math/Vector.h"

#include <cmath>
#include <vector>

using Quarn::Pointer;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Quaternion;
using Quarn::Math::Vector3f;
using Quarn::Mesh::AnimatedMesh;

namespace QuarnTest {

namespace {

// bone is the mesh's bone index, or -1 for a frame without a bone; parent indexes s_Frames, or is
// -1 for the root.
struct BipedFrame {
    const char* name;
    int bone;
    Vector3f position;
    int parent;
};

// Parents are indices into this list; children are added in list order, so the spine comes
// last below the pelvis and the neck last below the chest.
const std::vector<BipedFrame> s_Frames = {
    {"Scene_Root", -1, {0, 0, 0}, -1},
    {"Roviv", 0, {0, 0, 0}, 0},
    {"Bip01_Pelvis", 1, {0, 1.0f, 0}, 1},
    {"Bip01_L_Thigh", 2, {0.1f, 0.95f, 0}, 2},
    {"Bip01_L_Calf", 3, {0.1f, 0.52f, 0.012f}, 3},
    {"Bip01_L_Foot", 4, {0.1f, 0.085f, -0.015f}, 4},
    {"Bip01_L_Toe0", 5, {0.1f, 0.025f, 0.12f}, 5},
    {"Bip01_R_Thigh", 6, {-0.1f, 0.95f, 0}, 2},
    {"Bip01_R_Calf", 7, {-0.1f, 0.52f, 0.012f}, 7},
    {"Bip01_R_Foot", 8, {-0.1f, 0.085f, -0.015f}, 8},
    {"Bip01_R_Toe0", 9, {-0.1f, 0.025f, 0.12f}, 9},
    {"Bip01_Spine", 10, {0, 1.08f, -0.01f}, 2},
    {"Bip01_Spine1", 11, {0, 1.21f, -0.015f}, 11},
    {"Bip01_Spine2", 12, {0, 1.34f, -0.02f}, 12},
    {"Bip01_L_Clavicle", 14, {0.025f, 1.47f, -0.03f}, 13},
    {"Bip01_L_UpperArm", 15, {0.195f, 1.455f, -0.035f}, 14},
    {"Bip01_L_Forearm", 16, {0.247f, 1.16f, -0.035f}, 15},
    {"Bip01_L_Hand", 17, {0.294f, 0.894f, -0.035f}, 16},
    {"Bip01_R_Clavicle", 18, {-0.025f, 1.47f, -0.03f}, 13},
    {"Bip01_R_UpperArm", 19, {-0.195f, 1.455f, -0.035f}, 18},
    {"Bip01_R_Forearm", 20, {-0.247f, 1.16f, -0.035f}, 19},
    {"Bip01_R_Hand", 21, {-0.294f, 0.894f, -0.035f}, 20},
    {"Bip01_Neck", 22, {0, 1.53f, -0.03f}, 13},
    {"Bip01_Head", 13, {0, 1.625f, -0.04f}, 22},
};
// Matches the number of frames with a bone (indices 0 to 22), which is also the number of
// animation tracks.
constexpr int s_Bones = 23;
constexpr int s_Keys = 4;

/// Rotation with columns x, y, z.
Matrix4x4 frameMatrix(const Vector3f& position, const Vector3f& x) {
    // The reference vector must not be parallel to x: when x lies nearly along z, y is used, so
    // the cross product never collapses towards zero.
    const Vector3f reference = std::fabs(x.z()) > 0.9f ? Vector3f(0, 1, 0) : Vector3f(0, 0, 1);
    const Vector3f z = Quarn::Math::cross(x, reference).normalized();
    // z and x are unit length and perpendicular, so z × x is also unit length and completes a
    // right-handed frame.
    const Vector3f y = Quarn::Math::cross(z, x);
    Matrix4x4 m = Matrix4x4::identity();
    for (int r = 0; r < 3; ++r) {
        m(r, 0) = x[r];
        m(r, 1) = y[r];
        m(r, 2) = z[r];
        m(r, 3) = position[r];
    }
    return m;
}

// Converts a rotation matrix to a quaternion, choosing the branch by the trace or the largest
// diagonal element to avoid dividing by a small s. The component that is largest in magnitude is
// placed as fourth in the first branch. For the identity, trace 3 gives s = 4 and the result (0,
// 0, 0, 1).
Quaternion rotationOf(const Matrix4x4& m) {
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        return Quaternion((m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s,
                          0.25f * s);
    }
    if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        const float s = 2.0f * std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2));
        return Quaternion(0.25f * s, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s,
                          (m(2, 1) - m(1, 2)) / s);
    }
    if (m(1, 1) > m(2, 2)) {
        const float s = 2.0f * std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2));
        return Quaternion((m(0, 1) + m(1, 0)) / s, 0.25f * s, (m(1, 2) + m(2, 1)) / s,
                          (m(0, 2) - m(2, 0)) / s);
    }
    const float s = 2.0f * std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1));
    return Quaternion((m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, 0.25f * s, (m(1, 0) - m(0, 1)) / s);
}

// A bone points at its last listed child; a bone with no child (toes, hands, head) points away
// from its parent. Example: the pelvis at (0, 1, 0) points at Spine at (0, 1.08, -0.01), giving
// about (0, 0.992, -0.124).
Vector3f axisOf(int i) {
    int lastChild = -1;
    for (int c = 0; c < static_cast<int>(s_Frames.size()); ++c)
        if (s_Frames[c].parent == i)
            lastChild = c;
    if (lastChild >= 0)
        return (s_Frames[lastChild].position - s_Frames[i].position).normalized();
    return (s_Frames[i].position - s_Frames[s_Frames[i].parent].position).normalized();
}

} // namespace

Pointer<AnimatedMesh> makeBiped() {
    Pointer<AnimatedMesh> mesh(new AnimatedMesh);
    mesh->boneCount = s_Bones;
    mesh->pivot = Vector3f(0, 1.0f, 0);
    Quarn::Mesh::Keyframes& k = mesh->keyframes();
    k.numKeys = s_Keys;
    // One track per bone, filled in list order below.
    k.bonekeys.allocate(s_Bones);

    std::vector<AnimatedMesh::FramePointer> nodes;
    // Stays the identity for frames without a bone, which are skipped when the nearest bone above
    // is looked up.
    std::vector<Matrix4x4> bind(s_Frames.size(), Matrix4x4::identity());
    int track = 0;
    for (std::size_t i = 0; i < s_Frames.size(); ++i) {
        const BipedFrame& f = s_Frames[i];
        AnimatedMesh::s_frame data;
        data.name = f.name;
        data.boneIndex = f.bone;
        data.frameMatrix = Matrix4x4::identity();
        data.offsetMatrix = Matrix4x4::identity();
        if (f.bone >= 0) {
            bind[i] = frameMatrix(f.position, axisOf(static_cast<int>(i)));
            // The offset is the inverse of the bind matrix, taking model space into the bone's own
            // space.
            data.offsetMatrix = bind[i].inverse();
            // The local transform below the nearest bone above (or the root transform).
            int up = f.parent;
            // Skips frames without a bone. For Roviv the parent Scene_Root has no bone, so up
            // becomes -1 and local is the bind matrix itself.
            while (up >= 0 && s_Frames[up].bone < 0)
                up = s_Frames[up].parent;
            const Matrix4x4 local = up >= 0 ? bind[up].inverse() * bind[i] : bind[i];
            Quarn::Mesh::BoneKeys& keys = k.bonekeys[track];
            keys.name = f.name;
            keys.rotations.allocate(s_Keys);
            keys.translations.allocate(s_Keys);
            keys.scales.allocate(s_Keys);
            for (int key = 0; key < s_Keys; ++key) {
                // Keys fall at times 0, 100, 200 and 300, and all hold the same transform.
                const float time = 100.0f * static_cast<float>(key);
                // Stored rotations turn the other way round from the matrix convention.
                keys.rotations[key] = {time, rotationOf(local).conjugate()};
                keys.translations[key] = {time, local.getTranslation()};
                keys.scales[key] = {time, Vector3f(1, 1, 1)};
            }
            // Tracks are numbered in list order, so they can differ from bone indices:
            // Bip01_L_Clavicle is bone 14 but track 13.
            k.boneNametoAnimationIndex[f.name] = track++;
        }
        // nodes uses the same indices as s_Frames, and parents come earlier in the list, so a
        // parent's node always exists when its child is linked.
        nodes.emplace_back(new AnimatedMesh::Frame(data));
        if (f.parent >= 0)
            nodes[f.parent]->addChild(nodes.back());
    }
    // Scene_Root, the first frame, is the top of the tree.
    mesh->skeleton = nodes[0];
    return mesh;
}

// Both records span keys 0 to 3, matching s_Keys. The velocity strings are inserted into the text
// verbatim and must hold three numbers.
std::string bipedDescriptions(const char* restVelocity, const char* runVelocity) {
    return std::string("rest\n0 3 ") + restVelocity + "\nforward_run\n0 3 " + runVelocity + "\n";
}

} // namespace QuarnTest

#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Quaternion.h"
#include "Math/Vector.h"

#include <string>
#include <vector>

namespace Quarn {
namespace Bake {

using Math::Quaternion;
using Math::Vector3f;

/// One bone of the character in its bind pose (model space: Y up, facing +Z, feet at y = 0,
/// the figure's left at +X). Its frame's X axis runs along the bone towards its main child,
/// because the ragdoll lays every box along that axis.
struct Bone {
    std::string name;
    int parent;          ///< bone index of the parent, -1 for the root bone
    Vector3f position;   ///< bind-pose origin
    Quaternion rotation; ///< bind-pose orientation of the bone frame
    std::vector<int> children;
};

/// The character's biped skeleton. Bone i is skeleton matrix i; bone 13 is the head.
class Skeleton {
public:
    /// The tumblewreck man: a root bone "Roviv" on the ground between the feet, then the
    /// "Bip01" biped chain, 28 bones in all.
    static Skeleton biped();

    int count() const { return static_cast<int>(m_Bones.size()); }
    const Bone& bone(int i) const { return m_Bones[static_cast<std::size_t>(i)]; }
    /// Index of the bone with this name; an unknown name is a programming error.
    int find(const std::string& name) const;
    /// Bind-pose model transform of a bone (its offset matrix is the inverse).
    Math::Matrix4x4 bindMatrix(int i) const;
    /// Name of the frame above the root bone, which carries no bone.
    static const char* sceneRootName() { return "Scene_Root"; }

private:
    int add(const std::string& name, const std::string& parent, const Vector3f& position);
    void orient();
    void moveLast(const std::string& parent, const std::string& child);

    std::vector<Bone> m_Bones;
};

/// Rotation turning the orthonormal frame (x, y, z) of model axes into place.
Quaternion frameRotation(const Vector3f& x, const Vector3f& y, const Vector3f& z);
/// Rotation by `degrees` about a model axis.
Quaternion turn(const Vector3f& axis, float degrees);

} // namespace Bake
} // namespace Quarn

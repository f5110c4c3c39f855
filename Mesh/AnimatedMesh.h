#pragma once

#include "DataStructures/Hierarchy.h"
#include "Math/Matrix4x4.h"
#include "Math/Tuple.h"
#include "Math/Vector.h"
#include "Memory/Array.h"
#include "Memory/Pointer.h"
#include "Mesh/Keyframes.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace Quarn {
namespace Mesh {

/// A skinned, keyframe-animated character: vertices with bone weights, a skeleton as a tree
/// of frames and one keyframe track per animated bone. Loaded once from an .animesh file,
/// then shared read-only by controllers, characters, ragdolls and the renderer.
class AnimatedMesh {
public:
    /// One skinned vertex, 48 bytes in the file and in memory.
    struct Vertex {
        Math::Vector3f position; ///< bind-pose position in model space
        Math::Vector3f normal;   ///< bind-pose normal
        Math::Vector2f uv;       ///< texture coordinates
        Math::Vector3f weights;  ///< weights of the first three influences; the last is 1 - their sum
        Math::Tuple4ub boneIds;  ///< skeleton matrix indices, first influence first
    };

    /// The payload of one skeleton frame.
    struct s_frame {
        std::string name;             ///< frame name as exported ("Bip01_Head", ...)
        std::uint8_t flag = 0;        ///< carried through load and save; nothing consults it
        Math::Matrix4x4 frameMatrix;  ///< the frame's own matrix as exported; carried only
        std::int32_t boneIndex = -1;  ///< index into the skeleton matrices; negative: not a bone
        Math::Matrix4x4 offsetMatrix; ///< inverse bind matrix: bind-pose model space -> bone space
    };

    using Frame = DataStructures::Hierarchy<s_frame>;
    using FramePointer = Pointer<Frame>;

    /// An empty mesh: no vertices, no indices, counts 0, no skeleton, no tracks.
    AnimatedMesh() = default;

    /// Replaces this mesh with the content of an .animesh file. A file that cannot be opened,
    /// ends early or holds counts that cannot fit in it throws Fatal naming the file; the mesh
    /// is then left as it was. A map that repeats a key stops the program (assertion).
    void load(const std::string& path);

    /// Writes this mesh as an .animesh file (truncating). Throws Fatal naming the file when
    /// the mesh has no skeleton or the file cannot be written.
    void save(const std::string& path) const;

    /// The animation tracks.
    Keyframes& keyframes() { return m_Keyframes; }
    const Keyframes& keyframes() const { return m_Keyframes; }

    Memory::Array<Vertex> vertices;       ///< skinned vertices
    Memory::Array<std::uint16_t> indices; ///< triangle list, three indices per triangle
    std::int32_t influenceCount = 0;      ///< bones influencing each vertex, 1 to 4
    std::int32_t boneCount = 0;           ///< number of skeleton matrices every controller keeps
    FramePointer skeleton;                ///< root of the frame tree
    Math::Tuple3f pivot;                  ///< model reference point (the figure's rotation pivot)
    float auxValue = 0.0f;                ///< carried into each character; nothing else reads it

private:
    Keyframes m_Keyframes;
};

static_assert(sizeof(AnimatedMesh::Vertex) == 48 && std::is_trivially_copyable<AnimatedMesh::Vertex>::value,
              "a vertex is 48 bytes: position, normal, uv, weights, bone ids");

} // namespace Mesh
} // namespace Quarn

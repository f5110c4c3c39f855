#pragma once

#include "Math/Quaternion.h"
#include "Math/Vector.h"
#include "Memory/Array.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

namespace Quarn {
namespace Mesh {

/// One rotation key of a bone track: time in the animation's own units, then the rotation.
struct RotationKey {
    float time = 0.0f;  ///< key time (the timeline is the first track's rotation times)
    Math::Quaternion q; ///< rotation, x, y, z, w; identity by default
};

/// One translation or scale key of a bone track.
struct VectorKey {
    float time = 0.0f; ///< key time
    Math::Tuple3f v;   ///< translation or per-axis scale
};

// Keys move between file and memory as raw blocks: their layout is the file layout.
static_assert(sizeof(RotationKey) == 20 && std::is_trivially_copyable<RotationKey>::value,
              "a rotation key is 20 bytes: time, x, y, z, w");
static_assert(sizeof(VectorKey) == 16 && std::is_trivially_copyable<VectorKey>::value,
              "a vector key is 16 bytes: time, x, y, z");

/// The keyframe track of one animated bone. Key index k addresses rotations[k],
/// translations[k] and scales[k] alike.
struct BoneKeys {
    std::string name;                      ///< name of the bone frame as exported
    Memory::Array<RotationKey> rotations;  ///< rotation keys
    Memory::Array<VectorKey> translations; ///< translation keys
    Memory::Array<VectorKey> scales;       ///< scale keys
};

/// The animation data of a mesh: one track per animated bone, all sharing one key timing.
struct Keyframes {
    std::int32_t numKeys = 0;                                     ///< keys per track
    Memory::Array<BoneKeys> bonekeys;                             ///< one track per animated bone
    std::map<std::string, std::int32_t> boneNametoAnimationIndex; ///< frame name -> index into bonekeys

    /// The track of the frame with this name, or null when the frame is not animated.
    const BoneKeys* track(const std::string& frameName) const {
        auto found = boneNametoAnimationIndex.find(frameName);
        return found == boneNametoAnimationIndex.end() ? nullptr : &bonekeys[found->second];
    }

    /// The track of the frame with this name; for a frame that is not animated, null, with
    /// translation and scale set to rest (no offset, unit scale) and the rotation left as is.
    const BoneKeys* trackOrRest(const std::string& frameName, Math::Tuple3f& translation,
                                Math::Tuple3f& scale) const {
        const BoneKeys* keys = track(frameName);
        if (keys == nullptr) {
            translation = Math::Tuple3f(0, 0, 0);
            scale = Math::Tuple3f(1, 1, 1);
        }
        return keys;
    }
};

} // namespace Mesh
} // namespace Quarn

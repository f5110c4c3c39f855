#pragma once

#include "Math/Matrix4x4.h"
#include "Mesh/AnimatedMesh.h"

#include <map>
#include <memory>
#include <string>

namespace BakeTest {

/// Where the build baked the game's data (the tests run in the build folder).
inline std::string dataPath(const std::string& file) {
    return "data/" + file;
}

/// The baked character, loaded through the game's loader.
std::unique_ptr<Quarn::Mesh::AnimatedMesh> loadBakedMesh();

/// Model transform of every bone frame (by name) at key k, composed from the tracks the way
/// the controllers compose them: parent times the local matrix of the conjugated rotation
/// and the translation.
std::map<std::string, Quarn::Math::Matrix4x4> framesAtKey(const Quarn::Mesh::AnimatedMesh& mesh, int key);

} // namespace BakeTest

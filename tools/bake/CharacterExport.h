#pragma once

#include "tools/bake/Animations.h"
#include "tools/bake/BodyMesh.h"
#include "tools/bake/Skeleton.h"

#include "Mesh/AnimatedMesh.h"

namespace Quarn {
namespace Bake {

/// Turns the modelled, weighted and animated man into the game's AnimatedMesh: a frame tree
/// under a bone-less "Scene_Root", one keyframe track per bone on the shared timeline
/// (rotations stored conjugated, as the controllers read them), skinned vertices with four
/// influences, and the pivot on the ground between the feet.
Mesh::AnimatedMesh exportCharacter(const Skeleton& skeleton, const BodyMesh& body,
                                   const Animations& animations);

} // namespace Bake
} // namespace Quarn

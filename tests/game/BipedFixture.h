#pragma once

#include "Memory/Pointer.h"
#include "Mesh/AnimatedMesh.h"

#include <string>

namespace QuarnTest {

/// A small biped in the character's conventions (Y up, facing +Z, about 1.7 tall): a scene
/// root without bone, "Roviv" on the ground between the feet, then "Bip01_Pelvis" with legs
/// (thigh, calf, foot, toe), spine (Spine, Spine1, Spine2), arms (clavicle, upper arm,
/// forearm, hand), neck and a leaf "Bip01_Head" as bone 13. Every bone frame's X axis runs
/// towards its last child (leaves: away from their parent). Every bone has a track of four
/// equal keys holding the bind pose, so any key range plays the bind pose.
Quarn::Pointer<Quarn::Mesh::AnimatedMesh> makeBiped();

/// Where the asset baker puts the game's character, relative to the tests' working folder.
constexpr const char* s_BakedCharacter = "data/characters/male.animesh";
constexpr const char* s_BakedDescriptions = "data/characters/male_animations.txt";

/// The description text for the biped: "rest" and "forward_run" over keys 0..3 with the
/// given velocities.
std::string bipedDescriptions(const char* restVelocity = "0 0 0", const char* runVelocity = "0 0 1");

} // namespace QuarnTest

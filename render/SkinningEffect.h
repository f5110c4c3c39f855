#pragma once

#include <string>

// The skinned-figure effect, assembled from fixed pieces around one line that carries the
// mesh's number of bone influences per vertex:
//   declarations, "    const int NumBones=<n>;", the skinning function and vertex program
//   vp_animatedmesh, the pixel piece (the caller's, or fp_animatedmesh showing normals as
//   colours), and the technique t_animatedmesh.
// Matrices reach the programs as M * v: SkeletonMatrices[i] is the skinning matrix of bone i
// and ViewProj takes the skinned model-space position to clip space.

/// Size of the skinning palette (the effect's MAX_MATRICES).
constexpr int s_MaxSkeletonMatrices = 40;

/// The line that carries the influence count, as the format the source is built with.
extern const char* const numBonesLineFormat;

/// The effect source for meshes with `influenceCount` influences per vertex (1 to 4) and the
/// pixel piece `pixelCode` (null: the default one).
std::string skinningEffectSource(int influenceCount, const char* pixelCode);

/// The game's pixel piece: the figure's texture "Tex" (sampler S_Tex, linear filters) in
/// fp_animatedmesh, and the picking technique t_picking whose pixels hold the bind-pose
/// model-space position under them in red, green and blue, and 1 in alpha.
extern const char* const figurePixelCode;

#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "game/LevelFile.h"

#include <cstdint>
#include <vector>

// The shapes the level editor shows and points at: each builder's boxes as they rest once
// built, upright, and the ray from the camera through the cursor with what it meets. Plain
// maths over builder calls, apart from the physics world.

/// One box of a builder as the editor shows it.
struct ShownBox {
    Quarn::Math::Vector3f centre;
    Quarn::Math::Vector3f sides;
    std::int32_t kind = 0; ///< a CrateKind
};

/// The boxes `call` puts up, in the order the builder makes them, each upright and where it
/// rests when nothing has hit it: a tower's crates stacked on its post, a gate's beam on its
/// legs.
std::vector<ShownBox> shownBoxes(const BuilderCall& call);

/// A ray from the camera's eye through a point of the picture.
struct CursorRay {
    Quarn::Math::Vector3f origin;
    Quarn::Math::Vector3f direction; ///< of length one
};

/// The ray through pixel (x, y) (origin top left) of a width x height picture seen through a
/// camera with view `view` and the game's projection (aimProjection).
CursorRay cursorRay(const Quarn::Math::Matrix4x4& view, float width, float height, float x, float y);

/// Where the ray meets the ground (z = 0) in front of the eye; false when it never does.
bool groundPoint(const CursorRay& ray, float& x, float& y);

/// The builder of `calls` whose boxes the ray meets first (a little wider than they are, so
/// that a thin post is easy to point at), or -1.
int builderUnder(const std::vector<BuilderCall>& calls, const CursorRay& ray);

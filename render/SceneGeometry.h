#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"
#include "game/AimLine.h"

#include <cstdint>

// The fixed geometry of the game's frame: the camera and light projections, the shadow-map
// lookup, the surface pictures of boxes, and the throw line. Plain maths,
// shared by the frame renderer and checked on its own.

/// Where the one light stands and what it looks at; the world is z-up.
extern const Quarn::Math::Vector3f lightPosition;
extern const Quarn::Math::Vector3f lightTarget;
extern const Quarn::Math::Vector3f worldUp;

/// The camera's and the light's right-handed perspective: 60 degrees vertical field of view,
/// near 0.01, far 20, depth mapped to [0, 1].
Quarn::Math::Matrix4x4 sceneProjection(float aspect);

/// The light's view: from lightPosition towards lightTarget with worldUp.
Quarn::Math::Matrix4x4 lightView();

/// Clip space of the light to shadow-map texture space for a W x H map, with the half-texel
/// offset: rows (0.5, 0, 0, 0.5 + 0.5/W), (0, -0.5, 0, 0.5 + 0.5/H), (0, 0, 1, 0), (0, 0, 0, 1).
Quarn::Math::Matrix4x4 shadowBias(std::int32_t width, std::int32_t height);

/// How a box's surface picture is laid on it.
struct BoxTexturePlacement {
    Quarn::Math::Vector3f uvScale;  ///< texture repetitions along x, y, z of the box
    Quarn::Math::Vector2f uvOffset; ///< shift of the picture; valid only when setsOffset
    bool setsOffset = false;        ///< false: the previous offset stays in force
};

/// Supports (kind 0) repeat their picture once per world unit; crates, pillars and beams
/// (kinds 1 to 3) span it once over their longest side, and pillars and beams show a part of
/// the picture that depends on their index, so that neighbours differ.
BoxTexturePlacement boxTexturePlacement(std::int32_t kind, const Quarn::Math::Vector3f& sides,
                                        std::int32_t index);

/// Half-width of the throw line (normalised device units).
constexpr float throwLineHalfWidth = 0.02f;

/// Places the unit square along `line`: T(middle of its ends) * (turn by its angle about +Z)
/// * S(length / 2, half-width, 1).
Quarn::Math::Matrix4x4 throwLineModel(const AimLine& line);

#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector.h"

#include <cstdint>

// The fixed geometry of the game's frame: the camera and light projections, the shadow-map
// lookup, the placement of boxes and their surface pictures, and the throw line. Plain maths,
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

/// Model matrix of a box of side lengths `sides` centred at `position` and turned by the upper
/// 3 x 3 block of `rotation`, applied to the unit box (0,0,0)-(1,1,1):
/// T(position) * R * S(sides) * T(-0.5, -0.5, -0.5).
Quarn::Math::Matrix4x4 boxModelMatrix(const Quarn::Math::Vector3f& position,
                                      const Quarn::Math::Matrix4x4& rotation,
                                      const Quarn::Math::Vector3f& sides);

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

/// The throw line on screen, in normalised device coordinates.
struct ThrowLine {
    bool visible = false;         ///< false when grip and cursor coincide
    Quarn::Math::Vector2f cursor; ///< the end point, moved in when the line was too long
    float length = 0.0f;          ///< drawn length, at most throwLineMaxLength
    Quarn::Math::Matrix4x4 model; ///< places the unit square along the line
};

/// Longest throw line drawn, and its half-width (normalised device units).
constexpr float throwLineMaxLength = 0.6f;
constexpr float throwLineHalfWidth = 0.02f;

/// The line from the grip's screen position to the cursor's, cut to throwLineMaxLength.
ThrowLine throwLineGeometry(const Quarn::Math::Vector2f& grip, const Quarn::Math::Vector2f& cursor);

#pragma once

namespace Quarn {
namespace Bake {

/// A rectangle of the character's 512 x 512 texture in texture coordinates (v downwards,
/// row 0 of the picture at v = 0).
struct AtlasRect {
    float u0, v0, u1, v1;
    float u(float s) const { return u0 + (u1 - u0) * s; }
    float v(float t) const { return v0 + (v1 - v0) * t; }
};

/// Where each part of the character is painted. Tubes map the way round them to u (the
/// front of the part in the middle, the seam behind) and their length to v.
namespace Atlas {
constexpr int s_Size = 512;
constexpr AtlasRect s_Head{0.0f, 0.0f, 0.5f, 0.5f};      ///< face and scalp, spherical mapping
constexpr AtlasRect s_Torso{0.5f, 0.0f, 1.0f, 0.5f};     ///< neck, shirt, belt, trouser top
constexpr AtlasRect s_Arm{0.0f, 0.5f, 0.5f, 0.6875f};    ///< sleeve then bare arm
constexpr AtlasRect s_Leg{0.5f, 0.5f, 1.0f, 0.875f};     ///< trouser legs
constexpr AtlasRect s_Shoe{0.0f, 0.6875f, 0.5f, 0.875f}; ///< trainers, heel to toe
constexpr AtlasRect s_Hand{0.0f, 0.875f, 0.25f, 1.0f};   ///< hands and thumbs
constexpr AtlasRect s_Hair{0.25f, 0.875f, 0.5f, 1.0f};   ///< hair cap
constexpr AtlasRect s_Skin{0.5f, 0.875f, 0.625f, 1.0f};  ///< plain skin: ears, nose

// The body heights and lengths the tubes span, so that painter and modeller agree.
constexpr float s_TorsoTop = 1.68f, s_TorsoBottom = 0.85f; ///< torso v runs top to bottom
constexpr float s_ArmStart = -0.06f, s_ArmEnd = 0.6f;      ///< distance from the shoulder joint
constexpr float s_SleeveEnd = 0.15f;                       ///< short sleeves end here
constexpr float s_LegStart = -0.08f, s_LegEnd = 0.9f;      ///< distance below the hip joint
constexpr float s_ShoeBack = -0.08f, s_ShoeFront = 0.22f;  ///< shoe z, heel to toe
constexpr float s_NeckLine = 1.525f, s_BeltTop = 0.995f, s_BeltBottom = 0.955f;
/// Polar angle (radians from the top) of the hairline at angle `theta` round the head
/// (0 at the face, +-pi at the back).
float hairline(float theta);
} // namespace Atlas

} // namespace Bake
} // namespace Quarn

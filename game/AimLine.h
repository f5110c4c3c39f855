#pragma once

#include "Math/Vector.h"

/// Longest throw line shown (normalised device units).
constexpr float s_ThrowLineMaxLength = 0.6f;

/// The throw line as a frame shows it, on screen in normalised device coordinates.
struct AimLine {
    bool visible = false;         ///< false when grip and cursor coincide, or outside play
    Quarn::Math::Vector2f grip;   ///< the start, at the grip's screen position
    Quarn::Math::Vector2f cursor; ///< the end, pulled in when the line was too long
    float length = 0.0f;          ///< at most s_ThrowLineMaxLength
    float angle = 0.0f;           ///< of the line against the screen's x axis (radians)
};

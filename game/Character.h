#pragma once

#include "Math/Vector.h"

#include <cstdint>

/// One figure of the game: runs under animation, and once thrown is a ragdoll.
class Character {
public:
    /// figureState values.
    static constexpr std::uint8_t s_Standing = 0;
    static constexpr std::uint8_t s_Running = 1;
    static constexpr std::uint8_t s_Ragdoll = 255;

    /// Where the figure stands, on the ground plane.
    Quarn::Math::Vector3f position;
    /// Heading in radians about +Z.
    float yaw = 0;
    /// s_Standing, s_Running or s_Ragdoll.
    std::uint8_t figureState = s_Standing;
    /// Time (ms) of the throw or of the last impact sound.
    std::int64_t lastImpactTime = 0;
    /// Set once the figure has made its one impact sound.
    bool impactDone = false;
};

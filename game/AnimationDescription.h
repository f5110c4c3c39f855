#pragma once

#include "Math/Vector.h"

#include <cstdint>
#include <map>
#include <string>

/// One named animation of the character: a range of keys and the displacement it implies.
struct AnimationDescription {
    std::string name;              ///< animation name, a whitespace-free token
    std::int32_t firstKey = 0;     ///< first key of the range
    std::int32_t lastKey = 0;      ///< last key; below firstKey the range plays backwards
    Quarn::Math::Tuple3f velocity; ///< model units per second
};

/// Reads an animation description file: records of two lines, the name, then
/// "first last vx vy vz". As many records are read as there are line pairs (a last line
/// without its newline still counts for half a pair); a repeated name replaces the earlier
/// record. Throws Fatal "Cannot load animation descriptions" naming the file when it cannot be
/// opened, or when a record's numbers are missing, malformed or its keys negative.
std::map<std::string, AnimationDescription> loadAnimationDescriptions(const char* path);

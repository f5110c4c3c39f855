#pragma once

#include <cstdint>
#include <vector>

namespace Quarn {
namespace Platform {

/// The next smaller level of a mipmap chain of 4-byte pixels: each pixel the rounded mean of
/// the 2 x 2 block above it (of the row or column alone where that side is 1 texel; an odd
/// last row or column folds into the block before it, as GL's level sizes round down).
/// width and height become the new level's size.
std::vector<std::uint8_t> nextMipLevel(const std::vector<std::uint8_t>& pixels, unsigned& width, unsigned& height);

} // namespace Platform
} // namespace Quarn

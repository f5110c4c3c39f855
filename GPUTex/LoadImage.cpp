/*
 * Converts 3-channel pictures into 4-channel ones by copying the three colour bytes of each pixel
 * in turn.
 */
#include "GPUTex/LoadImage.h"

#include <cstddef>
#include <cstdint>

namespace Quarn {

Pointer<Image::ImageRGBA> convertRGBtoRGBA(const Image::ImageRGB& rgb) {
    Pointer<Image::ImageRGBA> rgba(new Image::ImageRGBA(rgb.w(), rgb.h(), 0));
    const auto* from = static_cast<const std::uint8_t*>(rgb.raw());
    auto* to = static_cast<std::uint8_t*>(rgba->raw());
    // The product is taken in size_t, not in the int of the sides.
    const std::size_t count = static_cast<std::size_t>(rgb.w()) * static_cast<std::size_t>(rgb.h());
    for (std::size_t i = 0; i < count; ++i, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        // The fourth byte is not written and keeps what the ImageRGBA constructor gave it.
        to[2] = from[2];
    }
    return rgba;
}

Pointer<Image::ImageRGBA> loadRGBAsRGBA(const std::string& file) {
    Pointer<Image::ImageRGB> rgb = loadImage<std::uint8_t, 3>(file);
    return convertRGBtoRGBA(*rgb);
}

} // namespace Quarn

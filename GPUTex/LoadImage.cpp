#include "GPUTex/LoadImage.h"

namespace Quarn {

Pointer<Image::ImageRGBA> convertRGBtoRGBA(const Image::ImageRGB& rgb) {
    Pointer<Image::ImageRGBA> rgba(new Image::ImageRGBA(rgb.w(), rgb.h(), 0));
    for (int y = 0; y < rgb.h(); ++y)
        for (int x = 0; x < rgb.w(); ++x) {
            const Image::ImageRGB::t_Pixel& from = rgb.pixel(x, y);
            Image::ImageRGBA::t_Pixel& to = rgba->pixel(x, y);
            for (int c = 0; c < 3; ++c)
                to[c] = from[c];
        }
    return rgba;
}

Pointer<Image::ImageRGBA> loadRGBAsRGBA(const std::string& file) {
    Pointer<Image::ImageRGB> rgb = loadImage<std::uint8_t, 3>(file);
    return convertRGBtoRGBA(*rgb);
}

} // namespace Quarn

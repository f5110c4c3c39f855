#pragma once

#include "Image/Image_generic.h"
#include "Memory/Pointer.h"
#include "System/Fatal.h"

#include <string>

namespace Quarn {

/// Loads the picture `file` through the image format manager and checks that it has exactly
/// the pixel type asked for (8-bit RGB or RGBA for the game's pictures). A picture of another
/// type throws Fatal "loadImage<> - Image format mismatch! (<file>)"; a file the loader
/// cannot read throws the loader's error.
template <typename T_Comp, int T_N>
Pointer<Image::Image_generic<T_Comp, T_N>> loadImage(const std::string& file) {
    Image::Image* loaded = Image::loadImage(file);
    auto* typed = dynamic_cast<Image::Image_generic<T_Comp, T_N>*>(loaded);
    if (typed == nullptr) {
        delete loaded;
        throw Errors::Fatal("loadImage<> - Image format mismatch! (%s)", file.c_str());
    }
    return Pointer<Image::Image_generic<T_Comp, T_N>>(typed);
}

/// A 4-channel copy of an RGB picture: the same colours, alpha 0 everywhere.
Pointer<Image::ImageRGBA> convertRGBtoRGBA(const Image::ImageRGB& rgb);

/// The game's way to read a surface picture: 3-channel file, converted to RGBA (alpha 0).
Pointer<Image::ImageRGBA> loadRGBAsRGBA(const std::string& file);

} // namespace Quarn

#pragma once

#include "Image/ImageFormat_plugin.h"

namespace Quarn {
namespace Image {

/// PNG through libpng: loads 8-bit grey, RGB and RGBA pictures as they are stored (no
/// conversion asked of the decoder) and saves RGB, RGBA and L8 images.
class ImageFormat_PNG : public ImageFormat_plugin {
public:
    /// Writes an ImageRGB, ImageRGBA or ImageL8; other images throw Fatal, as does a file
    /// that cannot be written ("Unable to save <name>").
    void save(const std::string& fileName, const Image& image) override;
    /// Reads an 8-bit grey, RGB or RGBA PNG. Other bit depths, palettes, grey with alpha,
    /// sizes the file cannot hold and damaged files throw Fatal naming the file.
    Image* load(const std::string& fileName) override;
    const char* signature() const override { return "png"; }
};

} // namespace Image
} // namespace Quarn

#pragma once

#include "Image/ImageFormat_plugin.h"

namespace Quarn {
namespace Image {

/// The raw float format, little-endian: 32-bit signed width, 32-bit signed height, one byte
/// with the component count (1 to 4), then width x height x count 32-bit floats, row after
/// row from the top.
class ImageFormat_float : public ImageFormat_plugin {
public:
    /// Writes a float image of 1 to 4 components; other images and write failures throw Fatal.
    void save(const std::string& fileName, const Image& image) override;
    /// Reads a float image. Non-positive sizes, counts above 4 and files shorter than their
    /// header announces throw Fatal naming the file.
    Image* load(const std::string& fileName) override;
    const char* signature() const override { return "float"; }
};

} // namespace Image
} // namespace Quarn

#pragma once

#include "Image/ImageFormat_plugin.h"

namespace Quarn {
namespace Image {

/// The portable float map: a text header ("PF" for 3 components or "Pf" for 1, the width
/// and height, then a scale whose sign gives the byte order, negative for little-endian)
/// followed by the binary floats, bottom row first as the format has it.
class ImageFormat_pfm : public ImageFormat_plugin {
public:
    /// Writes a 1- or 3-component float image, little-endian (scale -1); other images and
    /// write failures throw Fatal.
    void save(const std::string& fileName, const Image& image) override;
    /// Reads a PFM file of either byte order. A wrong type line, an unreadable header,
    /// non-positive sizes and files shorter than their header announces throw Fatal.
    Image* load(const std::string& fileName) override;
    const char* signature() const override { return "pfm"; }
};

} // namespace Image
} // namespace Quarn

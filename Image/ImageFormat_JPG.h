#pragma once

#include "Image/ImageFormat_plugin.h"

namespace Quarn {
namespace Image {

/// JPEG through libjpeg: loads three-component (RGB) pictures; saving is not offered.
class ImageFormat_JPG : public ImageFormat_plugin {
public:
    /// Always throws Fatal "ImageFormat_JPG::save - Sorry, cannot save in JPG format (NYI)".
    void save(const std::string& fileName, const Image& image) override;
    /// Decompresses with default parameters into an ImageRGB. Other component counts, pictures
    /// larger than 512 MiB, files whose data ends before the picture does and damaged files
    /// throw Fatal naming the file.
    Image* load(const std::string& fileName) override;
    const char* signature() const override { return "jpg"; }
};

} // namespace Image
} // namespace Quarn

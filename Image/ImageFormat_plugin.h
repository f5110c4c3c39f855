#pragma once

#include "Image/Image.h"

#include <string>

namespace Quarn {
namespace Image {

/// One image file format: reads and/or writes files with one extension. Every failure
/// throws Fatal naming the file.
class ImageFormat_plugin {
public:
    /// Writes the image to the file.
    virtual void save(const std::string& fileName, const Image& image) = 0;
    /// Reads the file into a new image owned by the caller; a failed load leaves nothing behind.
    virtual Image* load(const std::string& fileName) = 0;
    /// The lower-case file extension handled ("png").
    virtual const char* signature() const = 0;
    virtual ~ImageFormat_plugin() = default;
};

} // namespace Image
} // namespace Quarn

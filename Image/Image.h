#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {
namespace Image {

/// An in-memory picture of a fixed pixel type: width x height pixels of numComp()
/// components each, row after row, y = 0 the top row.
class Image {
public:
    virtual ~Image() = default;

    /// Width in pixels.
    virtual int w() const = 0;
    /// Height in pixels.
    virtual int h() const = 0;
    /// Components per pixel (a constant of the concrete type).
    virtual int numComp() const = 0;
    /// The first component of pixel (0, 0); the pixels follow contiguously.
    virtual void* raw() = 0;
    /// The same, read-only.
    virtual const void* raw() const = 0;
};

/// Loads a picture by the extension after the last '.' of the file's name (case does not
/// matter). The caller owns the result. Throws Fatal when the name has no extension, no
/// plug-in handles it, or the plug-in cannot read the file.
Image* loadImage(const std::string& fileName);

/// Starts reading `files` on a background thread, for loadImage to take later: a picture
/// asked for while being read is waited for, and a file that cannot be read throws its error
/// from that loadImage call, as it would have without the preload.
void preloadImages(const std::vector<std::string>& files);

/// Saves a picture in the format its file name's extension selects; failures throw Fatal.
void saveImage(const std::string& fileName, const Image& image);

/// Saves width x height pixels of four bytes each (red, green, blue, alpha; rows from the
/// top), without their alpha, as saveImage does; `rgba` holds at least that many.
void saveRgbaPixels(const std::string& fileName, const std::vector<std::uint8_t>& rgba, int width, int height);

} // namespace Image
} // namespace Quarn

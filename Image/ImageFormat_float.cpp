/*
 * Reads and writes the raw float format described in the header. load reads the 9-byte header (two
 * 32-bit sizes and a count byte), and checkHeader validates it against the bytes left in the
 * stream. makeImage then allocates the matching float image, and the pixel block is read straight
 * into raw(). save accepts only the four float image types and writes the same header followed by
 * raw() in one block; every failure throws Errors::Fatal naming the file.
 */
#include "Image/ImageFormat_float.h"

#include "CppHelpers/BinaryStream.h"
#include "Image/ImageFormatRegistration.h"
#include "Image/Image_generic.h"
#include "System/Fatal.h"

#include <cstdint>
#include <memory>

namespace Quarn {
namespace Image {

namespace {

// Namespace-scope registration object for this format, constructed during static initialisation.
ImageFormatRegistration<ImageFormat_float> s_Registration;

// dynamic_cast also accepts types derived from these four; any other image, such as ImageRGB,
// gives false.
bool isFloatImage(const Image& image) {
    return dynamic_cast<const ImageFloat1*>(&image) || dynamic_cast<const ImageFloat2*>(&image) ||
           dynamic_cast<const ImageFloat3*>(&image) || dynamic_cast<const ImageFloat4*>(&image);
}

Image* makeImage(int components, int w, int h) {
    switch (components) {
    case 1:
        return new ImageFloat1(w, h);
    case 2:
        return new ImageFloat2(w, h);
    case 3:
        return new ImageFloat3(w, h);
    // After checkHeader this is reached only with a count of 4, so no other count falls through to
    // a four-component image.
    default:
        return new ImageFloat4(w, h);
    }
}

// Checks the header against the bytes that follow it before anything is allocated.
void checkHeader(std::int32_t w, std::int32_t h, int numc, std::uint64_t remaining,
                 const std::string& fileName) {
    if (!(w > 0 && h > 0 && numc > 0))
        throw Errors::Fatal(
            "ImageFormat_float::load - invalid header in '%s' (w > 0 && h > 0 && numc > 0 does not "
            "hold for %d x %d x %d)",
            fileName.c_str(), w, h, numc);
    if (numc > 4)
        throw Errors::Fatal(
            "ImageFormat_float::load - unsupported number of components (%d components in '%s')", numc,
            fileName.c_str());
    // Computed in 64 bits; e.g. 640 x 480 x 3 components gives 3,686,400 bytes, which must not
    // exceed what is left after the header.
    std::uint64_t needed =
        static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * numc * sizeof(float);
    if (needed > remaining)
        throw Errors::Fatal(
            "ImageFormat_float::load - '%s' is truncated (%d x %d x %d floats need %llu bytes, "
            "%llu left)",
            fileName.c_str(), w, h, numc, static_cast<unsigned long long>(needed),
            static_cast<unsigned long long>(remaining));
}

} // namespace

Image* ImageFormat_float::load(const std::string& fileName) {
    CppHelpers::ibinstream in(fileName);
    if (!in.isOpen())
        throw Errors::Fatal("ImageFormat_float::load - Sorry, cannot open file '%s'", fileName.c_str());
    std::int32_t w = 0, h = 0;
    std::uint8_t numc = 0;
    in >> w >> h >> numc;
    // Tested before checkHeader so that a file shorter than 9 bytes gets its own message instead
    // of being judged on zero sizes.
    if (!in.good())
        throw Errors::Fatal("ImageFormat_float::load - '%s' is truncated (no complete header)",
                            fileName.c_str());
    checkHeader(w, h, numc, in.remaining(), fileName);
    // Held in unique_ptr so that a failed pixel read below frees the image before the throw;
    // release hands ownership to the caller only on success.
    std::unique_ptr<Image> image(makeImage(numc, w, h));
    if (!in.readBytes(image->raw(), static_cast<std::size_t>(w) * h * numc * sizeof(float)))
        throw Errors::Fatal("ImageFormat_float::load - cannot read the pixels of '%s'", fileName.c_str());
    return image.release();
}

void ImageFormat_float::save(const std::string& fileName, const Image& image) {
    if (!isFloatImage(image))
        throw Errors::Fatal("ImageFormat_float::save - only float images can be saved ('%s')",
                            fileName.c_str());
    CppHelpers::obinstream out(fileName);
    if (!out.isOpen())
        throw Errors::Fatal("ImageFormat_float::save - Sorry, cannot open file '%s'", fileName.c_str());
    out << static_cast<std::int32_t>(image.w()) << static_cast<std::int32_t>(image.h())
        << static_cast<std::uint8_t>(image.numComp());
    out.writeBytes(image.raw(),
                   static_cast<std::size_t>(image.w()) * image.h() * image.numComp() * sizeof(float));
    // Closed before good() is tested, so failures while flushing buffered data are reported too.
    out.close();
    if (!out.good())
        throw Errors::Fatal("ImageFormat_float::save - cannot write '%s'", fileName.c_str());
}

} // namespace Image
} // namespace Quarn

// Feeds arbitrary bytes to the raw float image reader. Every input must either load or be
// refused with a Fatal; a picture that loads must save and load again to the same pixels.
#include "Image/ImageFormat_float.h"
#include "ImageFuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Quarn::Image::ImageFormat_float s_Format;
    return FuzzImage::loadAndRoundTrip(s_Format, data, size, true);
}

// Feeds arbitrary bytes to the JPEG reader. Every input must either load or be refused with
// a Fatal, without crashing, hanging or allocating beyond what the file can describe.
#include "Image/ImageFormat_JPG.h"
#include "ImageFuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Quarn::Image::ImageFormat_JPG s_Format;
    return FuzzImage::loadAndRoundTrip(s_Format, data, size, false);
}

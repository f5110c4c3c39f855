/*
 * Sends loading and saving of pictures to the format plug-in chosen by the file name's extension.
 * loadImage first hands out a picture that preloadImages has already read in the background, and
 * reads the file itself only when there is none.
 */
#include "Image/Image.h"

#include "Image/ImageFormatManager.h"
#include "Image/Image_generic.h"
#include "Image/ImagePreload.h"
#include "System/Fatal.h"

namespace Quarn {
namespace Image {

namespace {

// The text after the last '.' of the file's own name; a dot in a folder name does not count.
ImageFormat_plugin* pluginFor(const std::string& fileName) {
    // Only the text after the last '/' is the file's own name, e.g. "maps.v2/rock" has its only
    // dot in the folder name, so it throws.
    std::size_t nameStart = fileName.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        throw Errors::Fatal("Image - Cannot determine file type ('%s'), file %s, line %d", fileName.c_str(),
                            __FILE__, __LINE__);
    return ImageFormatManager::instance().getPlugin(fileName.substr(dot + 1));
}

Image* read(const std::string& fileName) {
    return pluginFor(fileName)->load(fileName);
}

} // namespace

Image* loadImage(const std::string& fileName) {
    if (std::unique_ptr<Image> preloaded = ImagePreload::take(fileName))
        return preloaded.release();
    return read(fileName);
}

void preloadImages(const std::vector<std::string>& files) {
    // Passing read makes background loads go through the same plug-in lookup as a direct
    // loadImage.
    ImagePreload::start(files, &read);
}

void saveImage(const std::string& fileName, const Image& image) {
    pluginFor(fileName)->save(fileName, image);
}

void saveRgbaPixels(const std::string& fileName, const std::vector<std::uint8_t>& rgba, int width, int height) {
    // Only the first three bytes of each four-byte pixel are copied, which drops the alpha, e.g.
    // pixel (1, 0) of a picture 2 pixels wide starts at byte 4.
    ImageRGB picture(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.pixel(x, y)[c] = rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    saveImage(fileName, picture);
}

} // namespace Image
} // namespace Quarn

/*
 * Bridges pictures to the project's image classes. Saving picks an image type from the channel
 * count and copies the picture in pixel by pixel before handing it to the saver. Loading copies
 * the loader's raw buffer straight into a new picture.
 */
#include "tools/bake/PictureFiles.h"

#include "Image/Image.h"
#include "Image/Image_generic.h"
#include "System/Fatal.h"

#include <cstring>
#include <memory>

namespace Quarn {
namespace Bake {

namespace {

template <typename T_Image> void saveAs(const std::string& path, const Picture& picture) {
    T_Image image(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            std::memcpy(&image.pixel(x, y), picture.at(x, y), static_cast<std::size_t>(picture.channels()));
    Image::saveImage(path, image);
}

} // namespace

void savePicture(const std::string& path, const Picture& picture) {
    switch (picture.channels()) {
    case 1:
        saveAs<Image::ImageL8>(path, picture);
        break;
    case 3:
        saveAs<Image::ImageRGB>(path, picture);
        break;
    case 4:
        saveAs<Image::ImageRGBA>(path, picture);
        break;
    default:
        // Two-channel pictures, which the Picture constructor accepts, end up here.
        throw Errors::Fatal("savePicture - '%s': no format for %d channels", path.c_str(),
                            picture.channels());
    }
}

Picture loadPicture(const std::string& path) {
    std::unique_ptr<Image::Image> image(Image::loadImage(path));
    Picture p(image->w(), image->h(), image->numComp());
    // Copies width * height * numComp bytes, the whole picture, from the start of the raw buffer.
    std::memcpy(const_cast<std::uint8_t*>(p.at(0, 0)), image->raw(), p.bytes().size());
    return p;
}

} // namespace Bake
} // namespace Quarn

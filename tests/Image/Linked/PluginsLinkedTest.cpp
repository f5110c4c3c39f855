// Reaches the image formats only through the loader and the manager. If the linker dropped
// the self-registering plug-ins, every lookup here would fail with "unknown format".
#include "Image/Image.h"
#include "Image/ImageFormatManager.h"
#include "Image/Image_generic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Quarn::Image;

// Each extension must map to a plug-in whose signature is that same extension.
TEST(ImagePluginsLinked, EveryFormatIsRegistered) {
    for (const char* extension : {"png", "jpg", "float", "pfm"})
        EXPECT_STREQ(extension, ImageFormatManager::instance().getPlugin(extension)->signature());
}

TEST(ImagePluginsLinked, SavedPicturesLoadBackThroughTheManager) {
    ImageRGBA rgba(3, 2, 200);
    ImageFloat3 floats(2, 3, 0.25f);
    // Each size is width x height x components x bytes per component: one byte for RGBA and 4-byte
    // floats for the float image, so 2 x 3 x 3 x 4 = 72.
    const struct {
        const char* name;
        const Image& image;
        std::size_t bytes;
    } cases[] = {{"linked.png", rgba, 3 * 2 * 4},
                 {"linked.float", floats, 2 * 3 * 3 * 4},
                 {"linked.pfm", floats, 2 * 3 * 3 * 4}};
    for (const auto& c : cases) {
        std::string path = ::testing::TempDir() + c.name;
        saveImage(path, c.image);
        std::unique_ptr<Image> loaded(loadImage(path));
        // The file is removed right after loading and before the checks, so a failed expectation
        // leaves no file behind.
        std::remove(path.c_str());
        EXPECT_EQ(c.image.w(), loaded->w()) << c.name;
        EXPECT_EQ(c.image.h(), loaded->h()) << c.name;
        EXPECT_EQ(c.image.numComp(), loaded->numComp()) << c.name;
        EXPECT_EQ(0, std::memcmp(c.image.raw(), loaded->raw(), c.bytes)) << c.name;
    }
}

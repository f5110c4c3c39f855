/*
 * Checks how loadImage and saveImage pick a format plug-in from the text after a name's last dot,
 * in any case. It also checks the fixed texts for names that resolve to no plug-in, and that the
 * first plug-in registered for an extension keeps it. The last test covers the generic image's
 * fill, packed layout and pixel bounds.
 */
#include "Fixtures.h"
#include "ImageTestSupport.h"

#include "Image/Image.h"
#include "Image/ImageFormatManager.h"
#include "Image/Image_generic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Quarn::Image;
using ImageFixtures::fatalText;
using ImageFixtures::TempFile;

namespace {

// A format that only answers to its extension, for registry tests.
class FakeFormat : public ImageFormat_plugin {
public:
    explicit FakeFormat(const char* extension) : m_Extension(extension) {}
    void save(const std::string&, const Image&) override {}
    Image* load(const std::string&) override { return new ImageL8(1, 1, 42); }
    // The registry looks plug-ins up by this text, and only the pointer is kept, so the text must
    // outlive the object.
    const char* signature() const override { return m_Extension; }

private:
    const char* m_Extension;
};

// Static, as real plug-ins are: the registry keeps them to the end of the program.
FakeFormat s_SecondPng("png");
FakeFormat s_Fake("fake");

} // namespace

TEST(ImageFormatManager, ExtensionIsTheTextAfterTheLastDotInAnyCase) {
    ImageRGB picture(4, 3, 17);
    // Each name must reach the png plug-in; pixel (3, 2) is the last one of the 4 x 3 picture, and
    // every component was filled with 17.
    for (const char* name : {"Upper.PNG", "several.dots.in.name.png", "Mixed.pNg"}) {
        TempFile file(name);
        saveImage(file.path(), picture);
        std::unique_ptr<Image> loaded(loadImage(file.path()));
        ASSERT_NE(nullptr, dynamic_cast<ImageRGB*>(loaded.get())) << name;
        EXPECT_EQ(17, static_cast<ImageRGB*>(loaded.get())->pixel(3, 2)[1]) << name;
    }
}

TEST(ImageFormatManager, NamesWithoutKnownExtensionAreRefused) {
    const struct {
        std::string name;
        std::string expectedStart;
    } cases[] = {
        {"picture", "Image - Cannot determine file type ('picture'), file "},
        {"data.v1/picture", "Image - Cannot determine file type ('data.v1/picture'), file "},
        {"logo.bmp", "ImageFormatManager - Cannot find any plugin for 'bmp' (unknown format), file "},
        {"LOGO.BMP", "ImageFormatManager - Cannot find any plugin for 'BMP' (unknown format), file "},
        {"male_casual.jpeg",
         "ImageFormatManager - Cannot find any plugin for 'jpeg' (unknown format), file "},
        {"trailing.", "ImageFormatManager - Cannot find any plugin for '' (unknown format), file "},
    };
    // The dot in 'data.v1' belongs to a folder and gives no extension, while 'trailing.' gives an
    // empty one. Only the start of each text is fixed, since the rest names a source file and
    // line.
    for (const auto& c : cases) {
        std::string text = fatalText([&] { delete loadImage(c.name); });
        EXPECT_EQ(0u, text.find(c.expectedStart)) << text;
        EXPECT_NE(std::string::npos, text.find(", line ")) << text;
        EXPECT_EQ(text, fatalText([&] { saveImage(c.name, ImageRGB(1, 1)); }));
    }
}

TEST(ImageFormatManager, FirstRegistrationOfAnExtensionWins) {
    ImageFormatManager& manager = ImageFormatManager::instance();
    ImageFormat_plugin* png = manager.getPlugin("png");
    EXPECT_FALSE(manager.registerPlugin(&s_SecondPng));
    EXPECT_EQ(png, manager.getPlugin("PNG"));
    EXPECT_NE(&s_SecondPng, png);

    // The result is left unchecked, so the test passes whether or not s_Fake was already
    // registered earlier in this process.
    manager.registerPlugin(&s_Fake);
    EXPECT_FALSE(manager.registerPlugin(&s_Fake));
    EXPECT_EQ(&s_Fake, manager.getPlugin("FAKE"));
    // FakeFormat::load ignores the path, so no file is needed.
    std::unique_ptr<Image> loaded(loadImage("any/where/picture.Fake"));
    EXPECT_EQ(1, loaded->numComp());
}

TEST(ImageGeneric, FillsEveryComponentAndChecksPixelBounds) {
    ImageFloat3 image(3, 2, 0.5f);
    EXPECT_EQ(3, image.w());
    EXPECT_EQ(2, image.h());
    EXPECT_EQ(3, image.numComp());
    const float* raw = static_cast<const float*>(image.raw());
    for (int i = 0; i < 3 * 2 * 3; ++i)
        EXPECT_EQ(0.5f, raw[i]);
    image.pixel(1, 1)[2] = 9.0f;
    // In the 3-wide image, component 2 of pixel (1, 1) sits at (1 + 1 * 3) * 3 + 2 = 14.
    EXPECT_EQ(9.0f, raw[(1 + 1 * 3) * 3 + 2]);
    EXPECT_NE("<no Fatal>", fatalText([&] { image.pixel(3, 0); }));
    EXPECT_NE("<no Fatal>", fatalText([&] { image.pixel(0, -1); }));
    EXPECT_NE("<no Fatal>", fatalText([] { ImageRGBA huge(65536, 65536); }));
}

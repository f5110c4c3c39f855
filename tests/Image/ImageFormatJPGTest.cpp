#include "Fixtures.h"
#include "ImageTestSupport.h"

#include "Image/Image.h"
#include "Image/Image_generic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Quarn::Image;
using ImageFixtures::fatalText;
using ImageFixtures::TempFile;

namespace {

// Left half red, right half blue, top to bottom a little brighter: flat areas survive
// compression closely enough to check orientation and channel order.
std::vector<std::uint8_t> halves(int w, int h) {
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool left = x < w / 2;
            samples.push_back(left ? 220 : 20);
            samples.push_back(static_cast<std::uint8_t>(y < h / 2 ? 40 : 120));
            samples.push_back(left ? 20 : 220);
        }
    return samples;
}

bool near(int expected, int actual) {
    return std::abs(expected - actual) <= 12;
}

} // namespace

TEST(ImageFormatJPG, LoadsRgbTopRowFirst) {
    TempFile file("halves.jpg");
    ImageFixtures::writeJpeg(file.path(), 32, 16, 3, halves(32, 16));
    std::unique_ptr<Image> loaded(loadImage(file.path()));
    auto* rgb = dynamic_cast<ImageRGB*>(loaded.get());
    ASSERT_NE(nullptr, rgb);
    ASSERT_EQ(32, rgb->w());
    ASSERT_EQ(16, rgb->h());
    const struct {
        int x, y, r, g, b;
    } probes[] = {{2, 2, 220, 40, 20}, {29, 2, 20, 40, 220}, {2, 13, 220, 120, 20}, {29, 13, 20, 120, 220}};
    for (const auto& p : probes) {
        const auto& pixel = rgb->pixel(p.x, p.y);
        EXPECT_TRUE(near(p.r, pixel[0]) && near(p.g, pixel[1]) && near(p.b, pixel[2]))
            << "(" << p.x << ", " << p.y << ") is " << int(pixel[0]) << ", " << int(pixel[1]) << ", "
            << int(pixel[2]);
    }
}

TEST(ImageFormatJPG, RefusesWhatItCannotLoad) {
    TempFile grey("grey.jpg"), text("text.jpg"), truncatedHeader("truncated_header.jpg"), huge("huge.jpg"),
        missing("missing.jpg");
    ImageFixtures::writeJpeg(grey.path(), 8, 8, 1, std::vector<std::uint8_t>(64, 128));
    ImageFixtures::writeBytes(text.path(), {'J', 'F', 'I', 'F', ' ', 'n', 'o', 't'});
    ImageFixtures::writeJpeg(truncatedHeader.path(), 16, 16, 3, halves(16, 16));
    std::vector<std::uint8_t> whole = ImageFixtures::readBytes(truncatedHeader.path());
    ImageFixtures::writeBytes(truncatedHeader.path(),
                              std::vector<std::uint8_t>(whole.begin(), whole.begin() + 100));

    // A valid 8 x 8 picture whose frame header then claims 16000 x 16000 pixels.
    ImageFixtures::writeJpeg(huge.path(), 8, 8, 3, halves(8, 8));
    std::vector<std::uint8_t> bytes = ImageFixtures::readBytes(huge.path());
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { // start of frame: length, precision, height, width
            bytes[i + 5] = bytes[i + 7] = 16000 >> 8;
            bytes[i + 6] = bytes[i + 8] = 16000 & 0xFF;
            break;
        }
    ImageFixtures::writeBytes(huge.path(), bytes);

    EXPECT_EQ("ImageFormat_JPG::load - unsupported number of components (1, " + grey.path() + ")",
              fatalText([&] { delete loadImage(grey.path()); }));
    EXPECT_EQ("ImageFormat_JPG::load - cannot open " + missing.path(),
              fatalText([&] { delete loadImage(missing.path()); }));
    for (const TempFile* damaged : {&text, &truncatedHeader, &huge}) {
        std::string message = fatalText([&] { delete loadImage(damaged->path()); });
        EXPECT_EQ(0u, message.find("ImageFormat_JPG::load - corrupted JPEG file (" + damaged->path() + "): "))
            << message;
    }
}

TEST(ImageFormatJPG, SavingIsRefused) {
    TempFile file("never.jpg");
    EXPECT_EQ("ImageFormat_JPG::save - Sorry, cannot save in JPG format (NYI)",
              fatalText([&] { saveImage(file.path(), ImageRGB(2, 2)); }));
}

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

// A flat picture coded arithmetically takes a few hundred bytes whatever its size: thousands
// of pixels a byte, which no bound on pixels per byte of file can tell from a bomb.
TEST(ImageFormatJPG, LoadsVeryCompressiblePictures) {
    const struct {
        const char* name;
        int w, h;
        ImageFixtures::JpegCoding coding;
    } cases[] = {
        {"flat_arithmetic.jpg", 2048, 2048, ImageFixtures::JpegCoding::Arithmetic},
        {"flat_progressive.jpg", 3072, 1024, ImageFixtures::JpegCoding::ArithmeticProgressive},
    };
    for (const auto& c : cases) {
        TempFile file(c.name);
        std::vector<std::uint8_t> samples;
        for (int i = 0; i < c.w * c.h; ++i)
            samples.insert(samples.end(), {200, 90, 90});
        ImageFixtures::writeJpeg(file.path(), c.w, c.h, 3, samples, 95, c.coding);
        std::unique_ptr<Image> loaded;
        std::string message = fatalText([&] { loaded.reset(loadImage(file.path())); });
        ASSERT_EQ("<no Fatal>", message)
            << c.name << ", " << ImageFixtures::readBytes(file.path()).size() << " bytes";
        auto* rgb = dynamic_cast<ImageRGB*>(loaded.get());
        ASSERT_NE(nullptr, rgb) << c.name;
        ASSERT_EQ(c.w, rgb->w()) << c.name;
        ASSERT_EQ(c.h, rgb->h()) << c.name;
        for (int y : {0, c.h / 2, c.h - 1}) {
            const auto& pixel = rgb->pixel(c.w - 1, y);
            EXPECT_TRUE(near(200, pixel[0]) && near(90, pixel[1]) && near(90, pixel[2]))
                << c.name << ": row " << y << " is " << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                << int(pixel[2]);
        }
    }
}

namespace {

/// A valid 8 x 8 picture whose frame header then claims another size.
void writeClaimingSize(const std::string& path, int w, int h) {
    ImageFixtures::writeJpeg(path, 8, 8, 3, halves(8, 8));
    std::vector<std::uint8_t> bytes = ImageFixtures::readBytes(path);
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { // start of frame: length, precision, height, width
            bytes[i + 5] = static_cast<std::uint8_t>(h >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(h & 0xFF);
            bytes[i + 7] = static_cast<std::uint8_t>(w >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(w & 0xFF);
            break;
        }
    ImageFixtures::writeBytes(path, bytes);
}

/// The first `count` bytes of a picture written as given.
void writeCut(const std::string& path, std::size_t count) {
    std::vector<std::uint8_t> whole = ImageFixtures::readBytes(path);
    ImageFixtures::writeBytes(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + count));
}

} // namespace

// A restart interval whose data is lost leaves grey blocks, but the decoder picks up at the
// next restart marker and the rest of the picture is there.
TEST(ImageFormatJPG, LoadsAPictureWithADamagedRestartInterval) {
    TempFile file("damaged_interval.jpg");
    ImageFixtures::writeJpeg(file.path(), 64, 64, 3, halves(64, 64), 95,
                             ImageFixtures::JpegCoding::BaselineRestartEveryRow);
    std::vector<std::uint8_t> bytes = ImageFixtures::readBytes(file.path());
    std::vector<std::size_t> restarts;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7)
            restarts.push_back(i);
    ASSERT_GE(restarts.size(), 2u);
    // The second row of blocks loses its data: its restart marker follows the first's at once.
    bytes.erase(bytes.begin() + static_cast<long>(restarts[0] + 2),
                bytes.begin() + static_cast<long>(restarts[1]));
    ImageFixtures::writeBytes(file.path(), bytes);

    std::unique_ptr<Image> loaded;
    ASSERT_EQ("<no Fatal>", fatalText([&] { loaded.reset(loadImage(file.path())); }));
    auto* rgb = dynamic_cast<ImageRGB*>(loaded.get());
    ASSERT_NE(nullptr, rgb);
    const auto& bottom = rgb->pixel(60, 60);
    EXPECT_TRUE(near(20, bottom[0]) && near(120, bottom[1]) && near(220, bottom[2]))
        << int(bottom[0]) << ", " << int(bottom[1]) << ", " << int(bottom[2]);
}

TEST(ImageFormatJPG, RefusesWhatItCannotLoad) {
    TempFile grey("grey.jpg"), text("text.jpg"), truncatedHeader("truncated_header.jpg"),
        truncatedData("truncated_data.jpg"), claims("claims.jpg"), huge("huge.jpg"), missing("missing.jpg");
    ImageFixtures::writeJpeg(grey.path(), 8, 8, 1, std::vector<std::uint8_t>(64, 128));
    ImageFixtures::writeBytes(text.path(), {'J', 'F', 'I', 'F', ' ', 'n', 'o', 't'});
    ImageFixtures::writeJpeg(truncatedHeader.path(), 16, 16, 3, halves(16, 16));
    writeCut(truncatedHeader.path(), 100);
    ImageFixtures::writeJpeg(truncatedData.path(), 256, 256, 3, halves(256, 256));
    writeCut(truncatedData.path(), ImageFixtures::readBytes(truncatedData.path()).size() * 2 / 3);
    // A bomb within the memory limit: the decoder would make up 4000 x 4000 pixels from nothing.
    writeClaimingSize(claims.path(), 4000, 4000);
    writeClaimingSize(huge.path(), 16000, 16000);

    EXPECT_EQ("ImageFormat_JPG::load - unsupported number of components (1, " + grey.path() + ")",
              fatalText([&] { delete loadImage(grey.path()); }));
    EXPECT_EQ("ImageFormat_JPG::load - cannot open " + missing.path(),
              fatalText([&] { delete loadImage(missing.path()); }));
    EXPECT_EQ("ImageFormat_JPG::load - 16000 x 16000 pixels take more than the 512 MiB a picture may (" +
                  huge.path() + ")",
              fatalText([&] { delete loadImage(huge.path()); }));
    const struct {
        const TempFile* file;
        std::string why;
    } damaged[] = {
        {&text, ""},
        {&truncatedHeader, "the data ends before the picture does"},
        {&truncatedData, "the data ends before the picture does"},
        {&claims, "the data ends before the picture does"},
    };
    for (const auto& d : damaged) {
        std::string message = fatalText([&] { delete loadImage(d.file->path()); });
        EXPECT_EQ(0u, message.find("ImageFormat_JPG::load - corrupted JPEG file (" + d.file->path() +
                                   "): " + d.why))
            << d.file->path() << ": " << message;
    }
}

TEST(ImageFormatJPG, SavingIsRefused) {
    TempFile file("never.jpg");
    EXPECT_EQ("ImageFormat_JPG::save - Sorry, cannot save in JPG format (NYI)",
              fatalText([&] { saveImage(file.path(), ImageRGB(2, 2)); }));
}

/*
 * Tests the raw float format and PFM through the generic loadImage and saveImage. Round trips save
 * ramp pictures and require the loaded object to have the same image type and byte-identical
 * samples. Layout tests compare written files byte by byte with hand-built contents, and refusal
 * tests write damaged or malformed files with writeBytes and match the start of the Fatal text
 * that fatalText captures. Each case reuses one TempFile path, which is overwritten each time.
 */
#include "Fixtures.h"
#include "ImageTestSupport.h"

#include "Image/Image.h"
#include "Image/Image_generic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Quarn::Image;
using ImageFixtures::fatalText;
using ImageFixtures::TempFile;

namespace {

// Values step by 1 in x, 10 in y and 0.25 per channel, offset by -3.5, so they include negatives
// and fractions that floats hold exactly, and every pixel and channel differ.
template <typename T_Image> std::unique_ptr<T_Image> ramp(int w, int h) {
    auto image = std::make_unique<T_Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < image->numComp(); ++c)
                image->pixel(x, y)[c] = x + 10.0f * y + 0.25f * c - 3.5f;
    return image;
}

template <typename T_Image> void expectRoundTrip(const std::string& name) {
    SCOPED_TRACE(name);
    TempFile file(name);
    auto original = ramp<T_Image>(5, 3);
    saveImage(file.path(), *original);
    std::unique_ptr<Image> loaded(loadImage(file.path()));
    // The loader must return the same float image type as was saved, not merely some image.
    ASSERT_NE(nullptr, dynamic_cast<T_Image*>(loaded.get()));
    ASSERT_EQ(5, loaded->w());
    ASSERT_EQ(3, loaded->h());
    // memcmp demands bit-exact samples, which holds only if nothing is rounded on the way through
    // the file.
    EXPECT_EQ(0, std::memcmp(original->raw(), loaded->raw(), 5 * 3 * original->numComp() * sizeof(float)));
}

// A 9-byte header (4-byte width, 4-byte height in host order, then one component-count byte)
// followed by the requested number of zeroed floats.
std::vector<std::uint8_t> floatFile(std::int32_t w, std::int32_t h, std::uint8_t numc, std::size_t floats) {
    std::vector<std::uint8_t> bytes(9 + floats * 4, 0);
    std::memcpy(&bytes[0], &w, 4);
    std::memcpy(&bytes[4], &h, 4);
    bytes[8] = numc;
    return bytes;
}

std::vector<std::uint8_t> text(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

} // namespace

TEST(ImageFormatFloat, RoundTripsEveryComponentCount) {
    expectRoundTrip<ImageFloat1>("one.float");
    expectRoundTrip<ImageFloat2>("two.float");
    expectRoundTrip<ImageFloat3>("three.float");
    expectRoundTrip<ImageFloat4>("four.float");
}

// The expected bytes are the header (width 2, height 1, one component) and then the two floats,
// each in little-endian order.
TEST(ImageFormatFloat, FileIsLittleEndianHeaderThenRows) {
    TempFile file("layout.float");
    ImageFloat1 image(2, 1, 0.0f);
    image.pixel(0, 0)[0] = 1.0f;
    image.pixel(1, 0)[0] = -2.0f;
    saveImage(file.path(), image);
    EXPECT_EQ((std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}),
              ImageFixtures::readBytes(file.path()));
}

// Cases: zero width, negative height and zero components are bad headers; 5 components is
// unsupported; 2 x 2 with 3 of 4 floats is short; the 65536 x 65536 claim with no data and a
// 3-byte file that cannot hold a header get the same message as a short file.
TEST(ImageFormatFloat, BadHeadersAndShortFilesAreRefused) {
    TempFile file("bad.float");
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string expectedStart;
    } cases[] = {
        {floatFile(0, 2, 1, 0), "ImageFormat_float::load - invalid header in '"},
        {floatFile(2, -1, 1, 0), "ImageFormat_float::load - invalid header in '"},
        {floatFile(2, 2, 0, 4), "ImageFormat_float::load - invalid header in '"},
        {floatFile(1, 1, 5, 5),
         "ImageFormat_float::load - unsupported number of components (5 components in '"},
        {floatFile(2, 2, 1, 3), "ImageFormat_float::load - '"},
        {floatFile(65536, 65536, 4, 0), "ImageFormat_float::load - '"},
        {{1, 0, 0}, "ImageFormat_float::load - '"},
    };
    for (const auto& c : cases) {
        ImageFixtures::writeBytes(file.path(), c.bytes);
        // Any image that does load is deleted so the loop leaks nothing.
        std::string message = fatalText([&] { delete loadImage(file.path()); });
        EXPECT_EQ(0u, message.find(c.expectedStart)) << message;
        EXPECT_NE(std::string::npos, message.find(file.path())) << message;
    }
    EXPECT_EQ("ImageFormat_float::load - Sorry, cannot open file '" + file.path() + ".missing.float'",
              fatalText([&] { delete loadImage(file.path() + ".missing.float"); }));
    // Saving a byte image in the float format is refused by name.
    EXPECT_EQ("ImageFormat_float::save - only float images can be saved ('" + file.path() + "')",
              fatalText([&] { saveImage(file.path(), ImageRGB(1, 1)); }));
    std::string nowhere = file.path() + ".missing-folder/x.float";
    EXPECT_EQ("ImageFormat_float::save - Sorry, cannot open file '" + nowhere + "'",
              fatalText([&] { saveImage(nowhere, ImageFloat1(1, 1)); }));
}

TEST(ImageFormatPFM, RoundTripsGreyAndColour) {
    expectRoundTrip<ImageFloat1>("grey.pfm");
    expectRoundTrip<ImageFloat3>("colour.pfm");
}

// The scale -1 marks little-endian data, and PFM rows run bottom to top, so the 2.0 below is
// written before the 1.0 above.
TEST(ImageFormatPFM, WritesTheHeaderAndTheBottomRowFirst) {
    TempFile file("layout.pfm");
    ImageFloat1 image(1, 2, 0.0f);
    image.pixel(0, 0)[0] = 1.0f; // top
    image.pixel(0, 1)[0] = 2.0f; // bottom
    saveImage(file.path(), image);
    std::vector<std::uint8_t> expected = text("Pf\n1 2\n-1.0000000\n");
    for (std::uint8_t b : {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x3F})
        expected.push_back(b);
    EXPECT_EQ(expected, ImageFixtures::readBytes(file.path()));
}

// PF is colour, and a positive scale means big-endian, so the twelve bytes are the three channels
// read as 1, 2 and -3; the extra spaces and CR show the header accepts any whitespace between
// fields.
TEST(ImageFormatPFM, ReadsBigEndianWhenTheScaleIsPositive) {
    TempFile file("big_endian.pfm");
    std::vector<std::uint8_t> bytes = text("PF\n1   1\r\n1.0\n");
    for (std::uint8_t b : {0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0, 0x40, 0x00, 0x00})
        bytes.push_back(b);
    ImageFixtures::writeBytes(file.path(), bytes);
    std::unique_ptr<Image> loaded(loadImage(file.path()));
    auto* colour = dynamic_cast<ImageFloat3*>(loaded.get());
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(1.0f, colour->pixel(0, 0)[0]);
    EXPECT_EQ(2.0f, colour->pixel(0, 0)[1]);
    EXPECT_EQ(-3.0f, colour->pixel(0, 0)[2]);
}

// Cases: a wrong magic or no newline after it, a missing or non-numeric field, a width beyond int
// range or 1025 digits long, sizes of zero or below, and 2 x 2 colour needing 48 bytes of data
// with 47 given.
TEST(ImageFormatPFM, BadFilesAreRefused) {
    TempFile file("bad.pfm");
    const std::string header = "ImageFormat_pfm - error reading file header";
    const struct {
        std::string content;
        std::string expectedStart;
    } cases[] = {
        {"P6\n1 1\n255\n",
         "ImageFormat_pfm::load - '" + file.path() + "' does not appear to be in PFM format"},
        {"PF 1 1 -1\n", "ImageFormat_pfm::load - '" + file.path() + "' does not appear to be in PFM format"},
        {"Pf", "ImageFormat_pfm::load - '" + file.path() + "' does not appear to be in PFM format"},
        {"Pf\n", header},
        {"Pf\nwide 1 -1\n", header},
        {"Pf\n1 1 scale\n", header},
        {"Pf\n99999999999 1 -1\n", header},
        {"Pf\n" + std::string(1025, '7') + " 1 -1\n", header},
        {"Pf\n0 1 -1\n", "ImageFormat_pfm::load - invalid size 0 x 1 in '" + file.path() + "'"},
        {"Pf\n2 -3 -1\n", "ImageFormat_pfm::load - invalid size 2 x -3 in '" + file.path() + "'"},
        {"PF\n2 2 -1\n" + std::string(47, 'x'), "ImageFormat_pfm::load - '" + file.path() + "' is truncated"},
        {"PF\n65536 65536 -1\n", "ImageFormat_pfm::load - '" + file.path() + "' is truncated"},
    };
    for (const auto& c : cases) {
        ImageFixtures::writeBytes(file.path(), text(c.content));
        std::string message = fatalText([&] { delete loadImage(file.path()); });
        EXPECT_EQ(0u, message.find(c.expectedStart)) << message;
    }
    // PFM holds only grey or colour, so a two-component float picture cannot be saved.
    EXPECT_EQ("ImageFormat_pfm::save - only 1- and 3-component float images can be saved ('" + file.path() +
                  "')",
              fatalText([&] { saveImage(file.path(), ImageFloat2(1, 1)); }));
}

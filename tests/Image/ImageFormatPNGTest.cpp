/*
 * Tests the PNG plug-in against libpng itself. Files it saves are decoded with libpng's simplified
 * reader and compared byte for byte with the source image, and files made by the fixture writer
 * check row order and the refusals. Damaged headers are made by rewriting the size fields of a
 * valid file and recomputing their checksum, so each file is wrong only in its size. Error tests
 * compare the whole Fatal text, which names the file.
 */
#include "Fixtures.h"
#include "ImageTestSupport.h"

#include "Image/Image.h"
#include "Image/ImageFormat_PNG.h"
#include "Image/Image_generic.h"
#include "System/Fatal.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>

using namespace Quarn::Image;
using ImageFixtures::fatalText;
using ImageFixtures::TempFile;
using Quarn::Errors::Fatal;

namespace {

// A picture whose every component differs from its neighbours, so that swapped channels,
// rows or columns show.
template <typename T_Image> std::unique_ptr<T_Image> pattern(int w, int h) {
    auto image = std::make_unique<T_Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < image->numComp(); ++c)
                image->pixel(x, y)[c] = static_cast<std::uint8_t>(x * 7 + y * 31 + c * 85);
    return image;
}

// The picture as an independent reader sees it: libpng's simplified reader, asked for the
// format the file should hold.
std::vector<std::uint8_t> decodeWithLibpng(const std::string& path, png_uint_32 format, int& w, int& h) {
    png_image reader;
    // The simplified reader needs a zeroed struct with its version set before the first call.
    std::memset(&reader, 0, sizeof(reader));
    reader.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> pixels;
    // If opening fails, an empty vector is returned and w and h keep the caller's values, so the
    // size checks fail.
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return pixels;
    // This is set after the header is read so that libpng converts to this layout; PNG_IMAGE_SIZE
    // then sizes the buffer from it.
    reader.format = format;
    pixels.resize(PNG_IMAGE_SIZE(reader));
    // A row stride of 0 asks for packed rows; on failure the emptied vector makes the comparison
    // fail.
    if (!png_image_finish_read(&reader, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    w = static_cast<int>(reader.width);
    h = static_cast<int>(reader.height);
    return pixels;
}

template <typename T_Image> void expectRoundTrip(const char* name, png_uint_32 format) {
    SCOPED_TRACE(name);
    TempFile file(name);
    auto original = pattern<T_Image>(13, 5);
    saveImage(file.path(), *original);

    int w = 0, h = 0;
    // The file itself is checked first: libpng must read 13 x 5 pixels whose bytes equal the
    // source's raw storage, top row first.
    std::vector<std::uint8_t> decoded = decodeWithLibpng(file.path(), format, w, h);
    const auto* bytes = static_cast<const std::uint8_t*>(original->raw());
    ASSERT_EQ(13, w);
    ASSERT_EQ(5, h);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 13 * 5 * original->numComp()), decoded);

    // Then the plug-in's own loader must give back the same image type and the same bytes.
    std::unique_ptr<Image> loaded(loadImage(file.path()));
    auto* typed = dynamic_cast<T_Image*>(loaded.get());
    ASSERT_NE(nullptr, typed);
    ASSERT_EQ(13, typed->w());
    ASSERT_EQ(5, typed->h());
    EXPECT_EQ(0, std::memcmp(bytes, typed->raw(), 13 * 5 * original->numComp()));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the constant
        // is XORed in only after a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    // Most significant byte first: 0x01020304 is written as 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Rewrites the size in the header of a valid PNG, with a matching checksum.
void claimSize(const std::string& path, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> bytes = ImageFixtures::readBytes(path);
    // After the 8-byte signature and the 4-byte length, the header's type begins at byte 12, so
    // the width sits at 16 and the height at 20.
    putBigEndian(bytes, 16, w);
    putBigEndian(bytes, 20, h);
    // The checksum covers the 4 type bytes and the 13 header bytes, 17 bytes from byte 12, and is
    // stored right after them at 29.
    putBigEndian(bytes, 29, crc32(bytes.data() + 12, 17));
    ImageFixtures::writeBytes(path, bytes);
}

} // namespace

TEST(ImageFormatPNG, SavedPicturesReadBackIdentically) {
    expectRoundTrip<ImageRGB>("round_trip_rgb.png", PNG_FORMAT_RGB);
    expectRoundTrip<ImageRGBA>("round_trip_rgba.png", PNG_FORMAT_RGBA);
    expectRoundTrip<ImageL8>("round_trip_grey.png", PNG_FORMAT_GRAY);
}

TEST(ImageFormatPNG, RowZeroIsTheTopOfThePicture) {
    // Both the plain and the interlaced reading paths must put the file's first row at y = 0.
    for (bool interlaced : {false, true}) {
        TempFile file(interlaced ? "interlaced.png" : "plain.png");
        // 3 x 2 RGB: top row red, bottom row blue.
        std::vector<std::uint8_t> rows = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255};
        ImageFixtures::writePng(file.path(), 3, 2, 8, PNG_COLOR_TYPE_RGB, rows, 0, interlaced);
        std::unique_ptr<Image> loaded(loadImage(file.path()));
        auto* rgb = dynamic_cast<ImageRGB*>(loaded.get());
        ASSERT_NE(nullptr, rgb);
        EXPECT_EQ(255, rgb->pixel(2, 0)[0]);
        EXPECT_EQ(0, rgb->pixel(2, 0)[2]);
        EXPECT_EQ(255, rgb->pixel(0, 1)[2]);
        EXPECT_EQ(0, rgb->pixel(0, 1)[0]);
    }
}

TEST(ImageFormatPNG, UnsupportedOrDamagedFilesNameTheFileAndTheFault) {
    TempFile deep("deep.png"), palette("palette.png"), greyAlpha("grey_alpha.png"), oneBit("one_bit.png"),
        text("text.png"), truncated("truncated.png"), huge("huge.png"), implausible("implausible.png"),
        zeroWide("zero_wide.png"), missing("missing.png");
    ImageFixtures::writePng(deep.path(), 2, 2, 16, PNG_COLOR_TYPE_RGB, std::vector<std::uint8_t>(24, 9));
    ImageFixtures::writePng(palette.path(), 2, 2, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 2, 3}, 4);
    ImageFixtures::writePng(greyAlpha.path(), 2, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA,
                            std::vector<std::uint8_t>(8, 3));
    ImageFixtures::writePng(oneBit.path(), 8, 2, 1, PNG_COLOR_TYPE_GRAY, {0xF0, 0x0F});
    ImageFixtures::writeBytes(text.path(), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    // Noise barely compresses, so the file is far longer than the 300 bytes kept below.
    std::vector<std::uint8_t> noise(64 * 64 * 3);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    ImageFixtures::writePng(truncated.path(), 64, 64, 8, PNG_COLOR_TYPE_RGB, noise);
    std::vector<std::uint8_t> whole = ImageFixtures::readBytes(truncated.path());
    ImageFixtures::writeBytes(truncated.path(),
                              std::vector<std::uint8_t>(whole.begin(), whole.begin() + 300));
    // Each file starts as a valid 1 x 1 picture; claimSize then gives it a size of 100000 x
    // 100000, 16000 x 16000 or 0 x 1, with a correct checksum.
    for (const TempFile* f : {&huge, &implausible, &zeroWide})
        ImageFixtures::writePng(f->path(), 1, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3});
    claimSize(huge.path(), 100000, 100000);
    claimSize(implausible.path(), 16000, 16000);
    claimSize(zeroWide.path(), 0, 1);

    const struct {
        const TempFile& file;
        std::string expected;
    } cases[] = {
        {deep, "ImageFormat_PNG::load - unsupported bit depth (16 bit in " + deep.path() + ")"},
        {oneBit, "ImageFormat_PNG::load - unsupported bit depth (1 bit in " + oneBit.path() + ")"},
        {palette, "ImageFormat_PNG::load - palette not supported (" + palette.path() + ")"},
        {greyAlpha, "ImageFormat_PNG::load - unsupported number of components (2 components in " +
                        greyAlpha.path() + ")"},
        {text, "ImageFormat_PNG::load - corrupted PNG file (" + text.path() + ")"},
        {truncated, "ImageFormat_PNG::load - corrupted PNG file (" + truncated.path() + ")"},
        {huge, "ImageFormat_PNG::load - corrupted PNG file (" + huge.path() + ")"},
        {implausible, "ImageFormat_PNG::load - corrupted PNG file (" + implausible.path() + ")"},
        {zeroWide, "ImageFormat_PNG::load - corrupted PNG file (" + zeroWide.path() + ")"},
        {missing, "ImageFormat_PNG::load - cannot open " + missing.path()},
    };
    // Each load must throw a Fatal whose whole text matches, naming both the file and the fault.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, fatalText([&] { delete loadImage(c.file.path()); }));
}

TEST(ImageFormatPNG, SaveRefusesOtherImagesAndUnwritableFiles) {
    TempFile floats("floats.png");
    ImageFloat3 image(2, 2, 0.5f);
    // Only 8-bit RGB, RGBA and grey images can be saved, and the text names the target path.
    EXPECT_EQ("ImageFormat_PNG::save - PNG plugin only supports RGB, RGBA, L8 images (while saving '" +
                  floats.path() + "')",
              fatalText([&] { saveImage(floats.path(), image); }));
    std::string nowhere = floats.path() + ".missing-folder/out.png";
    // A folder that does not exist makes opening the file fail.
    EXPECT_EQ("Unable to save " + nowhere, fatalText([&] { saveImage(nowhere, ImageRGB(2, 2)); }));
    ImageFormat_PNG plugin;
    // Here the plug-in is called directly: a zero-wide RGBA image is refused with the same text,
    // and no bytes are left at the path.
    EXPECT_EQ("Unable to save " + floats.path(),
              fatalText([&] { plugin.save(floats.path(), ImageRGBA(0, 3)); }));
    EXPECT_TRUE(ImageFixtures::readBytes(floats.path()).empty());
}

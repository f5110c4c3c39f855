/*
 * Checks preloadImages against direct loads. Each preloaded file must give exactly the bytes a
 * direct load gives, whatever order the loads come in, and must be handed out only once. Any load
 * error must wait for the load that asks, with the same text a direct load throws.
 */
#include "Fixtures.h"
#include "ImageTestSupport.h"

#include "Image/Image.h"
#include "Image/Image_generic.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>

using namespace Quarn::Image;
using ImageFixtures::fatalText;
using ImageFixtures::TempFile;

namespace {

void writeRgb(const std::string& path, std::uint8_t shade) {
    // The picture is 3 x 4 RGB, 36 bytes counting up from shade, so files written with shades 10,
    // 20 and 30 differ in every byte.
    std::vector<std::uint8_t> rows(3 * 4 * 3);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<std::uint8_t>(shade + i);
    ImageFixtures::writePng(path, 3, 4, 8, PNG_COLOR_TYPE_RGB, rows);
}

std::vector<std::uint8_t> bytesOf(const Image& image) {
    const auto* first = static_cast<const std::uint8_t*>(image.raw());
    // Copies one byte per component, which fits the 8-bit images these tests load.
    return std::vector<std::uint8_t>(first, first + image.w() * image.h() * image.numComp());
}

std::vector<std::uint8_t> load(const std::string& path) {
    std::unique_ptr<Image> image(loadImage(path));
    return bytesOf(*image);
}

} // namespace

TEST(ImagePreload, PreloadedPicturesAreTheFilesAndAreHandedOutOnce) {
    TempFile first("preload_first.png"), second("preload_second.png"), other("preload_other.png");
    writeRgb(first.path(), 10);
    writeRgb(second.path(), 20);
    writeRgb(other.path(), 30);
    // Read before preloading, to serve as the reference bytes.
    std::unique_ptr<Image> expectedFirst(loadImage(first.path())), expectedSecond(loadImage(second.path()));

    preloadImages({first.path(), second.path()});
    // Taken out of order: the second waits for the first to be read.
    EXPECT_EQ(bytesOf(*expectedSecond), load(second.path()));
    EXPECT_EQ(bytesOf(*expectedFirst), load(first.path()));
    // A file not in the preload list loads as usual.
    EXPECT_EQ(bytesOf(*std::unique_ptr<Image>(loadImage(other.path()))), load(other.path()));

    // Once taken, the file is read again: a later change shows.
    writeRgb(first.path(), 90);
    EXPECT_NE(bytesOf(*expectedFirst), load(first.path()));
}

TEST(ImagePreload, ErrorsComeFromTheLoadThatAsksWithTheirOwnText) {
    TempFile missing("preload_missing.png"), damaged("preload_damaged.png"), good("preload_good.png"),
        nameless("preload_no_extension");
    ImageFixtures::writeBytes(damaged.path(), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    writeRgb(good.path(), 40);
    const std::vector<std::string> files = {missing.path(), damaged.path(), nameless.path()};
    std::vector<std::string> direct;
    for (const std::string& f : files)
        direct.push_back(fatalText([&] { delete loadImage(f); }));

    std::vector<std::string> withGood = files;
    withGood.push_back(good.path());
    // Nothing is thrown here: the errors wait for the load that asks.
    preloadImages(withGood);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_NE("<no Fatal>", direct[i]);
        EXPECT_EQ(direct[i], fatalText([&] { delete loadImage(files[i]); })) << files[i];
    }
    // The good file still loads after the failing ones: 12 pixels of 3 bytes.
    EXPECT_EQ(12u * 3u, load(good.path()).size());
}

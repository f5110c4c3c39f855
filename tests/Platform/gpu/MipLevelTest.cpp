// Mipmap levels are made on the CPU when a texture asks for them: each level the rounded mean
// of the blocks above it, with GL's rounded-down sizes.

#include "Platform/gpu/GLFixture.h"
#include "Platform/gpu/MipLevel.h"
#include "Platform/gpu/Texture.h"

#include <epoxy/gl.h>

using namespace Quarn::Platform;
using QuarnTest::GLFixture;
using QuarnTest::Rgba;

namespace {

/// Pixels whose four channels all hold the given value.
std::vector<std::uint8_t> grey(const std::vector<int>& values) {
    std::vector<std::uint8_t> pixels;
    // Each value fills all four channels, so one number stands for a whole pixel in the cases
    // below.
    for (int v : values)
        pixels.insert(pixels.end(), 4, static_cast<std::uint8_t>(v));
    return pixels;
}

// A level as width, height and one grey value per pixel, and the level expected after it.
struct Case {
    const char* name;
    unsigned width, height;
    std::vector<int> pixels;
    unsigned nextWidth, nextHeight;
    std::vector<int> next;
};

TEST(MipLevel, EachPixelIsTheRoundedMeanOfItsBlock) {
    // For example, the column 10, 20, 30, 41 halves to 15 and 35.5, which rounds up to 36; the 3 x
    // 3 case folds all nine pixels, 72 / 9 = 8.
    const Case cases[] = {
        // Blocks summing to 1, 2 (a half rounds up), 3 and 1020.
        {"square blocks", 8, 2, {0, 1, 1, 1, 1, 1, 255, 255, 0, 0, 0, 0, 0, 1, 255, 255}, 4, 1, {0, 1, 1, 255}},
        {"a column", 1, 4, {10, 20, 30, 41}, 1, 2, {15, 36}},
        {"a row of odd length: the last three fold together", 5, 1, {0, 2, 3, 4, 8}, 2, 1, {1, 5}},
        {"odd both ways", 3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 0}, 1, 1, {8}},
        {"one pixel stays one pixel", 1, 1, {77}, 1, 1, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // nextMipLevel writes the next level's size back through w and h, so they start as copies
        // of the case's size.
        unsigned w = c.width, h = c.height;
        EXPECT_EQ(grey(c.next), nextMipLevel(grey(c.pixels), w, h));
        EXPECT_EQ(c.nextWidth, w);
        EXPECT_EQ(c.nextHeight, h);
    }
}

TEST(MipLevel, ChannelsAreKeptApart) {
    unsigned w = 2, h = 1;
    // Each channel is averaged on its own: red (0 + 10) / 2 = 5, green 200 / 2 = 100, and alpha
    // stays 255.
    EXPECT_EQ((std::vector<std::uint8_t>{5, 100, 0, 255}),
              nextMipLevel({0, 200, 0, 255, 10, 0, 0, 255}, w, h));
}

class MipChainTest : public GLFixture {};

TEST_F(MipChainTest, AnAutomaticChainHoldsTheMeansOfLevelZero) {
    const Rgba a{0, 0, 0, 255}, b{200, 100, 40, 255}, c{40, 80, 120, 0}, d{255, 255, 255, 255};
    // Each 2 x 2 block of level zero holds one colour, so level 1 must equal those four colours
    // exactly and level 2 their mean.
    Texture* tex = texture(4, 4, {a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}, D3DUSAGE_AUTOGENMIPMAP);
    glBindTexture(GL_TEXTURE_2D, tex->glTexture());
    std::vector<std::uint8_t> level1(2 * 2 * 4), level2(4);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, level2.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 255, 200, 100, 40, 255, 40, 80, 120, 0, 255, 255, 255, 255}),
              level1);
    // (0 + 200 + 40 + 255) / 4 = 123.75, (0 + 100 + 80 + 255) / 4 = 108.75, ...
    EXPECT_EQ((std::vector<std::uint8_t>{124, 109, 104, 191}), level2);
}

} // namespace

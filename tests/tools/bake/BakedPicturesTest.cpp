#include "BakedData.h"

#include "GPUHelpers/FontGlyphs.h"
#include "tools/bake/FontCut.h"
#include "tools/bake/PictureFiles.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using Quarn::Bake::Picture;
using Quarn::GPUHelpers::FontGlyphs;

namespace {

Picture load(const std::string& file) {
    return Quarn::Bake::loadPicture(BakeTest::dataPath(file));
}

/// Mean absolute difference between two columns (or rows) of a picture.
double lineDifference(const Picture& p, int a, int b, bool columns) {
    double sum = 0.0;
    int n = columns ? p.height() : p.width();
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < p.channels(); ++c) {
            const std::uint8_t* pa = columns ? p.at(a, i) : p.at(i, a);
            const std::uint8_t* pb = columns ? p.at(b, i) : p.at(i, b);
            sum += std::abs(int(pa[c]) - int(pb[c]));
        }
    return sum / (n * p.channels());
}

struct SurfaceCase {
    const char* file;
};

void PrintTo(const SurfaceCase& c, std::ostream* out) {
    *out << c.file;
}

class BakedSurface : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(BakedSurface, IsAnRgbSquareThatTilesWithoutSeams) {
    Picture p = load(GetParam().file);
    EXPECT_EQ(p.channels(), 3);
    EXPECT_TRUE(p.width() == 256 || p.width() == 512) << p.width();
    EXPECT_EQ(p.width(), p.height());
    // Across the wrap-around edge the picture changes no more than between any two
    // neighbouring lines inside it.
    for (bool columns : {true, false}) {
        int last = (columns ? p.width() : p.height()) - 1;
        double inside = 0.0;
        for (int i = 0; i < last; ++i)
            inside = std::max(inside, lineDifference(p, i, i + 1, columns));
        EXPECT_LE(lineDifference(p, last, 0, columns), inside * 1.05 + 1.0)
            << (columns ? "left/right" : "top/bottom");
    }
}

INSTANTIATE_TEST_SUITE_P(Baked, BakedSurface,
                         ::testing::Values(SurfaceCase{"textures/crate.png"},
                                           SurfaceCase{"textures/wood.png"}, SurfaceCase{"textures/rust.png"},
                                           SurfaceCase{"textures/concrete.png"},
                                           SurfaceCase{"textures/ground.png"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(9, name.size() - 13);
                         });

TEST(BakedPictures, ArrowOpacityIsItsRedChannelAndItPointsBackAlongU) {
    Picture p = load("textures/arrow.png");
    ASSERT_EQ(p.channels(), 3);
    EXPECT_EQ(p.at(0, 0)[0], 0) << "the corners are transparent";
    EXPECT_EQ(p.at(p.width() - 1, p.height() - 1)[0], 0);
    // The throw line shades green to red through the green channel: opaque pixels carry it.
    int opaqueTop = -1, mid = p.height() / 2;
    for (int x = 0; x < p.width(); ++x)
        if (p.at(x, mid)[0] > 200) {
            EXPECT_GT(p.at(x, mid)[1], 200);
            if (opaqueTop < 0)
                opaqueTop = x;
        }
    ASSERT_GE(opaqueTop, 0);
    // The throw line's u runs from the grip to the cursor and the figure flies from the cursor
    // to the grip: the tip, the left-most ink of the picture, lies on the middle rows.
    int tipAnywhere = p.width(), tipMiddle = p.width();
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (p.at(x, y)[0] > 0) {
                tipAnywhere = std::min(tipAnywhere, x);
                if (std::abs(y - mid) <= 1)
                    tipMiddle = std::min(tipMiddle, x);
            }
    EXPECT_EQ(tipMiddle, tipAnywhere);
    EXPECT_LT(tipAnywhere, opaqueTop);
}

TEST(BakedPictures, LogoIsOpaqueTitleOnTransparentBackground) {
    Picture p = load("textures/logo.png");
    ASSERT_EQ(p.channels(), 4);
    int opaque = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            opaque += p.at(x, y)[3] > 16 ? 1 : 0;
    EXPECT_EQ(p.at(0, 0)[3], 0);
    EXPECT_EQ(p.at(p.width() - 1, p.height() - 1)[3], 0);
    double covered = double(opaque) / (p.width() * p.height());
    EXPECT_GT(covered, 0.15);
    EXPECT_LT(covered, 0.8);
}

TEST(BakedPictures, CharacterTextureIsA512SquareRgbJpeg) {
    Picture p = load("characters/male_casual.jpg");
    EXPECT_EQ(p.channels(), 3);
    EXPECT_EQ(p.width(), 512);
    EXPECT_EQ(p.height(), 512);
}

FontGlyphs::Pixels toRgba(const Picture& p) {
    FontGlyphs::Pixels pixels(p.width(), p.height());
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            for (int c = 0; c < 4; ++c)
                pixels.at(x, y)[c] = c < 3 ? p.at(x, y)[c] : 0;
    return pixels;
}

class BakedFont : public ::testing::TestWithParam<const char*> {};

TEST_P(BakedFont, CutsIntoExactlyTheNinetyFourGlyphs) {
    Picture p = load(GetParam());
    ASSERT_EQ(p.channels(), 3);
    // The game's own cutter (it throws on any other count) and the baker's self-check agree.
    FontGlyphs::Pixels pixels = toRgba(p);
    FontGlyphs glyphs(pixels, GetParam());
    auto spans = Quarn::Bake::cutFontPicture(p);
    ASSERT_EQ(spans.size(), 94u);
    for (int c = '!'; c <= '~'; ++c) {
        EXPECT_EQ(glyphs.startColumn(c), float(spans[c - '!'].start)) << char(c);
        EXPECT_EQ(glyphs.endColumn(c), float(spans[c - '!'].end)) << char(c);
    }
    // The double quote is wider than the apostrophe: its two strokes were kept together.
    EXPECT_GT(glyphs.width('"'), glyphs.width('\'') * 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Baked, BakedFont, ::testing::Values("font/basefont.png", "font/gamefont.png"),
                         [](const auto& info) { return std::string(info.param).substr(5, 4); });

TEST(FontCut, FollowsTheLoadersRuleOnSmallPictures) {
    // Columns of one row: '#' lit, '.' blank. Glyph 1 is the double quote.
    struct Case {
        const char* columns;
        std::size_t glyphs;
        int quoteEnd; // end column of the double quote, -1 when not reached
    };
    const Case cases[] = {{".#.#.#..#.", 3, 6}, // two strokes make one quote
                          {".#.##.#.", 2, 7},   // a quote of one stroke swallows the next glyph
                          {".#.#.#", 1, -1},    // a glyph touching the right edge is never ended
                          {"..........", 0, -1}};
    for (const Case& c : cases) {
        int w = static_cast<int>(std::string(c.columns).size());
        Picture p(w, 3, 3);
        for (int x = 0; x < w; ++x)
            if (c.columns[x] == '#')
                p.at(x, 1)[1] = 1;
        auto spans = Quarn::Bake::cutFontPicture(p);
        EXPECT_EQ(spans.size(), c.glyphs) << c.columns;
        if (c.quoteEnd >= 0 && spans.size() > 1) {
            EXPECT_EQ(spans[0].start, 0) << c.columns;
            EXPECT_EQ(spans[1].end, c.quoteEnd) << c.columns;
        }
    }
}

} // namespace

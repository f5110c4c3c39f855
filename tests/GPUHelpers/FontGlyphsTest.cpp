#include "GPUHelpers/FontGlyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quarn::Errors::Fatal;
using Quarn::GPUHelpers::FontGlyphs;
using Quarn::Math::Tuple4ub;

namespace {

// A font picture as the baker draws one: glyphs from '!' on, each a block of lit columns on
// rows `top`..`bottom`, one blank column between glyphs, the double quote as two strokes.
struct PictureSpec {
    std::vector<int> widths; // lit columns per glyph, in code order from '!'
    int leftMargin = 1;
    int rightMargin = 1;
    int height = 10;
    int top = 2;
    int bottom = 6;
};

FontGlyphs::Pixels makePicture(const PictureSpec& spec, std::vector<int>* starts = nullptr) {
    std::vector<std::pair<int, int>> strokes; // (first column, width)
    int x = spec.leftMargin;
    for (size_t i = 0; i < spec.widths.size(); ++i) {
        if (starts)
            starts->push_back(x);
        if (i == 1) { // the double quote: two one-column strokes with a gap
            strokes.push_back({x, 1});
            strokes.push_back({x + 2, 1});
            x += 3 + 1;
            continue;
        }
        strokes.push_back({x, spec.widths[i]});
        x += spec.widths[i] + 1;
    }
    FontGlyphs::Pixels p(x - 1 + spec.rightMargin, spec.height);
    p.fill(Tuple4ub());
    for (auto [first, width] : strokes)
        for (int c = first; c < first + width; ++c)
            for (int y = spec.top; y <= spec.bottom; ++y) {
                Tuple4ub& px = p.at(c, y);
                px[0] = 200;
                px[1] = static_cast<unsigned char>(c); // tells the columns apart in the atlas
                px[2] = static_cast<unsigned char>(y);
            }
    return p;
}

std::vector<int> uniformWidths(int count, int width) {
    return std::vector<int>(static_cast<size_t>(count), width);
}

} // namespace

TEST(FontGlyphs, GlyphCountMustBeNinetyFour) {
    struct Case {
        int count;
        int rightMargin;
        const char* expected;
    } cases[] = {
        {93, 1, "Not enough characters in font (93/94) !"},
        {95, 1, "Too many characters in font (95/94) !"},
        {0, 1, "Not enough characters in font (0/94) !"},
        {300, 1, "Too many characters in font (300/94) !"},
        {94, 0, "Not enough characters in font (93/94) !"}, // '~' runs into the right edge
    };
    for (const Case& c : cases) {
        PictureSpec spec;
        spec.widths = uniformWidths(c.count, 2);
        spec.rightMargin = c.rightMargin;
        FontGlyphs::Pixels p = makePicture(spec);
        try {
            FontGlyphs glyphs(p, "fonts/bad.png");
            ADD_FAILURE() << "no error for " << c.count << " glyphs";
        } catch (const Fatal& e) {
            std::string text = e.message();
            EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
            EXPECT_NE(text.find("fonts/bad.png"), std::string::npos) << text;
        }
    }
}

TEST(FontGlyphs, WidthsIncludeOneBlankColumnOnEachSide) {
    PictureSpec spec;
    spec.widths = uniformWidths(94, 2);
    spec.widths[0] = 1; // '!' one pixel wide
    spec.widths[5] = 7; // '&' the widest
    std::vector<int> starts;
    FontGlyphs::Pixels p = makePicture(spec, &starts);
    FontGlyphs g(p, "font.png");
    float n = static_cast<float>(g.atlasSize());
    EXPECT_FLOAT_EQ(g.width('!') * n, 3.0f);
    EXPECT_FLOAT_EQ(g.width('&') * n, 9.0f);
    EXPECT_FLOAT_EQ(g.width('A') * n, 4.0f);
    EXPECT_FLOAT_EQ(g.maxWidth() * n, 9.0f);
    EXPECT_FLOAT_EQ(g.startColumn('!'), static_cast<float>(starts[0] - 1));
    EXPECT_FLOAT_EQ(g.endColumn('!'), static_cast<float>(starts[0] + 1));
    // The double quote's two strokes and the gap between them make one glyph.
    EXPECT_FLOAT_EQ(g.startColumn('"'), static_cast<float>(starts[1] - 1));
    EXPECT_FLOAT_EQ(g.endColumn('"'), static_cast<float>(starts[1] + 3));
    EXPECT_FLOAT_EQ(g.width('"') * n, 5.0f);
    EXPECT_FLOAT_EQ(g.startColumn('#'), static_cast<float>(starts[2] - 1));
    EXPECT_FLOAT_EQ(g.startColumn('~'), static_cast<float>(starts[93] - 1));
}

TEST(FontGlyphs, SpaceIsHalfTheWidestAndOtherCodesHaveNoWidth) {
    PictureSpec spec;
    spec.widths = uniformWidths(94, 3);
    spec.widths[40] = 6;
    FontGlyphs::Pixels p = makePicture(spec);
    FontGlyphs g(p, "font.png");
    EXPECT_FLOAT_EQ(g.width(' '), g.maxWidth() / 2.0f);
    for (int code : {0, 10, 31, 127, 200, 255, -1, 256})
        EXPECT_EQ(g.width(code), 0.0f) << code;
}

TEST(FontGlyphs, VerticalExtentAndAtlasSize) {
    PictureSpec spec;
    spec.widths = uniformWidths(94, 2);
    spec.top = 3;
    spec.bottom = 9; // 7 rows: taller than the widest glyph (4 columns)
    spec.height = 12;
    FontGlyphs::Pixels p = makePicture(spec);
    FontGlyphs g(p, "font.png");
    EXPECT_EQ(g.atlasSize(), 70);
    EXPECT_FLOAT_EQ(g.minRow() * 70.0f, 3.0f);
    EXPECT_FLOAT_EQ(g.maxRow() * 70.0f, 9.0f);
}

TEST(FontGlyphs, AtlasCellsHoldTheGlyphFromItsTopRow) {
    PictureSpec spec;
    spec.widths = uniformWidths(94, 2);
    spec.widths[50] = 6; // cells of 8 pixels, taller than the 5 glyph rows
    spec.leftMargin = 0; // '!' touches the left edge: its start column lies outside the picture
    std::vector<int> starts;
    FontGlyphs::Pixels p = makePicture(spec, &starts);
    FontGlyphs g(p, "font.png");
    const FontGlyphs::Pixels& atlas = g.atlas();
    int pitch = g.atlasSize() / 10;
    struct Case {
        int code;
    } cases[] = {{'!'}, {'A'}, {'~'}};
    for (const Case& c : cases) {
        int cell = c.code - 33;
        int cx = (cell % 10) * pitch, cy = (cell / 10) * pitch;
        int start = static_cast<int>(g.startColumn(c.code));
        // Column 0 of the cell is the blank column before the glyph; rows start at minRow.
        EXPECT_EQ(atlas.at(cx, cy)[3], 0) << c.code;
        for (int dx = 1; dx <= 2; ++dx) {
            const Tuple4ub& px = atlas.at(cx + dx, cy);
            EXPECT_EQ(px[3], 255) << c.code;
            EXPECT_EQ(px[1], (start + dx) & 0xff) << c.code;
            EXPECT_EQ(px[2], spec.top) << c.code;
        }
        EXPECT_EQ(atlas.at(cx + 1, cy + spec.bottom - spec.top)[2], spec.bottom) << c.code;
        EXPECT_EQ(atlas.at(cx + 1, cy + spec.bottom - spec.top + 1)[3], 0) << c.code;
        EXPECT_EQ(atlas.at(cx + 3, cy)[3], 0) << c.code;
    }
}

TEST(FontGlyphs, AlphaKeyMakesBlackTransparent) {
    FontGlyphs::Pixels p(3, 1);
    p.fill(Tuple4ub());
    p.at(0, 0)[3] = 77; // black with alpha: still transparent
    p.at(1, 0)[2] = 1;  // faint blue: opaque
    p.at(2, 0)[0] = 255;
    FontGlyphs::applyAlphaKey(p);
    EXPECT_EQ(p.at(0, 0)[3], 0);
    EXPECT_EQ(p.at(1, 0)[3], 255);
    EXPECT_EQ(p.at(2, 0)[3], 255);
}

TEST(FontGlyphs, HugeGlyphIsRefusedBeforeAllocatingTheAtlas) {
    PictureSpec spec;
    spec.widths = uniformWidths(94, 1);
    spec.widths[10] = 900; // a 9000-pixel atlas side
    FontGlyphs::Pixels p = makePicture(spec);
    try {
        FontGlyphs g(p, "fonts/huge.png");
        ADD_FAILURE() << "no error";
    } catch (const Fatal& e) {
        EXPECT_NE(std::string(e.message()).find("fonts/huge.png"), std::string::npos) << e.message();
    }
}

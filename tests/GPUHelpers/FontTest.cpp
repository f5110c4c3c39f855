/*
 * Draws text through Font on a 128-pixel-square test device and reads back the back buffer to
 * measure where glyphs land. A synthetic font picture has one wide glyph and a two-coloured 'A',
 * so widths, pen advance and vertical orientation show up as pixel positions. The fixture enables
 * an alpha test before each test, so transparent texels around glyphs leave the black screen
 * untouched. Further tests check that print restores the texture transform, that each font holds
 * one use of the shared square, and what error text a bad picture gives.
 */
#include "GPUTex/DeviceFixture.h"

#include "GPUHelpers/Font.h"
#include "GPUHelpers/GPUHelpers.h"
#include "GPUHelpers/Square.h"
#include "Platform/gpu/Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Quarn;
using namespace Quarn::GPUHelpers;
using namespace Quarn::Platform;

namespace {

// A font picture: every glyph two columns wide except '#', a solid block of s_Wide columns;
// 'A' is red on its upper rows and green on its lower ones. Rows s_Top..s_Bottom are lit.
constexpr int s_Wide = 10;
// Eight lit rows, 2 through 9, in a picture 12 rows high.
constexpr int s_Top = 2, s_Bottom = 9;

FontGlyphs::Pixels fontPicture() {
    std::vector<int> widths(94, 2);
    widths['#' - 33] = s_Wide;
    // Sizes the picture generously: each glyph gets its width, one blank column and two spare
    // columns, which also covers the double quote's four columns; 1 + 93 × 5 + 13 = 479 columns,
    // the unused right part staying black.
    int columns = 1;
    for (int w : widths)
        columns += w + 1 + 2;
    FontGlyphs::Pixels p(columns, 12);
    p.fill(Math::Tuple4ub());
    auto paint = [&](int x, int code) {
        for (int y = s_Top; y <= s_Bottom; ++y) {
            Math::Tuple4ub& px = p.at(x, y);
            // With rows 2..9 the split is (2 + 9 + 1) / 2 = 6, so rows 2..5 are upper and 6..9
            // lower.
            bool upper = y < (s_Top + s_Bottom + 1) / 2;
            // 'A' is red (255, 0, 0) on upper rows and green (0, 255, 0) on lower ones; every
            // other glyph is white.
            px[0] = (code != 'A' || upper) ? 255 : 0;
            px[1] = (code != 'A' || !upper) ? 255 : 0;
            px[2] = code == 'A' ? 0 : 255;
        }
    };
    int x = 1;
    for (int i = 0; i < 94; ++i) {
        int code = 33 + i;
        // Strokes at x and x + 2 with a gap between them; advancing by 4 also skips the blank
        // column after the glyph.
        if (code == '"') { // two strokes
            paint(x, code);
            paint(x + 2, code);
            x += 4;
            continue;
        }
        for (int c = 0; c < widths[i]; ++c)
            paint(x + c, code);
        x += widths[i] + 1;
    }
    return p;
}

// Columns and rows of the back buffer whose red or green byte is lit.
struct Extent {
    // Bounds start past any pixel so the first lit pixel replaces them; an empty search leaves
    // right below left.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

} // namespace

class FontOnDevice : public QuarnTest::DeviceFixture {
protected:
    void SetUp() override {
        makeDevice(s_Size, s_Size);
        m_Font.reset(new Font(fontPicture(), "test font"));
        // Only texels with alpha above 16 are drawn.
        device().SetRenderState(D3DRS_ALPHAREF, 16);
        device().SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device().SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    }
    void TearDown() override {
        m_Font.reset();
        QuarnTest::DeviceFixture::TearDown();
    }

    // Prints on a black screen with the overlay's projection (0..1 from the lower left).
    std::vector<std::uint8_t> printed(const char* text, float x, float y, float size) {
        clearScreen(0, 0, 0);
        // Both axes run 0..1 over the screen, so positions and sizes are fractions of 128 pixels:
        // size 0.5 is a 64-pixel quad.
        setOrthoProjection(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        m_Font->print(text, x, y, size);
        return backBuffer();
    }
    static bool lit(const std::vector<std::uint8_t>& rgba, int x, int y) {
        // The back buffer is read as rows of s_Size pixels, four bytes each.
        size_t i = (static_cast<size_t>(y) * s_Size + x) * 4;
        // Red or green above 127 counts, so both halves of 'A' are found.
        return rgba[i] > 127 || rgba[i + 1] > 127;
    }
    static Extent extent(const std::vector<std::uint8_t>& rgba, int fromX = 0, int toX = s_Size) {
        Extent e;
        for (int y = 0; y < s_Size; ++y)
            for (int x = fromX; x < toX; ++x)
                if (lit(rgba, x, y)) {
                    e.left = std::min(e.left, x);
                    e.right = std::max(e.right, x);
                    e.top = std::min(e.top, y);
                    e.bottom = std::max(e.bottom, y);
                }
        return e;
    }

    static constexpr int s_Size = 128;
    std::unique_ptr<Font> m_Font;
};

TEST_F(FontOnDevice, WidestGlyphFillsASquareOfTheTextSize) {
    // '#' at (0.25, 0.25), size 0.5: a 64-pixel quad from x 32 and from row 32 to row 95.
    Extent e = extent(printed("#", 0.25f, 0.25f, 0.5f));
    // The quad spans y 0.25..0.75 from the bottom; as rows counted from the top, that is 128 - 96
    // = 32 to 95.
    EXPECT_NEAR(e.top, 32, 1);
    EXPECT_NEAR(e.bottom, 95, 1);
    // Its lit columns are the inner 10 of its 12 (one blank column on each side).
    float column = 64.0f / (s_Wide + 2);
    EXPECT_NEAR(e.left, 32 + 0.5f * column, 1.5f);
    EXPECT_NEAR(e.right, 32 + (s_Wide + 0.5f) * column, 1.5f);
    // The widest glyph advances the pen by exactly the text size.
    EXPECT_FLOAT_EQ(m_Font->advance('#', 0.5f), 0.5f);
}

TEST_F(FontOnDevice, TheAtlasPictureIsLetGoOnceUploadedAndTheGlyphsStillDraw) {
    // Once uploaded, the glyphs' atlas picture has no pixel data left, yet its size is kept and
    // matches the texture's width.
    EXPECT_EQ(nullptr, m_Font->glyphs().atlas().data());
    EXPECT_GT(m_Font->glyphs().atlasSize(), 0);
    EXPECT_EQ(m_Font->glyphs().atlasSize(), m_Font->atlas().width());
    Extent e = extent(printed("#", 0.25f, 0.25f, 0.5f));
    EXPECT_NEAR(e.top, 32, 1);
    EXPECT_NEAR(e.bottom, 95, 1);
}

TEST_F(FontOnDevice, PenAdvancesByGlyphSpaceAndNothingForUnknownCodes) {
    struct Case {
        const char* text;
        float secondGlyphStart; // in text sizes from x
    } cases[] = {
        {"##", 1.0f},     {"# #", 1.5f},            // a space is half the size, whatever the font
        {"#  #", 2.0f},   {"#\x01\x7f\x1f#", 1.0f}, // codes without a glyph take no room
        {"#\xe9#", 1.0f},
    };
    // Size 0.25 gives 32-pixel glyphs and x 0.05 starts at 6.4 pixels.
    const float size = 0.25f, x = 0.05f; // 32-pixel glyphs from x 6.4
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgba = printed(c.text, x, 0.3f, size);
        // Searches only past the first glyph's quad: (0.05 + 0.25) × 128 = 38.4, so from column
        // 39.
        int from = static_cast<int>((x + size) * s_Size) + 1;
        Extent second = extent(rgba, from);
        // For "# #", 0.05 + 1.5 × 0.25 = 0.425, about 54.4 pixels, plus half of a 32 / 12 column
        // gives about 55.7.
        float expectedLeft = (x + c.secondGlyphStart * size) * s_Size + 0.5f * 32.0f / (s_Wide + 2);
        EXPECT_NEAR(second.left, expectedLeft, 1.5f) << c.text;
        // The text width is the second glyph's start plus its full size, for "# #" 2.5 × 0.25 =
        // 0.625.
        EXPECT_NEAR(m_Font->textWidth(c.text, size), (c.secondGlyphStart + 1.0f) * size, 1e-6f) << c.text;
    }
}

TEST_F(FontOnDevice, GlyphRowsRunFromTheTopOfTheQuad) {
    std::vector<std::uint8_t> rgba = printed("A", 0.25f, 0.25f, 0.5f);
    Extent e = extent(rgba);
    ASSERT_GE(e.bottom, e.top);
    // Samples the middle column four rows inside each edge, away from pixels blended at the quad's
    // border.
    int x = (e.left + e.right) / 2;
    std::vector<int> top = pixel(rgba, s_Size, x, e.top + 4);
    std::vector<int> bottom = pixel(rgba, s_Size, x, e.bottom - 4);
    // Red near the screen top and green near the bottom mean the picture's upper rows are drawn at
    // the top of the quad.
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[1], 50);
    EXPECT_LT(bottom[0], 50);
    EXPECT_GT(bottom[1], 200);
}

TEST_F(FontOnDevice, PrintLeavesTheTextureStageAsItFoundIt) {
    printed("#A", 0.1f, 0.1f, 0.2f);
    D3DXMATRIX texture;
    ASSERT_EQ(device().GetTransform(D3DTS_TEXTURE0, &texture), D3D_OK);
    // The texture transform must be identity after print.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(texture.m[r][c], r == c ? 1.0f : 0.0f);
}

TEST_F(FontOnDevice, TheSquareOutlivesTheFontThatCreatedIt) {
    // The fixture's font holds the only use of the shared square; a second font raises the count
    // to 2 and its destruction lowers it again.
    EXPECT_EQ(Square::s_UsageCounter, 1);
    {
        Font second(fontPicture(), "second");
        EXPECT_EQ(Square::s_UsageCounter, 2);
    }
    EXPECT_EQ(Square::s_UsageCounter, 1);
    m_Font.reset();
    // Releasing the last font frees the square.
    EXPECT_EQ(Square::s_Square, nullptr);
}

TEST_F(FontOnDevice, WrongGlyphCountNamesThePictureAndTheCaller) {
    // A blank 4×4 picture has no lit columns, so zero glyphs are found.
    FontGlyphs::Pixels p(4, 4);
    p.fill(Math::Tuple4ub());
    try {
        Font font(p, "blank.png");
        ADD_FAILURE() << "a blank picture made a font";
    } catch (const Errors::Fatal& e) {
        std::string text = e.message();
        EXPECT_EQ(text.rfind("Not enough characters in font (0/94) !", 0), 0u) << text;
        EXPECT_NE(text.find("blank.png"), std::string::npos) << text;
        // The message names the picture and also the place in Font.cpp where the glyphs were
        // built, after a "[caller] file" tag.
        EXPECT_NE(text.find("[caller] file"), std::string::npos) << text;
        EXPECT_NE(text.find("Font.cpp"), std::string::npos) << text;
    }
}

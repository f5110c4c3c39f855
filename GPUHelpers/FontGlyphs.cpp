/*
 * Cuts a font picture into glyph metrics and a square atlas, in a fixed order. The alpha key comes
 * first, so the lit tests see the rewritten alpha. Then come the lit row range over the whole
 * picture and a left-to-right column scan that gives start and end columns to codes 33 upward. The
 * count check must pass before the atlas is sized from the lit height and the widest glyph, and
 * normalisation into atlas units comes last. The metrics live in 256-entry tables indexed by
 * character code, so codes outside 33..126 keep 0.
 */
#include "GPUHelpers/FontGlyphs.h"

#include "System/Assert.h"

#include <algorithm>
#include <cmath>

namespace Quarn {
namespace GPUHelpers {

namespace {
constexpr int s_DoubleQuote = 34;
constexpr int s_Space = 32;
} // namespace

FontGlyphs::FontGlyphs(Pixels& picture, const char* source) {
    applyAlphaKey(picture);
    findVerticalExtent(picture);
    checkCount(cutColumns(picture), source);
    buildAtlas(picture, source);
    normalise();
}

void FontGlyphs::applyAlphaKey(Pixels& picture) {
    for (std::int32_t y = 0; y < picture.ysize(); ++y)
        for (std::int32_t x = 0; x < picture.xsize(); ++x) {
            Math::Tuple4ub& p = picture.at(x, y);
            // Pure black becomes transparent and any other colour opaque; the picture's own alpha
            // is discarded.
            p[3] = (p[0] > 0 || p[1] > 0 || p[2] > 0) ? 255 : 0;
        }
}

bool FontGlyphs::lit(const Pixels& picture, std::int32_t x, std::int32_t y) {
    const Math::Tuple4ub& p = picture.at(x, y);
    // Alpha counts as well; after applyAlphaKey it agrees with the colour test.
    return p[0] > 0 || p[1] > 0 || p[2] > 0 || p[3] > 0;
}

bool FontGlyphs::columnLit(const Pixels& picture, std::int32_t x) {
    for (std::int32_t y = 0; y < picture.ysize(); ++y)
        if (lit(picture, x, y))
            return true;
    return false;
}

void FontGlyphs::findVerticalExtent(const Pixels& picture) {
    // Starting the minimum at the last row and the maximum at 0 leaves minRow = ysize - 1 and
    // maxRow = 0 for a picture with no lit pixel; such a picture counts 0 glyphs, so checkCount
    // throws before these rows are used.
    std::int32_t minRow = picture.ysize() - 1;
    std::int32_t maxRow = 0;
    for (std::int32_t y = 0; y < picture.ysize(); ++y)
        for (std::int32_t x = 0; x < picture.xsize(); ++x)
            if (lit(picture, x, y)) {
                minRow = std::min(minRow, y);
                maxRow = std::max(maxRow, y);
            }
    m_MinRow = static_cast<float>(minRow);
    m_MaxRow = static_cast<float>(maxRow);
}

int FontGlyphs::cutColumns(const Pixels& picture) {
    int current = s_FirstGlyph;
    bool inGlyph = false;
    // The double quote's first stroke has ended; its second stroke continues the same glyph.
    bool quoteGap = false;
    for (std::int32_t x = 0; x < picture.xsize(); ++x) {
        bool isLit = columnLit(picture, x);
        if (isLit && !inGlyph) {
            inGlyph = true;
            // The start is one column before the first lit column, the blank border on the left,
            // so a glyph lit from x = 0 starts at -1. The double quote's second stroke keeps the
            // start of its first.
            if (!quoteGap && inRange(current))
                m_Start[current] = static_cast<float>(x - 1);
        } else if (!isLit && inGlyph) {
            inGlyph = false;
            // The end of the double quote's first stroke neither closes the glyph nor advances the
            // code; the next lit column continues the same glyph.
            if (current == s_DoubleQuote && !quoteGap) {
                quoteGap = true;
                continue;
            }
            quoteGap = false;
            // A picture with far too many glyphs is still counted, but never written past
            // the tables.
            if (inRange(current)) {
                // The end is the first blank column after the glyph, so the width counts both
                // borders: a glyph lit in columns 5..7 has start 4, end 8 and width 5.
                m_End[current] = static_cast<float>(x);
                m_Width[current] = m_End[current] - m_Start[current] + 1.0f;
                m_MaxWidth = std::max(m_MaxWidth, std::floor(m_Width[current]));
            }
            ++current;
        }
    }
    // The count includes glyphs past the tables, so checkCount can report "Too many".
    return current - s_FirstGlyph;
}

void FontGlyphs::checkCount(int count, const char* source) const {
    if (count < s_GlyphCount)
        throw Errors::Fatal("Not enough characters in font (%d/%d) !\n  font picture %s", count, s_GlyphCount,
                            source);
    if (count > s_GlyphCount)
        throw Errors::Fatal("Too many characters in font (%d/%d) !\n  font picture %s", count, s_GlyphCount,
                            source);
}

void FontGlyphs::buildAtlas(const Pixels& picture, const char* source) {
    // The cell is the larger of the lit height and the widest glyph. For example, 20 rows and a
    // widest glyph of 14 give a cell of 20 and an atlas of 200 pixels.
    int cell = static_cast<int>(std::max(m_MaxRow - m_MinRow + 1.0f, m_MaxWidth));
    long size = std::lround(cell * static_cast<double>(s_CellsPerRow));
    if (size > s_MaxAtlasSize)
        throw Errors::Fatal("Font - glyphs too large for an atlas (%ld pixels) in %s", size, source);
    m_AtlasSize = static_cast<std::int32_t>(size);
    m_Atlas.allocate(m_AtlasSize, m_AtlasSize);
    m_Atlas.fill(Math::Tuple4ub());
    for (int code = s_FirstGlyph; code < s_FirstGlyph + s_GlyphCount; ++code)
        copyGlyph(picture, code);
}

void FontGlyphs::copyGlyph(const Pixels& picture, int code) {
    int c = code - s_FirstGlyph;
    QUARN_ASSERT(c >= 0);
    // The pitch equals the cell side, because the atlas side is cell * 10 exactly. The 94 glyphs
    // take 10 rows of cells, the last holding 4.
    std::int32_t pitch = m_AtlasSize / s_CellsPerRow;
    std::int32_t cellX = (c % s_CellsPerRow) * pitch;
    std::int32_t cellY = (c / s_CellsPerRow) * pitch;
    // The copy includes the blank border columns, so every cell holds start..end, the same span
    // the width measures.
    std::int32_t start = static_cast<std::int32_t>(m_Start[code]);
    std::int32_t end = static_cast<std::int32_t>(m_End[code]);
    std::int32_t minRow = static_cast<std::int32_t>(m_MinRow);
    std::int32_t maxRow = static_cast<std::int32_t>(m_MaxRow);
    for (std::int32_t y = minRow; y <= maxRow; ++y)
        for (std::int32_t x = start; x <= end; ++x) {
            // A glyph touching the left edge starts one column outside the picture: blank.
            if (x < 0 || x >= picture.xsize())
                continue;
            m_Atlas.at(cellX + x - start, cellY + y - minRow) = picture.at(x, y);
        }
}

void FontGlyphs::normalise() {
    float n = static_cast<float>(m_AtlasSize);
    // All 256 entries are divided; codes without a glyph stay 0.
    for (int code = 0; code < 256; ++code)
        m_Width[code] /= n;
    m_MinRow /= n;
    m_MaxRow /= n;
    m_MaxWidth /= n;
    // The space is set after normalisation to half the widest glyph; no picture glyph can be code
    // 32, since the cutting starts at 33.
    m_Width[s_Space] = m_MaxWidth / 2.0f;
}

} // namespace GPUHelpers
} // namespace Quarn

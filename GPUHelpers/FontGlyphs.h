#pragma once

#include "Math/Tuple.h"
#include "Memory/Array2D.h"

#include <cstdint>

namespace Quarn {
namespace GPUHelpers {

/// The glyph metrics and atlas cut from a font picture: the 94 printable characters from
/// '!' to '~' drawn in one row on black, each separated from the next by at least one blank
/// column (the double quote is the one glyph made of two strokes). Independent of the device,
/// so the cutting rules can be checked on plain pixel arrays.
class FontGlyphs {
public:
    using Pixels = Memory::Array2D<Math::Tuple4ub>;

    /// Characters a font picture must hold: '!' (33) to '~' (126).
    static constexpr int s_FirstGlyph = 33;
    static constexpr int s_GlyphCount = 94;
    /// Atlas cells per row and per column.
    static constexpr int s_CellsPerRow = 10;
    /// Largest atlas side accepted; a larger one comes only from a broken picture.
    static constexpr int s_MaxAtlasSize = 8192;

    /// Cuts the glyphs of `picture` (RGBA; alpha is rewritten by the colour key). `source` names
    /// the picture in error texts. Throws Fatal "Not enough characters in font (%d/%d) !" or
    /// "Too many characters in font (%d/%d) !" when the count is not 94.
    FontGlyphs(Pixels& picture, const char* source);

    /// Glyph width in atlas units (pixels / atlasSize()); the space is maxWidth() / 2; codes
    /// without a glyph are 0.
    float width(int code) const { return inRange(code) ? m_Width[code] : 0.0f; }
    /// First and last source-picture column of a glyph (pixels, one blank column on each side).
    float startColumn(int code) const { return inRange(code) ? m_Start[code] : 0.0f; }
    float endColumn(int code) const { return inRange(code) ? m_End[code] : 0.0f; }
    /// Top and bottom rows of the lit part of the picture, in atlas units.
    float minRow() const { return m_MinRow; }
    float maxRow() const { return m_MaxRow; }
    /// Width of the widest glyph, in atlas units.
    float maxWidth() const { return m_MaxWidth; }
    /// Side N of the square atlas in pixels; cell c = code - 33 has its top-left pixel at
    /// ((c mod 10) * (N div 10), (c div 10) * (N div 10)).
    std::int32_t atlasSize() const { return m_AtlasSize; }
    /// The atlas picture (RGBA, black and transparent outside the glyphs); empty once
    /// releaseAtlas was called.
    const Pixels& atlas() const { return m_Atlas; }
    /// Frees the atlas picture, once a texture holds it; the glyph measures stay.
    void releaseAtlas() { m_Atlas.erase(); }

    /// Alpha key: alpha 255 where any colour channel is above 0, alpha 0 elsewhere.
    static void applyAlphaKey(Pixels& picture);

private:
    static bool inRange(int code) { return code >= 0 && code < 256; }
    static bool lit(const Pixels& picture, std::int32_t x, std::int32_t y);
    static bool columnLit(const Pixels& picture, std::int32_t x);
    void findVerticalExtent(const Pixels& picture);
    int cutColumns(const Pixels& picture);
    void checkCount(int count, const char* source) const;
    void buildAtlas(const Pixels& picture, const char* source);
    void copyGlyph(const Pixels& picture, int code);
    void normalise();

    float m_Width[256] = {};
    float m_Start[256] = {};
    float m_End[256] = {};
    float m_MinRow = 0.0f;
    float m_MaxRow = 0.0f;
    float m_MaxWidth = 0.0f;
    std::int32_t m_AtlasSize = 0;
    Pixels m_Atlas;
};

} // namespace GPUHelpers
} // namespace Quarn

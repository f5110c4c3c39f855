#pragma once

#include "GPUHelpers/FontGlyphs.h"
#include "GPUTex/GPUTex.h"
#include "Math/Matrix4x4.h"
#include "Memory/Pointer.h"

namespace Quarn {
namespace GPUHelpers {

/// A proportional bitmap font cut from a picture of the characters '!' to '~' in one row on
/// black, and a printer that draws each character as a textured unit square through the
/// fixed-function drawing of the device.
class Font {
public:
    /// Loads the font picture `file` (3-channel), cuts its glyphs and makes the atlas
    /// texture. Errors of the loader, of the cutting and of the device are rethrown with this
    /// constructor's "[caller]" line.
    explicit Font(const char* file);
    /// The same from a picture already in memory (RGBA; its alpha is rewritten); `source`
    /// names it in error texts.
    Font(FontGlyphs::Pixels picture, const char* source);
    /// Releases the atlas and the font's reference to the shared square.
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Draws `text` with the lower-left corner of its first glyph at (x, y) in the current
    /// projection; `size` is the glyph height in the same units. A space advances by size / 2,
    /// the widest glyph is size wide, codes without a glyph draw nothing and do not advance.
    /// Leaves stage 0 without texture and without texture-coordinate transform.
    void print(const char* text, float x, float y, float size) const;

    /// Width of `text` as print would lay it out at `size`.
    float textWidth(const char* text, float size) const;
    /// Horizontal advance of one character at `size`.
    float advance(unsigned char code, float size) const;

    /// The glyph metrics.
    const FontGlyphs& glyphs() const { return *m_Glyphs; }
    /// The atlas texture.
    const GPUTex& atlas() const { return *m_Atlas; }

private:
    void build(FontGlyphs::Pixels& picture, const char* source);
    void setDeviceState() const;
    void restoreDeviceState() const;
    void drawGlyph(unsigned char code, const Math::Matrix4x4& pen, float size) const;

    Pointer<FontGlyphs> m_Glyphs;
    Pointer<GPUTex> m_Atlas;
    bool m_HoldsSquare = false;
};

} // namespace GPUHelpers
} // namespace Quarn

/*
 * Wraps one FreeType library instance and one face, sized at construction, to rasterise single
 * characters into 8-bit coverage bitmaps and to report line metrics rounded to pixels. The handles
 * are held as void pointers and cast back to FreeType types here.
 */
#include "tools/bake/GlyphRenderer.h"

#include "System/Fatal.h"

#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace Quarn {
namespace Bake {

const char* const s_SansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const s_SansBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace {
FT_Face face(void* f) {
    return static_cast<FT_Face>(f);
}
} // namespace

GlyphRenderer::GlyphRenderer(const std::string& fontPath, int pixelHeight) : m_Path(fontPath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw Errors::Fatal("GlyphRenderer - cannot start FreeType");
    m_Library = library;
    FT_Face f = nullptr;
    // A constructor that throws runs no destructor, so each failure below releases whatever was
    // already created.
    if (FT_New_Face(library, fontPath.c_str(), 0, &f) != 0) {
        FT_Done_FreeType(library);
        throw Errors::Fatal("GlyphRenderer - cannot open font '%s' (install fonts-dejavu-core)",
                            fontPath.c_str());
    }
    m_Face = f;
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        FT_Done_Face(f);
        FT_Done_FreeType(library);
        throw Errors::Fatal("GlyphRenderer - font '%s' cannot be sized to %d pixels", fontPath.c_str(),
                            pixelHeight);
    }
}

GlyphRenderer::~GlyphRenderer() {
    FT_Done_Face(face(m_Face));
    FT_Done_FreeType(static_cast<FT_Library>(m_Library));
}

GlyphBitmap GlyphRenderer::render(char32_t character, float angle) const {
    FT_Face f = face(m_Face);
    FT_Matrix turn;
    // The turn is a 16.16 fixed-point rotation matrix: at angle 0 it has xx = yy = 65536 (1.0) and
    // xy = yx = 0. The transform stays set on the face, so every call sets it again.
    turn.xx = static_cast<FT_Fixed>(std::lround(std::cos(angle) * 65536.0));
    turn.xy = static_cast<FT_Fixed>(std::lround(-std::sin(angle) * 65536.0));
    turn.yx = static_cast<FT_Fixed>(std::lround(std::sin(angle) * 65536.0));
    turn.yy = turn.xx;
    FT_Set_Transform(f, &turn, nullptr);
    if (FT_Load_Char(f, character, FT_LOAD_RENDER) != 0)
        throw Errors::Fatal("GlyphRenderer - font '%s' cannot render character %u", m_Path.c_str(),
                            static_cast<unsigned>(character));
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    GlyphBitmap g;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    // The advance is in 26.6 fixed point, and adding 32 before the shift rounds to the nearest
    // pixel: for example, 1000 (15.625 px) gives 16.
    g.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
    g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
    // Source rows are bitmap.pitch bytes apart, which can be more than width, and the copy packs
    // them tightly.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[static_cast<std::size_t>(y) * g.width + x] = bitmap.buffer[y * bitmap.pitch + x];
    return g;
}

int GlyphRenderer::ascender() const {
    // Adding 63 before the shift rounds the 26.6 metric up, so 640 (10 px) stays 10 and 641
    // becomes 11.
    return static_cast<int>((face(m_Face)->size->metrics.ascender + 63) >> 6);
}

int GlyphRenderer::descender() const {
    // FreeType gives the descender as a negative value, so it is negated before the same rounding
    // up.
    return static_cast<int>((-face(m_Face)->size->metrics.descender + 63) >> 6);
}

} // namespace Bake
} // namespace Quarn

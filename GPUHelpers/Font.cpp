/*
 * Draws text from a glyph atlas. build turns a picture into FontGlyphs, uploads the atlas as a
 * mip-mapped texture and takes a reference on the shared square. print sets texture state, then
 * for each character places the square at the pen and maps its texture coordinates onto the
 * glyph's cell, advancing by the glyph's width. restoreDeviceState then undoes the texture
 * settings.
 */
#include "GPUHelpers/Font.h"

#include "D3DHelpers/D3DException.h"
#include "GPUHelpers/GPUHelpers.h"
#include "GPUHelpers/Square.h"
#include "GPUTex/LoadImage.h"
#include "Memory/Array.h"
#include "Platform/gpu/Device.h"

#include <cstring>

namespace Quarn {
namespace GPUHelpers {

using namespace Platform;
using Math::Matrix4x4;
using Math::Vector3f;

namespace {

// One text buffer for every font: grown when a text does not fit, never shrunk.
Memory::Array<char> s_TextBuffer;

const char* copyToTextBuffer(const char* text) {
    std::int32_t length = static_cast<std::int32_t>(std::strlen(text));
    // Grows only: a 5-character text reuses the 12 bytes left by an 11-character one. The old
    // array is erased first because allocating an already allocated array fails.
    if (s_TextBuffer.size() < length + 1) {
        s_TextBuffer.erase();
        s_TextBuffer.allocate(length + 1);
    }
    std::memcpy(s_TextBuffer.data(), text, static_cast<size_t>(length) + 1);
    return s_TextBuffer.data();
}

constexpr unsigned char s_Space = 32;

} // namespace

Font::Font(const char* file) {
    try {
        Pointer<Image::ImageRGBA> rgba = loadRGBAsRGBA(file);
        FontGlyphs::Pixels picture = rgba->pixels();
        build(picture, file);
    } catch (const Errors::Fatal& e) {
        QUARN_RETHROW_AS_CALLER(e);
    }
}

Font::Font(FontGlyphs::Pixels picture, const char* source) {
    try {
        build(picture, source);
    } catch (const Errors::Fatal& e) {
        QUARN_RETHROW_AS_CALLER(e);
    }
}

Font::~Font() {
    // The atlas texture is dropped before the square reference. The square is released only if
    // build got as far as acquiring it.
    m_Atlas = Pointer<GPUTex>();
    if (m_HoldsSquare)
        Square::release();
}

void Font::build(FontGlyphs::Pixels& picture, const char* source) {
    m_Glyphs = Pointer<FontGlyphs>(new FontGlyphs(picture, source));
    m_Atlas = Pointer<GPUTex>(new GPUTex(m_Glyphs->atlas(), GPUTEX_AUTOGEN_MIPMAP));
    // The driver keeps its own copy; nothing reads ours again (a GL context is never lost).
    m_Glyphs->releaseAtlas();
    Square::acquire();
    m_HoldsSquare = true;
}

float Font::advance(unsigned char code, float size) const {
    // A space is half the font size wide; other glyphs scale with their width, so a glyph half as
    // wide as the widest advances 10 at size 20.
    if (code == s_Space)
        return size / 2.0f;
    return m_Glyphs->width(code) / m_Glyphs->maxWidth() * size;
}

float Font::textWidth(const char* text, float size) const {
    float width = 0.0f;
    for (const char* c = text; *c != '\0'; ++c)
        width += advance(static_cast<unsigned char>(*c), size);
    return width;
}

void Font::setDeviceState() const {
    Device* d = device();
    QUARN_D3D_CHECK(d->SetRenderState(D3DRS_LIGHTING, 0));
    QUARN_D3D_CHECK(d->SetTexture(0, m_Atlas->texture()));
    QUARN_D3D_CHECK(d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR));
    QUARN_D3D_CHECK(d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
    QUARN_D3D_CHECK(d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR));
    QUARN_D3D_CHECK(d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0));
    // Four texture coordinates go through the texture matrix that drawGlyph sets per glyph, then
    // are divided by the fourth.
    QUARN_D3D_CHECK(
        d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED));
    QUARN_D3D_CHECK(d->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(255, 255, 255, 255)));
    // Colour is the texture modulated by opaque white, which leaves it unchanged; alpha comes from
    // the texture alone.
    QUARN_D3D_CHECK(d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
    QUARN_D3D_CHECK(d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE));
    QUARN_D3D_CHECK(d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR));
    QUARN_D3D_CHECK(d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1));
    QUARN_D3D_CHECK(d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE));
}

void Font::restoreDeviceState() const {
    Device* d = device();
    QUARN_D3D_CHECK(d->SetTexture(0, NULL));
    QUARN_D3D_CHECK(d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE));
    setTransform(Matrix4x4::identity(), TRANSFORM_TEXTURE);
}

void Font::drawGlyph(unsigned char code, const Matrix4x4& pen, float size) const {
    const FontGlyphs& g = *m_Glyphs;
    float w = advance(code, size);
    // Read right to left: the square is shifted by (1, 1), then scaled, then moved to the pen. A
    // corner at (-1, -1) lands on the pen and (1, 1) lands on (w, size).
    setTransform(pen * Matrix4x4::scale(Vector3f(w / 2.0f, size / 2.0f, 1.0f)) *
                     Matrix4x4::translation(Vector3f(1.0f, 1.0f, 0.0f)),
                 TRANSFORM_MODELVIEW);
    // The square's (u, v) in [0, 1] onto the glyph's cell: v = 0 (the quad's top edge) on the
    // glyph's top row, sampling pixel centres from the first row to the last.
    int cell = static_cast<int>(code) - FontGlyphs::s_FirstGlyph;
    float n = static_cast<float>(g.atlasSize());
    float pitch = 1.0f / FontGlyphs::s_CellsPerRow;
    Matrix4x4 tex = Matrix4x4::identity();
    tex(0, 0) = g.width(code);
    tex(1, 1) = g.maxRow() - g.minRow();
    // Cell c sits at column c % s_CellsPerRow and row c / s_CellsPerRow. With 16 per row, cell 17
    // starts at (1/16, 1/16), and 0.5 / n moves onto texel centres.
    tex(0, 3) = static_cast<float>(cell % FontGlyphs::s_CellsPerRow) * pitch + 0.5f / n;
    tex(1, 3) = static_cast<float>(cell / FontGlyphs::s_CellsPerRow) * pitch + 0.5f / n;
    setTransform(tex, TRANSFORM_TEXTURE);
    Square::draw();
}

void Font::print(const char* text, float x, float y, float size) const {
    const char* buffer = copyToTextBuffer(text);
    setDeviceState();
    float penX = x;
    for (const char* c = buffer; *c != '\0'; ++c) {
        unsigned char code = static_cast<unsigned char>(*c);
        // Spaces draw nothing but still move the pen.
        if (code != s_Space)
            drawGlyph(code, Matrix4x4::translation(Vector3f(penX, y, 0.0f)), size);
        penX += advance(code, size);
    }
    restoreDeviceState();
}

} // namespace GPUHelpers
} // namespace Quarn

// Feeds arbitrary font pictures to the glyph cutting. The input is a small grey picture:
// width (2 bytes, little-endian, at most 4096), height (1 byte, at most 64), then one byte
// per pixel row by row (missing pixels are black). Every picture must either be cut or be
// refused with a Fatal; a cut font has 94 glyphs inside the picture and inside its atlas.
#include "GPUHelpers/FontGlyphs.h"
#include "System/Fatal.h"

#include <cstdlib>

using Quarn::GPUHelpers::FontGlyphs;

namespace {

void checkGlyphs(const FontGlyphs& glyphs, int width) {
    const int cell = glyphs.atlasSize() / FontGlyphs::s_CellsPerRow;
    for (int code = FontGlyphs::s_FirstGlyph; code < FontGlyphs::s_FirstGlyph + FontGlyphs::s_GlyphCount;
         ++code) {
        const float start = glyphs.startColumn(code), end = glyphs.endColumn(code);
        if (start < -1 || end > width || end < start)
            std::abort();
        if (glyphs.width(code) * static_cast<float>(glyphs.atlasSize()) > static_cast<float>(cell) + 1)
            std::abort();
    }
    if (glyphs.atlas().xsize() != glyphs.atlasSize() || glyphs.atlas().ysize() != glyphs.atlasSize())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const int width = 1 + (data[0] | data[1] << 8) % 4096;
    const int height = 1 + data[2] % 64;
    FontGlyphs::Pixels picture(width, height);
    std::size_t next = 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t grey = next < size ? data[next++] : 0;
            picture.at(x, y) = Quarn::Math::Tuple4ub{{grey, grey, grey, 255}};
        }
    try {
        FontGlyphs glyphs(picture, "fuzz-font.png");
        checkGlyphs(glyphs, width);
    } catch (const Quarn::Errors::Fatal&) {
    }
    return 0;
}

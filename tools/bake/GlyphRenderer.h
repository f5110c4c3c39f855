#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {
namespace Bake {

/// The coverage bitmap of one rendered character, 0 (empty) to 255 (covered).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;    ///< pen position to the bitmap's left column, pixels
    int top = 0;     ///< baseline to the bitmap's top row, pixels (up is positive)
    int advance = 0; ///< pen advance, pixels
    std::vector<std::uint8_t> coverage;

    std::uint8_t at(int x, int y) const { return coverage[static_cast<std::size_t>(y) * width + x]; }
};

/// Renders characters of one TrueType font at one pixel height through FreeType.
class GlyphRenderer {
public:
    /// Opens the font file; a missing or unreadable file throws Fatal naming it.
    GlyphRenderer(const std::string& fontPath, int pixelHeight);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    /// The anti-aliased coverage of one character, turned by `angle` radians (counter-clockwise).
    GlyphBitmap render(char32_t character, float angle = 0.0f) const;
    /// Distance from the baseline up to the font's ascender, pixels.
    int ascender() const;
    /// Distance from the baseline down to the font's descender, pixels (positive).
    int descender() const;

private:
    void* m_Library = nullptr;
    void* m_Face = nullptr;
    std::string m_Path;
};

/// Where the baker finds its fonts (Debian's fonts-dejavu-core).
extern const char* const s_SansFont;
extern const char* const s_SansBoldFont;

} // namespace Bake
} // namespace Quarn

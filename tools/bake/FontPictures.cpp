#include "tools/bake/FontPictures.h"

#include "tools/bake/FontCut.h"
#include "tools/bake/GlyphRenderer.h"
#include "tools/bake/Noise.h"

#include "System/Fatal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quarn {
namespace Bake {

namespace {

constexpr int s_FirstChar = '!';
constexpr int s_LastChar = '~';
constexpr int s_GlyphCount = s_LastChar - s_FirstChar + 1;
/// Coverage below this is dropped, so that faint anti-aliasing never joins two strokes or
/// two neighbours: the loader treats any non-zero byte as ink.
constexpr int s_InkThreshold = 56;

/// One glyph ready for the strip: colour and coverage per pixel, with its baseline row.
struct GlyphImage {
    int width = 0, height = 0, baseline = 0;
    std::vector<Colour> colour;
    std::vector<float> ink; // 0..1, 0 means black in the strip

    float& inkAt(int x, int y) { return ink[static_cast<std::size_t>(y) * width + x]; }
    Colour& colourAt(int x, int y) { return colour[static_cast<std::size_t>(y) * width + x]; }
};

GlyphImage fromBitmap(const GlyphBitmap& b, int margin) {
    GlyphImage g;
    g.width = b.width + 2 * margin;
    g.height = b.height + 2 * margin;
    g.baseline = b.top + margin;
    g.colour.assign(static_cast<std::size_t>(g.width) * g.height, Colour(1, 1, 1));
    g.ink.assign(g.colour.size(), 0.0f);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            g.inkAt(x + margin, y + margin) = b.at(x, y) / 255.0f;
    return g;
}

/// Two apostrophes side by side, for a double quote whose strokes would touch.
GlyphImage twoStrokes(const GlyphImage& stroke) {
    GlyphImage g = stroke;
    int gap = 3;
    g.width = stroke.width * 2 + gap;
    g.colour.assign(static_cast<std::size_t>(g.width) * g.height, Colour(1, 1, 1));
    g.ink.assign(g.colour.size(), 0.0f);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < stroke.width; ++x) {
            float v = stroke.ink[static_cast<std::size_t>(y) * stroke.width + x];
            g.inkAt(x, y) = v;
            g.inkAt(x + stroke.width + gap, y) = v;
        }
    return g;
}

int columnGroups(GlyphImage& g) {
    int groups = 0;
    bool previous = false;
    for (int x = 0; x < g.width; ++x) {
        bool lit = false;
        for (int y = 0; y < g.height; ++y)
            lit = lit || g.inkAt(x, y) * 255.0f >= s_InkThreshold;
        if (lit && !previous)
            ++groups;
        previous = lit;
    }
    return groups;
}

/// Lays the glyphs out left to right on one baseline and checks the loader's cut.
Picture assemble(std::vector<GlyphImage>& glyphs, int ascender, int descender, int gap) {
    int width = gap;
    for (const GlyphImage& g : glyphs)
        width += g.width + gap;
    int margin = 2;
    int baseline = margin + ascender;
    int height = baseline + descender + margin;
    for (const GlyphImage& g : glyphs) {
        baseline = std::max(baseline, g.baseline + margin);
        height = std::max(height, baseline - g.baseline + g.height + margin);
    }
    Picture strip(width, height, 3);
    int pen = gap;
    for (GlyphImage& g : glyphs) {
        int top = baseline - g.baseline;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                float ink = g.inkAt(x, y);
                if (ink * 255.0f >= s_InkThreshold)
                    strip.set(pen + x, top + y, g.colourAt(x, y) * ink);
            }
        pen += g.width + gap;
    }
    std::vector<GlyphSpan> spans = cutFontPicture(strip);
    if (static_cast<int>(spans.size()) != s_GlyphCount)
        throw Errors::Fatal("FontPictures - the font picture cuts into %d glyphs instead of %d",
                            int(spans.size()), s_GlyphCount);
    return strip;
}

std::vector<GlyphImage> renderAll(const GlyphRenderer& font, int margin) {
    std::vector<GlyphImage> glyphs;
    for (int c = s_FirstChar; c <= s_LastChar; ++c)
        glyphs.push_back(fromBitmap(font.render(static_cast<char32_t>(c)), margin));
    return glyphs;
}

/// Makes every glyph one group of columns (the double quote two), or says which is not.
void checkStrokes(std::vector<GlyphImage>& glyphs, const GlyphImage& apostrophe) {
    for (int i = 0; i < s_GlyphCount; ++i) {
        int c = s_FirstChar + i;
        int groups = columnGroups(glyphs[i]);
        if (c == '"' && groups != 2)
            glyphs[i] = twoStrokes(apostrophe);
        else if (c != '"' && groups != 1)
            throw Errors::Fatal("FontPictures - character '%c' is drawn in %d separate column groups", c,
                                groups);
    }
}

/// The overlay sizes glyphs in window fractions, relative to the widest glyph, so on the
/// game's 4:3 window every letter would come out 4/3 too wide and the longer lines would run
/// off the screen. Drawing the rarely shown '@' 4/3 wider than any other glyph (columns
/// repeated, so it stays one group) makes it the widest and keeps the letters in proportion.
void widenAtSign(std::vector<GlyphImage>& glyphs) {
    GlyphImage& at = glyphs['@' - s_FirstChar];
    int widest = 0;
    for (const GlyphImage& g : glyphs)
        if (&g != &at)
            widest = std::max(widest, g.width);
    int width = (widest * 4 + 2) / 3;
    if (width <= at.width)
        return;
    GlyphImage wide = at;
    wide.width = width;
    wide.colour.assign(static_cast<std::size_t>(width) * at.height, Colour(1, 1, 1));
    wide.ink.assign(wide.colour.size(), 0.0f);
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < width; ++x) {
            int source = std::min(at.width - 1, x * at.width / width);
            wide.inkAt(x, y) = at.inkAt(source, y);
            wide.colourAt(x, y) = at.colourAt(source, y);
        }
    at = wide;
}

void dilate(GlyphImage& g, int radius) {
    std::vector<float> grown(g.ink.size(), 0.0f);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            float best = 0.0f;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= g.width || sy >= g.height)
                        continue;
                    float d = std::sqrt(float(dx * dx + dy * dy));
                    float reach = saturate(radius + 0.5f - d);
                    best = std::max(best, g.inkAt(sx, sy) * reach);
                }
            grown[static_cast<std::size_t>(y) * g.width + x] = best;
        }
    // The fill stays in the colour; the grown coverage becomes the outline's ink.
    std::vector<float> fill = g.ink;
    g.ink = grown;
    for (std::size_t i = 0; i < fill.size(); ++i)
        g.colour[i] = Colour(fill[i], 0, 0); // fill coverage kept in r until painted
}

void paintDisplay(GlyphImage& g, int lineTop, int lineBottom) {
    Colour top = Colour::bytes(255, 240, 96), bottom = Colour::bytes(255, 112, 24);
    Colour outline = Colour::bytes(96, 28, 8), highlight = Colour::bytes(255, 255, 220);
    for (int y = 0; y < g.height; ++y) {
        float t = saturate(float(y - g.baseline - lineTop) / float(lineBottom - lineTop));
        for (int x = 0; x < g.width; ++x) {
            float fill = g.colourAt(x, y).r;
            Colour inside = mix(top, bottom, t);
            if (t < 0.3f)
                inside = mix(highlight, inside, smoothstep(0.0f, 0.3f, t));
            Colour c = mix(outline, inside, fill);
            float ink = g.inkAt(x, y);
            // The strip stores colour times ink; keep the outline colour full where it is ink.
            g.colourAt(x, y) = ink > 0.0f ? c * (1.0f / std::max(ink, 0.6f)) : c;
        }
    }
}

} // namespace

Picture FontPictures::baseFont() {
    GlyphRenderer font(s_SansFont, 30);
    std::vector<GlyphImage> glyphs = renderAll(font, 0);
    checkStrokes(glyphs, fromBitmap(font.render('\''), 0));
    widenAtSign(glyphs);
    return assemble(glyphs, font.ascender(), font.descender(), 3);
}

Picture FontPictures::gameFont() {
    GlyphRenderer font(s_SansBoldFont, 40);
    const int outline = 3;
    std::vector<GlyphImage> glyphs = renderAll(font, outline);
    GlyphImage apostrophe = fromBitmap(font.render('\''), outline);
    checkStrokes(glyphs, apostrophe);
    int lineTop = -font.ascender(), lineBottom = font.descender() / 2;
    for (GlyphImage& g : glyphs) {
        dilate(g, outline);
        paintDisplay(g, lineTop, lineBottom);
    }
    // The outlines may join the two strokes of the double quote: check again after growing.
    if (columnGroups(glyphs['"' - s_FirstChar]) != 2) {
        GlyphImage q = twoStrokes(apostrophe);
        dilate(q, outline);
        paintDisplay(q, lineTop, lineBottom);
        glyphs['"' - s_FirstChar] = q;
    }
    widenAtSign(glyphs);
    return assemble(glyphs, font.ascender() + outline, font.descender() + outline, 3);
}

} // namespace Bake
} // namespace Quarn

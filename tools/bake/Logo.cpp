/*
 * Renders a title as an RGBA picture in three passes. First it shrinks the font until the text
 * fits. Then it stamps each tilted, bounced glyph into a coverage mask and records which letter
 * owns every pixel. Finally it grows that mask into an outline and composes the outline, an offset
 * shadow and per-letter gradient colours. The owner table and each letter's top and bottom rows
 * carry data from the glyph pass to the colour pass.
 */
#include "tools/bake/Logo.h"

#include "tools/bake/GlyphRenderer.h"
#include "tools/bake/Noise.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Quarn {
namespace Bake {

namespace {

/// A float mask the size of the picture.
struct Mask {
    int width, height;
    std::vector<float> v;
    Mask(int w, int h) : width(w), height(h), v(static_cast<std::size_t>(w) * h, 0.0f) {}
    // at does no bounds check, while get returns 0 outside the picture, so dilation and the
    // shifted shadow lookup can read past the edges safely.
    float& at(int x, int y) { return v[static_cast<std::size_t>(y) * width + x]; }
    float get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0.0f;
        return v[static_cast<std::size_t>(y) * width + x];
    }
};

// Soft dilation: each output pixel is the largest mask value within a disc, scaled by a weight
// that falls off over the disc's last pixel. For radius 4 the centre weighs 1, offset (4, 0)
// weighs 0.5, and offset (5, 0) would weigh below 0 and is left out of the disc.
Mask dilate(const Mask& m, int radius) {
    Mask out(m.width, m.height);
    std::vector<std::pair<int, int>> disc;
    std::vector<float> reach;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            float r = saturate(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)));
            if (r > 0.0f) {
                disc.push_back({dx, dy});
                reach.push_back(r);
            }
        }
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float best = 0.0f;
            // The scan stops once a full-strength neighbour is found, since no weight exceeds 1.
            for (std::size_t i = 0; i < disc.size() && best < 1.0f; ++i)
                best = std::max(best, m.get(x + disc[i].first, y + disc[i].second) * reach[i]);
            out.at(x, y) = best;
        }
    return out;
}

const Colour s_LetterColours[] = {Colour::bytes(255, 200, 20), Colour::bytes(255, 120, 20),
                                  Colour::bytes(235, 60, 45), Colour::bytes(70, 180, 240),
                                  Colour::bytes(130, 210, 60)};

} // namespace

Picture Logo::render(int width, int height) {
    return render(width, height, "Tumblewreck");
}

Picture Logo::render(int width, int height, const std::string& title) {
    // For height 360 the outline is 10 pixels and the shadow sits 10 pixels right and 12 down.
    const int outline = std::max(4, height / 36), shadowX = outline, shadowY = outline + 2;
    // Size the letters so that the title fills the width with room for outline and shadow.
    int pixelSize = height * 3 / 5;
    int total = 0;
    for (;;) {
        GlyphRenderer probe(s_SansBoldFont, pixelSize);
        total = 0;
        for (char c : title)
            total += probe.render(static_cast<char32_t>(c)).advance;
        // Sizes step down by 2 from three fifths of the height, e.g. 216, 214, ... for height 360.
        // Below size 8 the loop stops anyway, so a title too long to fit keeps that size and its
        // glyph pixels past the edges are clipped.
        if (total + 2 * (outline + shadowX) + width / 16 <= width || pixelSize < 8)
            break;
        pixelSize -= 2;
    }
    GlyphRenderer font(s_SansBoldFont, pixelSize);

    Mask fill(width, height);
    std::vector<int> owner(static_cast<std::size_t>(width) * height, -1);
    std::vector<float> ownerTop(title.size()), ownerBottom(title.size());
    // Advances were measured untilted at the final size, so total centres the row; the half-shadow
    // shift centres letters and shadow together.
    int pen = (width - total) / 2 - shadowX / 2;
    int baseline = height / 2 + (font.ascender() - font.descender()) / 2 - shadowY / 2;
    for (std::size_t i = 0; i < title.size(); ++i) {
        // Tilt and bounce depend only on the letter index, so the same title always renders the
        // same way; bounce peaks at 4.5% of the height, about 16 pixels at height 360.
        float tilt = 0.11f * std::sin(1.9f * i + 0.4f);
        int bounce = static_cast<int>(std::lround(height * 0.045f * std::sin(1.3f * i + 0.8f)));
        GlyphBitmap g = font.render(static_cast<char32_t>(title[i]), tilt);
        int left = pen + g.left, top = baseline - bounce - g.top;
        ownerTop[i] = static_cast<float>(top);
        ownerBottom[i] = static_cast<float>(top + g.height);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                int px = left + x, py = top + y;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                float c = g.at(x, y) / 255.0f;
                // Where glyph boxes overlap, the stronger coverage wins both the pixel and its
                // owner, so each pixel takes a single letter's colour.
                if (c > fill.at(px, py)) {
                    fill.at(px, py) = c;
                    owner[static_cast<std::size_t>(py) * width + px] = static_cast<int>(i);
                }
            }
        pen += g.advance;
    }

    // The rim covers the letters plus a ring `outline` pixels wide, and it doubles as the shadow's
    // shape.
    Mask rim = dilate(fill, outline);
    const Colour ink = Colour::bytes(28, 22, 48), shadow = Colour::bytes(10, 8, 20);
    Picture p(width, height, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // s reads the rim shifted by the shadow offset, so the shadow is a displaced copy of
            // the outlined shape.
            float f = fill.get(x, y), r = rim.get(x, y), s = rim.get(x - shadowX, y - shadowY);
            float alpha = std::max(r, s);
            if (alpha <= 0.0f)
                continue;
            // Outline ink wins wherever the rim reaches; only pixels reached by the shadow alone
            // take the shadow colour.
            Colour c = r > 0.0f ? ink : shadow;
            int who = owner[static_cast<std::size_t>(y) * width + x];
            if (f > 0.0f && who >= 0) {
                // t runs from 0 at the owning glyph's top row to 1 at its bottom row; the max with
                // 1 guards a zero-height glyph.
                float t = saturate((y - ownerTop[who]) / std::max(1.0f, ownerBottom[who] - ownerTop[who]));
                // Letters cycle through the five colours by index, so the sixth letter reuses the
                // first. Below 45% of the height the colour darkens linearly, reaching 1 - 0.35 *
                // 0.55 = 0.8075 of the base at the bottom.
                Colour base = s_LetterColours[who % 5];
                // Glossy top half, deeper bottom.
                Colour letter = t < 0.45f ? mix(base + Colour(0.35f, 0.35f, 0.35f), base, t / 0.45f)
                                          : base * (1.0f - 0.35f * (t - 0.45f));
                // Blending towards ink by coverage makes anti-aliased letter edges fade into the
                // outline colour rather than the background, which the alpha test on the title
                // screen depends on.
                c = mix(ink, letter, f);
            }
            p.set(x, y, c, alpha);
        }
    return p;
}

} // namespace Bake
} // namespace Quarn

/*
 * Colour arithmetic and the 8-bit picture store. Colours stay floats until set turns them into
 * clamped bytes. Pixels are stored row-major with interleaved channels, and pictures of fewer than
 * three channels keep the grey average, which get returns in all three colour channels.
 */
#include "tools/bake/Picture.h"

#include "System/Assert.h"

#include <cmath>

namespace Quarn {
namespace Bake {

Colour mix(const Colour& a, const Colour& b, float t) {
    return a + (b - a) * t;
}

std::uint8_t toByte(float v) {
    // The negated test also sends NaN to 0; 0.5 becomes lround(127.5) = 128.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

Picture::Picture(int width, int height, int channels)
    : m_Width(width), m_Height(height), m_Channels(channels),
      m_Bytes(static_cast<std::size_t>(width) * height * channels, 0) {
    QUARN_ASSERT(width > 0 && height > 0 && channels >= 1 && channels <= 4);
}

std::size_t Picture::index(int x, int y) const {
    QUARN_ASSERT(x >= 0 && x < m_Width && y >= 0 && y < m_Height);
    // Byte offset of the pixel's first channel.
    return (static_cast<std::size_t>(y) * m_Width + x) * m_Channels;
}

void Picture::set(int x, int y, const Colour& c) {
    std::uint8_t* p = at(x, y);
    if (m_Channels < 3) {
        p[0] = toByte((c.r + c.g + c.b) / 3.0f);
        return;
    }
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
}

void Picture::set(int x, int y, const Colour& c, float alpha) {
    QUARN_ASSERT(m_Channels == 4);
    set(x, y, c);
    at(x, y)[3] = toByte(alpha);
}

Colour Picture::get(int x, int y) const {
    const std::uint8_t* p = at(x, y);
    if (m_Channels < 3)
        return Colour::bytes(p[0], p[0], p[0]);
    return Colour::bytes(p[0], p[1], p[2]);
}

Colour Picture::sampleWrapped(float x, float y) const {
    // Pixel centres lie at half-integers, so x = 0.5 returns column 0 exactly and x = 0 blends the
    // last and first columns equally.
    float fx = std::floor(x - 0.5f), fy = std::floor(y - 0.5f);
    float tx = x - 0.5f - fx, ty = y - 0.5f - fy;
    auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    int x0 = wrap(static_cast<int>(fx), m_Width), x1 = wrap(static_cast<int>(fx) + 1, m_Width);
    int y0 = wrap(static_cast<int>(fy), m_Height), y1 = wrap(static_cast<int>(fy) + 1, m_Height);
    Colour top = mix(get(x0, y0), get(x1, y0), tx);
    Colour bottom = mix(get(x0, y1), get(x1, y1), tx);
    return mix(top, bottom, ty);
}

} // namespace Bake
} // namespace Quarn

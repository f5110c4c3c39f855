#pragma once

#include <cstdint>
#include <vector>

namespace Quarn {
namespace Bake {

/// A colour with float channels in [0, 1] (values outside are clamped when stored).
struct Colour {
    float r = 0.0f, g = 0.0f, b = 0.0f;

    Colour() = default;
    Colour(float red, float green, float blue) : r(red), g(green), b(blue) {}
    /// From 8-bit channel values.
    static Colour bytes(int red, int green, int blue) {
        return {red / 255.0f, green / 255.0f, blue / 255.0f};
    }

    Colour operator+(const Colour& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Colour operator-(const Colour& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Colour operator*(float s) const { return {r * s, g * s, b * s}; }
    Colour operator*(const Colour& o) const { return {r * o.r, g * o.g, b * o.b}; }
};

/// Linear blend: a at t = 0, b at t = 1.
Colour mix(const Colour& a, const Colour& b, float t);

/// An 8-bit picture of 1, 3 or 4 channels, rows from top to bottom, as the baker paints it
/// before handing it to an image writer.
class Picture {
public:
    /// A black (all-zero) picture.
    Picture(int width, int height, int channels);

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    int channels() const { return m_Channels; }

    /// The channels of pixel (x, y); coordinates must lie inside the picture.
    std::uint8_t* at(int x, int y) { return &m_Bytes[index(x, y)]; }
    const std::uint8_t* at(int x, int y) const { return &m_Bytes[index(x, y)]; }

    /// Stores a colour (clamped, rounded) in the first three channels.
    void set(int x, int y, const Colour& c);
    /// Stores a colour and an alpha in [0, 1] (4-channel pictures only).
    void set(int x, int y, const Colour& c, float alpha);
    /// The first three channels as a colour.
    Colour get(int x, int y) const;
    /// Bilinear lookup with wrap-around at the borders, x and y in pixels.
    Colour sampleWrapped(float x, float y) const;

    const std::vector<std::uint8_t>& bytes() const { return m_Bytes; }

private:
    std::size_t index(int x, int y) const;

    int m_Width;
    int m_Height;
    int m_Channels;
    std::vector<std::uint8_t> m_Bytes;
};

/// A float channel in [0, 1] rounded to a byte.
std::uint8_t toByte(float v);

} // namespace Bake
} // namespace Quarn

#pragma once

#include "Image/Image.h"
#include "Math/Tuple.h"
#include "Memory/Array2D.h"

#include <cstdint>

namespace Quarn {
namespace Image {

/// An image whose pixels are tuples of T_N components of type T_Comp, held in a bounds-tested
/// two-dimensional array: pixel (x, y) is column x of row y, y = 0 the top row.
template <typename T_Comp, int T_N> class Image_generic : public Image {
public:
    using t_Pixel = Math::Tuple<T_Comp, T_N>;
    static_assert(sizeof(t_Pixel) == T_N * sizeof(T_Comp), "pixels must be packed components");

    /// width x height pixels with every component set to `fill`. Sizes whose pixel count
    /// does not fit a signed 32-bit count throw Fatal.
    Image_generic(int width, int height, T_Comp fill = T_Comp()) {
        m_Pixels.allocate(width, height);
        t_Pixel filled;
        for (int c = 0; c < T_N; ++c)
            filled.m_Data[c] = fill;
        m_Pixels.fill(filled);
    }

    int w() const override { return m_Pixels.xsize(); }
    int h() const override { return m_Pixels.ysize(); }
    int numComp() const override { return T_N; }
    void* raw() override { return m_Pixels.data(); }
    const void* raw() const override { return m_Pixels.data(); }

    /// Pixel (x, y), bounds-tested.
    t_Pixel& pixel(int x, int y) { return m_Pixels.at(x, y); }
    const t_Pixel& pixel(int x, int y) const { return m_Pixels.at(x, y); }

    /// The pixel array itself (texture uploads read it row by row).
    Memory::Array2D<t_Pixel>& pixels() { return m_Pixels; }
    const Memory::Array2D<t_Pixel>& pixels() const { return m_Pixels; }

private:
    Memory::Array2D<t_Pixel> m_Pixels;
};

/// 8-bit grey (PNG L8).
using ImageL8 = Image_generic<std::uint8_t, 1>;
/// 8-bit RGB (PNG, JPEG).
using ImageRGB = Image_generic<std::uint8_t, 3>;
/// 8-bit RGBA (PNG; every texture).
using ImageRGBA = Image_generic<std::uint8_t, 4>;
/// Float images of 1 to 4 components (float format; PFM uses 1 and 3).
using ImageFloat1 = Image_generic<float, 1>;
using ImageFloat2 = Image_generic<float, 2>;
using ImageFloat3 = Image_generic<float, 3>;
using ImageFloat4 = Image_generic<float, 4>;

} // namespace Image
} // namespace Quarn

#include "Platform/gpu/MipLevel.h"

#include <algorithm>

namespace Quarn {
namespace Platform {

namespace {

/// The source rows or columns that fold into target index i of a side halved from n to
/// half: two, or three for the last target of an odd side, or the one there is.
void span(unsigned i, unsigned n, unsigned half, unsigned& first, unsigned& count) {
    first = std::min(2 * i, n - 1);
    count = n == 1 ? 1 : (i + 1 == half && n % 2 == 1 ? 3 : 2);
}

} // namespace

std::vector<std::uint8_t> nextMipLevel(const std::vector<std::uint8_t>& pixels, unsigned& width, unsigned& height) {
    const unsigned w = std::max(1u, width / 2), h = std::max(1u, height / 2);
    std::vector<std::uint8_t> next(static_cast<std::size_t>(w) * h * 4);
    for (unsigned y = 0; y < h; ++y) {
        unsigned y0 = 0, ny = 0;
        span(y, height, h, y0, ny);
        for (unsigned x = 0; x < w; ++x) {
            unsigned x0 = 0, nx = 0;
            span(x, width, w, x0, nx);
            std::uint8_t* out = &next[(static_cast<std::size_t>(y) * w + x) * 4];
            if (nx == 2 && ny == 2) {
                // The usual block, two by two: the same rounded mean without the loops.
                const std::uint8_t* top = &pixels[(static_cast<std::size_t>(y0) * width + x0) * 4];
                const std::uint8_t* bottom = top + static_cast<std::size_t>(width) * 4;
                for (unsigned c = 0; c < 4; ++c)
                    out[c] = static_cast<std::uint8_t>((top[c] + top[c + 4] + bottom[c] + bottom[c + 4] + 2) / 4);
                continue;
            }
            for (unsigned c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (unsigned dy = 0; dy < ny; ++dy)
                    for (unsigned dx = 0; dx < nx; ++dx)
                        sum += pixels[((static_cast<std::size_t>(y0) + dy) * width + x0 + dx) * 4 + c];
                const unsigned n = nx * ny;
                out[c] = static_cast<std::uint8_t>((sum + n / 2) / n);
            }
        }
    }
    width = w;
    height = h;
    return next;
}

} // namespace Platform
} // namespace Quarn

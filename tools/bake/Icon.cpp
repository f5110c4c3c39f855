/*
 * Paints the icon once at 256 pixels into a premultiplied float layer, then area-averages it down
 * to each size. paintMaster fills a rounded square with a dark ink rim around the crate picture
 * and lays the rendered letter over it. shrink box-filters that layer and converts it back to
 * straight alpha. render repaints the master on every call, while bake paints it once and reuses
 * it for every size.
 */
#include "tools/bake/Icon.h"

#include "tools/bake/Logo.h"
#include "tools/bake/Noise.h"
#include "tools/bake/PictureFiles.h"
#include "tools/bake/SurfaceTextures.h"

#include "System/Fatal.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Quarn {
namespace Bake {

namespace {

constexpr int s_Master = 256;
constexpr float s_Margin = 10.0f, s_Corner = 44.0f, s_Rim = 7.0f;

/// Premultiplied RGBA in floats, for compositing and averaging without dark fringes.
struct Layer {
    int size;
    std::vector<float> v;
    // The layer starts fully transparent, with every channel, alpha included, at 0.
    explicit Layer(int n) : size(n), v(static_cast<std::size_t>(n) * n * 4, 0.0f) {}
    float* at(int x, int y) { return &v[(static_cast<std::size_t>(y) * size + x) * 4]; }
    const float* at(int x, int y) const { return &v[(static_cast<std::size_t>(y) * size + x) * 4]; }
    /// Lays a colour of the given coverage over the pixel.
    void over(int x, int y, const Colour& c, float alpha) {
        float* p = at(x, y);
        // The incoming colour is premultiplied here (c times alpha), and the pixel below is scaled
        // by the coverage that remains.
        p[0] = c.r * alpha + p[0] * (1.0f - alpha);
        p[1] = c.g * alpha + p[1] * (1.0f - alpha);
        p[2] = c.b * alpha + p[2] * (1.0f - alpha);
        p[3] = alpha + p[3] * (1.0f - alpha);
    }
};

/// Signed distance from the pixel centre to a square of the given inset with rounded corners
/// (negative inside).
float roundedSquareDistance(int x, int y, float inset, float corner) {
    // Example at the centre pixel (127, 127): half is 118 and px = py = 0.5 - 74 = -73.5. So
    // outside is 0, and the result is -73.5 - 44 = -117.5, the distance to the nearest edge.
    const float half = s_Master / 2.0f - inset;
    const float px = std::fabs(x + 0.5f - s_Master / 2.0f) - (half - corner);
    const float py = std::fabs(y + 0.5f - s_Master / 2.0f) - (half - corner);
    const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f));
    return outside + std::min(std::max(px, py), 0.0f) - corner;
}

/// The crate face averaged down to the inside of the rim.
Colour crateAt(const Picture& crate, int x, int y) {
    const float inner = s_Master - 2.0f * s_Margin;
    // With a 512-wide crate, the 236-pixel inside gives a scale of about 2.17. So steps is 2, and
    // each pixel averages a 2 by 2 grid of wrapped samples.
    const float scale = crate.width() / inner;
    const float u = (x - s_Margin) * scale, v = (y - s_Margin) * scale;
    Colour sum;
    const int steps = std::max(1, static_cast<int>(scale));
    for (int j = 0; j < steps; ++j)
        for (int i = 0; i < steps; ++i)
            sum = sum + crate.sampleWrapped(u + (i + 0.5f) * scale / steps, v + (j + 0.5f) * scale / steps);
    return sum * (1.0f / (steps * steps));
}

Layer paintMaster() {
    const Picture crate = SurfaceTextures::crate(512);
    const Picture letter = Logo::render(s_Master, s_Master, "T");
    const Colour ink = Colour::bytes(28, 22, 48);
    Layer layer(s_Master);
    for (int y = 0; y < s_Master; ++y)
        for (int x = 0; x < s_Master; ++x) {
            const float d = roundedSquareDistance(x, y, s_Margin, s_Corner);
            // Coverage is 1 from half a pixel inside the edge and 0 from half a pixel outside,
            // which gives a one-pixel anti-aliased border.
            const float shape = saturate(0.5f - d);
            if (shape <= 0.0f)
                continue;
            // Lit from the top left: the face darkens a little towards the bottom right.
            const float shade = 1.0f - 0.25f * (x + y) / (2.0f * s_Master);
            // The crate shows fully only more than s_Rim pixels inside the edge. Nearer the edge
            // it blends to ink, which draws the dark rim.
            const float face = saturate(0.5f - (d + s_Rim));
            layer.over(x, y, mix(ink, crateAt(crate, x, y) * shade, face), shape);
            const std::uint8_t* l = letter.at(x, y);
            // The letter is laid over the face using its own alpha byte as coverage.
            if (l[3] > 0)
                layer.over(x, y, letter.get(x, y), l[3] / 255.0f);
        }
    return layer;
}

/// Area average of the master down to size x size, back to straight alpha.
Picture shrink(const Layer& master, int size) {
    Picture out(size, size, 4);
    const double scale = static_cast<double>(master.size) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0}, weight = 0;
            const double x0 = x * scale, x1 = x0 + scale, y0 = y * scale, y1 = y0 + scale;
            // Each source pixel is weighted by how much it overlaps the target pixel's footprint.
            // For 48 pixels the scale is 5.33, so target column 0 takes columns 0 to 4 fully and
            // column 5 at a third.
            for (int sy = static_cast<int>(y0); sy < std::min<double>(y1, master.size); ++sy)
                for (int sx = static_cast<int>(x0); sx < std::min<double>(x1, master.size); ++sx) {
                    const double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) *
                                     (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0));
                    const float* p = master.at(sx, sy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * p[c];
                    weight += w;
                }
            const float alpha = static_cast<float>(sum[3] / weight);
            // Fully transparent pixels are left as the Picture was created. Other pixels divide
            // the premultiplied sums by alpha to get back straight colour.
            if (alpha <= 0.0f)
                continue;
            const float r = static_cast<float>(sum[0] / weight) / alpha;
            const float g = static_cast<float>(sum[1] / weight) / alpha;
            const float b = static_cast<float>(sum[2] / weight) / alpha;
            out.set(x, y, Colour(r, g, b), alpha);
        }
    return out;
}

} // namespace

const std::vector<int>& Icon::sizes() {
    static const std::vector<int> s_Sizes = {48, 64, 128, 256};
    return s_Sizes;
}

Picture Icon::render(int size) {
    return shrink(paintMaster(), size);
}

void Icon::bake(const std::string& folder, const std::string& name) {
    const Layer master = paintMaster();
    for (int size : sizes()) {
        const std::string edge = std::to_string(size);
        const std::filesystem::path path =
            std::filesystem::path(folder) / (edge + "x" + edge) / "apps" / (name + ".png");
        std::error_code error;
        // create_directories is given an error_code, so a failure becomes a Fatal that names the
        // path rather than a filesystem exception.
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            throw Errors::Fatal("Icon - cannot create the folder of '%s': %s", path.c_str(),
                                error.message().c_str());
        savePicture(path.string(), shrink(master, size));
    }
}

} // namespace Bake
} // namespace Quarn

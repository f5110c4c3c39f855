#include "render/GameScene.h"

#include "Image/Image.h"
#include "Image/Image_generic.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Quarn;

namespace {

const char* const s_Reference = QUARN_RENDER_REFERENCE_DIR "/busiest_frame.png";
const char* const s_Drawn = "artifacts/busiest_frame.png";
// A channel may differ by this much (rounding in the rasteriser's arithmetic)...
const int s_ChannelTolerance = 8;
// ...and this many pixels may differ by more (an edge pixel decided the other way).
const int s_PixelTolerance = 200;

struct Difference {
    int pixels = 0;  ///< pixels with a channel off by more than the tolerance
    int largest = 0; ///< the largest difference of a channel
};

Difference compare(const std::vector<std::uint8_t>& rgba, const Image::ImageRGB& reference) {
    Difference d;
    const int w = reference.w(), h = reference.h();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst =
                    std::max(worst, std::abs(rgba[i + static_cast<size_t>(c)] - reference.pixel(x, y)[c]));
            d.largest = std::max(d.largest, worst);
            if (worst > s_ChannelTolerance)
                ++d.pixels;
        }
    return d;
}

} // namespace

// The benchmark's busiest frame (largest layout, six figures, shadow map, throw line) looks as
// the reference picture drawn before the frame was made faster, pixel for pixel within a small
// tolerance. The reference was drawn by this test with TUMBLEWRECK_RECORD_REFERENCE=1 set; a
// deliberate change of the picture records it anew that way (look at it before committing).
TEST(BusiestFrame, LooksAsTheReferencePicture) {
    QuarnTest::GameScene scene(1024, 768);
    scene.buildBusiestScene();
    scene.frame();
    mkdir("artifacts", 0755);
    scene.save(s_Drawn);
    if (std::getenv("TUMBLEWRECK_RECORD_REFERENCE") != nullptr) {
        scene.save(s_Reference);
        GTEST_SKIP() << "recorded " << s_Reference;
    }
    std::unique_ptr<Image::Image> loaded(Image::loadImage(s_Reference));
    auto* reference = dynamic_cast<Image::ImageRGB*>(loaded.get());
    ASSERT_NE(reference, nullptr) << s_Reference << " is not an RGB picture";
    ASSERT_EQ(reference->w(), 1024);
    ASSERT_EQ(reference->h(), 768);
    const Difference d = compare(scene.pixels(), *reference);
    EXPECT_LE(d.pixels, s_PixelTolerance)
        << d.pixels << " pixels differ by more than " << s_ChannelTolerance << " (largest difference "
        << d.largest << "): compare " << s_Drawn << " with " << s_Reference;
}

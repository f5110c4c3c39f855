#include "Platform/gpu/Letterbox.h"

#include "GLFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Quarn::Platform::Letterbox;

TEST(Letterbox, FitsThePictureWithItsAspectAndCentresItBetweenBars) {
    struct {
        int picture[2], area[2];
        int x, y, width, height;
        bool wholeMultiple;
    } cases[] = {
        {{1024, 768}, {1024, 768}, 0, 0, 1024, 768, true},      // 1:1
        {{1024, 768}, {2048, 1536}, 0, 0, 2048, 1536, true},    // twice as dense
        {{1024, 768}, {1920, 1080}, 240, 0, 1440, 1080, false}, // wider: bars left and right
        {{1024, 768}, {1000, 1400}, 0, 325, 1000, 750, false},  // taller: bars above and below
        {{1024, 768}, {2100, 1536}, 26, 0, 2048, 1536, true},   // wider, but a whole multiple
        {{1024, 768}, {512, 384}, 0, 0, 512, 384, false},       // smaller than the picture
        {{800, 600}, {1000, 400}, 233, 0, 533, 400, false},     // odd bar widths round down
        {{1024, 768}, {1, 1000}, 0, 499, 1, 1, false},          // never narrower than a pixel
        {{1024, 768}, {0, 768}, 0, 0, 0, 0, false},             // nothing to show in
        {{0, 768}, {1024, 768}, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.picture[0] << "x" << c.picture[1] << " in " << c.area[0] << "x" << c.area[1]);
        const Letterbox box(c.picture[0], c.picture[1], c.area[0], c.area[1]);
        EXPECT_EQ(box.x(), c.x);
        EXPECT_EQ(box.y(), c.y);
        EXPECT_EQ(box.width(), c.width);
        EXPECT_EQ(box.height(), c.height);
        EXPECT_EQ(box.wholeMultiple(), c.wholeMultiple);
        EXPECT_EQ(box.empty(), c.width == 0);
    }
}

TEST(Letterbox, MapsAreaPointsToPicturePixelsAndClampsTheBars) {
    // An 800 x 600 picture in a 1000 x 400 area: 533 x 400 at x = 233.
    const Letterbox wide(800, 600, 1000, 400);
    // The same in a 500 x 700 area: 500 x 375 at y = 162.
    const Letterbox tall(800, 600, 500, 700);
    struct {
        const Letterbox* box;
        double x, y;
        int pictureX, pictureY;
    } cases[] = {
        {&wide, 233.0, 0.0, 0, 0},       // top-left corner of the picture
        {&wide, 765.9, 399.9, 799, 599}, // bottom-right corner
        {&wide, 499.5, 200.5, 400, 300}, // the centre
        {&wide, 10, 200, 0, 300},        // left bar: clamped to the left edge
        {&wide, 990, -5, 799, 0},        // right bar, above the window
        {&tall, 250.5, 349.5, 400, 300}, // the centre, from the other shape
        {&tall, 250, 5, 400, 0},         // top bar
        {&tall, 250, 695, 400, 599},     // bottom bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.x << ", " << c.y << ") in " << c.box->width() << "x" << c.box->height());
        int x = -1, y = -1;
        c.box->toPicture(c.x, c.y, x, y);
        EXPECT_EQ(x, c.pictureX);
        EXPECT_EQ(y, c.pictureY);
    }
    // At 1:1 every pixel centre is its own picture pixel.
    const Letterbox same(1024, 768, 1024, 768);
    for (int p : {0, 1, 511, 767}) {
        int x = -1, y = -1;
        same.toPicture(p + 0.5, p + 0.5, x, y);
        EXPECT_EQ(x, p);
        EXPECT_EQ(y, p);
    }
}

TEST(Letterbox, CursorPointsReachThePictureThroughTheDisplaysDensity) {
    struct {
        int area[2], points[2]; // drawable pixels, window points
        int pointX, pointY;
        int pictureX, pictureY;
    } cases[] = {
        {{1024, 768}, {1024, 768}, 100, 50, 100, 50},     // one pixel per point
        {{2048, 1536}, {1024, 768}, 100, 50, 100, 50},    // two pixels per point, twice the picture
        {{1024, 768}, {512, 384}, 100, 50, 201, 101},     // two pixels per point, the picture's size
        {{3840, 2160}, {1920, 1080}, 960, 540, 512, 384}, // fullscreen on a dense display: the centre
        {{3840, 2160}, {1920, 1080}, 100, 540, 0, 384},   // its left bar
        {{1024, 768}, {0, 768}, 10, 10, 0, 0},            // no window to speak of
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "point (" << c.pointX << ", " << c.pointY << ") of " << c.points[0] << "x"
                     << c.points[1] << " points over " << c.area[0] << "x" << c.area[1]);
        const Letterbox box(1024, 768, c.area[0], c.area[1]);
        int x = -1, y = -1;
        box.pointToPicture(c.pointX, c.pointY, c.points[0], c.points[1], x, y);
        EXPECT_EQ(x, c.pictureX);
        EXPECT_EQ(y, c.pictureY);
    }
}

/// Presenting into targets of other shapes, read back: what the window would show.
class LetterboxPresentTest : public QuarnTest::GLFixture {
protected:
    /// Fills the 32 x 32 back buffer with a checkerboard of single pixels, red and green,
    /// and one blue pixel at the top-left corner.
    void drawCheckerboard() {
        std::vector<QuarnTest::Rgba> pixels(s_Size * s_Size);
        for (unsigned y = 0; y < s_Size; ++y)
            for (unsigned x = 0; x < s_Size; ++x)
                pixels[y * s_Size + x] =
                    (x + y) % 2 == 0 ? QuarnTest::Rgba{255, 0, 0, 255} : QuarnTest::Rgba{0, 255, 0, 255};
        pixels[0] = {0, 0, 255, 255};
        clear(0xff000000);
        textureOnly(texture(s_Size, s_Size, pixels));
        device().SetSamplerState(0, Quarn::Platform::D3DSAMP_MINFILTER, Quarn::Platform::D3DTEXF_POINT);
        device().SetSamplerState(0, Quarn::Platform::D3DSAMP_MAGFILTER, Quarn::Platform::D3DTEXF_POINT);
        drawSquare(square());
    }

    /// Fills the back buffer with noise, the hardest picture to filter: every neighbour
    /// differs, so an offset by half a pixel, a nearest copy, a flipped row or a wrong weight
    /// all show. Returns the picture as read back.
    std::vector<std::uint8_t> drawNoise() {
        const unsigned width = backBufferWidth(), height = backBufferHeight();
        std::vector<QuarnTest::Rgba> pixels(width * height);
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) & 0xff);
        };
        for (QuarnTest::Rgba& p : pixels)
            p = QuarnTest::Rgba{next(), next(), next(), 255};
        clear(0xff000000);
        textureOnly(texture(width, height, pixels));
        device().SetSamplerState(0, Quarn::Platform::D3DSAMP_MINFILTER, Quarn::Platform::D3DTEXF_POINT);
        device().SetSamplerState(0, Quarn::Platform::D3DSAMP_MAGFILTER, Quarn::Platform::D3DTEXF_POINT);
        drawSquare(square());
        return frame();
    }

    /// How far (in levels of 255) the picture shown in an area of `width` pixels across lies
    /// from the linear filter of `picture` (the back buffer's), worked out here exactly:
    /// the largest and the mean difference over the colour channels of the picture's place.
    void filterError(const std::vector<std::uint8_t>& picture, const std::vector<std::uint8_t>& shown,
                     unsigned width, const Letterbox& box, int& worst, double& mean) {
        const int pictureWidth = static_cast<int>(backBufferWidth()),
                  pictureHeight = static_cast<int>(backBufferHeight());
        // Where a target pixel's centre falls in the picture, in picture pixels from the first
        // one's centre: the pixels either side (clamped at the edges) and the second's weight.
        auto source = [](int at, int start, int shown, int size, int& first, int& second, double& weight) {
            const double u = (at - start + 0.5) * size / shown - 0.5;
            const double whole = std::floor(u);
            weight = u - whole;
            first = std::clamp(static_cast<int>(whole), 0, size - 1);
            second = std::clamp(static_cast<int>(whole) + 1, 0, size - 1);
        };
        worst = 0;
        double total = 0;
        long counted = 0;
        for (int y = box.y(); y < box.y() + box.height(); ++y)
            for (int x = box.x(); x < box.x() + box.width(); ++x) {
                int x0, x1, y0, y1;
                double wx, wy;
                source(x, box.x(), box.width(), pictureWidth, x0, x1, wx);
                source(y, box.y(), box.height(), pictureHeight, y0, y1, wy);
                for (int c = 0; c < 3; ++c) {
                    auto texel = [&](int px, int py) { return picture[(py * pictureWidth + px) * 4 + c]; };
                    const double top = texel(x0, y0) * (1 - wx) + texel(x1, y0) * wx;
                    const double bottom = texel(x0, y1) * (1 - wx) + texel(x1, y1) * wx;
                    const double error =
                        std::abs(shown[(y * width + x) * 4 + c] - (top * (1 - wy) + bottom * wy));
                    worst = std::max(worst, static_cast<int>(std::lround(error)));
                    total += error;
                    ++counted;
                }
            }
        mean = counted > 0 ? total / counted : 0;
    }

    /// Presents into a fresh width x height target and reads it back, top row first.
    std::vector<std::uint8_t> presented(unsigned width, unsigned height) {
        using namespace Quarn::Platform;
        Texture* target = nullptr;
        EXPECT_EQ(D3D_OK, device().CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                 D3DPOOL_DEFAULT, &target, nullptr));
        own(target);
        Surface* surface = nullptr;
        EXPECT_EQ(D3D_OK, target->GetSurfaceLevel(0, &surface));
        EXPECT_EQ(D3D_OK, device().presentInto(surface));
        std::vector<std::uint8_t> rgba;
        EXPECT_EQ(D3D_OK, device().readPixels(surface, rgba));
        surface->Release();
        return rgba;
    }
};

TEST_F(LetterboxPresentTest, OneToOneAndWholeMultiplesCopyEveryPixelExactly) {
    drawCheckerboard();
    const std::vector<std::uint8_t> picture = frame();
    for (unsigned scale : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const std::vector<std::uint8_t> shown = presented(s_Size * scale, s_Size * scale);
        int wrong = 0;
        for (unsigned y = 0; y < s_Size * scale; ++y)
            for (unsigned x = 0; x < s_Size * scale; ++x)
                wrong += at(shown, s_Size * scale, x, y) != at(picture, s_Size, x / scale, y / scale);
        EXPECT_EQ(wrong, 0) << "pixels not copied from their picture pixel";
    }
}

TEST_F(LetterboxPresentTest, OtherShapesGetBlackBarsAndAFilteredUprightPicture) {
    drawCheckerboard();
    // 80 x 40: the picture is 40 x 40 at x = 20, 1.25 target pixels per picture pixel.
    const std::vector<std::uint8_t> wide = presented(80, 40);
    const QuarnTest::Rgba black{0, 0, 0, 255};
    for (unsigned y : {0u, 20u, 39u}) {
        EXPECT_EQ(at(wide, 80, 0, y), black);
        EXPECT_EQ(at(wide, 80, 19, y), black);
        EXPECT_EQ(at(wide, 80, 60, y), black);
        EXPECT_EQ(at(wide, 80, 79, y), black);
    }
    // Upright: the blue corner pixel is at the top-left of the picture.
    const QuarnTest::Rgba corner = at(wide, 80, 20, 0);
    EXPECT_GT(corner.b, 150) << corner;
    // Filtered: somewhere inside, red and green mix instead of one of them being copied.
    int mixed = 0;
    for (unsigned x = 21; x < 59; ++x) {
        const QuarnTest::Rgba p = at(wide, 80, x, 20);
        mixed += p.r > 40 && p.g > 40;
    }
    EXPECT_GT(mixed, 10);

    // 40 x 100: the picture is 40 x 40 at y = 30, bars above and below.
    const std::vector<std::uint8_t> tall = presented(40, 100);
    for (unsigned x : {0u, 20u, 39u}) {
        EXPECT_EQ(at(tall, 40, x, 0), black);
        EXPECT_EQ(at(tall, 40, x, 29), black);
        EXPECT_EQ(at(tall, 40, x, 70), black);
        EXPECT_EQ(at(tall, 40, x, 99), black);
        EXPECT_NE(at(tall, 40, x, 30), black);
        EXPECT_NE(at(tall, 40, x, 69), black);
    }
}

/// The game's back buffer: the rasteriser fills most of a large area on other paths than
/// near the picture's edges, so the small fixture's picture does not try them all.
class LetterboxGameSizeTest : public LetterboxPresentTest {
protected:
    unsigned backBufferWidth() const override { return 1024; }
    unsigned backBufferHeight() const override { return 768; }
};

TEST_F(LetterboxGameSizeTest, EnlargedAndReducedPicturesAreTheLinearFilterOfThePicture) {
    const std::vector<std::uint8_t> picture = drawNoise();
    // 1920 x 1080: 1440 x 1080 with bars at the sides; 1280 x 1024: 1280 x 960 with bars above
    // and below; 800 x 600: reduced.
    const unsigned areas[][2] = {{1920, 1080}, {1280, 1024}, {800, 600}};
    for (const auto& area : areas) {
        SCOPED_TRACE(testing::Message() << "area " << area[0] << " x " << area[1]);
        const Letterbox box(1024, 768, static_cast<int>(area[0]), static_cast<int>(area[1]));
        ASSERT_FALSE(box.wholeMultiple());
        int worst = 0;
        double mean = 0;
        filterError(picture, presented(area[0], area[1]), area[0], box, worst, mean);
        // The rasteriser keeps weights to 1/256 and truncates: a few levels at most, under one
        // on the whole. Half a pixel off or a nearest copy is dozens on noise.
        EXPECT_LE(worst, 3) << "levels off the linear filter";
        EXPECT_LT(mean, 1.0) << "mean levels off the linear filter";
    }
}

TEST_F(LetterboxPresentTest, ScaledCopiesLeaveTheDrawingStateAsTheyFoundIt) {
    // A scaled copy draws with a program, texture and sampler of its own; an effect's pass
    // relies on its bindings surviving the present between two frames.
    drawCheckerboard();
    const std::vector<std::uint8_t> before = frame();
    const GLenum bindings[] = {GL_ACTIVE_TEXTURE, GL_TEXTURE_BINDING_2D, GL_SAMPLER_BINDING,
                               GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING};
    auto current = [&] {
        std::vector<GLint> values;
        for (GLenum binding : bindings) {
            GLint value = -1;
            glGetIntegerv(binding, &value);
            values.push_back(value);
        }
        return values;
    };
    const std::vector<GLint> bound = current();
    EXPECT_NE(bound[1], 0) << "the test needs a texture bound to see it kept";
    presented(80, 40); // filtered
    presented(64, 64); // a whole multiple
    EXPECT_EQ(current(), bound) << "active unit, texture, sampler, program, vertex array";
    drawCheckerboard();
    EXPECT_EQ(frame(), before);
}

TEST_F(LetterboxPresentTest, RefusesDepthSurfacesAndNull) {
    using namespace Quarn::Platform;
    EXPECT_EQ(D3DERR_INVALIDCALL, device().presentInto(nullptr));
    Surface* depth = nullptr;
    ASSERT_EQ(D3D_OK, device().GetDepthStencilSurface(&depth));
    EXPECT_EQ(D3DERR_INVALIDCALL, device().presentInto(depth));
    depth->Release();
}

} // namespace

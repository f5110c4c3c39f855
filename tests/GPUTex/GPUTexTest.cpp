/*
 * Checks GPUTex textures, the shadow render targets and the loadImage helpers on a real device
 * from DeviceFixture, reading every result back through the device instead of trusting the
 * objects' accessors. Texture tests upload small generated pictures and compare level 0 pixel by
 * pixel. The render target test binds a depth and a colour target, clears through them, then
 * checks that the screen's targets and their reference counts return unchanged. Failure tests pass
 * zero sizes and expect an Errors::Fatal whose message names the failing call; the LoadImage tests
 * write PNGs to gtest's temporary folder and delete them.
 */
#include "GPUTex/DeviceFixture.h"

#include "GPUTex/GPUTex.h"
#include "GPUTex/LoadImage.h"
#include "GPUTex/RenderTarget.h"
#include "Image/Image_generic.h"
#include "Platform/gpu/Surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace Quarn;
using namespace Quarn::Platform;

namespace {

std::vector<int> rgba(int r, int g, int b, int a) {
    return {r, g, b, a};
}

// GetSurfaceLevel hands out a counted reference, so the surface is released once its pixels are
// copied, and the texture's count ends where it began.
std::vector<std::uint8_t> readLevel0(Device& device, Texture* texture) {
    Surface* surface = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    std::vector<std::uint8_t> pixels;
    EXPECT_EQ(device.readPixels(surface, pixels), D3D_OK);
    surface->Release();
    return pixels;
}

// Each channel follows x and y in its own way, so a swapped row, column or channel gives a
// mismatch; for the 5 x 3 use the largest value is 200 + 4 + 2 = 206, which fits in a byte.
GPUTex::Pixels picture(int w, int h) {
    GPUTex::Pixels p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Math::Tuple4ub& px = p.at(x, y);
            px[0] = static_cast<std::uint8_t>(10 + x);
            px[1] = static_cast<std::uint8_t>(100 + y);
            px[2] = static_cast<std::uint8_t>(200 + x + y);
            px[3] = static_cast<std::uint8_t>(50 + 3 * x + y);
        }
    return p;
}

// Reference counts are not exposed; taking and dropping one shows the count.
DWORD refCount(Resource* r) {
    // The count returned by Release after one AddRef equals the count before the call.
    r->AddRef();
    return r->Release();
}

} // namespace

using GPUTexTest = QuarnTest::DeviceFixture;

// A 1 x 1 picture must give a texture with exactly one level and the four channel values
// unchanged.
TEST_F(GPUTexTest, OnePixelTextureKeepsItsColourChannels) {
    GPUTex::Pixels one(1, 1);
    one.at(0, 0)[0] = 10;
    one.at(0, 0)[1] = 20;
    one.at(0, 0)[2] = 30;
    one.at(0, 0)[3] = 40;
    GPUTex tex(one);
    EXPECT_EQ(tex.width(), 1);
    EXPECT_EQ(tex.height(), 1);
    EXPECT_EQ(tex.texture()->GetLevelCount(), 1u);
    EXPECT_EQ(QuarnTest::DeviceFixture::pixel(readLevel0(device(), tex.texture()), 1, 0, 0),
              rgba(10, 20, 30, 40));
}

// The width 5 is neither square nor a power of two, and pixel() is told that width so its row
// stride matches the read-back.
TEST_F(GPUTexTest, PictureRowsAndColumnsKeepTheirPlaces) {
    GPUTex::Pixels p = picture(5, 3);
    GPUTex tex(p);
    std::vector<std::uint8_t> back = readLevel0(device(), tex.texture());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const Math::Tuple4ub& px = p.at(x, y);
            EXPECT_EQ(QuarnTest::DeviceFixture::pixel(back, 5, x, y), rgba(px[0], px[1], px[2], px[3]))
                << x << "," << y;
        }
}

// A 0 x 0 picture makes the device refuse CreateTexture; the Fatal must quote the failed call and
// point at GPUTex.cpp as the caller.
TEST_F(GPUTexTest, DeviceFailureNamesTheCallAndTheCaller) {
    GPUTex::Pixels empty(0, 0);
    try {
        GPUTex tex(empty);
        ADD_FAILURE() << "a 0 x 0 texture was made";
    } catch (const Errors::Fatal& e) {
        std::string text = e.message();
        EXPECT_NE(text.find("Error d3d->CreateTexture("), std::string::npos) << text;
        EXPECT_NE(text.find("\n  [caller] file "), std::string::npos) << text;
        EXPECT_NE(text.find("GPUTex.cpp"), std::string::npos) << text;
    }
}

TEST_F(GPUTexTest, BindAndUnbindRestoreWhatWasBound) {
    Surface* screen = nullptr;
    Surface* screenDepth = nullptr;
    ASSERT_EQ(device().GetRenderTarget(0, &screen), D3D_OK);
    ASSERT_EQ(device().GetDepthStencilSurface(&screenDepth), D3D_OK);
    // Counts taken before binding; the end of the test checks they come back once the targets are
    // gone.
    DWORD screenRefs = refCount(screen);
    DWORD depthRefs = refCount(screenDepth);
    {
        // The targets live only in this block, so their destructors run before the screen targets
        // are checked again.
        ShadowDepthTarget depth(32, 16);
        ShadowColourTarget colour(32, 16);
        depth.bind();
        colour.bind();
        Surface* bound = nullptr;
        ASSERT_EQ(device().GetRenderTarget(0, &bound), D3D_OK);
        Surface* level0 = nullptr;
        ASSERT_EQ(colour.texture()->GetSurfaceLevel(0, &level0), D3D_OK);
        // While bound, render target 0 is the very surface of the colour texture's level 0.
        EXPECT_EQ(bound, level0);
        bound->Release();
        level0->Release();
        Surface* boundDepth = nullptr;
        ASSERT_EQ(device().GetDepthStencilSurface(&boundDepth), D3D_OK);
        // The bound depth surface must belong to the depth target's texture.
        EXPECT_EQ(boundDepth->texture(), depth.texture());
        boundDepth->Release();
        // Alpha 0 with RGB 9, 99, 199 reads back as RGBA (9, 99, 199, 0); the far corner (31, 15)
        // is probed to show the whole 32 x 16 target was cleared.
        EXPECT_EQ(device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 9, 99, 199),
                                 1.0f, 0),
                  D3D_OK);
        // Both targets are unbound before reading the colour texture back.
        depth.unbind();
        colour.unbind();
        EXPECT_EQ(QuarnTest::DeviceFixture::pixel(readLevel0(device(), colour.texture()), 32, 31, 15),
                  rgba(9, 99, 199, 0));
    }
    Surface* after = nullptr;
    Surface* afterDepth = nullptr;
    ASSERT_EQ(device().GetRenderTarget(0, &after), D3D_OK);
    ASSERT_EQ(device().GetDepthStencilSurface(&afterDepth), D3D_OK);
    EXPECT_EQ(after, screen);
    EXPECT_EQ(afterDepth, screenDepth);
    // Only slot 0 may be bound after unbinding; slots 1 to 3 must report D3DERR_NOTFOUND.
    for (DWORD n = 1; n < 4; ++n) {
        Surface* none = nullptr;
        EXPECT_EQ(device().GetRenderTarget(n, &none), D3DERR_NOTFOUND) << n;
    }
    after->Release();
    afterDepth->Release();
    // The references kept while bound were handed back.
    EXPECT_EQ(refCount(screen), screenRefs);
    EXPECT_EQ(refCount(screenDepth), depthRefs);
    screen->Release();
    screenDepth->Release();
}

// Each kind of target is built with width 0, and the message must begin with the CreateTexture
// call text; rfind from position 0 returning 0 checks that prefix.
TEST_F(GPUTexTest, RenderTargetFailureNamesTheCall) {
    struct Case {
        bool depth;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        try {
            if (c.depth)
                ShadowDepthTarget target(0, 16);
            else
                ShadowColourTarget target(0, 16);
            ADD_FAILURE() << "a render target of width 0 was made";
        } catch (const Errors::Fatal& e) {
            EXPECT_EQ(std::string(e.message()).rfind("Error d3d->CreateTexture( w,h, (isdepth ? 1 : 0)", 0),
                      0u)
                << e.message();
        }
    }
}

// A 3 x 2 RGBA picture filled with 7 must be refused when asked for 3 channels and load when asked
// for 4, its last alpha still 7.
TEST(LoadImage, PixelTypeMustMatch) {
    std::string file = ::testing::TempDir() + "four_channels.png";
    Image::ImageRGBA rgbaPicture(3, 2, 7);
    Image::saveImage(file, rgbaPicture);
    try {
        loadImage<std::uint8_t, 3>(file);
        ADD_FAILURE() << "an RGBA picture loaded as RGB";
    } catch (const Errors::Fatal& e) {
        EXPECT_EQ(std::string(e.message()), "loadImage<> - Image format mismatch! (" + file + ")");
    }
    Pointer<Image::ImageRGBA> loaded = loadImage<std::uint8_t, 4>(file);
    EXPECT_EQ(loaded->w(), 3);
    EXPECT_EQ(loaded->pixel(2, 1)[3], 7);
    std::remove(file.c_str());
}

// Channels x * 60 and y * 80 peak at 180 and 160, so no value wraps; the added alpha must be 0 in
// every pixel.
TEST(LoadImage, RGBBecomesRGBAWithAlphaZero) {
    Image::ImageRGB rgb(4, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            rgb.pixel(x, y)[0] = static_cast<std::uint8_t>(x * 60);
            rgb.pixel(x, y)[1] = static_cast<std::uint8_t>(y * 80);
            rgb.pixel(x, y)[2] = 255;
        }
    std::string file = ::testing::TempDir() + "three_channels.png";
    Image::saveImage(file, rgb);
    Pointer<Image::ImageRGBA> rgba = loadRGBAsRGBA(file);
    ASSERT_EQ(rgba->w(), 4);
    ASSERT_EQ(rgba->h(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const Image::ImageRGBA::t_Pixel& p = rgba->pixel(x, y);
            EXPECT_EQ(p[0], x * 60);
            EXPECT_EQ(p[1], y * 80);
            EXPECT_EQ(p[2], 255);
            EXPECT_EQ(p[3], 0);
        }
    std::remove(file.c_str());
}

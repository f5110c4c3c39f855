#include "Platform/gpu/GLFixture.h"

#include <thread>

using namespace Quarn::Platform;
using QuarnTest::GLFixture;
using QuarnTest::Rgba;

namespace {

const Rgba s_Red{255, 0, 0, 255}, s_Green{0, 255, 0, 255}, s_Blue{0, 0, 255, 255},
    s_White{255, 255, 255, 255};

class DeviceTest : public GLFixture {};

TEST_F(DeviceTest, ClearWritesTheGameBackgroundBytes) {
    // The game clears to (0.2, 0.2, 1.0) with alpha byte 0.
    clear(D3DCOLOR_ARGB(0, 51, 51, 255));
    std::vector<std::uint8_t> rgba = frame();
    for (unsigned y = 0; y < s_Size; y += 7)
        for (unsigned x = 0; x < s_Size; x += 7)
            EXPECT_EQ((Rgba{51, 51, 255, 0}), at(rgba, s_Size, x, y)) << x << ", " << y;
}

TEST_F(DeviceTest, FullViewportSquareCoversEveryPixelWithTheTopLeftTexelTopLeft) {
    clear(D3DCOLOR_ARGB(0, 10, 20, 30));
    textureOnly(texture(2, 2, {s_Red, s_Green, s_Blue, s_White}));
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    drawSquare(square());
    std::vector<std::uint8_t> rgba = frame();
    const unsigned h = s_Size / 2;
    for (unsigned y = 0; y < s_Size; ++y)
        for (unsigned x = 0; x < s_Size; ++x) {
            Rgba expected = y < h ? (x < h ? s_Red : s_Green) : (x < h ? s_Blue : s_White);
            ASSERT_EQ(expected, at(rgba, s_Size, x, y)) << x << ", " << y;
        }
}

TEST_F(DeviceTest, RenderedTextureKeepsItsOrientationWhenSampled) {
    Texture* target = nullptr;
    ASSERT_EQ(D3D_OK, device().CreateTexture(s_Size, s_Size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                             D3DPOOL_DEFAULT, &target, nullptr));
    own(target);
    Surface* surface = nullptr;
    ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &surface));
    Surface* previous = nullptr;
    ASSERT_EQ(D3D_OK, device().GetRenderTarget(0, &previous));
    ASSERT_EQ(D3D_OK, device().SetRenderTarget(0, surface));

    // Into the target: red top-left texel, drawn through the square (y = +1 is the top).
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(D3D_OK, device().Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 40, 40, 40), 1.0f, 0));
    textureOnly(texture(2, 2, {s_Red, s_Green, s_Blue, s_White}));
    std::vector<float> top = square();
    for (size_t v = 0; v < 6; ++v)
        top[v * 10 + 1] = top[v * 10 + 1] > 0 ? 1.0f : 0.0f; // upper half of the viewport only
    drawSquare(top);

    // Back on screen, sample the target over the whole viewport.
    ASSERT_EQ(D3D_OK, device().SetRenderTarget(0, previous));
    previous->Release();
    surface->Release();
    clear(0);
    textureOnly(target);
    drawSquare(square());
    // The upper half shows the picture upright (red and green above blue and white), the
    // lower half the target's clear colour.
    EXPECT_EQ(s_Red, pixel(2, 2));
    EXPECT_EQ(s_Green, pixel(s_Size - 3, 2));
    EXPECT_EQ(s_Blue, pixel(2, s_Size / 2 - 3));
    EXPECT_EQ(s_White, pixel(s_Size - 3, s_Size / 2 - 3));
    EXPECT_EQ((Rgba{40, 40, 40, 255}), pixel(2, s_Size - 3));
}

TEST_F(DeviceTest, DepthRunsFromZeroToOne) {
    struct Case {
        float z;
        bool drawn;
    };
    // Depth below 0 or above 1 is clipped away; inside, the square is drawn.
    const Case cases[] = {{-0.25f, false}, {0.0f, true}, {0.5f, true}, {0.999f, true}, {1.25f, false}};
    textureOnly(texture(1, 1, {s_Green}));
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (const Case& c : cases) {
        clear(D3DCOLOR_ARGB(255, 0, 0, 0));
        drawSquare(square(c.z));
        EXPECT_EQ(c.drawn ? s_Green : (Rgba{0, 0, 0, 255}), pixel(s_Size / 2, s_Size / 2)) << "z = " << c.z;
    }
}

TEST_F(DeviceTest, NearerSurfaceWinsWhateverTheDrawingOrder) {
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    clear(0);
    textureOnly(texture(1, 1, {s_Red}));
    drawSquare(square(0.25f));
    textureOnly(texture(1, 1, {s_Green}));
    drawSquare(square(0.75f));
    EXPECT_EQ(s_Red, pixel(s_Size / 2, s_Size / 2));
}

TEST_F(DeviceTest, ColourWritesOffKeepTheDepthButNotTheColourAndClearsStillClear) {
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    clear(D3DCOLOR_ARGB(255, 0, 0, 255));
    device().SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    textureOnly(texture(1, 1, {s_Red}));
    drawSquare(square(0.25f));
    EXPECT_EQ(s_Blue, pixel(s_Size / 2, s_Size / 2));
    // The depth the masked draw wrote hides a farther square drawn with colour on.
    device().SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL);
    textureOnly(texture(1, 1, {s_Green}));
    drawSquare(square(0.75f));
    EXPECT_EQ(s_Blue, pixel(s_Size / 2, s_Size / 2));
    // A clear writes every channel whatever the last draw wrote.
    device().SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    drawSquare(square(0.5f));
    clear(D3DCOLOR_ARGB(255, 255, 255, 255));
    EXPECT_EQ(s_White, pixel(s_Size / 2, s_Size / 2));
}

TEST_F(DeviceTest, CullModesKeepTheirMeaningOnScreen) {
    // Corners clockwise as seen on screen (y up): top-left, top-right, bottom-right.
    const std::vector<float> clockwise = {-1, 1, 0, 0, 0, 1, 0,  0, 0, 1, 1, 1, 0, 0, 0,
                                          1,  0, 0, 0, 1, 1, -1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<float> counterClockwise = clockwise;
    std::swap_ranges(counterClockwise.begin() + 10, counterClockwise.begin() + 20,
                     counterClockwise.begin() + 20);
    struct Case {
        D3DCULL mode;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    textureOnly(texture(1, 1, {s_White}));
    for (const Case& c : cases) {
        device().SetRenderState(D3DRS_CULLMODE, c.mode);
        for (int winding = 0; winding < 2; ++winding) {
            clear(0);
            drawSquare(winding == 0 ? clockwise : counterClockwise);
            bool expected = winding == 0 ? c.clockwiseDrawn : c.counterClockwiseDrawn;
            EXPECT_EQ(expected, pixel(s_Size - 4, 4) == s_White)
                << "cull mode " << c.mode << (winding == 0 ? ", clockwise" : ", counter-clockwise");
        }
    }
}

TEST_F(DeviceTest, AlphaTestGreaterThanSixteenDropsAlphaSixteen) {
    // Left texel alpha 16 (dropped), right texel alpha 17 (kept), as the game's overlay uses it.
    textureOnly(texture(2, 1, {Rgba{255, 255, 255, 16}, Rgba{255, 255, 255, 17}}));
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device().SetRenderState(D3DRS_ALPHAREF, 16);
    device().SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device().SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    clear(0);
    drawSquare(square());
    EXPECT_EQ((Rgba{0, 0, 0, 0}), pixel(4, s_Size / 2));
    EXPECT_EQ((Rgba{255, 255, 255, 17}), pixel(s_Size - 4, s_Size / 2));

    device().SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    drawSquare(square());
    EXPECT_EQ((Rgba{255, 255, 255, 16}), pixel(4, s_Size / 2));
}

TEST_F(DeviceTest, BlendFactorsMixSourceAndDestination) {
    struct Case {
        D3DBLEND src, dest;
        Rgba expected; // source (128, 64, 255, 255) over destination (0, 200, 100, 0)
    };
    const Case cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, {128, 64, 255, 255}},
        // The game's fixed choice: source colour weighted by itself, destination by its inverse.
        {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, {64, 166, 255, 255}},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, {128, 64, 255, 255}},
        {D3DBLEND_ZERO, D3DBLEND_ONE, {0, 200, 100, 0}},
    };
    textureOnly(texture(1, 1, {Rgba{128, 64, 255, 255}}));
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device().SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    for (const Case& c : cases) {
        device().SetRenderState(D3DRS_SRCBLEND, c.src);
        device().SetRenderState(D3DRS_DESTBLEND, c.dest);
        clear(D3DCOLOR_ARGB(0, 0, 200, 100));
        drawSquare(square());
        Rgba got = pixel(s_Size / 2, s_Size / 2);
        EXPECT_TRUE(got.near(c.expected, 2)) << c.src << "/" << c.dest << ": " << got;
    }
}

TEST_F(DeviceTest, TextureFactorModulatesAndProjectedTransformPicksTheTexels) {
    // Texture stage 0 as the font uses it: colour = texture x factor, alpha = texture alpha,
    // coordinates through a 4-component projected transform.
    textureOnly(texture(2, 2, {s_Red, s_Green, s_Blue, s_White}));
    device().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device().SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device().SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(255, 255, 128, 255));
    device().SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
    // Row-vector matrix: u' = 0.5 u + 0.5, v' = 0.5 v, all times w = 2, so only the top-right
    // quadrant (green) is sampled once divided.
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m(0, 0) = 1.0f;
    m(1, 1) = 1.0f;
    m(3, 0) = 1.0f;
    m(3, 3) = 2.0f;
    device().SetTransform(D3DTS_TEXTURE0, &m);
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    clear(0);
    drawSquare(square());
    for (unsigned y : {2u, s_Size - 3})
        for (unsigned x : {2u, s_Size - 3})
            EXPECT_TRUE(pixel(x, y).near(Rgba{0, 128, 0, 255}, 1)) << x << ", " << y << ": " << pixel(x, y);
}

TEST_F(DeviceTest, TransformSlotsGiveBackWhatWasSetAndPlaceTheSquare) {
    D3DXMATRIX ortho, back;
    // Overlay projection: x and y from 0 to 1.
    D3DXMatrixOrthoOffCenterRH(&ortho, 0, 1, 0, 1, -1, 1);
    ASSERT_EQ(D3D_OK, device().SetTransform(D3DTS_PROJECTION, &ortho));
    ASSERT_EQ(D3D_OK, device().GetTransform(D3DTS_PROJECTION, &back));
    EXPECT_EQ(0, std::memcmp(&ortho, &back, sizeof ortho));
    // World: the square scaled to a quarter and moved into the lower-left quarter of [0, 1]^2.
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    world(0, 0) = world(1, 1) = 0.25f;
    world(3, 0) = world(3, 1) = 0.25f;
    device().SetTransform(D3DTS_WORLD, &world);
    textureOnly(texture(1, 1, {s_White}));
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    clear(0);
    drawSquare(square());
    EXPECT_EQ(s_White, pixel(4, s_Size - 4));
    EXPECT_NE(s_White, pixel(s_Size - 4, 4));
    EXPECT_NE(s_White, pixel(s_Size - 4, s_Size - 4));
}

TEST_F(DeviceTest, RenderTargetSlotsReportEmptyAndRestoreWhatWasBound) {
    Surface* s = reinterpret_cast<Surface*>(1);
    EXPECT_EQ(D3DERR_NOTFOUND, device().GetRenderTarget(1, &s));
    EXPECT_EQ(nullptr, s);

    Texture* colour = nullptr;
    Texture* depth = nullptr;
    ASSERT_EQ(D3D_OK, device().CreateTexture(16, 16, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                             D3DPOOL_DEFAULT, &colour, nullptr));
    ASSERT_EQ(D3D_OK, device().CreateTexture(16, 16, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT,
                                             &depth, nullptr));
    EXPECT_EQ(5u, colour->GetLevelCount());
    Surface *colourSurface = nullptr, *depthSurface = nullptr, *screen = nullptr, *screenDepth = nullptr;
    colour->GetSurfaceLevel(0, &colourSurface);
    depth->GetSurfaceLevel(0, &depthSurface);

    ASSERT_EQ(D3D_OK, device().GetRenderTarget(0, &screen));
    ASSERT_EQ(D3D_OK, device().GetDepthStencilSurface(&screenDepth));
    ASSERT_EQ(D3D_OK, device().SetDepthStencilSurface(depthSurface));
    ASSERT_EQ(D3D_OK, device().SetRenderTarget(0, colourSurface));
    ASSERT_EQ(D3D_OK, device().SetRenderTarget(1, colourSurface));
    ASSERT_EQ(D3D_OK, device().SetRenderTarget(1, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, device().SetRenderTarget(0, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, device().SetDepthStencilSurface(colourSurface));
    ASSERT_EQ(D3D_OK, device().SetRenderTarget(0, screen));
    ASSERT_EQ(D3D_OK, device().SetDepthStencilSurface(screenDepth));

    Surface *again = nullptr, *againDepth = nullptr;
    device().GetRenderTarget(0, &again);
    device().GetDepthStencilSurface(&againDepth);
    EXPECT_EQ(screen, again);
    EXPECT_EQ(screenDepth, againDepth);
    // The references taken here are the only ones left besides the device's own and the
    // creators': releasing them brings the textures back to one reference each.
    for (Surface* r : {screen, screenDepth, again, againDepth, colourSurface, depthSurface})
        r->Release();
    EXPECT_EQ(0u, colour->Release());
    EXPECT_EQ(0u, depth->Release());
}

TEST_F(DeviceTest, AColourlessTargetSetsTheAreaOfADepthOnlyPassAndStoresNothing) {
    const struct {
        UINT levels;
        DWORD usage;
        HRESULT made;
    } cases[] = {
        {1, D3DUSAGE_RENDERTARGET, D3D_OK},
        {0, D3DUSAGE_RENDERTARGET, D3D_OK},
        {2, D3DUSAGE_RENDERTARGET, D3DERR_INVALIDCALL},
        {1, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DERR_INVALIDCALL},
        {1, D3DUSAGE_DEPTHSTENCIL, D3DERR_INVALIDCALL},
        {1, 0, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases) {
        Texture* made = nullptr;
        EXPECT_EQ(c.made, device().CreateTexture(8, 8, c.levels, c.usage, D3DFMT_NULL, D3DPOOL_DEFAULT, &made,
                                                 nullptr))
            << c.levels << " levels, usage " << c.usage;
        if (made != nullptr) {
            EXPECT_EQ(1u, made->GetLevelCount());
            made->Release();
        }
    }

    // A colourless target of a quarter of the screen with a depth texture of the screen's size.
    Texture* none = nullptr;
    Texture* depth = nullptr;
    ASSERT_EQ(D3D_OK, device().CreateTexture(s_Size / 2, s_Size / 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_NULL,
                                             D3DPOOL_DEFAULT, &none, nullptr));
    ASSERT_EQ(D3D_OK, device().CreateTexture(s_Size, s_Size, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8,
                                             D3DPOOL_DEFAULT, &depth, nullptr));
    Surface *noneSurface = nullptr, *depthSurface = nullptr, *screen = nullptr, *screenDepth = nullptr;
    none->GetSurfaceLevel(0, &noneSurface);
    depth->GetSurfaceLevel(0, &depthSurface);
    device().GetRenderTarget(0, &screen);
    device().GetDepthStencilSurface(&screenDepth);
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    clear(D3DCOLOR_ARGB(255, 0, 0, 255));

    // The pass draws a near square over the viewport, which covers the top-left quarter.
    ASSERT_EQ(D3D_OK, device().SetRenderTarget(0, noneSurface));
    ASSERT_EQ(D3D_OK, device().SetDepthStencilSurface(depthSurface));
    ASSERT_EQ(D3D_OK, device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
    textureOnly(texture(1, 1, {s_Red}));
    drawSquare(square(0.25f));
    std::vector<std::uint8_t> rgba;
    EXPECT_EQ(D3DERR_INVALIDCALL, device().readPixels(noneSurface, rgba));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(D3DERR_INVALIDCALL, none->LockRect(0, &locked, nullptr, 0));

    // On the screen with that depth, a farther square is hidden where the pass drew and only
    // there; no red reached the screen.
    ASSERT_EQ(D3D_OK, device().SetRenderTarget(0, screen));
    textureOnly(texture(1, 1, {s_Green}));
    drawSquare(square(0.75f));
    const unsigned in = s_Size / 4, out = s_Size * 3 / 4;
    EXPECT_EQ(s_Blue, pixel(in, in));
    EXPECT_EQ(s_Green, pixel(out, in));
    EXPECT_EQ(s_Green, pixel(in, out));
    EXPECT_EQ(s_Green, pixel(out, out));

    ASSERT_EQ(D3D_OK, device().SetDepthStencilSurface(screenDepth));
    for (Surface* r : {noneSurface, depthSurface, screen, screenDepth})
        r->Release();
    EXPECT_EQ(0u, none->Release());
    EXPECT_EQ(0u, depth->Release());
}

TEST_F(DeviceTest, TextureCreationRefusesWhatTheDeviceCannotMake) {
    struct Case {
        UINT width, height, levels;
        DWORD usage;
        D3DFORMAT format;
        HRESULT expected;
    };
    const Case cases[] = {
        {1, 1, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3D_OK},
        {0, 4, 0, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {1u << 20, 4, 0, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL}, // a 4 x 4 chain has 3 levels
        {4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_D24S8, D3DERR_INVALIDCALL},
        {4, 4, 1, 0, D3DFMT_INDEX16, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        Texture* tex = reinterpret_cast<Texture*>(1);
        EXPECT_EQ(c.expected, device().CreateTexture(c.width, c.height, c.levels, c.usage, c.format,
                                                     D3DPOOL_MANAGED, &tex, nullptr))
            << c.width << "x" << c.height << " levels " << c.levels;
        EXPECT_EQ(c.expected == D3D_OK, tex != nullptr);
        if (tex != nullptr)
            own(tex);
    }
}

// Index buffers are looked through once, when filled; a draw that would read a vertex past the
// vertex buffer bound at that moment is still refused, also when the stream has become shorter
// since the indices were filled, or a part of them was filled again, and only when the draw
// itself reads such an index.
TEST_F(DeviceTest, IndexedDrawRefusesIndicesPastTheVertexBuffer) {
    const std::vector<float> six = square();
    VertexBuffer* sixVertices = vertices(six, s_SquareFvf);
    VertexBuffer* fourVertices = vertices(std::vector<float>(six.begin(), six.begin() + 40), s_SquareFvf);
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(D3D_OK, device().CreateIndexBuffer(18, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib,
                                                 nullptr));
    own(ib);
    const auto fill = [&](UINT first, const std::vector<std::uint16_t>& indices) {
        void* p = nullptr;
        const UINT bytes = static_cast<UINT>(indices.size() * 2);
        ASSERT_EQ(D3D_OK, ib->Lock(first * 2, bytes, &p, 0));
        std::memcpy(p, indices.data(), bytes);
        ASSERT_EQ(D3D_OK, ib->Unlock());
    };
    fill(0, {0, 1, 2, 3, 4, 5, 0, 1, 6}); // vertex 6 of six does not exist
    textureOnly(texture(1, 1, {s_White}));
    device().SetFVF(s_SquareFvf);
    device().SetIndices(ib);
    clear(0);
    struct Case {
        VertexBuffer* stream;
        INT baseVertex;
        UINT startIndex, triangles;
        HRESULT expected;
    };
    const auto draw = [&](VertexBuffer* stream, INT baseVertex, UINT startIndex, UINT triangles) {
        device().SetStreamSource(0, stream, 0, 40);
        return device().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, 6, startIndex, triangles);
    };
    const Case cases[] = {
        {sixVertices, 0, 0, 2, D3D_OK},              // the bad index is not read
        {sixVertices, 0, 0, 3, D3DERR_INVALIDCALL},  // it is
        {sixVertices, 0, 6, 1, D3DERR_INVALIDCALL},  // it is, alone
        {sixVertices, 1, 0, 1, D3D_OK},              // 1, 2, 3
        {sixVertices, 1, 3, 1, D3DERR_INVALIDCALL},  // 4, 5, 6
        {sixVertices, -1, 3, 1, D3D_OK},             // 2, 3, 4
        {sixVertices, -1, 0, 1, D3DERR_INVALIDCALL}, // -1, 0, 1
        {sixVertices, 0, 7, 1, D3DERR_INVALIDCALL},  // past the index buffer's end
        {fourVertices, 0, 0, 1, D3D_OK},             // 0, 1, 2
        {fourVertices, 0, 3, 1, D3DERR_INVALIDCALL}, // 3, 4, 5: good for the stream it was filled for
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, draw(c.stream, c.baseVertex, c.startIndex, c.triangles))
            << "base " << c.baseVertex << ", from index " << c.startIndex << ", " << c.triangles
            << " triangles, stream of " << c.stream->length() / 40 << " vertices";

    fill(8, {2}); // the bad index mended: every index fits six vertices
    EXPECT_EQ(D3D_OK, draw(sixVertices, 0, 0, 3));
    EXPECT_EQ(D3D_OK, draw(sixVertices, 0, 6, 1));
    fill(1, {9}); // and a new one made in the first triangle
    EXPECT_EQ(D3DERR_INVALIDCALL, draw(sixVertices, 0, 0, 1));
    EXPECT_EQ(D3D_OK, draw(sixVertices, 0, 3, 2));
    // Unindexed draws are held to the vertex buffer too: vertices 1 to 6 of six.
    EXPECT_EQ(D3DERR_INVALIDCALL, device().DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2));
}

// The benchmark's work counts: what was drawn between the two calls, nothing when nothing was,
// and no count at all when none was started.
TEST_F(DeviceTest, WorkCountsCountTheDrawsBetweenBeginAndEnd) {
    device().SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    clear(0);
    device().beginCounting();
    drawSquare(square());
    drawSquare(square());
    const Device::WorkCounts two = device().endCounting();
    if (two.fragments < 0)
        GTEST_SKIP() << "this driver does not count its work";
    EXPECT_EQ(4, two.triangles);
    EXPECT_GE(two.vertices, 8); // a vertex shared by two triangles may be shaded once
    EXPECT_LE(two.vertices, 12);
    EXPECT_GE(two.fragments, 2 * s_Size * s_Size) << "each square shades every pixel at least once";

    device().beginCounting();
    const Device::WorkCounts none = device().endCounting();
    EXPECT_EQ(0, none.vertices);
    EXPECT_EQ(0, none.triangles);
    EXPECT_EQ(0, none.fragments);

    const Device::WorkCounts notStarted = device().endCounting();
    EXPECT_EQ(-1, notStarted.triangles);
    EXPECT_EQ(-1, notStarted.fragments);
}

/// The one buffer the test below leaves to the process end: tests/lsan.supp names this
/// function, so that the leak check passes over that buffer and no other.
VertexBuffer* bufferLeftToTheProcessEnd(Device& device) {
    VertexBuffer* vb = nullptr;
    EXPECT_EQ(D3D_OK, device.CreateVertexBuffer(40, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr));
    return vb;
}

TEST_F(DeviceTest, AnObjectLetGoOnAThreadWithoutTheContextIsLeftToTheProcessEnd) {
    // The process can end on a driver thread that has no GL context (when the display goes
    // away); dropping the last reference there must not reach GL, which would abort.
    VertexBuffer* vb = bufferLeftToTheProcessEnd(device());
    ASSERT_NE(nullptr, vb);
    DWORD left = 1;
    bool elsewhere = true;
    std::thread([&] {
        elsewhere = !device().onContextThread();
        left = vb->Release();
    }).join();
    EXPECT_TRUE(elsewhere);
    EXPECT_TRUE(device().onContextThread());
    EXPECT_EQ(0u, left);
}

} // namespace

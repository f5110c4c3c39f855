#pragma once

#include "Platform/gpu/Device.h"
#include "Platform/gpu/MatrixHelpers.h"
#include "Platform/window/HeadlessContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace QuarnTest {

/// One pixel read back from the device.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
    /// Every channel within `tolerance` of the other's.
    bool near(const Rgba& o, int tolerance) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance && std::abs(a - o.a) <= tolerance;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& p) {
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

/// A headless GL context (surfaceless EGL, no display needed) with a small device on it,
/// and helpers to fill buffers and read the picture back.
class GLFixture : public ::testing::Test {
protected:
    static constexpr unsigned s_Size = 32;

    void SetUp() override {
        m_Context.reset(new Quarn::Platform::HeadlessContext);
        m_Device.reset(new Quarn::Platform::Device(backBufferWidth(), backBufferHeight(), programCache()));
    }
    void TearDown() override {
        for (Quarn::Platform::Resource* r : m_Owned)
            r->Release();
        m_Device.reset();
        m_Context.reset();
    }

    /// The back buffer's size of the fixture's device (s_Size square unless a test says so).
    virtual unsigned backBufferWidth() const { return s_Size; }
    virtual unsigned backBufferHeight() const { return s_Size; }

    /// The program cache the fixture's device is made with (none unless a test says so).
    virtual std::unique_ptr<Quarn::Platform::ProgramCache> programCache() { return nullptr; }

    Quarn::Platform::Device& device() { return *m_Device; }

    /// A vertex buffer holding `floats`, released with the fixture.
    Quarn::Platform::VertexBuffer* vertices(const std::vector<float>& floats, Quarn::Platform::DWORD fvf) {
        using namespace Quarn::Platform;
        VertexBuffer* vb = nullptr;
        UINT bytes = static_cast<UINT>(floats.size() * sizeof(float));
        EXPECT_EQ(D3D_OK,
                  device().CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_DEFAULT, &vb, nullptr));
        void* p = nullptr;
        EXPECT_EQ(D3D_OK, vb->Lock(0, 0, &p, 0));
        std::memcpy(p, floats.data(), bytes);
        EXPECT_EQ(D3D_OK, vb->Unlock());
        m_Owned.push_back(vb);
        return vb;
    }

    /// A sampled texture from RGBA bytes, rows top first; released with the fixture.
    Quarn::Platform::Texture* texture(unsigned width, unsigned height, const std::vector<Rgba>& pixels,
                                      Quarn::Platform::DWORD usage = 0) {
        using namespace Quarn::Platform;
        Texture* tex = nullptr;
        EXPECT_EQ(D3D_OK, device().CreateTexture(width, height, 1, usage, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                 &tex, nullptr));
        D3DLOCKED_RECT rect;
        EXPECT_EQ(D3D_OK, tex->LockRect(0, &rect, nullptr, D3DLOCK_DISCARD));
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                std::uint8_t* d = static_cast<std::uint8_t*>(rect.pBits) + y * rect.Pitch + x * 4;
                const Rgba& p = pixels[y * width + x];
                d[0] = static_cast<std::uint8_t>(p.b);
                d[1] = static_cast<std::uint8_t>(p.g);
                d[2] = static_cast<std::uint8_t>(p.r);
                d[3] = static_cast<std::uint8_t>(p.a);
            }
        EXPECT_EQ(D3D_OK, tex->UnlockRect(0));
        m_Owned.push_back(tex);
        return tex;
    }

    /// Keeps a resource until the end of the test.
    void own(Quarn::Platform::Resource* r) { m_Owned.push_back(r); }

    /// The back buffer as RGBA bytes, top row first.
    std::vector<std::uint8_t> frame() {
        std::vector<std::uint8_t> rgba;
        EXPECT_EQ(Quarn::Platform::D3D_OK, device().readBackBuffer(rgba));
        return rgba;
    }

    /// Pixel (x, y) of the back buffer, y = 0 the top row.
    Rgba pixel(unsigned x, unsigned y) { return at(frame(), s_Size, x, y); }

    static Rgba at(const std::vector<std::uint8_t>& rgba, unsigned width, unsigned x, unsigned y) {
        const std::uint8_t* p = &rgba[(y * width + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    }

    /// Clears colour and depth of the bound targets.
    void clear(Quarn::Platform::D3DCOLOR colour) {
        using namespace Quarn::Platform;
        ASSERT_EQ(D3D_OK, device().Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0));
    }

    /// Fixed-function state for drawing a texture as it is.
    void textureOnly(Quarn::Platform::Texture* tex) {
        using namespace Quarn::Platform;
        device().SetRenderState(D3DRS_LIGHTING, 0);
        device().SetTexture(0, tex);
        device().SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device().SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device().SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device().SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }

    /// The full-viewport square of the game's shapes: position, normal and (u, v, 0, 1), with
    /// v = 0 on the top edge; six vertices at depth z.
    static std::vector<float> square(float z = 0.0f) {
        const float corners[6][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
        std::vector<float> v;
        for (const auto& c : corners) {
            float x = c[0], y = c[1];
            std::vector<float> vertex = {x, y, z, 0, 0, 1, (x + 1) / 2, (1 - y) / 2, 0, 1};
            v.insert(v.end(), vertex.begin(), vertex.end());
        }
        return v;
    }
    static constexpr Quarn::Platform::DWORD s_SquareFvf =
        Quarn::Platform::D3DFVF_XYZ | Quarn::Platform::D3DFVF_NORMAL | Quarn::Platform::D3DFVF_TEX1 |
        Quarn::Platform::D3DFVF_TEXCOORDSIZE4(0);

    /// Draws the square (or other 40-byte vertices) with the current state.
    void drawSquare(const std::vector<float>& floats) {
        using namespace Quarn::Platform;
        VertexBuffer* vb = vertices(floats, s_SquareFvf);
        ASSERT_EQ(D3D_OK, device().SetFVF(s_SquareFvf));
        ASSERT_EQ(D3D_OK, device().SetStreamSource(0, vb, 0, 40));
        ASSERT_EQ(D3D_OK,
                  device().DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(floats.size() / 30)));
    }

private:
    std::unique_ptr<Quarn::Platform::HeadlessContext> m_Context;
    std::unique_ptr<Quarn::Platform::Device> m_Device;
    std::vector<Quarn::Platform::Resource*> m_Owned;
};

} // namespace QuarnTest

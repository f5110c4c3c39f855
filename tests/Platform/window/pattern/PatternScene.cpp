/*
 * Builds a small test scene on a live device: one vertex buffer of shapes with three position
 * floats and two texture coordinates each, one 1x1 texture per solid colour, and a 64x64 render
 * target. draw() sets fixed-function state that takes each shape's colour straight from its
 * texture and clears to grey. It draws the shapes with chosen cull modes, switches to the render
 * target partway through to paint its upper half white, and then maps that target onto the centre.
 * check() compares a read-back RGBA picture against the fixed probes, each naming where a colour
 * should appear. The destructor unbinds the texture and stream before releasing what the
 * constructor created.
 */
#include "tests/Platform/window/pattern/PatternScene.h"

#include "System/Fatal.h"

#include <cstdlib>
#include <cstring>

using namespace Quarn::Platform;

namespace QuarnTest {

namespace {

constexpr D3DCOLOR s_Grey = D3DCOLOR_ARGB(255, 64, 64, 64);
constexpr DWORD s_Fvf = D3DFVF_XYZ | D3DFVF_TEX1;
// The stride passed to SetStreamSource; it matches the XYZ plus one texture coordinate pair in
// s_Fvf.
constexpr unsigned s_FloatsPerVertex = 5;

enum Colour { Red, Green, Magenta, Yellow, Blue, White, ColourCount };
const D3DCOLOR s_Colours[ColourCount] = {D3DCOLOR_ARGB(255, 255, 0, 0),   D3DCOLOR_ARGB(255, 0, 255, 0),
                                         D3DCOLOR_ARGB(255, 255, 0, 255), D3DCOLOR_ARGB(255, 255, 255, 0),
                                         D3DCOLOR_ARGB(255, 0, 0, 255),   D3DCOLOR_ARGB(255, 255, 255, 255)};

/// Where each shape starts in the vertex buffer (in vertices) and how many triangles it has.
struct Shape {
    unsigned first, triangles;
};
enum ShapeName {
    TopLeftSquare,
    ClockwiseTriangle,
    CounterClockwiseTriangle,
    NearSquare,
    FarSquare,
    Centre,
    UpperHalf
};
// A rectangle adds six vertices and a triangle three, so the starts follow the order in which
// shapes() appends them; the array is indexed by ShapeName.
const Shape s_Shapes[] = {{0, 2}, {6, 1}, {9, 1}, {12, 2}, {18, 2}, {24, 2}, {30, 2}};

/// Two triangles over the rectangle from (left, top) to (right, bottom) in normalised
/// coordinates (y up) at depth z, texture coordinate (0, 0) at its top-left corner.
void rectangle(std::vector<float>& v, float left, float top, float right, float bottom, float z) {
    // Each corner holds x, y, u, v; the two triangles run top-left, top-right, bottom-right and
    // top-left, bottom-right, bottom-left.
    const float corners[6][4] = {{left, top, 0, 0}, {right, top, 1, 0},    {right, bottom, 1, 1},
                                 {left, top, 0, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    for (const auto& c : corners)
        v.insert(v.end(), {c[0], c[1], z, c[2], c[3]});
}

// Every triangle lies at depth 0.5 with texture coordinate (0, 0), which on a 1x1 texture samples
// its only texel.
void triangle(std::vector<float>& v, const float (&corners)[3][2]) {
    for (const auto& c : corners)
        v.insert(v.end(), {c[0], c[1], 0.5f, 0.0f, 0.0f});
}

std::vector<float> shapes() {
    std::vector<float> v;
    rectangle(v, -1.0f, 1.0f, -0.5f, 0.5f, 0.5f);
    // Top-left, top-right, bottom-right: clockwise as seen, so kept when counter-clockwise
    // triangles are culled (the device's default).
    triangle(v, {{0.5f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.5f}});
    // Top-left, bottom-left, bottom-right: counter-clockwise as seen, culled.
    triangle(v, {{-1.0f, -0.5f}, {-1.0f, -1.0f}, {-0.5f, -1.0f}});
    // The same rectangle twice, near at depth 0.25 and far at 0.75. draw() draws the near one
    // first, and the probe expects yellow there, so the later blue one must lose the depth test.
    rectangle(v, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f);
    rectangle(v, 0.5f, -0.5f, 1.0f, -1.0f, 0.75f);
    // The centre square carries the render target, so its upper half should read white and its
    // lower half the black clear, as the two centre probes expect.
    rectangle(v, -0.25f, 0.25f, 0.25f, -0.25f, 0.5f);
    // Drawn only into the render target, never onto the back buffer.
    rectangle(v, -1.0f, 1.0f, 1.0f, 0.0f, 0.5f);
    return v;
}

// Turns a failed HRESULT into a Fatal naming the call and the code in hex.
void succeed(HRESULT result, const char* what) {
    if (FAILED(result))
        throw Quarn::Errors::Fatal("window_pattern - %s failed (0x%08x)", what,
                                   static_cast<unsigned>(result));
}

} // namespace

const std::vector<PatternScene::Probe>& PatternScene::probes() {
    // Pixel position, expected RGB and a description for check()'s report; built once on first
    // use.
    static const std::vector<Probe> s_Probes = {
        {40, 30, 255, 0, 0, "the red square in the top-left corner"},
        {40, 160, 64, 64, 64, "the background below the red square"},
        {200, 30, 64, 64, 64, "the background right of the red square"},
        {620, 20, 0, 255, 0, "the clockwise triangle in the top-right corner"},
        {20, 460, 64, 64, 64, "the culled counter-clockwise triangle in the bottom-left corner"},
        {600, 440, 255, 255, 0, "the near yellow square in front of the far blue one"},
        {320, 200, 255, 255, 255, "the upper half of the render target"},
        {320, 280, 0, 0, 0, "the lower half of the render target"},
    };
    return s_Probes;
}

PatternScene::PatternScene(Device& device) : m_Device(device) {
    const std::vector<float> v = shapes();
    const UINT bytes = static_cast<UINT>(v.size() * sizeof(float));
    succeed(
        device.CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, s_Fvf, D3DPOOL_DEFAULT, &m_Vertices, nullptr),
        "CreateVertexBuffer");
    void* p = nullptr;
    // Offset and size 0 lock the whole buffer.
    succeed(m_Vertices->Lock(0, 0, &p, 0), "Lock");
    std::memcpy(p, v.data(), bytes);
    succeed(m_Vertices->Unlock(), "Unlock");
    // Textures are pushed in Colour order, so m_Colours[Red] and the others pick the right one.
    for (D3DCOLOR colour : s_Colours) {
        Texture* texture = nullptr;
        succeed(device.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                "CreateTexture");
        m_Colours.push_back(texture);
        D3DLOCKED_RECT rect;
        succeed(texture->LockRect(0, &rect, nullptr, D3DLOCK_DISCARD), "LockRect");
        std::memcpy(rect.pBits, &colour, 4); // B, G, R, A in memory
        succeed(texture->UnlockRect(0), "UnlockRect");
    }
    // Created in the default pool as a render target, and later sampled as the Centre shape's
    // texture.
    succeed(device.CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                 &m_Target, nullptr),
            "CreateTexture (render target)");
}

PatternScene::~PatternScene() {
    // Unbinds first so the device holds no reference to the resources released below.
    m_Device.SetTexture(0, nullptr);
    m_Device.SetStreamSource(0, nullptr, 0, 0);
    for (Texture* texture : m_Colours)
        texture->Release();
    m_Target->Release();
    m_Vertices->Release();
}

void PatternScene::drawShape(unsigned shape, D3DCULL cull, Texture* picture) {
    m_Device.SetRenderState(D3DRS_CULLMODE, cull);
    m_Device.SetTexture(0, picture);
    succeed(m_Device.DrawPrimitive(D3DPT_TRIANGLELIST, s_Shapes[shape].first, s_Shapes[shape].triangles),
            "DrawPrimitive");
}

void PatternScene::drawRenderTarget() {
    // These Get calls add references, which are released at the end once the originals are
    // restored.
    Surface *screen = nullptr, *screenDepth = nullptr, *target = nullptr;
    succeed(m_Device.GetRenderTarget(0, &screen), "GetRenderTarget");
    succeed(m_Device.GetDepthStencilSurface(&screenDepth), "GetDepthStencilSurface");
    succeed(m_Target->GetSurfaceLevel(0, &target), "GetSurfaceLevel");
    succeed(m_Device.SetRenderTarget(0, target), "SetRenderTarget (render target)");
    // No depth surface is set while drawing into the target, and the Clear below clears colour
    // only.
    succeed(m_Device.SetDepthStencilSurface(nullptr), "SetDepthStencilSurface (none)");
    succeed(m_Device.Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0), "Clear");
    drawShape(UpperHalf, D3DCULL_NONE, m_Colours[White]);
    // Putting back both the back buffer and its depth surface lets the rest of draw() depth-test
    // against the picture drawn before the switch.
    succeed(m_Device.SetRenderTarget(0, screen), "SetRenderTarget (back buffer)");
    succeed(m_Device.SetDepthStencilSurface(screenDepth), "SetDepthStencilSurface (back buffer's)");
    target->Release();
    screenDepth->Release();
    screen->Release();
}

void PatternScene::draw() {
    Device& d = m_Device;
    // With lighting off and stage 0 selecting the texture for colour and alpha, each shape shows
    // its texture's colour unchanged.
    d.SetRenderState(D3DRS_LIGHTING, 0);
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    succeed(d.SetFVF(s_Fvf), "SetFVF");
    succeed(d.SetStreamSource(0, m_Vertices, 0, s_FloatsPerVertex * sizeof(float)), "SetStreamSource");
    // Depth is cleared to 1.0, the farthest, so the first shape drawn at any pixel passes.
    succeed(d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, s_Grey, 1.0f, 0), "Clear");
    drawShape(TopLeftSquare, D3DCULL_NONE, m_Colours[Red]);
    // Into a render target in the middle of the frame, as the shadow map is: the picture
    // drawn so far must still be there afterwards.
    drawRenderTarget();
    // Both triangles are drawn under counter-clockwise culling; the probes expect green for the
    // first and bare background for the second.
    drawShape(ClockwiseTriangle, D3DCULL_CCW, m_Colours[Green]);
    drawShape(CounterClockwiseTriangle, D3DCULL_CCW, m_Colours[Magenta]);
    drawShape(NearSquare, D3DCULL_NONE, m_Colours[Yellow]);
    drawShape(FarSquare, D3DCULL_NONE, m_Colours[Blue]);
    drawShape(Centre, D3DCULL_NONE, m_Target);
}

std::string PatternScene::check(const std::vector<std::uint8_t>& rgba) {
    // A picture of the wrong size returns at once, before any probe indexes into it.
    if (rgba.size() != static_cast<size_t>(s_Width) * s_Height * 4)
        return "the picture read back has " + std::to_string(rgba.size()) + " bytes";
    std::string wrong;
    for (const Probe& p : probes()) {
        // Rows of s_Width pixels at four bytes each: probe (40, 30) reads from byte (30 * s_Width
        // + 40) * 4.
        const std::uint8_t* at = &rgba[(static_cast<size_t>(p.y) * s_Width + static_cast<size_t>(p.x)) * 4];
        // Each of red, green and blue may differ by up to 2; alpha is not compared.
        if (std::abs(at[0] - p.r) > 2 || std::abs(at[1] - p.g) > 2 || std::abs(at[2] - p.b) > 2)
            wrong += std::string(wrong.empty() ? "" : "; ") + p.what + " at (" + std::to_string(p.x) + ", " +
                     std::to_string(p.y) + ") reads (" + std::to_string(at[0]) + ", " +
                     std::to_string(at[1]) + ", " + std::to_string(at[2]) + ")";
    }
    // Empty when every probe matches; otherwise the failures are joined with "; ".
    return wrong;
}

} // namespace QuarnTest

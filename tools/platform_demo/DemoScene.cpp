/*
 * Builds and draws a shadow-mapped scene on the process-wide Direct3D device. The constructor
 * uploads the box and ground vertices, makes two generated textures and a square shadow map (a
 * depth texture plus a colour target), loads the effect and looks up its techniques and
 * parameters, and fixes the camera and light matrices. render first draws every box from the light
 * into the shadow depth texture with t_depth. It then restores the screen targets and draws the
 * ground and the boxes with t_scene, which samples that depth. The effect parameters carry state
 * between calls: render picks the view-projection matrix, the technique and the depth texture,
 * then drawBox and drawGround set the per-object values.
 */
#include "tools/platform_demo/DemoScene.h"

#include "D3DHelpers/D3DException.h"
#include "Math/Quaternion.h"

#include <cmath>
#include <cstring>

namespace Quarn {
namespace Demo {

using namespace Platform;
using Math::Matrix4x4;
using Math::Quaternion;
using Math::Vector3f;

namespace {

// Used for the light's view matrix, for the shader's light direction and to find where the
// floating crate's shadow falls.
const Vector3f s_LightPos(4, -6, 10);
const Vector3f s_Eye(-7, -9, 6);
const unsigned s_ShadowSize = 1024;
// Three position floats, three normal floats and two texture floats make eight floats, or 32
// bytes, per vertex. This must match the eight floats written by boxVertices, the ground data and
// the stride of 32 passed to SetStreamSource.
const DWORD s_Fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Both techniques share vp_scene. t_depth only needs the depth its triangles leave, so its pixel
// shader writes a constant. In t_scene, ShadowCoord is the world point taken through the light's
// view-projection and then the texture-space matrix. The value from the shadow sampler scales only
// the diffuse and specular terms, so fully shadowed pixels still keep 0.25 of the texture colour.
const char* const s_Effect = R"(
attribute vec4 Pos : POSITION;
attribute vec3 Normal : NORMAL;
attribute vec2 UV : TEXCOORD0;
uniform mat4 ViewProj;
uniform mat4 LightViewProj;
uniform mat4 Model;
uniform mat4 Shadow;
uniform vec3 LightPos;
uniform vec3 EyePos;
uniform vec2 UVScale;
texture SrfTex;
sampler2D S_SrfTex = sampler_state { Texture = <SrfTex>; MinFilter = Linear; MipFilter = Linear; MagFilter = Linear; };
texture Depth;
sampler2DShadow S_Depth = sampler_state {
    Texture = <Depth>; MinFilter = Linear; MipFilter = None; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};
varying vec2 Coord;
varying vec3 N;
varying vec4 ShadowCoord;
varying vec3 ToLight;
varying vec3 ToEye;

vec4 vp_scene() {
    vec4 w = Model * Pos;
    Coord = UV * UVScale;
    N = (Model * vec4(Normal, 0.0)).xyz;
    ShadowCoord = Shadow * (LightViewProj * w);
    ToLight = LightPos - w.xyz;
    ToEye = EyePos - w.xyz;
    return ViewProj * w;
}

vec4 fp_depth() { return vec4(1.0); }

vec4 fp_scene() {
    float lit = textureProj(S_Depth, ShadowCoord);
    vec3 n = normalize(N);
    vec3 l = normalize(ToLight);
    vec3 v = normalize(ToEye);
    float diffuse = max(dot(n, l), 0.0);
    float specular = pow(max(dot(reflect(-l, n), v), 0.0), 30.0);
    vec4 t = texture(S_SrfTex, Coord);
    return vec4(t.rgb * ((diffuse + 0.5 * specular) * lit * 0.8 + 0.25), 1.0);
}

technique t_depth {
    pass P0 { VertexShader = compile vs_1_1 vp_scene(); PixelShader = compile ps_2_0 fp_depth(); }
}
technique t_scene {
    pass P0 { VertexShader = compile vs_1_1 vp_scene(); PixelShader = compile ps_2_0 fp_scene(); }
}
)";

/// The unit box from (-0.5, -0.5, -0.5) to (0.5, 0.5, 0.5): 36 vertices of position,
/// normal and texture coordinate.
std::vector<float> boxVertices() {
    // Each of the 6 faces is two triangles over the corner list, giving 36 vertices of 8 floats
    // (288 floats). Axes a and b are the two others in cyclic order. For example, with axis 2 and
    // sign +1, corner (1, 0) gives position (0.5, -0.5, 0.5), normal (0, 0, 1) and texture
    // coordinate (1, 1), because v is flipped.
    std::vector<float> v;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            float n[3] = {0, 0, 0};
            n[axis] = static_cast<float>(sign);
            int a = (axis + 1) % 3, b = (axis + 2) % 3;
            const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners) {
                float p[3];
                p[axis] = 0.5f * static_cast<float>(sign);
                p[a] = c[0] - 0.5f;
                p[b] = c[1] - 0.5f;
                float vertex[8] = {p[0], p[1], p[2], n[0], n[1], n[2], c[0], 1.0f - c[1]};
                v.insert(v.end(), vertex, vertex + 8);
            }
        }
    return v;
}

// Sizes a write-only buffer in the default pool to the float data. Lock with offset and size 0
// maps the whole buffer for the copy. The caller owns the returned buffer, and the destructor
// releases it.
VertexBuffer* upload(Device& device, const std::vector<float>& floats) {
    VertexBuffer* vb = nullptr;
    UINT bytes = static_cast<UINT>(floats.size() * sizeof(float));
    QUARN_D3D_CHECK(device.CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, s_Fvf, D3DPOOL_DEFAULT, &vb, NULL));
    void* p = nullptr;
    QUARN_D3D_CHECK(vb->Lock(0, 0, &p, 0));
    std::memcpy(p, floats.data(), bytes);
    QUARN_D3D_CHECK(vb->Unlock());
    return vb;
}

} // namespace

DemoScene::DemoScene(unsigned width, unsigned height) : m_Width(width), m_Height(height) {
    Device& device = *QUARN_DIRECT3D_DEVICE;
    m_BoxVertices = upload(device, boxVertices());
    // The ground is a square from -12 to 12 in x and y on z = 0, with normal +z and texture
    // coordinates 0 to 1. drawGround scales those by 12, so the checker texture repeats once every
    // 2 world units.
    const float g = 12.0f;
    m_GroundVertices =
        upload(device, {-g, -g, 0, 0, 0, 1, 0, 0, g, -g, 0, 0, 0, 1, 1, 0, g,  g, 0, 0, 0, 1, 1, 1,
                        -g, -g, 0, 0, 0, 1, 0, 0, g, g,  0, 0, 0, 1, 1, 1, -g, g, 0, 0, 0, 1, 0, 1});
    m_Crate = makeTexture(true);
    m_Ground = makeTexture(false);
    // The shadow depth is a 24-bit depth-stencil texture that the scene pass samples.
    QUARN_D3D_CHECK(device.CreateTexture(s_ShadowSize, s_ShadowSize, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8,
                                         D3DPOOL_DEFAULT, &m_ShadowDepth, NULL));
    // The colour texture exists only to be bound as the render target beside the shadow depth
    // surface during the shadow pass; nothing samples it.
    QUARN_D3D_CHECK(device.CreateTexture(s_ShadowSize, s_ShadowSize, 1, D3DUSAGE_RENDERTARGET,
                                         D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_ShadowColour, NULL));

    // The technique and parameter names must match those in s_Effect, and they can only be looked
    // up after the effect is loaded.
    m_Shader.init(s_Effect);
    m_DepthPass.init(m_Shader, "t_depth");
    m_ScenePass.init(m_Shader, "t_scene");
    m_ViewProj.init(m_Shader, "ViewProj");
    m_LightViewProj.init(m_Shader, "LightViewProj");
    m_Model.init(m_Shader, "Model");
    m_Shadow.init(m_Shader, "Shadow");
    m_LightPos.init(m_Shader, "LightPos");
    m_EyePos.init(m_Shader, "EyePos");
    m_UVScale.init(m_Shader, "UVScale");
    m_SrfTex.init(m_Shader, "SrfTex");
    m_Depth.init(m_Shader, "Depth");

    float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The camera stands at s_Eye, looks at (0, 0, 1) and has z up. Geometry beyond 60 units is
    // clipped.
    m_CameraViewProj = Matrix4x4::perspective(1.0f, aspect, 0.1f, 60.0f) *
                       Matrix4x4::lookAt(s_Eye, Vector3f(0, 0, 1), Vector3f(0, 0, 1));
    // The light's frustum has aspect 1 to match the square shadow map. It looks at the origin from
    // s_LightPos, with depths kept from 1 to 40.
    m_LightMatrix = Matrix4x4::perspective(1.1f, 1.0f, 1.0f, 40.0f) *
                    Matrix4x4::lookAt(s_LightPos, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    // Clip space to shadow-map texture space: y = +1 is row 0, the top.
    const float bias[16] = {0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1};
    // The texture-space matrix, the light matrix and the two positions never change, so they are
    // set once. render swaps only ViewProj and Depth.
    m_Shadow.set(Matrix4x4(bias));
    m_LightViewProj.set(m_LightMatrix);
    m_LightPos.set(s_LightPos.x(), s_LightPos.y(), s_LightPos.z());
    m_EyePos.set(s_Eye.x(), s_Eye.y(), s_Eye.z());
    m_Depth.set(m_ShadowDepth);

    // There are three crates stacked at heights 0.5, 1.5 and 2.5, nudged and turned a little about
    // z. There is also a 0.6 by 0.6 by 3 pillar with the ground texture and a 2 by 0.8 by 0.8
    // crate. Each centre is half its height above z = 0, so every box rests on the ground.
    m_Boxes = {{{0, 0, 0.5f}, {1, 1, 1}, 0.0f, m_Crate},
               {{0.1f, 0.05f, 1.5f}, {1, 1, 1}, 0.3f, m_Crate},
               {{-0.05f, 0, 2.5f}, {1, 1, 1}, -0.2f, m_Crate},
               {{2.5f, 1.5f, 1.5f}, {0.6f, 0.6f, 3}, 0.0f, m_Ground},
               {{-2.5f, 2.0f, 0.4f}, {2, 0.8f, 0.8f}, 0.6f, m_Crate}};
}

// Entries still null are skipped.
DemoScene::~DemoScene() {
    for (Resource* r : std::initializer_list<Resource*>{m_BoxVertices, m_GroundVertices, m_Crate, m_Ground,
                                                        m_ShadowDepth, m_ShadowColour})
        if (r != nullptr)
            r->Release();
}

// The 64 by 64 texture asks for a full mip chain (levels 0) generated from level 0, so only level
// 0 is written. Rows are addressed through rect.Pitch rather than size * 4, because a locked row
// may be longer than its pixels.
Texture* DemoScene::makeTexture(bool crate) {
    const unsigned size = 64;
    Texture* tex = nullptr;
    QUARN_D3D_CHECK(QUARN_DIRECT3D_DEVICE->CreateTexture(size, size, 0, D3DUSAGE_AUTOGENMIPMAP,
                                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, NULL));
    D3DLOCKED_RECT rect;
    QUARN_D3D_CHECK(tex->LockRect(0, &rect, NULL, D3DLOCK_DISCARD));
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) {
            unsigned char* p = static_cast<unsigned char*>(rect.pBits) + y * rect.Pitch + x * 4;
            int r, g, b;
            if (crate) {
                // Planks with a dark frame and a diagonal brace.
                bool frame = x < 6 || y < 6 || x >= size - 6 || y >= size - 6;
                // The brace is a band 9 pixels wide along the diagonal from the top-left corner,
                // where |x - y| is 4 or less.
                bool brace = std::abs(static_cast<int>(x) - static_cast<int>(y)) < 5;
                // The grain lies in 0 to 10 and changes per row and per 16-pixel plank. For x =
                // 20, y = 3: (21 + 13) % 11 = 1, giving red 191 and green 136.
                int grain = static_cast<int>((y * 7 + (x / 16) * 13) % 11);
                r = frame || brace ? 120 : 190 + grain;
                g = frame || brace ? 75 : 135 + grain;
                b = frame || brace ? 35 : 70;
            } else {
                // Squares of 8 pixels give an 8 by 8 checker across the 64-pixel texture.
                bool check = ((x / 8) + (y / 8)) % 2 == 0;
                r = check ? 110 : 90;
                g = check ? 150 : 125;
                b = check ? 95 : 80;
            }
            // A8R8G8B8 pixels sit in memory as blue, green, red, alpha.
            p[0] = static_cast<unsigned char>(b);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(r);
            p[3] = 255;
        }
    QUARN_D3D_CHECK(tex->UnlockRect(0));
    return tex;
}

void DemoScene::animate(float elapsed) {
    // The angle grows by 1 per 1000 ms of elapsed time. render uses it as the floating crate's
    // turn about z.
    m_Spin += elapsed * 0.001f;
}

Vector3f DemoScene::shadowedGroundPoint() {
    // The floating crate's centre (-0.5, 0.5, 3.5) seen from the light lands here on z = 0.
    const Vector3f centre(-0.5f, 0.5f, 3.5f);
    // Follows the ray from the light through the centre down to z = 0, at s = 10 / (10 - 3.5) ≈
    // 1.538. That gives about (-2.92, 4.0, 0). The centre must stay equal to the floating crate's
    // centre in render.
    float s = s_LightPos.z() / (s_LightPos.z() - centre.z());
    return s_LightPos + (centre - s_LightPos) * s;
}

Vector3f DemoScene::litGroundPoint() {
    return Vector3f(2.0f, -2.5f, 0.0f);
}

void DemoScene::project(const Vector3f& world, int& x, int& y) const {
    // The clip position is divided by w to get normalized device coordinates in -1..1.
    Math::Vector4f clip = m_CameraViewProj * Math::Vector4f(world.x(), world.y(), world.z(), 1.0f);
    x = static_cast<int>((clip.x() / clip.w() * 0.5f + 0.5f) * static_cast<float>(m_Width));
    // y is flipped so that screen rows grow downward. On an 800 by 600 buffer, normalized (0.5,
    // 0.5) maps to pixel (600, 150). The casts truncate toward zero.
    y = static_cast<int>((0.5f - clip.y() / clip.w() * 0.5f) * static_cast<float>(m_Height));
}

void DemoScene::drawBox(const Box& box) {
    Device& device = *QUARN_DIRECT3D_DEVICE;
    // The shader computes Model * Pos, so the rightmost factor applies first. The unit box is
    // scaled to size, turned about z by angle, then moved to centre.
    Matrix4x4 model = Matrix4x4::translation(box.centre) *
                      Matrix4x4::rotation(Quaternion::fromAxisAngle(Vector3f(0, 0, 1), box.angle)) *
                      Matrix4x4::scale(box.size);
    m_Model.set(model);
    m_UVScale.set(1.0f, 1.0f);
    m_SrfTex.set(box.texture);
    // Each box is its own begin/end around one draw of 12 triangles. Whether depth or scene
    // shading applies depends on the technique render activated before the call.
    m_Shader.begin();
    QUARN_D3D_CHECK(device.SetFVF(s_Fvf));
    QUARN_D3D_CHECK(device.SetStreamSource(0, m_BoxVertices, 0, 32));
    QUARN_D3D_CHECK(device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 12));
    m_Shader.end();
}

void DemoScene::drawGround() {
    Device& device = *QUARN_DIRECT3D_DEVICE;
    m_Model.set(Matrix4x4::identity());
    // Repeats the ground texture 12 times across the 0 to 1 coordinates of the ground square.
    m_UVScale.set(12.0f, 12.0f);
    m_SrfTex.set(m_Ground);
    m_Shader.begin();
    QUARN_D3D_CHECK(device.SetFVF(s_Fvf));
    QUARN_D3D_CHECK(device.SetStreamSource(0, m_GroundVertices, 0, 32));
    QUARN_D3D_CHECK(device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
    m_Shader.end();
}

void DemoScene::render() {
    Device& device = *QUARN_DIRECT3D_DEVICE;
    // The floating crate is appended to a copy with the current spin, so both passes draw the same
    // boxes and the stored list stays unchanged.
    std::vector<Box> boxes = m_Boxes;
    boxes.push_back({{-0.5f, 0.5f, 3.5f}, {0.8f, 0.8f, 0.8f}, m_Spin, m_Crate});
    // With culling off, every face is drawn whatever its winding, both into the shadow map and on
    // screen.
    QUARN_D3D_CHECK(device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));

    // Shadow pass: depth of everything seen from the light.
    Surface *depth = nullptr, *colour = nullptr, *screen = nullptr, *screenDepth = nullptr;
    // These four calls each hand back a surface with a reference added. All four are released once
    // the screen targets are bound again.
    QUARN_D3D_CHECK(m_ShadowDepth->GetSurfaceLevel(0, &depth));
    QUARN_D3D_CHECK(m_ShadowColour->GetSurfaceLevel(0, &colour));
    QUARN_D3D_CHECK(device.GetRenderTarget(0, &screen));
    QUARN_D3D_CHECK(device.GetDepthStencilSurface(&screenDepth));
    QUARN_D3D_CHECK(device.SetDepthStencilSurface(depth));
    QUARN_D3D_CHECK(device.SetRenderTarget(0, colour));
    // Depth is cleared to 1.0, the farthest value, so any box drawn from the light replaces it.
    QUARN_D3D_CHECK(device.Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
    // The slope-scaled and constant bias push the stored depths back, so lit faces do not shadow
    // themselves. floatBits passes each float's bit pattern, since SetRenderState takes a DWORD.
    QUARN_D3D_CHECK(device.SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, floatBits(2.0f)));
    QUARN_D3D_CHECK(device.SetRenderState(D3DRS_DEPTHBIAS, floatBits(0.0005f)));
    m_Depth.set(static_cast<Texture*>(nullptr)); // not sampled while written
    // The light's matrix makes vp_scene output light clip positions. Only boxes are drawn here, so
    // the ground receives shadows but casts none.
    m_ViewProj.set(m_LightMatrix);
    m_DepthPass.activate();
    for (const Box& b : boxes)
        drawBox(b);
    // The bias is reset so the camera pass writes unbiased depth.
    QUARN_D3D_CHECK(device.SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0));
    QUARN_D3D_CHECK(device.SetRenderState(D3DRS_DEPTHBIAS, 0));
    QUARN_D3D_CHECK(device.SetRenderTarget(0, screen));
    QUARN_D3D_CHECK(device.SetDepthStencilSurface(screenDepth));
    for (Surface* s : {depth, colour, screen, screenDepth})
        s->Release();

    // Camera pass.
    QUARN_D3D_CHECK(
        device.Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 51, 51, 255), 1.0f, 0));
    // Rebinds the finished shadow depth for sampling now that it is no longer the depth target.
    m_Depth.set(m_ShadowDepth);
    m_ViewProj.set(m_CameraViewProj);
    m_ScenePass.activate();
    drawGround();
    for (const Box& b : boxes)
        drawBox(b);
}

} // namespace Demo
} // namespace Quarn

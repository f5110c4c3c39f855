/*
 * Keeps the device's transform slots, render states, texture stage 0 states and sampler states in
 * fixed arrays indexed by each state's numeric value, and turns them into GL state just before a
 * draw. The setters check the index (and that the stage is 0) and store the value, and nothing
 * reaches GL until a draw calls the apply methods. applyAlphaTest and applyFixedFunction set
 * uniforms, so the program must already be in use. The constructor seeds the non-zero defaults and
 * creates one GL sampler object. applySampler reconfigures that sampler from the stored states on
 * each fixed-function draw.
 */
#include "Platform/gpu/DeviceStates.h"

#include "Platform/gpu/MatrixHelpers.h"
#include "Platform/gpu/Texture.h"
#include "Platform/gpu/effect/FixedFunction.h"
#include "Platform/gpu/effect/ShaderProgram.h"

#include <epoxy/gl.h>

#include <cstring>

namespace Quarn {
namespace Platform {

namespace {

// Maps the supported D3DBLEND values to GL factors; any other value, D3DBLEND_ONE included, falls
// to GL_ONE.
GLenum blendFactor(DWORD d3dBlend) {
    switch (d3dBlend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

// Reinterprets the stored bits rather than converting the integer, so a value stored through
// floatBits comes back unchanged: floatBits(0.5f) returns 0.5f here. memcpy keeps this
// well-defined where a pointer cast would not be.
float bitsToFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

// Only states whose default is non-zero are written here; the rest start at zero from the member
// initialisers, so alpha blending, the alpha test, ALPHAREF and both depth biases begin off or 0.
DeviceStates::DeviceStates() {
    for (D3DXMATRIX& transform : m_Transforms)
        D3DXMatrixIdentity(&transform);
    m_RenderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_RenderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_RenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_RenderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_RenderStates[D3DRS_LIGHTING] = 1;
    m_RenderStates[D3DRS_TEXTUREFACTOR] = 0xffffffffu;
    m_RenderStates[D3DRS_COLORWRITEENABLE] = D3DCOLORWRITEENABLE_ALL;
    m_StageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    m_StageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    m_StageStates[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    m_StageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    m_StageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    m_StageStates[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    m_SamplerStates[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    m_SamplerStates[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    m_SamplerStates[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    m_SamplerStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    m_SamplerStates[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    // The sampler name belongs to the GL context that is current at construction, and the
    // destructor must run with that same context.
    glGenSamplers(1, &m_StageSampler);
}

DeviceStates::~DeviceStates() {
    // Replacing the stage texture with null lets go of the one setTexture stored.
    replaceReference(m_StageTexture, static_cast<Texture*>(nullptr));
    glDeleteSamplers(1, &m_StageSampler);
}

// D3DTS_WORLD is 256, so a state's value cannot index m_Transforms directly. Any state other than
// these four gives -1, which the getter and setter turn into D3DERR_INVALIDCALL.
int DeviceStates::slotOf(D3DTRANSFORMSTATETYPE state) {
    switch (state) {
    case D3DTS_WORLD:
        return WorldSlot;
    case D3DTS_VIEW:
        return ViewSlot;
    case D3DTS_PROJECTION:
        return ProjectionSlot;
    case D3DTS_TEXTURE0:
        return TextureSlot;
    default:
        return -1;
    }
}

HRESULT DeviceStates::setTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix) {
    const int slot = slotOf(state);
    if (slot < 0 || matrix == nullptr)
        return D3DERR_INVALIDCALL;
    // Copies the matrix; the caller's pointer is not kept.
    m_Transforms[slot] = *matrix;
    return D3D_OK;
}

HRESULT DeviceStates::getTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const {
    const int slot = slotOf(state);
    if (slot < 0 || matrix == nullptr)
        return D3DERR_INVALIDCALL;
    *matrix = m_Transforms[slot];
    return D3D_OK;
}

HRESULT DeviceStates::setRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // 256 is the size of m_RenderStates. Any state below it is stored, including numbers that no
    // apply method reads.
    if (state >= 256)
        return D3DERR_INVALIDCALL;
    m_RenderStates[state] = value;
    return D3D_OK;
}

HRESULT DeviceStates::getRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
    if (state >= 256 || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = m_RenderStates[state];
    return D3D_OK;
}

HRESULT DeviceStates::setTexture(DWORD stage, Texture* texture) {
    // Only stage 0 exists. A null texture is accepted and makes applyFixedFunction bind texture 0.
    if (stage != 0)
        return D3DERR_INVALIDCALL;
    replaceReference(m_StageTexture, texture);
    return D3D_OK;
}

HRESULT DeviceStates::setTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // The bounds 32 and 16 are the sizes of m_StageStates and m_SamplerStates.
    if (stage != 0 || type >= 32)
        return D3DERR_INVALIDCALL;
    m_StageStates[type] = value;
    return D3D_OK;
}

HRESULT DeviceStates::setSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler != 0 || type >= 16)
        return D3DERR_INVALIDCALL;
    m_SamplerStates[type] = value;
    return D3D_OK;
}

void DeviceStates::applyRenderStates(bool depthBuffer) const {
    // GL judges facing as seen on screen with either origin of clip control (the device tests
    // pin down the upper-left one of off-screen targets, the window tests the lower-left one of
    // the window): culling clockwise triangles means counter-clockwise fronts.
    DWORD cull = m_RenderStates[D3DRS_CULLMODE];
    // Example: the default D3DCULL_CCW enables culling with GL_CW fronts, so counter-clockwise
    // triangles are dropped. D3DCULL_NONE, or any unknown value, disables culling.
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(cull == D3DCULL_CW ? GL_CCW : GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // Any non-zero value enables blending, not only 1.
    if (m_RenderStates[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(m_RenderStates[D3DRS_SRCBLEND]),
                    blendFactor(m_RenderStates[D3DRS_DESTBLEND]));
    } else {
        glDisable(GL_BLEND);
    }
    float slope = bitsToFloat(m_RenderStates[D3DRS_SLOPESCALEDEPTHBIAS]);
    float bias = bitsToFloat(m_RenderStates[D3DRS_DEPTHBIAS]);
    // Polygon offset is enabled only when either bias is non-zero. Example: a DEPTHBIAS of 0.0001
    // becomes about 1677.7 GL units.
    if (slope != 0.0f || bias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The bias is in depth units of [0, 1]; GL counts steps of the 24-bit depth buffer.
        glPolygonOffset(slope, bias * 16777216.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Without a depth buffer every pixel passes, as it does in a framebuffer that has none
    // (the window's always has one).
    if (depthBuffer)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // The depth function and depth writes are set on every draw, so they do not depend on what
    // earlier GL calls left. LEQUAL also passes fragments whose depth equals the stored one.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Example: 0x5 (red and blue) lets draws write only those two channels.
    const DWORD channels = m_RenderStates[D3DRS_COLORWRITEENABLE];
    glColorMask((channels & D3DCOLORWRITEENABLE_RED) != 0, (channels & D3DCOLORWRITEENABLE_GREEN) != 0,
                (channels & D3DCOLORWRITEENABLE_BLUE) != 0, (channels & D3DCOLORWRITEENABLE_ALPHA) != 0);
}

void DeviceStates::applyAlphaTest(const ShaderProgram& program) const {
    // A disabled test is sent as D3DCMP_ALWAYS, so the shader reads a single comparison code and
    // needs no separate enable flag.
    bool alphaTest = m_RenderStates[D3DRS_ALPHATESTENABLE] != 0;
    glUniform1i(program.alphaFunc,
                static_cast<GLint>(alphaTest ? m_RenderStates[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS)));
    // Only the low byte is kept, so 0x1ff becomes 255. The reference is sent in 0..255, not
    // normalised.
    glUniform1f(program.alphaRef, static_cast<float>(m_RenderStates[D3DRS_ALPHAREF] & 0xff));
}

void DeviceStates::applyFixedFunction(const FixedFunction& fixedFunction) const {
    // With row vectors, multiplying world by view and then by projection gives the matrix for v *
    // WORLD * VIEW * PROJECTION.
    D3DXMATRIX wvp;
    D3DXMatrixMultiply(&wvp, &m_Transforms[WorldSlot], &m_Transforms[ViewSlot]);
    D3DXMatrixMultiply(&wvp, &wvp, &m_Transforms[ProjectionSlot]);
    fixedFunction.upload(wvp, m_Transforms[TextureSlot], m_StageStates, m_RenderStates[D3DRS_TEXTUREFACTOR],
                         m_StageTexture != nullptr);
    glActiveTexture(GL_TEXTURE0);
    // Without a texture, unit 0 gets texture 0. Whether a texture is set is passed to upload as
    // its last argument.
    glBindTexture(GL_TEXTURE_2D, m_StageTexture != nullptr ? m_StageTexture->glTexture() : 0);
    // The sampler is rebuilt from the current states before being bound to unit 0, so sampler
    // changes take effect on the next draw.
    applySampler();
    glBindSampler(0, m_StageSampler);
}

void DeviceStates::applySampler() const {
    // Only CLAMP maps to clamp-to-edge; WRAP and any other value repeat.
    auto wrap = [](DWORD a) { return a == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
    DWORD minF = m_SamplerStates[D3DSAMP_MINFILTER], magF = m_SamplerStates[D3DSAMP_MAGFILTER],
          mipF = m_SamplerStates[D3DSAMP_MIPFILTER];
    GLint min = minF == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    // Example: MINFILTER LINEAR with MIPFILTER POINT gives GL_LINEAR_MIPMAP_NEAREST. With the
    // default MIPFILTER NONE, mipmaps are ignored and the filter stays GL_LINEAR or GL_NEAREST.
    if (mipF == D3DTEXF_POINT)
        min = minF == D3DTEXF_LINEAR ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mipF == D3DTEXF_LINEAR)
        min = minF == D3DTEXF_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(m_StageSampler, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameteri(m_StageSampler, GL_TEXTURE_MAG_FILTER,
                        magF == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(m_StageSampler, GL_TEXTURE_WRAP_S, wrap(m_SamplerStates[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(m_StageSampler, GL_TEXTURE_WRAP_T, wrap(m_SamplerStates[D3DSAMP_ADDRESSV]));
}

} // namespace Platform
} // namespace Quarn

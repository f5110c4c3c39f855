#include "Platform/gpu/Device.h"

#include "Platform/gpu/LetterboxCopy.h"
#include "Platform/gpu/MatrixHelpers.h"
#include "Platform/gpu/ResourceFactory.h"
#include "Platform/gpu/WorkCounter.h"
#include "Platform/gpu/effect/FixedFunction.h"
#include "Platform/gpu/effect/ShaderProgram.h"
#include "System/Assert.h"
#include "System/Fatal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace Quarn {
namespace Platform {

Device* Device::s_Current = nullptr;

namespace {

/// Binds `framebuffer` for reading with the colour surface `picture` as its attachment 0.
void readFrom(GLuint framebuffer, const Surface& picture) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.glTexture(), 0);
}

constexpr int s_MaxTargets = 4;
constexpr int s_AttributeSlots = 5;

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

float bitsToFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

/// One vertex field of a format code: attribute slot (-1: skipped), floats, byte offset.
struct Field {
    int slot;
    int floats;
    int offset;
};

/// Splits a vertex format code into its fields; false for codes this device cannot draw.
bool decodeFvf(DWORD fvf, std::vector<Field>& fields) {
    const DWORD known = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEXCOUNT_MASK | 0xffff0000u;
    if ((fvf & ~known) != 0 || (fvf & D3DFVF_XYZ) == 0)
        return false;
    fields.clear();
    int offset = 0;
    fields.push_back({0, 3, offset});
    offset += 12;
    if (fvf & D3DFVF_NORMAL) {
        fields.push_back({1, 3, offset});
        offset += 12;
    }
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8)
        return false;
    static const int s_Floats[4] = {2, 3, 4, 1};
    for (DWORD set = 0; set < sets; ++set) {
        int floats = s_Floats[(fvf >> (16 + 2 * set)) & 3];
        fields.push_back({set < 3 ? static_cast<int>(2 + set) : -1, floats, offset});
        offset += floats * 4;
    }
    return true;
}

} // namespace

struct Device::State {
    std::thread::id contextThread = std::this_thread::get_id();
    UINT width = 0, height = 0;
    GLuint drawFbo = 0, readFbo = 0, vao = 0, stageSampler = 0;
    Surface* backBuffer = nullptr;
    Surface* depthBuffer = nullptr;
    /// Whether the back buffer's and depth buffer's own storage exists (see storeOwnBuffers).
    bool ownBuffersStored = false;
    Surface* targets[s_MaxTargets] = {};
    Surface* depth = nullptr;
    bool targetsChanged = true;
    bool targetsComplete = false; ///< whether the attachments made when they last changed are usable
    GLint viewport[4] = {0, 0, 0, 0};
    /// The back buffer and its depth buffer are the window's framebuffer (see useWindow).
    bool intoWindow = false;
    /// Whether the window's framebuffer has buffers like the back buffer's (-1: not asked yet).
    int windowFits = -1;
    GLenum clipOrigin = GL_UPPER_LEFT;

    D3DXMATRIX world, view, projection, texture0;
    DWORD renderStates[256] = {};
    DWORD stageStates[32] = {};
    DWORD samplerStates[16] = {};
    Texture* stageTexture = nullptr;

    DWORD fvf = 0;
    std::vector<Field> fields;
    VertexBuffer* stream = nullptr;
    UINT streamOffset = 0, streamStride = 0;
    IndexBuffer* indices = nullptr;

    const ShaderProgram* effectProgram = nullptr;
    FixedFunction fixedFunction;
    LetterboxCopy letterbox;
    std::unique_ptr<ProgramCache> programs;
    ResourceFactory resources;
    WorkCounter work;
    bool inScene = false;

    D3DXMATRIX* slot(D3DTRANSFORMSTATETYPE state) {
        switch (state) {
        case D3DTS_WORLD:
            return &world;
        case D3DTS_VIEW:
            return &view;
        case D3DTS_PROJECTION:
            return &projection;
        case D3DTS_TEXTURE0:
            return &texture0;
        default:
            return nullptr;
        }
    }

    /// The back buffer as the letterbox copy reads it.
    LetterboxCopy::Picture picture() const {
        return {backBuffer->glTexture(), readFbo, static_cast<int>(width), static_cast<int>(height)};
    }
    void storeOwnBuffers();
    bool bindTargets();
    bool touchesWindow() const;
    bool bindWindow();
    void setClipOrigin(GLenum origin);
    bool windowFramebufferFits();
    HRESULT readWindow(std::vector<std::uint8_t>& rgba);
    void copyWindowToBackBuffer();
    void applyRenderStates();
    void applySampler();
    bool prepareDraw();
};

/// The back buffer and its depth buffer get their storage the first time they are drawn
/// into, read or copied off screen: while the frame is drawn into the window they are never
/// used, and the software rasteriser's 6 MB for them would only sit in memory.
void Device::State::storeOwnBuffers() {
    if (ownBuffersStored)
        return;
    glActiveTexture(GL_TEXTURE0 + Texture::s_UploadUnit);
    glBindTexture(GL_TEXTURE_2D, backBuffer->glTexture());
    // Unsized, so that the driver keeps the bytes blue first as given (sized GL_RGBA8 would be
    // stored red first): the software rasteriser scales only such pictures on its fast path.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glActiveTexture(GL_TEXTURE0);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer->glRenderbuffer());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    ownBuffersStored = true;
}

bool Device::State::bindTargets() {
    if (intoWindow && touchesWindow())
        return bindWindow();
    setClipOrigin(GL_UPPER_LEFT);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    if (targetsChanged) {
        if (touchesWindow())
            storeOwnBuffers();
        GLenum buffers[s_MaxTargets];
        for (int n = 0; n < s_MaxTargets; ++n) {
            Surface* s = targets[n];
            GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(n);
            if (s == nullptr || s->isColourless())
                glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
            else if (s->glTexture() != 0)
                glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, s->glTexture(),
                                       static_cast<GLint>(s->level()));
            else
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, s->glRenderbuffer());
            buffers[n] = s != nullptr && !s->isColourless() ? attachment : GL_NONE;
        }
        glDrawBuffers(s_MaxTargets, buffers);
        if (depth == nullptr)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        else if (depth->glTexture() != 0)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                   depth->glTexture(), static_cast<GLint>(depth->level()));
        else
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      depth->glRenderbuffer());
        // Asked only when the attachments change: the question waits for every command
        // queued before it, and draws come by the hundred in a frame.
        targetsComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        targetsChanged = false;
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return targetsComplete;
}

bool Device::State::touchesWindow() const {
    if (depth == depthBuffer)
        return true;
    for (const Surface* target : targets)
        if (target == backBuffer)
            return true;
    return false;
}

bool Device::State::bindWindow() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The window's row 0 is the bottom of the screen: with the lower-left origin normalised
    // y = +1 still lands on the top row as seen, and the viewport's rows count from the bottom.
    setClipOrigin(GL_LOWER_LEFT);
    glViewport(viewport[0], static_cast<GLint>(height) - viewport[1] - viewport[3], viewport[2], viewport[3]);
    // The window's colour and depth buffers go together: neither pairs with a surface of
    // another framebuffer.
    for (int n = 1; n < s_MaxTargets; ++n)
        if (targets[n] != nullptr)
            return false;
    return targets[0] == backBuffer && (depth == depthBuffer || depth == nullptr);
}

void Device::State::setClipOrigin(GLenum origin) {
    if (origin == clipOrigin)
        return;
    glClipControl(origin, GL_ZERO_TO_ONE);
    clipOrigin = origin;
}

bool Device::State::windowFramebufferFits() {
    if (windowFits >= 0)
        return windowFits != 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint red = 0, green = 0, blue = 0, depthBits = 0, stencilBits = 0;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &green);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &blue);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                              &depthBits);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    }
    const bool fits = glGetError() == GL_NO_ERROR && red == 8 && green == 8 && blue == 8 && depthBits == 24 &&
                      stencilBits == 8;
    windowFits = fits ? 1 : 0;
    return fits;
}

HRESULT Device::State::readWindow(std::vector<std::uint8_t>& rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.assign(row * height, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    // The window's rows come bottom first: turned round, the top row leads as everywhere else.
    for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(top * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

void Device::State::copyWindowToBackBuffer() {
    storeOwnBuffers();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer->glTexture(),
                           0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    const GLint w = static_cast<GLint>(width), h = static_cast<GLint>(height);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Device::State::applyRenderStates() {
    // GL judges facing as seen on screen with either origin of clip control (the device tests
    // pin down the upper-left one of off-screen targets, the window tests the lower-left one of
    // the window): culling clockwise triangles means counter-clockwise fronts.
    DWORD cull = renderStates[D3DRS_CULLMODE];
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(cull == D3DCULL_CW ? GL_CCW : GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (renderStates[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(renderStates[D3DRS_SRCBLEND]), blendFactor(renderStates[D3DRS_DESTBLEND]));
    } else {
        glDisable(GL_BLEND);
    }
    float slope = bitsToFloat(renderStates[D3DRS_SLOPESCALEDEPTHBIAS]);
    float bias = bitsToFloat(renderStates[D3DRS_DEPTHBIAS]);
    if (slope != 0.0f || bias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The bias is in depth units of [0, 1]; GL counts steps of the 24-bit depth buffer.
        glPolygonOffset(slope, bias * 16777216.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Without a depth buffer every pixel passes, as it does in a framebuffer that has none
    // (the window's always has one).
    if (depth != nullptr)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    const DWORD channels = renderStates[D3DRS_COLORWRITEENABLE];
    glColorMask((channels & D3DCOLORWRITEENABLE_RED) != 0, (channels & D3DCOLORWRITEENABLE_GREEN) != 0,
                (channels & D3DCOLORWRITEENABLE_BLUE) != 0, (channels & D3DCOLORWRITEENABLE_ALPHA) != 0);
}

void Device::State::applySampler() {
    auto wrap = [](DWORD a) { return a == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
    DWORD minF = samplerStates[D3DSAMP_MINFILTER], magF = samplerStates[D3DSAMP_MAGFILTER],
          mipF = samplerStates[D3DSAMP_MIPFILTER];
    GLint min = minF == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    if (mipF == D3DTEXF_POINT)
        min = minF == D3DTEXF_LINEAR ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mipF == D3DTEXF_LINEAR)
        min = minF == D3DTEXF_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(stageSampler, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameteri(stageSampler, GL_TEXTURE_MAG_FILTER, magF == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(stageSampler, GL_TEXTURE_WRAP_S, wrap(samplerStates[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(stageSampler, GL_TEXTURE_WRAP_T, wrap(samplerStates[D3DSAMP_ADDRESSV]));
}

bool Device::State::prepareDraw() {
    if (!bindTargets() || stream == nullptr || streamStride == 0 || fields.empty())
        return false;
    applyRenderStates();
    const ShaderProgram& program = effectProgram != nullptr ? *effectProgram : fixedFunction.program();
    glUseProgram(program.program);
    bool alphaTest = renderStates[D3DRS_ALPHATESTENABLE] != 0;
    glUniform1i(program.alphaFunc,
                static_cast<GLint>(alphaTest ? renderStates[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS)));
    glUniform1f(program.alphaRef, static_cast<float>(renderStates[D3DRS_ALPHAREF] & 0xff));
    if (effectProgram == nullptr) {
        D3DXMATRIX wvp;
        D3DXMatrixMultiply(&wvp, &world, &view);
        D3DXMatrixMultiply(&wvp, &wvp, &projection);
        fixedFunction.upload(wvp, texture0, stageStates, renderStates[D3DRS_TEXTUREFACTOR],
                             stageTexture != nullptr);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, stageTexture != nullptr ? stageTexture->glTexture() : 0);
        applySampler();
        glBindSampler(0, stageSampler);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream->glBuffer());
    bool used[s_AttributeSlots] = {};
    for (const Field& f : fields) {
        if (f.slot < 0)
            continue;
        used[f.slot] = true;
        glEnableVertexAttribArray(static_cast<GLuint>(f.slot));
        glVertexAttribPointer(static_cast<GLuint>(f.slot), f.floats, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(streamStride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(streamOffset + f.offset)));
    }
    for (int s = 0; s < s_AttributeSlots; ++s)
        if (!used[s])
            glDisableVertexAttribArray(static_cast<GLuint>(s));
    return true;
}

Device::Device(UINT width, UINT height, std::unique_ptr<ProgramCache> programs) {
    if (epoxy_gl_version() < 33)
        throw Errors::Fatal("Device - OpenGL 3.3 or later is needed (the context offers %d.%d)",
                            epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))
        throw Errors::Fatal("Device - the OpenGL context lacks clip control (GL_ARB_clip_control)");
    if (width == 0 || height == 0)
        throw Errors::Fatal("Device - back buffer of %ux%u pixels requested", width, height);
    m_State.reset(new State);
    State& s = *m_State;
    s.programs = std::move(programs);
    std::string log;
    if (!s.fixedFunction.build(log, s.programs.get()))
        throw Errors::Fatal("Device - cannot build the fixed-function program: %s", log.c_str());
    if (!s.letterbox.build(log, s.programs.get())) {
        s.fixedFunction.destroy();
        throw Errors::Fatal("Device - cannot build the program that scales the picture: %s", log.c_str());
    }
    s.width = width;
    s.height = height;
    // Depth in [0, 1] and normalised y = +1 on row 0, the top of every picture.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glGenFramebuffers(1, &s.drawFbo);
    glGenFramebuffers(1, &s.readFbo);
    glGenVertexArrays(1, &s.vao);
    glGenSamplers(1, &s.stageSampler);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    GLuint colour = 0, depth = 0;
    glGenTextures(1, &colour);
    glActiveTexture(GL_TEXTURE0 + Texture::s_UploadUnit);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glActiveTexture(GL_TEXTURE0);
    glGenRenderbuffers(1, &depth);
    // Their storage comes when first needed (see storeOwnBuffers).
    D3DSURFACE_DESC desc;
    desc.Width = width;
    desc.Height = height;
    desc.Format = D3DFMT_A8R8G8B8;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    s.backBuffer = new Surface(colour, 0, desc);
    desc.Format = D3DFMT_D24S8;
    desc.Usage = D3DUSAGE_DEPTHSTENCIL;
    s.depthBuffer = new Surface(0, depth, desc);
    replaceReference(s.targets[0], s.backBuffer);
    replaceReference(s.depth, s.depthBuffer);
    s.viewport[2] = static_cast<GLint>(width);
    s.viewport[3] = static_cast<GLint>(height);

    D3DXMatrixIdentity(&s.world);
    D3DXMatrixIdentity(&s.view);
    D3DXMatrixIdentity(&s.projection);
    D3DXMatrixIdentity(&s.texture0);
    s.renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    s.renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    s.renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    s.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    s.renderStates[D3DRS_LIGHTING] = 1;
    s.renderStates[D3DRS_TEXTUREFACTOR] = 0xffffffffu;
    s.renderStates[D3DRS_COLORWRITEENABLE] = D3DCOLORWRITEENABLE_ALL;
    s.stageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    s.stageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s.stageStates[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s.stageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    s.stageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s.stageStates[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s.samplerStates[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    s.samplerStates[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    s.samplerStates[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    s.samplerStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    s.samplerStates[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    if (s_Current == nullptr)
        s_Current = this;
}

Device::~Device() {
    State& s = *m_State;
    if (s_Current == this)
        s_Current = nullptr;
    for (Surface*& t : s.targets)
        replaceReference(t, static_cast<Surface*>(nullptr));
    replaceReference(s.depth, static_cast<Surface*>(nullptr));
    replaceReference(s.stageTexture, static_cast<Texture*>(nullptr));
    replaceReference(s.stream, static_cast<VertexBuffer*>(nullptr));
    replaceReference(s.indices, static_cast<IndexBuffer*>(nullptr));
    s.backBuffer->Release();
    s.depthBuffer->Release();
    s.fixedFunction.destroy();
    s.letterbox.destroy();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &s.drawFbo);
    glDeleteFramebuffers(1, &s.readFbo);
    glDeleteVertexArrays(1, &s.vao);
    glDeleteSamplers(1, &s.stageSampler);
}

Device* Device::current() {
    return s_Current;
}

bool Device::onContextThread() const {
    return m_State->contextThread == std::this_thread::get_id();
}

Device* device() {
    Device* current = Device::current();
    QUARN_ASSERT(current != nullptr);
    return current;
}

HRESULT Device::BeginScene() {
    if (m_State->inScene)
        return D3DERR_INVALIDCALL;
    m_State->inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!m_State->inScene)
        return D3DERR_INVALIDCALL;
    m_State->inScene = false;
    glFlush();
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    State& s = *m_State;
    if (count != 0 || rects != nullptr ||
        (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0)
        return D3DERR_INVALIDCALL;
    if (((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && s.depth == nullptr) || !s.bindTargets())
        return D3DERR_INVALIDCALL;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        glClearColor(((color >> 16) & 0xff) / 255.0f, ((color >> 8) & 0xff) / 255.0f, (color & 0xff) / 255.0f,
                     ((color >> 24) & 0xff) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // No draw tests or reads the stencil, so a depth clear writes it too: the rasteriser then
    // fills whole depth-stencil words instead of keeping the stencil bits of each (a third
    // of a millisecond at 1024 x 768 on the software rasteriser).
    if (flags & (D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER)) {
        glStencilMask(0xff);
        glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix) {
    D3DXMATRIX* slot = m_State->slot(state);
    if (slot == nullptr || matrix == nullptr)
        return D3DERR_INVALIDCALL;
    *slot = *matrix;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const {
    D3DXMATRIX* slot = m_State->slot(state);
    if (slot == nullptr || matrix == nullptr)
        return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= 256)
        return D3DERR_INVALIDCALL;
    m_State->renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
    if (state >= 256 || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = m_State->renderStates[state];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, Texture* texture) {
    if (stage != 0)
        return D3DERR_INVALIDCALL;
    replaceReference(m_State->stageTexture, texture);
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage != 0 || type >= 32)
        return D3DERR_INVALIDCALL;
    m_State->stageStates[type] = value;
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler != 0 || type >= 16)
        return D3DERR_INVALIDCALL;
    m_State->samplerStates[type] = value;
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, Texture** texture, void* shared) {
    return m_State->resources.createTexture(width, height, levels, usage, format, pool, texture, shared);
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** buffer,
                                   void* shared) {
    return m_State->resources.createVertexBuffer(length, fvf, buffer, shared);
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IndexBuffer** buffer, void* shared) {
    return m_State->resources.createIndexBuffer(length, format, buffer, shared);
}

HRESULT Device::GetRenderTarget(DWORD index, Surface** surface) {
    if (surface == nullptr || index >= s_MaxTargets)
        return D3DERR_INVALIDCALL;
    *surface = m_State->targets[index];
    if (*surface == nullptr)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, Surface* surface) {
    State& s = *m_State;
    if (index >= s_MaxTargets || (index == 0 && surface == nullptr) ||
        (surface != nullptr && surface->isDepth()))
        return D3DERR_INVALIDCALL;
    replaceReference(s.targets[index], surface);
    s.targetsChanged = true;
    if (index == 0) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        s.viewport[0] = s.viewport[1] = 0;
        s.viewport[2] = static_cast<GLint>(desc.Width);
        s.viewport[3] = static_cast<GLint>(desc.Height);
    }
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** surface) {
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    *surface = m_State->depth;
    if (*surface == nullptr)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(Surface* surface) {
    if (surface != nullptr && !surface->isDepth())
        return D3DERR_INVALIDCALL;
    replaceReference(m_State->depth, surface);
    m_State->targetsChanged = true;
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
    if (!decodeFvf(fvf, m_State->fields)) {
        m_State->fields.clear();
        return D3DERR_INVALIDCALL;
    }
    m_State->fvf = fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride) {
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    replaceReference(m_State->stream, buffer);
    m_State->streamOffset = offset;
    m_State->streamStride = stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IndexBuffer* buffer) {
    replaceReference(m_State->indices, buffer);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    State& s = *m_State;
    if (type != D3DPT_TRIANGLELIST || primitiveCount == 0 || !s.prepareDraw())
        return D3DERR_INVALIDCALL;
    // Every vertex read must lie inside the buffer.
    std::uint64_t last = static_cast<std::uint64_t>(startVertex) + 3ull * primitiveCount;
    if (s.streamOffset + last * s.streamStride > s.stream->length())
        return D3DERR_INVALIDCALL;
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(startVertex), static_cast<GLsizei>(3 * primitiveCount));
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                     UINT startIndex, UINT primitiveCount) {
    State& s = *m_State;
    if (type != D3DPT_TRIANGLELIST || primitiveCount == 0 || s.indices == nullptr || !s.prepareDraw())
        return D3DERR_INVALIDCALL;
    std::uint64_t count = 3ull * primitiveCount;
    if ((startIndex + count) * 2 > s.indices->length())
        return D3DERR_INVALIDCALL;
    // Indices come from files: every one this draw reads must name a vertex of the bound buffer.
    const auto inside = [&](std::uint16_t lowestIndex, std::uint16_t highestIndex) {
        std::int64_t lowest = static_cast<std::int64_t>(baseVertex) + lowestIndex;
        std::int64_t last = static_cast<std::int64_t>(baseVertex) + highestIndex;
        return lowest >= 0 &&
               s.streamOffset + static_cast<std::uint64_t>(last + 1) * s.streamStride <= s.stream->length();
    };
    if (!inside(s.indices->lowestIndex(), s.indices->highestIndex())) {
        // Some index of the buffer lies outside; only then are this draw's own read.
        std::uint16_t lowest = 0, highest = 0;
        s.indices->rangeOf(startIndex, static_cast<UINT>(count), lowest, highest);
        if (!inside(lowest, highest))
            return D3DERR_INVALIDCALL;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices->glBuffer());
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 2),
                             baseVertex);
    return D3D_OK;
}

void Device::finish() {
    m_State->work.finish();
}

void Device::beginCounting() {
    m_State->work.begin();
}

Device::WorkCounts Device::endCounting() {
    return m_State->work.end();
}

UINT Device::backBufferWidth() const {
    return m_State->width;
}
UINT Device::backBufferHeight() const {
    return m_State->height;
}

HRESULT Device::readPixels(Surface* surface, std::vector<std::uint8_t>& rgba) {
    State& s = *m_State;
    if (surface == nullptr || surface->isDepth() || surface->isColourless())
        return D3DERR_INVALIDCALL;
    if (surface == s.backBuffer && s.intoWindow)
        return s.readWindow(rgba);
    if (surface == s.backBuffer)
        s.storeOwnBuffers();
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFbo);
    if (surface->glTexture() != 0)
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->glTexture(),
                               static_cast<GLint>(surface->level()));
    else
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  surface->glRenderbuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    rgba.assign(static_cast<size_t>(desc.Width) * desc.Height * 4, 0);
    // Row 0 in GL memory is the top of the picture here, so rows come out top first.
    glReadPixels(0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::readBackBuffer(std::vector<std::uint8_t>& rgba) {
    return readPixels(m_State->backBuffer, rgba);
}

void Device::useWindow(int drawableWidth, int drawableHeight) {
    State& s = *m_State;
    const bool direct = drawableWidth == static_cast<int>(s.width) &&
                        drawableHeight == static_cast<int>(s.height) && s.windowFramebufferFits();
    if (direct != s.intoWindow)
        s.targetsChanged = true;
    s.intoWindow = direct;
}

bool Device::drawsIntoWindow() const {
    return m_State->intoWindow;
}

void Device::presentToWindow(int drawableWidth, int drawableHeight) {
    State& s = *m_State;
    // Drawn into the window itself, the frame is already where the swap takes it from.
    if (s.intoWindow)
        return;
    s.storeOwnBuffers();
    s.setClipOrigin(GL_UPPER_LEFT);
    readFrom(s.readFbo, *s.backBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    s.letterbox.copy(s.picture(), 0, drawableWidth, drawableHeight, true);
    s.targetsChanged = true;
}

HRESULT Device::presentInto(Surface* target) {
    State& s = *m_State;
    if (target == nullptr || target->isDepth() || target->glTexture() == 0)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    if (s.intoWindow)
        s.copyWindowToBackBuffer();
    s.storeOwnBuffers();
    s.setClipOrigin(GL_UPPER_LEFT);
    readFrom(s.readFbo, *s.backBuffer);
    // A framebuffer of its own: the device's drawing one may hold attachments of other sizes,
    // which would crop the copy to the smallest of them.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->glTexture(),
                           static_cast<GLint>(target->level()));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    s.letterbox.copy(s.picture(), framebuffer, static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                     false);
    glDeleteFramebuffers(1, &framebuffer);
    s.targetsChanged = true;
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
}

void Device::setEffectProgram(const ShaderProgram* program) {
    m_State->effectProgram = program;
}

const ProgramCache* Device::programCache() const {
    return m_State->programs.get();
}

} // namespace Platform
} // namespace Quarn

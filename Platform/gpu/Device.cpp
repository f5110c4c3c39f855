#include "Platform/gpu/Device.h"

#include "Platform/gpu/DeviceStates.h"
#include "Platform/gpu/LetterboxCopy.h"
#include "Platform/gpu/ResourceFactory.h"
#include "Platform/gpu/VertexFormat.h"
#include "Platform/gpu/WorkCounter.h"
#include "Platform/gpu/effect/FixedFunction.h"
#include "Platform/gpu/effect/ShaderProgram.h"
#include "System/Assert.h"
#include "System/Fatal.h"

#include <epoxy/gl.h>

#include <algorithm>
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

} // namespace

struct Device::State {
    std::thread::id contextThread = std::this_thread::get_id();
    UINT width = 0, height = 0;
    GLuint drawFbo = 0, readFbo = 0, vao = 0;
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

    DeviceStates states;

    VertexFormat format;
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

bool Device::State::prepareDraw() {
    if (!bindTargets() || stream == nullptr || streamStride == 0 || format.empty())
        return false;
    states.applyRenderStates(depth != nullptr);
    const ShaderProgram& program = effectProgram != nullptr ? *effectProgram : fixedFunction.program();
    glUseProgram(program.program);
    states.applyAlphaTest(program);
    if (effectProgram == nullptr)
        states.applyFixedFunction(fixedFunction);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream->glBuffer());
    format.bindAttributes(streamOffset, streamStride);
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
    return m_State->states.setTransform(state, matrix);
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const {
    return m_State->states.getTransform(state, matrix);
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    return m_State->states.setRenderState(state, value);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
    return m_State->states.getRenderState(state, value);
}

HRESULT Device::SetTexture(DWORD stage, Texture* texture) {
    return m_State->states.setTexture(stage, texture);
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    return m_State->states.setTextureStageState(stage, type, value);
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    return m_State->states.setSamplerState(sampler, type, value);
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
    return m_State->format.set(fvf) ? D3D_OK : D3DERR_INVALIDCALL;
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

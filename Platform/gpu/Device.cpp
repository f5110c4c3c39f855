/*
 * Forwards each device call to one of the parts held in State. States keeps transforms and render,
 * texture and sampler states. Resources creates textures and buffers. Targets binds render targets
 * and clears them. Drawing sets streams and draws, taking the targets and states on each draw.
 * BackBuffer reads pixels back and presents them. Work counts benchmark work. The constructor
 * checks the GL context and the size before making any part. When useWindow or a present has moved
 * the back buffer's framebuffer, RenderTargets is told through changed().
 */
#include "Platform/gpu/Device.h"

#include "Platform/gpu/BackBuffer.h"
#include "Platform/gpu/DeviceStates.h"
#include "Platform/gpu/DrawSubmission.h"
#include "Platform/gpu/RenderTargets.h"
#include "Platform/gpu/ResourceFactory.h"
#include "Platform/gpu/WorkCounter.h"
#include "System/Assert.h"
#include "System/Fatal.h"

#include <epoxy/gl.h>

#include <thread>

namespace Quarn {
namespace Platform {

// Only a device created while none is current takes this slot. It is cleared when that device
// goes, so a device made while another was current never becomes current.
Device* Device::s_Current = nullptr;

/// The device's parts, each doing one of its jobs; made in this order on the device's GL
/// context, and taken down in the reverse one.
struct Device::State {
    // Members are built in their declaration order: programs before drawing and backBuffer, which
    // take its pointer, and backBuffer before targets, which takes it. Destruction runs in
    // reverse.
    State(UINT width, UINT height, std::unique_ptr<ProgramCache> programCache)
        : programs(std::move(programCache)), drawing(programs.get()),
          backBuffer(width, height, programs.get()), targets(backBuffer) {}

    // Recorded when State is built, on the thread running the constructor.
    std::thread::id contextThread = std::this_thread::get_id();
    std::unique_ptr<ProgramCache> programs;
    DrawSubmission drawing;
    BackBuffer backBuffer;
    RenderTargets targets;
    DeviceStates states;
    ResourceFactory resources;
    WorkCounter work;
    bool inScene = false;
};

Device::Device(UINT width, UINT height, std::unique_ptr<ProgramCache> programs) {
    // epoxy_gl_version gives major*10+minor; for example 41 prints as 4.1.
    if (epoxy_gl_version() < 33)
        throw Errors::Fatal("Device - OpenGL 3.3 or later is needed (the context offers %d.%d)",
                            epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    // Clip control is core from 4.5; below that the extension must be present.
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))
        throw Errors::Fatal("Device - the OpenGL context lacks clip control (GL_ARB_clip_control)");
    // A zero size is refused before State exists, so no GL object is made for it.
    if (width == 0 || height == 0)
        throw Errors::Fatal("Device - back buffer of %ux%u pixels requested", width, height);
    m_State.reset(new State(width, height, std::move(programs)));
    if (s_Current == nullptr)
        s_Current = this;
}

Device::~Device() {
    // Cleared before the parts go, so current() never returns a device that is being torn down.
    if (s_Current == this)
        s_Current = nullptr;
    m_State.reset();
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
    // Scenes cannot nest: a second BeginScene fails until EndScene.
    if (m_State->inScene)
        return D3DERR_INVALIDCALL;
    m_State->inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!m_State->inScene)
        return D3DERR_INVALIDCALL;
    m_State->inScene = false;
    // Flushes the frame's commands to the driver without waiting for them to finish.
    glFlush();
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    // Only whole-target clears with these three flags are accepted. Anything else fails before GL
    // is touched.
    if (count != 0 || rects != nullptr ||
        (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0)
        return D3DERR_INVALIDCALL;
    return m_State->targets.clear(flags, color, z, stencil);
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
    // usage and pool are not passed on; only length, format and shared reach the factory.
    return m_State->resources.createVertexBuffer(length, fvf, buffer, shared);
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IndexBuffer** buffer, void* shared) {
    return m_State->resources.createIndexBuffer(length, format, buffer, shared);
}

HRESULT Device::GetRenderTarget(DWORD index, Surface** surface) {
    return m_State->targets.getRenderTarget(index, surface);
}

HRESULT Device::SetRenderTarget(DWORD index, Surface* surface) {
    return m_State->targets.setRenderTarget(index, surface);
}

HRESULT Device::GetDepthStencilSurface(Surface** surface) {
    return m_State->targets.getDepthStencilSurface(surface);
}

HRESULT Device::SetDepthStencilSurface(Surface* surface) {
    return m_State->targets.setDepthStencilSurface(surface);
}

HRESULT Device::SetFVF(DWORD fvf) {
    return m_State->drawing.setFVF(fvf);
}

HRESULT Device::SetStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride) {
    return m_State->drawing.setStreamSource(stream, buffer, offset, stride);
}

HRESULT Device::SetIndices(IndexBuffer* buffer) {
    return m_State->drawing.setIndices(buffer);
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    State& s = *m_State;
    // Drawing takes the bound targets and states on each draw instead of keeping them.
    return s.drawing.drawPrimitive(s.targets, s.states, type, startVertex, primitiveCount);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                     UINT startIndex, UINT primitiveCount) {
    // minIndex and vertexCount only hint at the vertices used; each index is checked instead.
    State& s = *m_State;
    return s.drawing.drawIndexedPrimitive(s.targets, s.states, type, baseVertex, startIndex, primitiveCount);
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
    return m_State->backBuffer.width();
}

UINT Device::backBufferHeight() const {
    return m_State->backBuffer.height();
}

HRESULT Device::readPixels(Surface* surface, std::vector<std::uint8_t>& rgba) {
    return m_State->backBuffer.readPixels(surface, rgba);
}

HRESULT Device::readBackBuffer(std::vector<std::uint8_t>& rgba) {
    // The back buffer's colour surface takes readPixels' window path while frames go into the
    // window.
    return readPixels(m_State->backBuffer.colour(), rgba);
}

void Device::useWindow(int drawableWidth, int drawableHeight) {
    // changed() is called only when the back buffer moved between the window and its own storage.
    if (m_State->backBuffer.useWindow(drawableWidth, drawableHeight))
        m_State->targets.changed();
}

bool Device::drawsIntoWindow() const {
    return m_State->backBuffer.intoWindow();
}

void Device::presentToWindow(int drawableWidth, int drawableHeight) {
    // changed() is called only when a copy was drawn, since that rebinds framebuffers and the clip
    // origin.
    if (m_State->backBuffer.presentToWindow(drawableWidth, drawableHeight))
        m_State->targets.changed();
}

HRESULT Device::presentInto(Surface* target) {
    const HRESULT result = m_State->backBuffer.presentInto(target);
    // changed() follows every call, a refused target included.
    m_State->targets.changed();
    return result;
}

void Device::setEffectProgram(const ShaderProgram* program) {
    m_State->drawing.setEffectProgram(program);
}

const ProgramCache* Device::programCache() const {
    return m_State->programs.get();
}

} // namespace Platform
} // namespace Quarn

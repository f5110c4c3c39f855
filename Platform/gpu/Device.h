#pragma once

#include "Platform/gpu/Buffer.h"
#include "Platform/gpu/DeviceTypes.h"
#include "Platform/gpu/Surface.h"
#include "Platform/gpu/Texture.h"
#include "Platform/gpu/effect/ProgramCache.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {
namespace Platform {

struct ShaderProgram;

/// The graphics device: the services the drawing code relies on, shaped like the calls it
/// makes, drawn with OpenGL 3.3 core on the GL context current on the calling thread.
///
/// It renders into its own back buffer (A8R8G8B8 colour with a D24S8 depth buffer) or into
/// the render-target textures bound in its place; the window shows the back buffer at
/// present time. When the window's drawable has the back buffer's size, the back buffer and
/// its depth buffer are the window's own (see useWindow): nothing the caller sees changes.
/// Conventions every caller can rely on:
/// - depth maps to [0, 1]; a vertex with depth outside it is clipped;
/// - row 0 of every texture and render target is the top of the picture; normalised
///   y = +1 is the top row; texture coordinate v = 0 samples the top row;
/// - cull modes keep their meaning as seen on screen;
/// - transform slots hold matrices for row vectors and give back exactly what was set;
/// - alpha test and blending are render states that apply to every draw, fixed-function
///   or effect;
/// - with no effect active, draws use the fixed-function subset: position through
///   WORLD * VIEW * PROJECTION, texture stage 0 with its operations, texture factor and
///   texture-coordinate transform (up to 4 components, optionally projected).
/// Every call returns D3D_OK or a failure code; nothing here throws.
class Device {
public:
    /// Creates the device with a back buffer of width x height on the current GL context
    /// (3.3 core or later, with clip control). Throws Fatal naming what is missing when the
    /// context cannot serve. The first device created becomes the current one. Programs are
    /// taken from and kept in `programs` when one is given.
    Device(UINT width, UINT height, std::unique_ptr<ProgramCache> programs = nullptr);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    /// The process-wide device (null when none exists).
    static Device* current();
    /// True on the thread that created the device, the one its GL context is current on.
    bool onContextThread() const;

    /// Brackets the drawing of a frame; they must alternate.
    HRESULT BeginScene();
    HRESULT EndScene();

    /// Clears the bound colour targets to `color` (D3DCLEAR_TARGET), the depth to `z`
    /// (D3DCLEAR_ZBUFFER) and the stencil (D3DCLEAR_STENCIL). `count` must be 0 and `rects`
    /// null (whole targets).
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);

    /// Transform slots: D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0. All are
    /// the identity at creation. GetTransform gives back the matrix last set.
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DXMATRIX* matrix) const;

    /// Render states (see D3DRENDERSTATETYPE); each persists until changed.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;

    /// Texture of stage 0 for fixed-function draws (null: none, which samples as opaque
    /// black). The device holds a reference while bound.
    HRESULT SetTexture(DWORD stage, Texture* texture);
    /// Texture stage 0 state (see D3DTEXTURESTAGESTATETYPE).
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    /// Sampler 0 state: filters and addressing of the fixed-function texture.
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);

    /// Creates a texture. `levels` 0 makes the full mipmap chain. Sampled textures:
    /// D3DFMT_A8R8G8B8, usage 0 or D3DUSAGE_AUTOGENMIPMAP. Render targets: D3DFMT_A8R8G8B8
    /// with D3DUSAGE_RENDERTARGET, or D3DFMT_D24S8 with D3DUSAGE_DEPTHSTENCIL (sampled
    /// through a shadow sampler, it gives hardware depth comparison), or D3DFMT_NULL with
    /// D3DUSAGE_RENDERTARGET and at most one level (a colour target that stores nothing; it
    /// cannot be sampled, locked or read). `shared` must be null.
    /// Fails with D3DERR_INVALIDCALL for other formats, usages or sizes (0 or above the
    /// device's limit) and D3DERR_OUTOFVIDEOMEMORY when the allocation fails.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          Texture** texture, void* shared);
    /// Creates a vertex buffer of `length` bytes whose vertices have format `fvf`.
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** buffer,
                               void* shared);
    /// Creates an index buffer of `length` bytes; `format` must be D3DFMT_INDEX16.
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IndexBuffer** buffer,
                              void* shared);

    /// The colour target bound at `index` (0..3), with a reference the caller releases;
    /// D3DERR_NOTFOUND (and null) when nothing is bound there. Index 0 starts as the back
    /// buffer.
    HRESULT GetRenderTarget(DWORD index, Surface** surface);
    /// Binds a colour surface at `index` (0..3); null unbinds (not allowed at index 0).
    /// Binding at index 0 sets the viewport to the whole surface.
    HRESULT SetRenderTarget(DWORD index, Surface* surface);
    /// The bound depth-stencil surface, with a reference the caller releases; starts as the
    /// back buffer's depth buffer. D3DERR_NOTFOUND when none is bound.
    HRESULT GetDepthStencilSurface(Surface** surface);
    /// Binds a D24S8 surface as depth-stencil buffer; null unbinds. While the back buffer is
    /// the window's (see useWindow), draws and clears fail with D3DERR_INVALIDCALL when the back
    /// buffer or its depth buffer is bound with a surface of another framebuffer.
    HRESULT SetDepthStencilSurface(Surface* surface);

    /// Vertex format of the next draws (see D3DFVF_*).
    HRESULT SetFVF(DWORD fvf);
    /// Vertex buffer of stream 0, with the byte offset of vertex 0 and the vertex stride.
    HRESULT SetStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride);
    /// Index buffer of the next indexed draws.
    HRESULT SetIndices(IndexBuffer* buffer);

    /// Draws `primitiveCount` triangles from stream 0 starting at `startVertex`.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    /// Draws `primitiveCount` indexed triangles from index `startIndex`; each index is offset
    /// by `baseVertex`. `minIndex` and `vertexCount` bound the vertices used.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount);

    /// Waits until the rasteriser has carried out every command given so far. For timing
    /// the parts of a frame in benchmarks; the game never needs it.
    void finish();

    /// How much work the device did between beginCounting and endCounting: vertices shaded,
    /// triangles set up (before culling and clipping) and fragments shaded (a rasteriser that
    /// shades pixels in blocks counts every pixel of each block it shades). Each is -1 when
    /// the driver cannot count it. For benchmarks.
    struct WorkCounts {
        long long vertices = -1, triangles = -1, fragments = -1;
    };
    /// Starts counting the work of the commands that follow (a count already running restarts).
    void beginCounting();
    /// Stops counting and waits for the counts.
    WorkCounts endCounting();

    /// Back-buffer size in pixels.
    UINT backBufferWidth() const;
    UINT backBufferHeight() const;

    /// Reads a colour surface back as RGBA bytes, row 0 (the top) first. For tests,
    /// screenshots and tools; not for use while a frame is being drawn by the game.
    HRESULT readPixels(Surface* surface, std::vector<std::uint8_t>& rgba);
    /// Reads the back buffer back as RGBA bytes, top row first. From the window's framebuffer
    /// (see useWindow), which keeps no alpha, alpha reads 255; read it before the swap.
    HRESULT readBackBuffer(std::vector<std::uint8_t>& rgba);

    /// Framework: the size in pixels of the window's drawable (GL framebuffer 0, current with
    /// the device's context), given before each frame is drawn. At the back buffer's size, with
    /// a window framebuffer of 8-bit red, green and blue and a 24-bit depth with 8-bit stencil,
    /// the back buffer and its depth buffer are the window's until a size given here differs:
    /// the frame is drawn straight into the window, and presenting leaves it there. At any
    /// other size the device draws off screen and presentToWindow scales the picture.
    void useWindow(int drawableWidth, int drawableHeight);
    /// True while the back buffer is the window's framebuffer (see useWindow).
    bool drawsIntoWindow() const;
    /// Framework: shows the back buffer in the window's framebuffer (GL framebuffer 0) whose
    /// drawable area is drawableWidth x drawableHeight pixels (the size last given to
    /// useWindow): upright, scaled as large as fits with its aspect kept, centred, with black
    /// bars (see Letterbox). Nothing to do when the frame was drawn into the window.
    void presentToWindow(int drawableWidth, int drawableHeight);
    /// The same scaling into a colour render-target surface of any size instead of the
    /// window, for tests and benchmarks (row 0 stays the top). D3DERR_INVALIDCALL for a
    /// null or depth surface.
    HRESULT presentInto(Surface* target);
    /// Effect compiler: the program that replaces the fixed-function one for the next draws
    /// (null: back to fixed function).
    void setEffectProgram(const ShaderProgram* program);
    /// Effect compiler: where linked programs are kept between runs (null: nowhere).
    const ProgramCache* programCache() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
    static Device* s_Current;
};

/// The process-wide device, which must exist: drawing before it is made is a programming error
/// (assertion). Never null.
Device* device();

} // namespace Platform
} // namespace Quarn

/// The process-wide graphics device (null before one exists).
#define QUARN_DIRECT3D_DEVICE (::Quarn::Platform::Device::current())

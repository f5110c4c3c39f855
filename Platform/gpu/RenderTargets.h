#pragma once

#include "Platform/gpu/DeviceTypes.h"

namespace Quarn {
namespace Platform {

class BackBuffer;
class Surface;

/// Internal to the device: the colour targets 0 to 3 and the depth-stencil surface bound, and
/// the framebuffer and viewport that draws and clears go to. While the back buffer is the
/// window's framebuffer, drawing into it (and its depth buffer) means drawing into the window.
class RenderTargets {
public:
    /// The back buffer bound at index 0 with its depth buffer; the framebuffer object of
    /// off-screen drawing (on the device's current GL context).
    explicit RenderTargets(BackBuffer& backBuffer);
    /// Lets the bound surfaces go and deletes the framebuffer object.
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    /// See Device::GetRenderTarget and SetRenderTarget.
    HRESULT getRenderTarget(DWORD index, Surface** surface) const;
    HRESULT setRenderTarget(DWORD index, Surface* surface);
    /// See Device::GetDepthStencilSurface and SetDepthStencilSurface.
    HRESULT getDepthStencilSurface(Surface** surface) const;
    HRESULT setDepthStencilSurface(Surface* surface);
    /// Whether a depth-stencil surface is bound.
    bool hasDepth() const { return m_Depth != nullptr; }

    /// The back buffer has moved or been given storage (into or out of the window, presented):
    /// the attachments are made again before the next draw.
    void changed() { m_Changed = true; }
    /// Binds the targets and their viewport for drawing; false when they cannot be drawn into
    /// together.
    bool bind();
    /// See Device::Clear (whole targets only, which the device has checked).
    HRESULT clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil);

    /// The number of colour targets.
    static constexpr int s_Count = 4;

private:
    /// Whether the back buffer or its depth buffer is bound.
    bool touchesWindow() const;
    /// Binds the window's framebuffer; false when a surface of another framebuffer is bound
    /// with the window's buffers.
    bool bindWindow();
    /// Attaches the bound surfaces to the framebuffer object and asks whether it is complete.
    void attach();

    BackBuffer& m_BackBuffer;
    Surface* m_Targets[s_Count] = {};
    Surface* m_Depth = nullptr;
    unsigned m_Framebuffer = 0;
    bool m_Changed = true;
    bool m_Complete = false; ///< whether the attachments made when they last changed are usable
    int m_Viewport[4] = {0, 0, 0, 0};
};

} // namespace Platform
} // namespace Quarn

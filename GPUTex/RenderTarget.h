#pragma once

#include "Platform/gpu/Surface.h"
#include "Platform/gpu/Texture.h"

#include <cstdint>

namespace Quarn {

/// Pixel formats of render targets: element type and element count, mapped to the device's
/// format by D3D_format.
struct PixelFormat_RGBA8 {
    using t_Element = std::uint8_t;
    enum { e_Size = 4 };
};
struct PixelFormat_D24S8 {
    using t_Element = std::uint32_t;
    enum { e_Size = 1 };
};
/// No pixels at all: a colour target that stores nothing (see D3DFMT_NULL).
struct PixelFormat_None {
    using t_Element = void;
    enum { e_Size = 0 };
};

/// The device format of a pixel made of T_Size elements of type T_Element.
template <typename T_Element, int T_Size> struct D3D_format;
template <> struct D3D_format<std::uint8_t, 4> {
    enum { d3dfmt = Platform::D3DFMT_A8R8G8B8 };
};
template <> struct D3D_format<std::uint32_t, 1> {
    enum { d3dfmt = Platform::D3DFMT_D24S8 };
};
template <> struct D3D_format<void, 0> {
    enum { d3dfmt = Platform::D3DFMT_NULL };
};

/// The textures and level-0 surfaces of up to four simultaneous targets, and what was bound
/// before them while they are bound.
struct RenderTargetSlots {
    static constexpr int s_MaxTargets = 4;
    Platform::Texture* textures[s_MaxTargets] = {};
    Platform::Surface* targets[s_MaxTargets] = {};
    Platform::Surface* previous[s_MaxTargets] = {};
    std::int32_t width = 0;
    std::int32_t height = 0;

    /// Creates `count` textures of w x h (colour targets with a full mipmap chain, depth
    /// targets with one level) and takes their level-0 surfaces. On failure everything made
    /// so far is released and D3DException names the failed call.
    void create(std::int32_t w, std::int32_t h, int count, bool isdepth, Platform::D3DFORMAT format,
                unsigned flags);
    /// Releases what is still kept from a bind, then each slot's surface and texture.
    void destroy();

    /// Binds the colour targets in place of the ones the device has, remembering those.
    void bindColour();
    /// Binds back exactly what bindColour found (unbinding the indices that were empty).
    void unbindColour();
    /// Binds targets[0] as depth-stencil buffer, remembering the current one.
    void bindDepth();
    /// Binds back the depth-stencil buffer bindDepth found.
    void unbindDepth();
};

/// Off-screen colour targets that are drawn into in place of the screen.
template <class T_PixelFormat, int T_Count = 1> class ColourRenderTarget {
    static_assert(T_Count >= 1 && T_Count <= RenderTargetSlots::s_MaxTargets, "one to four targets");

public:
    /// Creates T_Count colour targets of w x h. Device failures throw D3DException.
    ColourRenderTarget(std::int32_t w, std::int32_t h) {
        m_Slots.create(w, h, T_Count, false,
                       static_cast<Platform::D3DFORMAT>(
                           D3D_format<typename T_PixelFormat::t_Element, T_PixelFormat::e_Size>::d3dfmt),
                       0);
    }
    ~ColourRenderTarget() { m_Slots.destroy(); }
    ColourRenderTarget(const ColourRenderTarget&) = delete;
    ColourRenderTarget& operator=(const ColourRenderTarget&) = delete;

    /// Draws go to these targets until unbind. bind and unbind alternate.
    void bind() { m_Slots.bindColour(); }
    /// Restores the targets bound before bind.
    void unbind() { m_Slots.unbindColour(); }

    /// The texture of target 0 (to sample what was drawn).
    Platform::Texture* texture() const { return m_Slots.textures[0]; }
    std::int32_t width() const { return m_Slots.width; }
    std::int32_t height() const { return m_Slots.height; }

private:
    RenderTargetSlots m_Slots;
};

/// An off-screen depth-stencil buffer that can be sampled as a texture (with depth compare).
template <class T_PixelFormat> class DepthRenderTarget {
public:
    /// Creates the depth target of w x h. Device failures throw D3DException.
    DepthRenderTarget(std::int32_t w, std::int32_t h) {
        m_Slots.create(w, h, 1, true,
                       static_cast<Platform::D3DFORMAT>(
                           D3D_format<typename T_PixelFormat::t_Element, T_PixelFormat::e_Size>::d3dfmt),
                       0);
    }
    ~DepthRenderTarget() { m_Slots.destroy(); }
    DepthRenderTarget(const DepthRenderTarget&) = delete;
    DepthRenderTarget& operator=(const DepthRenderTarget&) = delete;

    /// Depth tests and writes go to this buffer until unbind. bind and unbind alternate.
    void bind() { m_Slots.bindDepth(); }
    /// Restores the depth-stencil buffer bound before bind.
    void unbind() { m_Slots.unbindDepth(); }

    /// The depth texture (fed to shaders as the shadow map).
    Platform::Texture* texture() const { return m_Slots.textures[0]; }
    std::int32_t width() const { return m_Slots.width; }
    std::int32_t height() const { return m_Slots.height; }

private:
    RenderTargetSlots m_Slots;
};

/// An RGBA colour target, and the shadow map's depth.
using ShadowColourTarget = ColourRenderTarget<PixelFormat_RGBA8, 1>;
using ShadowDepthTarget = DepthRenderTarget<PixelFormat_D24S8>;
/// The colour target of a pass that writes depth alone (the shadow map's): it sets the size
/// the draws cover and stores nothing.
using ColourlessTarget = ColourRenderTarget<PixelFormat_None, 1>;

} // namespace Quarn

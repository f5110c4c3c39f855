/*
 * Manages a set of render-target or depth-stencil textures and swaps them onto the device. create
 * makes count textures and takes their level-0 surfaces. bind saves what the device had bound in
 * previous, and unbind restores it and drops the saved references, so bind and unbind must
 * alternate. destroy releases textures, surfaces and saved surfaces in every slot.
 */
#include "GPUTex/RenderTarget.h"

#include "D3DHelpers/D3DException.h"
#include "Platform/gpu/Device.h"
#include "System/Assert.h"

namespace Quarn {

using namespace Platform;

namespace {} // namespace

void RenderTargetSlots::create(std::int32_t w, std::int32_t h, int count, bool isdepth, D3DFORMAT format,
                               unsigned flags) {
    Device* d3d = device();
    RenderTargetSlots& rts = *this;
    width = w;
    height = h;
    try {
        for (int n = 0; n < count; ++n) {
            // Depth textures get one mip level and depth-stencil usage. Colour textures ask for
            // the full chain, with automatic mipmaps when bit 0 of flags is set.
            QUARN_D3D_CHECK_AS(
                d3d->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), (isdepth ? 1 : 0),
                                   ((isdepth) ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET) |
                                       ((flags & 1u) ? D3DUSAGE_AUTOGENMIPMAP : 0),
                                   format, D3DPOOL_DEFAULT, &(rts.textures[n]), NULL),
                "d3d->CreateTexture( w,h, (isdepth ? 1 : 0), ((isdepth) ? D3DUSAGE_DEPTHSTENCIL : "
                "D3DUSAGE_RENDERTARGET) | ((flags & GPUTEX_AUTOGEN_MIPMAP) ? D3DUSAGE_AUTOGENMIPMAP : 0), "
                "(D3DFORMAT)D3D_format<typename T_PixelFormat::t_Element,T_PixelFormat::e_Size>::d3dfmt, "
                "D3DPOOL_DEFAULT, &(rts.textures[n]),NULL)");
            // This level-0 surface is what the bind calls set on the device.
            QUARN_D3D_CHECK_AS(rts.textures[n]->GetSurfaceLevel(0, &(rts.targets[n])),
                               "rts.textures[n]->GetSurfaceLevel(0,&(rts.targets[n]))");
        }
    } catch (...) {
        // On any failure, destroy releases whatever was made so far in every slot; width and
        // height keep the new values.
        destroy();
        throw;
    }
}

void RenderTargetSlots::destroy() {
    // Goes over all s_MaxTargets slots, not just the created count; null slots are skipped.
    for (int n = 0; n < s_MaxTargets; ++n) {
        if (previous[n] != nullptr)
            previous[n]->Release();
        previous[n] = nullptr;
        if (targets[n] != nullptr)
            targets[n]->Release();
        targets[n] = nullptr;
        if (textures[n] != nullptr)
            textures[n]->Release();
        textures[n] = nullptr;
    }
}

void RenderTargetSlots::bindColour() {
    Device* d3d = device();
    RenderTargetSlots& rt = *this;
    for (DWORD n = 0; n < s_MaxTargets; ++n) {
        // previous must be empty, so a second bindColour without unbindColour fails here instead
        // of overwriting saved references.
        QUARN_ASSERT(rt.previous[n] == NULL);
        HRESULT hr = d3d->GetRenderTarget(n, &(rt.previous[n]));
        // A slot with nothing bound reports D3DERR_NOTFOUND; it is recorded as null rather than
        // treated as an error.
        if (hr == D3DERR_NOTFOUND)
            rt.previous[n] = nullptr;
        else
            QUARN_D3D_CHECK_AS(hr, "d3d->GetRenderTarget(n,&(rt.previous[n]))");
    }
    // Only slots holding a surface are set; other slots keep the device's current binding.
    for (DWORD n = 0; n < s_MaxTargets; ++n)
        if (rt.targets[n] != nullptr)
            QUARN_D3D_CHECK_AS(d3d->SetRenderTarget(n, rt.targets[n]),
                               "d3d->SetRenderTarget(n,rt.targets[n])");
}

void RenderTargetSlots::unbindColour() {
    Device* d3d = device();
    RenderTargetSlots& rt = *this;
    for (DWORD n = 0; n < s_MaxTargets; ++n) {
        // Slots with no saved surface are unbound by setting NULL.
        if (rt.previous[n] != nullptr) {
            QUARN_D3D_CHECK_AS(d3d->SetRenderTarget(n, rt.previous[n]),
                               "d3d->SetRenderTarget(n,rt.previous[n])");
            rt.previous[n]->Release();
            rt.previous[n] = nullptr;
        } else {
            QUARN_D3D_CHECK_AS(d3d->SetRenderTarget(n, NULL), "d3d->SetRenderTarget(n,NULL)");
        }
    }
}

void RenderTargetSlots::bindDepth() {
    Device* d3d = device();
    RenderTargetSlots& rt = *this;
    // Depth uses slot 0 only, both for the surface and for the saved one.
    QUARN_ASSERT(rt.previous[0] == NULL);
    QUARN_D3D_CHECK_AS(d3d->GetDepthStencilSurface(&(rt.previous[0])),
                       "d3d->GetDepthStencilSurface(&(rt.previous[0]))");
    QUARN_D3D_CHECK_AS(d3d->SetDepthStencilSurface(rt.targets[0]),
                       "d3d->SetDepthStencilSurface(rt.targets[0])");
}

void RenderTargetSlots::unbindDepth() {
    Device* d3d = device();
    RenderTargetSlots& rt = *this;
    // The saved surface is set even when null, which unbinds the depth-stencil.
    QUARN_D3D_CHECK_AS(d3d->SetDepthStencilSurface(rt.previous[0]),
                       "d3d->SetDepthStencilSurface(rt.previous[0])");
    // The reference taken by GetDepthStencilSurface is dropped once the device holds the surface
    // again.
    if (rt.previous[0] != nullptr)
        rt.previous[0]->Release();
    rt.previous[0] = nullptr;
}

} // namespace Quarn

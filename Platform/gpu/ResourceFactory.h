#pragma once

#include "Platform/gpu/Buffer.h"
#include "Platform/gpu/DeviceTypes.h"
#include "Platform/gpu/Texture.h"

namespace Quarn {
namespace Platform {

/// Internal to the device: makes the textures, render-target textures and buffers its
/// Create... calls hand out, refusing what the device cannot make (see Device::CreateTexture,
/// CreateVertexBuffer and CreateIndexBuffer for what each accepts and the codes it returns).
class ResourceFactory {
public:
    /// Asks the driver for its largest texture (on the device's current GL context).
    ResourceFactory();

    /// See Device::CreateTexture.
    HRESULT createTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          Texture** texture, void* shared) const;
    /// See Device::CreateVertexBuffer.
    HRESULT createVertexBuffer(UINT length, DWORD fvf, VertexBuffer** buffer, void* shared) const;
    /// See Device::CreateIndexBuffer.
    HRESULT createIndexBuffer(UINT length, D3DFORMAT format, IndexBuffer** buffer, void* shared) const;

private:
    /// Whether a texture of this kind and size can be made here at all.
    bool accepts(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format) const;

    int m_MaxTextureSize = 0;
};

} // namespace Platform
} // namespace Quarn

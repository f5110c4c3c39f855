#pragma once

#include "Platform/gpu/Resource.h"

namespace Quarn {
namespace Platform {

class Texture;

/// One level of a texture, or the device's own back buffer or depth buffer: what render
/// targets and the depth-stencil slot bind. A texture's surfaces share the texture's
/// reference count (holding a surface keeps its texture alive).
class Surface : public Resource {
public:
    /// Size, format and usage of the surface.
    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;

    /// The texture this surface is a level of, or null for the device's own buffers.
    Texture* texture() const { return m_Texture; }
    /// The mipmap level within the texture (0 for the device's own buffers).
    UINT level() const { return m_Level; }
    bool isDepth() const { return m_Desc.Format == D3DFMT_D24S8; }
    /// Whether this is a colour target that stores nothing (D3DFMT_NULL).
    bool isColourless() const { return m_Desc.Format == D3DFMT_NULL; }

    /// Internal: the GL texture name (0 when the surface is a renderbuffer).
    unsigned glTexture() const { return m_GlTexture; }
    /// Internal: the GL renderbuffer name (0 when the surface is a texture level).
    unsigned glRenderbuffer() const { return m_GlRenderbuffer; }

    /// Internal: a level of a texture (reference count shared with the texture).
    Surface(Texture* texture, unsigned glTexture, UINT level, const D3DSURFACE_DESC& desc);
    /// Internal: a standalone surface over a GL texture or renderbuffer the surface owns.
    Surface(unsigned glTexture, unsigned glRenderbuffer, const D3DSURFACE_DESC& desc);
    ~Surface() override;

    /// Texture levels forward their reference counting to the texture.
    DWORD AddRef() override;
    DWORD Release() override;

private:
    Texture* m_Texture = nullptr;
    unsigned m_GlTexture = 0;
    unsigned m_GlRenderbuffer = 0;
    UINT m_Level = 0;
    D3DSURFACE_DESC m_Desc;
};

} // namespace Platform
} // namespace Quarn

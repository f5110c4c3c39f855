/*
 * Surfaces either borrow one level of a texture or own a GL texture or renderbuffer of their own,
 * and the texture pointer decides which. A level forwards its reference counting to the texture,
 * which deletes its surfaces itself. A standalone surface counts for itself and deletes its GL
 * objects when its last reference goes.
 */
#include "Platform/gpu/Surface.h"

#include "Platform/gpu/Texture.h"

#include <epoxy/gl.h>

namespace Quarn {
namespace Platform {

Surface::Surface(Texture* texture, unsigned glTexture, UINT level, const D3DSURFACE_DESC& desc)
    : m_Texture(texture), m_GlTexture(glTexture), m_Level(level), m_Desc(desc) {}

Surface::Surface(unsigned glTexture, unsigned glRenderbuffer, const D3DSURFACE_DESC& desc)
    : m_GlTexture(glTexture), m_GlRenderbuffer(glRenderbuffer), m_Desc(desc) {}

Surface::~Surface() {
    if (m_Texture != nullptr)
        return; // the texture owns the GL object
    if (m_GlTexture != 0)
        glDeleteTextures(1, &m_GlTexture);
    if (m_GlRenderbuffer != 0)
        glDeleteRenderbuffers(1, &m_GlRenderbuffer);
}

DWORD Surface::AddRef() {
    return m_Texture != nullptr ? m_Texture->AddRef() : Resource::AddRef();
}

DWORD Surface::Release() {
    return m_Texture != nullptr ? m_Texture->Release() : Resource::Release();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) const {
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = m_Desc;
    return D3D_OK;
}

} // namespace Platform
} // namespace Quarn

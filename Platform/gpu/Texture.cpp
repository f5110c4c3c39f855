#include "Platform/gpu/Texture.h"

#include "Platform/gpu/MipLevel.h"
#include "Platform/gpu/Surface.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace Quarn {
namespace Platform {

Texture::Texture(unsigned glTexture, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool)
    : m_GlTexture(glTexture), m_Usage(usage), m_Format(format), m_Pool(pool) {
    for (UINT l = 0; l < levels; ++l) {
        D3DSURFACE_DESC desc;
        desc.Format = format;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.Width = std::max(1u, width >> l);
        desc.Height = std::max(1u, height >> l);
        m_Levels.push_back(desc);
    }
    m_Surfaces.assign(levels, nullptr);
}

Texture::~Texture() {
    for (Surface* s : m_Surfaces)
        delete s;
    glDeleteTextures(1, &m_GlTexture);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    if (desc == nullptr || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    *desc = m_Levels[level];
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, Surface** surface) {
    if (surface == nullptr || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    if (m_Surfaces[level] == nullptr)
        m_Surfaces[level] = new Surface(this, m_GlTexture, level, m_Levels[level]);
    *surface = m_Surfaces[level];
    AddRef();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const void* rect, DWORD flags) {
    if (locked == nullptr || rect != nullptr || level >= m_Levels.size() || m_LockedLevel >= 0 ||
        m_Format != D3DFMT_A8R8G8B8 || (m_Usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& d = m_Levels[level];
    m_LockBuffer.assign(static_cast<size_t>(d.Width) * d.Height * 4, 0);
    m_LockedLevel = static_cast<int>(level);
    locked->Pitch = static_cast<INT>(d.Width * 4);
    locked->pBits = m_LockBuffer.data();
    return D3D_OK;
}

/// The smaller levels from the level 0 pixels in the lock buffer, made here rather than by
/// the driver: a software renderer builds its mipmaps by drawing, and compiling the drawing
/// code for that was the dearest single step of the game's start-up.
void Texture::uploadMipChain(unsigned width, unsigned height) {
    // Level 0 is uploaded; its buffer is let go once the next level is made from it.
    std::vector<unsigned char> pixels = std::move(m_LockBuffer);
    for (GLint l = 1; width > 1 || height > 1; ++l) {
        pixels = nextMipLevel(pixels, width, height);
        glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                        GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
}

HRESULT Texture::UnlockRect(UINT level) {
    if (m_LockedLevel < 0 || level != static_cast<UINT>(m_LockedLevel))
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& d = m_Levels[level];
    // A unit no draw uses, so that an upload never changes what a pass samples.
    glActiveTexture(GL_TEXTURE0 + s_UploadUnit);
    glBindTexture(GL_TEXTURE_2D, m_GlTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Bytes are blue, green, red, alpha; row 0 is the top of the picture and stays GL's row 0.
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(d.Width),
                    static_cast<GLsizei>(d.Height), GL_BGRA, GL_UNSIGNED_BYTE, m_LockBuffer.data());
    if (level == 0 && (m_Usage & D3DUSAGE_AUTOGENMIPMAP))
        uploadMipChain(d.Width, d.Height);
    glActiveTexture(GL_TEXTURE0);
    m_LockedLevel = -1;
    std::vector<unsigned char>().swap(m_LockBuffer);
    return D3D_OK;
}

} // namespace Platform
} // namespace Quarn

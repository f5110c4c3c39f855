#pragma once

#include "Platform/gpu/Resource.h"

#include <vector>

namespace Quarn {
namespace Platform {

class Surface;

/// A 2D texture with its mipmap chain: sampled (A8R8G8B8) or a render target (A8R8G8B8
/// colour or D24S8 depth). Row 0 is the top of the picture, also when rendered into.
/// Created by Device::CreateTexture.
class Texture : public Resource {
public:
    /// Number of mipmap levels.
    DWORD GetLevelCount() const { return static_cast<DWORD>(m_Levels.size()); }
    /// Size and format of one level.
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    /// The surface of a level, with a reference the caller releases. The same level always
    /// gives the same surface object.
    HRESULT GetSurfaceLevel(UINT level, Surface** surface);
    /// Locks a level of a sampled A8R8G8B8 texture for writing: `locked` receives the row
    /// pitch and a buffer of the whole level, row 0 first, 4 bytes per pixel (blue, green,
    /// red, alpha). `rect` must be null (whole level). Only one level may be locked at a time.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const void* rect, DWORD flags);
    /// Uploads the locked level; on level 0 of a texture made with D3DUSAGE_AUTOGENMIPMAP the
    /// smaller levels are regenerated. The pixels are seen by the next draw.
    HRESULT UnlockRect(UINT level);

    /// Internal: GL texture name.
    unsigned glTexture() const { return m_GlTexture; }
    /// Internal: format and usage given at creation.
    D3DFORMAT format() const { return m_Format; }
    DWORD usage() const { return m_Usage; }

    /// Internal: the texture unit used to create and fill textures (never sampled).
    static constexpr unsigned s_UploadUnit = 31;
    /// Internal: made by Device::CreateTexture on a current GL context.
    Texture(unsigned glTexture, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool);
    ~Texture() override;

private:
    void uploadMipChain(unsigned width, unsigned height);

    unsigned m_GlTexture = 0;
    DWORD m_Usage = 0;
    D3DFORMAT m_Format = D3DFMT_UNKNOWN;
    D3DPOOL m_Pool = D3DPOOL_DEFAULT;
    std::vector<D3DSURFACE_DESC> m_Levels;
    std::vector<Surface*> m_Surfaces;
    std::vector<unsigned char> m_LockBuffer;
    int m_LockedLevel = -1;
};

} // namespace Platform
} // namespace Quarn

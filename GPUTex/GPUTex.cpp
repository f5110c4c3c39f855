/*
 * Creates a managed 32-bit ARGB texture of the picture's size and fills level 0 by swizzling RGBA
 * into blue, green, red, alpha bytes. The constructor creates and uploads in that order, releases
 * a half-made texture on Fatal, and rethrows. upload takes a fast path over contiguous rows when
 * the sizes match. Otherwise it reads each pixel through the checked at() and unlocks before an
 * error passes on.
 */
#include "GPUTex/GPUTex.h"

#include "D3DHelpers/D3DException.h"
#include "Platform/gpu/Device.h"
#include "System/Assert.h"

#include <cstddef>

namespace Quarn {

using namespace Platform;

void GPUTex::swizzleRows(const Math::Tuple4ub* pixels, std::uint8_t* bytes, std::int32_t pitch) const {
    for (std::int32_t y = 0; y < m_Height; ++y) {
        // Source rows are packed width pixels apart; destination rows are pitch bytes apart, which
        // may exceed 4 * width.
        const Math::Tuple4ub* from = pixels + static_cast<std::ptrdiff_t>(y) * m_Width;
        std::uint8_t* dst = bytes + static_cast<std::ptrdiff_t>(y) * pitch;
        for (std::int32_t x = 0; x < m_Width; ++x, dst += 4) {
            const Math::Tuple4ub& p = from[x];
            dst[0] = p[2];
            dst[1] = p[1];
            dst[2] = p[0];
            dst[3] = p[3];
        }
    }
}

GPUTex::GPUTex(const Pixels& pixels, unsigned flags)
    : m_Width(pixels.xsize()), m_Height(pixels.ysize()), m_Flags(flags) {
    try {
        create();
        upload(pixels);
    } catch (const Errors::Fatal& e) {
        if (m_Texture != nullptr)
            m_Texture->Release();
        m_Texture = nullptr;
        // The texture is released first because a constructor that throws runs no destructor.
        QUARN_RETHROW_AS_CALLER(e);
    }
}

GPUTex::~GPUTex() {
    if (m_Texture != nullptr)
        m_Texture->Release();
}

void GPUTex::create() {
    Device* d3d = device();
    // A level count of 0 in CreateTexture asks for the full mipmap chain.
    DWORD usage = (m_Flags & GPUTEX_AUTOGEN_MIPMAP) ? D3DUSAGE_AUTOGENMIPMAP : 0;
    Texture* tex = nullptr;
    QUARN_D3D_CHECK_AS(d3d->CreateTexture(static_cast<UINT>(m_Width), static_cast<UINT>(m_Height), 0, usage,
                                          D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, NULL),
                       "d3d->CreateTexture(w,h,0,usage,D3DFMT_A8R8G8B8,D3DPOOL_MANAGED,&tex,NULL)");
    m_Texture = tex;
}

void GPUTex::upload(const Pixels& pixels) {
    Texture* tex = m_Texture;
    QUARN_ASSERT(tex != NULL);
    D3DLOCKED_RECT rect;
    // Discard: level 0 is rewritten entirely, so its old contents need not be kept.
    QUARN_D3D_CHECK_AS(tex->LockRect(0, &rect, NULL, D3DLOCK_DISCARD),
                       "tex->LockRect(0,&rect,NULL,D3DLOCK_DISCARD)");
    auto* bytes = static_cast<std::uint8_t*>(rect.pBits);
    // A picture of the texture's size goes row by row; any other keeps the checked reads,
    // whose errors name what is wrong.
    if (pixels.xsize() == m_Width && pixels.ysize() == m_Height && pixels.data() != nullptr) {
        swizzleRows(pixels.data(), bytes, rect.Pitch);
        QUARN_D3D_CHECK_AS(tex->UnlockRect(0), "tex->UnlockRect(0)");
        return;
    }
    try {
        for (std::int32_t y = 0; y < m_Height; ++y)
            for (std::int32_t x = 0; x < m_Width; ++x) {
                const Math::Tuple4ub& p = pixels.at(x, y);
                // Each pixel is 4 bytes, at byte 4 * x of row y.
                std::uint8_t* dst = bytes + y * rect.Pitch + 4 * x;
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
                dst[3] = p[3];
            }
    } catch (...) {
        // Unlocks before rethrowing so the texture is not left locked; the unlock result is
        // ignored so that the read error is the one reported.
        tex->UnlockRect(0);
        throw;
    }
    QUARN_D3D_CHECK_AS(tex->UnlockRect(0), "tex->UnlockRect(0)");
}

} // namespace Quarn

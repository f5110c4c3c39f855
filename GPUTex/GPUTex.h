#pragma once

#include "Math/Tuple.h"
#include "Memory/Array2D.h"
#include "Platform/gpu/Texture.h"

#include <cstdint>

namespace Quarn {

/// Creation flag of GPUTex: the device regenerates the smaller mipmap levels after every
/// upload. Every texture of the game uses it.
constexpr unsigned GPUTEX_AUTOGEN_MIPMAP = 1;

/// A sampled texture on the process-wide device made from an RGBA picture: full mipmap chain,
/// 32-bit colour, row 0 of the picture at the top. Shared through Pointer.
class GPUTex {
public:
    /// RGBA pixels, (x, y) with y = 0 the top row.
    using Pixels = Memory::Array2D<Math::Tuple4ub>;

    /// Creates the texture with the picture's size and uploads it. Failures throw Fatal whose
    /// text ends with this constructor's "[caller]" line.
    explicit GPUTex(const Pixels& pixels, unsigned flags = GPUTEX_AUTOGEN_MIPMAP);
    /// Releases the texture.
    ~GPUTex();
    GPUTex(const GPUTex&) = delete;
    GPUTex& operator=(const GPUTex&) = delete;

    /// Writes `pixels` (same size as the texture) into level 0, swizzled to the device's byte
    /// order blue, green, red, alpha. Device failures throw D3DException naming the call.
    void upload(const Pixels& pixels);

    /// The device texture (for effects and texture stage 0).
    Platform::Texture* texture() const { return m_Texture; }
    std::int32_t width() const { return m_Width; }
    std::int32_t height() const { return m_Height; }
    unsigned flags() const { return m_Flags; }

private:
    /// Level 0 bytes from `pixels`, a whole picture of the texture's size, rows `pitch` apart.
    void swizzleRows(const Math::Tuple4ub* pixels, std::uint8_t* bytes, std::int32_t pitch) const;
    void create();

    Platform::Texture* m_Texture = nullptr;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    unsigned m_Flags = 0;
};

} // namespace Quarn

#pragma once

#include "Memory/Array.h"
#include "Platform/gpu/effect/Effect.h"

namespace Quarn {
namespace D3DHelpers {

/// The effect compiler's include callback: reads the named file whole and hands its bytes
/// over. The buffer is allocated once, so a second include in the same compilation fails
/// with the array's "already initialized" error; it is freed with the manager.
class FxIncludeManager : public Platform::EffectInclude {
public:
    /// Reads `fileName` (Fatal "[loadFileIntoString] - file '<name>' not found" when it
    /// cannot be opened) into the buffer; success.
    Platform::HRESULT Open(Platform::D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData,
                           const void** data, Platform::UINT* bytes) override;
    /// Nothing to do; success.
    Platform::HRESULT Close(const void* data) override;

private:
    Memory::Array<char> m_Buffer;
};

} // namespace D3DHelpers
} // namespace Quarn

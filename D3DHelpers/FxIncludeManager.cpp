/*
 * Serves include requests from files read whole, keeping the bytes in the manager's buffer so the
 * returned pointer outlives Open.
 */
#include "D3DHelpers/FxIncludeManager.h"

#include "System/LoadFile.h"

#include <cstring>

namespace Quarn {
namespace D3DHelpers {

Platform::HRESULT FxIncludeManager::Open(Platform::D3DXINCLUDE_TYPE type, const char* fileName,
                                         const void* parentData, const void** data, Platform::UINT* bytes) {
    std::string text = CppHelpers::loadFileIntoString(fileName);
    m_Buffer.allocate(static_cast<std::int32_t>(text.size()));
    // An empty file skips the copy; the compiler still gets the buffer pointer with a size of 0.
    if (!text.empty())
        std::memcpy(m_Buffer.data(), text.data(), text.size());
    *data = m_Buffer.data();
    *bytes = static_cast<Platform::UINT>(text.size());
    return Platform::D3D_OK;
}

Platform::HRESULT FxIncludeManager::Close(const void* data) {
    return Platform::D3D_OK;
}

} // namespace D3DHelpers
} // namespace Quarn

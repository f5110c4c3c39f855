#include "Platform/gpu/Buffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace Quarn {
namespace Platform {

Buffer::Buffer(unsigned glBuffer, UINT length) : m_GlBuffer(glBuffer), m_Shadow(length, 0) {}

Buffer::~Buffer() {
    glDeleteBuffers(1, &m_GlBuffer);
}

HRESULT Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (data == nullptr || m_Locked || offset > length())
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = length() - offset;
    if (static_cast<std::uint64_t>(offset) + size > length())
        return D3DERR_INVALIDCALL;
    m_Locked = true;
    m_LockOffset = offset;
    m_LockSize = size;
    *data = m_Shadow.data() + offset;
    return D3D_OK;
}

HRESULT Buffer::Unlock() {
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_GlBuffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, m_LockOffset, m_LockSize, m_Shadow.data() + m_LockOffset);
    filled();
    return D3D_OK;
}

void IndexBuffer::rangeOf(UINT start, UINT count, std::uint16_t& lowest, std::uint16_t& highest) const {
    // The bytes need not be aligned for 16-bit reads: each index is copied out.
    const unsigned char* bytes = shadow() + static_cast<std::size_t>(start) * 2;
    std::uint16_t index = 0;
    std::memcpy(&index, bytes, 2);
    lowest = highest = index;
    for (UINT i = 1; i < count; ++i) {
        std::memcpy(&index, bytes + static_cast<std::size_t>(i) * 2, 2);
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
}

void IndexBuffer::filled() {
    // Rare (meshes are filled once) and whole: a part filled again may have held either end.
    const UINT indices = length() / 2;
    if (indices > 0)
        rangeOf(0, indices, m_Lowest, m_Highest);
}

} // namespace Platform
} // namespace Quarn

#include "Platform/gpu/Buffer.h"

#include <epoxy/gl.h>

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
    return D3D_OK;
}

} // namespace Platform
} // namespace Quarn
